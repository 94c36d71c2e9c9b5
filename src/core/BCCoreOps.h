#pragma once
// The controller's calls into the layers above it. Each seam is one table of
// operations that the upper layer installs (the program at start-up, tests
// with recording fakes); the functions below keep the names the controller's
// code uses and forward to the installed entry. The core's own steps are
// plain calls and never go through a table. Each entry's default member
// initializer is its least form, written beside it, which the entry keeps
// until the subsystem behind it exists: a modal window answers as if it was
// closed without a choice, a modeless one is not made and answers "not
// opened" (0); each least form that would have shown something writes one
// line on standard error.
#include <string>
#include <vector>

#include "core/BCController.h"
#include "core/BCDesktopStarts.h"
#include "core/BCFloatingWindows.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/kernel/WinTypes.h"
#include "platform/system/WinClipboardDrop.h"

class BCContact;
class BCEventRecord;
class BCExternalApp;
class BCExternalRequestEvent;
class BCFileList;
class BCOwner;
class CWnd;
struct BCConnectionSettings;
struct BCPeerAddress;
class BCPacket;
class BCPtrVector;

// ---- the main window (BCMainWnd) ------------------------------------------
// Installed by the user interface when the main window is made; while no
// main window exists every entry does nothing and answers 0.
struct BCMainWindowOps {
  void (*AddContact)(BCContact* contact) = [](BCContact*) {};
  void (*RemoveContact)(BCContact* contact) = [](BCContact*) {};
  void (*ChangeContactKind)(BCContact* contact, int newKind) = [](BCContact*, int) {};
  void (*SelectContact)(BCContact* contact) = [](BCContact*) {};
  void (*RefreshContact)(BCContact* contact) = [](BCContact*) {};
  void (*RebuildLists)() = [] {};
  void (*SetListsSorted)(int sorted) = [](int) {};
  void (*SetListMode)(int mode) = [](int) {};
  void (*ShowAddFriendItems)(int remove) = [](int) {};
  void (*UpdateModeItems)() = [] {};
  void (*ShowStatus)(int code) = [](int) {};
  void (*SetCaption)(const char* text) = [](const char*) {};
  void (*Show)(int command) = [](int) {};
  void (*BringToFront)() = [] {};
  void (*ApplyAutoHide)() = [] {};
  void (*RestorePlacement)(int minimize) = [](int) {};
  void (*SaveWindowState)() = [] {};
  // The saved "Minimized" state read by the last placement.
  int (*IsMinimizedSaved)() = [] { return 0; };
  void (*ExitProgram)() = [] {};
  HWND (*GetRelayWindow)() = [] { return static_cast<HWND>(nullptr); };
  // The modal counter, raised (+1) and lowered (-1) around modal boxes.
  void (*ChangeModalCounter)(int delta) = [](int) {};
  // The screen size that floating windows are clamped to.
  void (*GetScreenSize)(int* width, int* height) = [](int* w, int* h) { *w = 1024, *h = 768; };
  // -- event queues and outbox --
  int (*IsVisible)() = [] { return 0; };
  int (*GetModalCounter)() = [] { return 0; };
  // -- presence, timers and the tray (notify) --
  // A new event's contact moves to the top of his group.
  void (*MoveContactToTop)(BCContact* contact) = [](BCContact*) {};
  // The tray shows the picture (its handle and number) with the tip.
  void (*SetTrayIcon)(HICON icon, int number, const char* tip) = [](HICON, int, const char*) {};
  // -- presence --
  // The lists are drawn again (automatic away ended).
  void (*Redraw)() = [] {};
  // -- launchers --
  // The menu button plays its pictures once through (the add/find window
  // opened). Least form: no button, nothing plays.
  void (*ResetMenuButton)() = [] {};
};

BCMainWindowOps InstallMainWindowOps(const BCMainWindowOps& ops);
const BCMainWindowOps& MainWindowOps();

namespace mainwnd {
inline void AddContact(BCContact* c) { MainWindowOps().AddContact(c); }
inline void RemoveContact(BCContact* c) { MainWindowOps().RemoveContact(c); }
inline void ChangeContactKind(BCContact* c, int kind) { MainWindowOps().ChangeContactKind(c, kind); }
inline void SelectContact(BCContact* c) { MainWindowOps().SelectContact(c); }
inline void RefreshContact(BCContact* c) { MainWindowOps().RefreshContact(c); }
inline void RebuildLists() { MainWindowOps().RebuildLists(); }
inline void SetListsSorted(int sorted) { MainWindowOps().SetListsSorted(sorted); }
inline void SetListMode(int mode) { MainWindowOps().SetListMode(mode); }
inline void ShowAddFriendItems(int remove) { MainWindowOps().ShowAddFriendItems(remove); }
inline void UpdateModeItems() { MainWindowOps().UpdateModeItems(); }
inline void ShowStatus(int code) { MainWindowOps().ShowStatus(code); }
inline void SetCaption(const char* text) { MainWindowOps().SetCaption(text); }
inline void Show(int command) { MainWindowOps().Show(command); }
inline void BringToFront() { MainWindowOps().BringToFront(); }
inline void ApplyAutoHide() { MainWindowOps().ApplyAutoHide(); }
inline void RestorePlacement(int minimize) { MainWindowOps().RestorePlacement(minimize); }
inline void SaveWindowState() { MainWindowOps().SaveWindowState(); }
inline int IsMinimizedSaved() { return MainWindowOps().IsMinimizedSaved(); }
inline void ExitProgram() { MainWindowOps().ExitProgram(); }
inline HWND GetRelayWindow() { return MainWindowOps().GetRelayWindow(); }
inline void ChangeModalCounter(int delta) { MainWindowOps().ChangeModalCounter(delta); }
inline int IsVisible() { return MainWindowOps().IsVisible(); }
inline int GetModalCounter() { return MainWindowOps().GetModalCounter(); }
inline void MoveContactToTop(BCContact* c) { MainWindowOps().MoveContactToTop(c); }
inline void SetTrayIcon(HICON icon, int number, const char* tip) { MainWindowOps().SetTrayIcon(icon, number, tip); }
inline void Redraw() { MainWindowOps().Redraw(); }
inline void ResetMenuButton() { MainWindowOps().ResetMenuButton(); }
}  // namespace mainwnd

// ---- the windows these steps open ------------------------------------------
// The answers a password dialog gives back.
struct BCPasswordAnswer {
  char password[64] = {};
  int savePassword = 0;
  DWORD ownerUin = 0;  // the owner chosen (the owner choice form)
};

// What the least forms below share: each that would have shown something
// writes its one line on standard error ("zel: ..." with the format's text)
// and answers the given value; one that was handed a connection record
// frees it and answers -1.
namespace least {
int Say(int answer, const char* format, ...) __attribute__((format(printf, 2, 3)));
int Refuse(BCConnectionSettings* settings, const char* format, ...) __attribute__((format(printf, 2, 3)));
unsigned Uin(const BCContact* contact);
unsigned Uin(const BCPeerAddress* address);
const char* DisplayName(const BCContact* contact);
inline const char* Text(const char* text) { return text ? text : ""; }
}  // namespace least

struct BCWindowOps {
  // The owner choice and password dialog. Least form: IDCANCEL.
  int (*RunPasswordDialog)(BCOwner* owner, int chooseOwner, BCPasswordAnswer* answer) =
      [](BCOwner*, int, BCPasswordAnswer*) { return least::Say(IDCANCEL, "password dialog not available: cancelled"); };
  // The network-detection offer. Least form: IDCANCEL.
  int (*RunNetMonitorDialog)() = [] {
    return least::Say(IDCANCEL, "network-detection offer not available: cancelled");
  };
  // The link-text dialog (caption and text string ids, link caption, link).
  // Least form: IDCANCEL.
  int (*RunLinkTextDialog)(int captionId, int textId, const char* linkCaption,
                           const char* link) = [](int captionId, int textId, const char* linkCaption, const char*) {
    return least::Say(IDCANCEL, "box %d/%d (%s) closed", captionId, textId, least::Text(linkCaption));
  };
  // -- connection and log-in flow, server configuration --
  // The connection-lost dialog: 1 connect now, 3 later, 0 closed; it
  // leaves its automatic-retry box in *autoRetry. Least form: 0, the box
  // as it was given.
  int (*RunConnectionLostDialog)(int* autoRetry) = [](int*) {
    return least::Say(0, "connection-lost dialog not available: closed");
  };
  // A warning with an optional don't-show-again box (caption and text
  // string ids). Least form: IDCANCEL, the box as it was given.
  int (*RunWarningDialog)(int captionId, int textId, int withBox, int* dontShowAgain) = [](int captionId, int textId,
                                                                                           int, int*) {
    return least::Say(IDCANCEL, "warning %d/%d cancelled", captionId, textId);
  };
  // A string-table box (text id, caption id, MB_ type). Least form: the ids
  // on standard error and the box's default answer.
  int (*MessageBoxById)(int textId, int captionId, UINT type) = [](int textId, int captionId, UINT type) {
    return least::Say(platform::DefaultMessageBoxAnswer(type), "box %d/%d", textId, captionId);
  };

  // -- requests --
  // The chat and file windows of the peer applications. Each takes over the
  // connection record (the least form frees it) and answers its result: the
  // listening port in network order when at least 1; least form -1, not
  // opened. The address is the caller's.
  int (*HostChatSession)(HWND relay, BCConnectionSettings* settings, int show,
                         const char* keyPath) = [](HWND, BCConnectionSettings* settings, int, const char*) {
    return least::Refuse(settings, "chat window not opened");
  };
  int (*OpenFileReceiveWindow)(HWND relay, BCConnectionSettings* settings, const char* text, int minimized,
                               const char* keyPath, const char* displayName) =
      [](HWND, BCConnectionSettings* settings, const char*, int, const char*, const char* name) {
        return least::Refuse(settings, "file receive window from %s not opened", least::Text(name));
      };
  int (*OpenFileSendWindow)(HWND relay, BCConnectionSettings* settings, BCPeerAddress* address, int number,
                            const char* fileList, const char* keyPath) =
      [](HWND, BCConnectionSettings* settings, BCPeerAddress* address, int, const char*, const char*) {
        return least::Refuse(settings, "file send window to %u not opened", least::Uin(address));
      };
  int (*JoinChatSession)(HWND relay, BCConnectionSettings* settings, BCPeerAddress* address, int number,
                         const char* keyPath) = [](HWND, BCConnectionSettings* settings, BCPeerAddress* address, int,
                                                   const char*) {
    return least::Refuse(settings, "chat with %u not joined", least::Uin(address));
  };
  // A history window is told of an event filed in it. Least form: none is
  // ever open, nothing to tell.
  void (*HistoryEventAdded)(CWnd* history, BCEventRecord* event) = [](CWnd*, BCEventRecord*) {};

  // -- session and peer events --
  // The modeless on-line alert of a contact (dialog 188), registered in his
  // registry as kind 2010 when opened. Least form: not opened, 0.
  int (*OpenOnlineAlert)(BCContact* contact) = [](BCContact* c) {
    return least::Say(0, "on-line alert of %u not opened", least::Uin(c));
  };

  // -- event queues and outbox --
  // A history window is told that an event left it. Least form: none is
  // ever open.
  void (*HistoryEventRemoved)(CWnd* history, BCEventRecord* event) = [](CWnd*, BCEventRecord*) {};
  // The incoming-event window of a user (dialog 126), made and registered
  // in his registry as kind 2001 with KEY_NONE but not shown; it is told
  // which event to show. A window that is not made never takes an event off
  // its queue. Least form: not made, null.
  CWnd* (*OpenIncomingEventWindow)(BCContact* contact) = [](BCContact* c) {
    least::Say(0, "incoming-event window of %u not made", least::Uin(c));
    return static_cast<CWnd*>(nullptr);
  };
  void (*ShowIncomingEvent)(CWnd* window, BCEventRecord* event) = [](CWnd*, BCEventRecord*) {};
  // A send window's own close. Least form: nothing (the registry closes
  // what is left).
  void (*CloseSendWindow)(CWnd* window) = [](CWnd*) {};

  // -- presence, timers and the tray (notify) --
  // The floating window of the owner (with the tray picture) or of a
  // contact (icon -1), centred at (x, y). Least form: a hidden stand-in of
  // the floating size at the place (core/BCFloatingWindows.h).
  CWnd* (*OpenFloatingWindow)(BCContact* user, int icon, int x, int y, CWnd* parent) =
      [](BCContact*, int icon, int x, int y, CWnd* parent) { return floating::MakeStandInWindow(icon, x, y, parent); };
};

BCWindowOps InstallWindowOps(const BCWindowOps& ops);
const BCWindowOps& WindowOps();

int RunPasswordDialog(BCOwner* owner, int chooseOwner, BCPasswordAnswer* answer);
int RunNetMonitorDialog();
int RunLinkTextDialog(int captionId, int textId, const char* linkCaption, const char* link);
int RunConnectionLostDialog(int* autoRetry);
int RunWarningDialog(int captionId, int textId, int withBox, int* dontShowAgain);
int MessageBoxById(int textId, int captionId, UINT type);
// -- requests --
int HostChatSession(HWND relay, BCConnectionSettings* settings, int show, const char* keyPath);
int OpenFileReceiveWindow(HWND relay, BCConnectionSettings* settings, const char* text, int minimized,
                          const char* keyPath, const char* displayName);
int OpenFileSendWindow(HWND relay, BCConnectionSettings* settings, BCPeerAddress* address, int number,
                       const char* fileList, const char* keyPath);
int JoinChatSession(HWND relay, BCConnectionSettings* settings, BCPeerAddress* address, int number,
                    const char* keyPath);
void HistoryEventAdded(CWnd* history, BCEventRecord* event);
int OpenOnlineAlert(BCContact* contact);
// -- event queues and outbox --
void HistoryEventRemoved(CWnd* history, BCEventRecord* event);
CWnd* OpenIncomingEventWindow(BCContact* contact);
void ShowIncomingEvent(CWnd* window, BCEventRecord* event);
void CloseSendWindow(CWnd* window);
CWnd* OpenFloatingWindow(BCContact* user, int icon, int x, int y, CWnd* parent);

// ---- the window makers ------------------------------------------------------
// The launchers of core/BCLaunchers.h (OpenFetchUserDialog, OpenTipOfTheDay,
// the one-shot notes, ...) make each window object through one entry of this
// table, one entry per window class; the user interface fills it at
// start-up (InstallUiMakers, ui/BCUiMakers.h). A maker answers a new object,
// not yet created; the launcher registers it, creates it with
// CreateModeless (a window that fails to be made is dropped and deleted)
// and shows it. The least form of every entry is null: nothing is made, the
// launcher says "... not opened" on standard error and answers 0.
// An update offer as server command 330 gives it (each text at most 259
// characters).
struct BCUpdateOffer {
  char path[260] = {};  // of the file on the update server
  char host[260] = {};
  int size = 0;
  int mandatory = 0;
  char newVersion[260] = {};
  char description[260] = {};
  char site[260] = {};  // for a manual download
  const char* version = "";  // this program's
};

struct BCWindowMakers {
  // Creates a made window modeless from the template, with no parent;
  // FALSE when it could not be made.
  BOOL (*CreateModeless)(CWnd* window, UINT templateId) = nullptr;
  // The about box (template 100).
  CWnd* (*MakeAboutDialog)() = nullptr;
  // The tip of the day (template 1545).
  CWnd* (*MakeTipsDialog)() = nullptr;
  // A one-shot note (template 1562) for the notice kind, with its caption
  // and text string ids and picture (shared icon index).
  CWnd* (*MakeOneShotNote)(BCContact* context, int notice, int captionId, int textId, int picture) = nullptr;
  // A text shown or asked for (template 181): the text limit (0 or less:
  // read-only), caption and label string ids, the text, the picture (-1:
  // the shared icon 26).
  CWnd* (*MakeTextDialog)(BCContact* context, int limit, int captionId, int labelId, const char* text,
                          int picture) = nullptr;
  // The window that fetches a user's status text (kinds 1000 to 1004) or
  // details (2009) (template 164).
  CWnd* (*MakeFetchUserDialog)(BCContact* user, int kind) = nullptr;
  // The menu-button choice (template 1641) and the work-mode choice (1644)
  // of the owner.
  CWnd* (*MakeMenuConfigDialog)(BCOwner* owner, int picture) = nullptr;
  CWnd* (*MakeModeChoiceDialog)(BCOwner* owner) = nullptr;
  // The note that an external application is not installed (template 208),
  // registered under its dynamic kind.
  CWnd* (*MakeMissingAppDialog)(BCContact* context, BCExternalApp* app, int kind) = nullptr;
  // Runs a made window modal from the template and deletes it: the
  // window's answer.
  int (*RunModal)(CWnd* window, UINT templateId) = nullptr;
  // Runs a made contact notice (template 110) modal and deletes it: its
  // answer, with the reason typed into it when it answers a request.
  int (*RunNoticeModal)(CWnd* notice, std::string* reason) = nullptr;
  // The send windows of a user: a message (143) answering an event or none;
  // a chat request (150) with a text; files (151) dropped (the handle stays
  // the caller's) or of a queued request (its text and list); a URL (152);
  // an external application's request (173) under its dynamic kind.
  CWnd* (*MakeSendMessageDialog)(BCContact* user, BCEventRecord* event) = nullptr;
  CWnd* (*MakeSendChatDialog)(BCContact* user, const char* text) = nullptr;
  CWnd* (*MakeSendFileDialog)(BCContact* user, HDROP files, const char* text, BCFileList* list) = nullptr;
  CWnd* (*MakeSendUrlDialog)(BCContact* user, const char* url) = nullptr;
  CWnd* (*MakeSendExternalAppDialog)(BCContact* user, BCEventRecord* event, BCExternalApp* app,
                                     int kind) = nullptr;
  // A user's history (136): the flag is 0 for the owner and pseudo-contacts;
  // it opens at the entry (-1: none) and the tab.
  CWnd* (*MakeHistoryDialog)(int flag, BCContact* user, int selection, int tab) = nullptr;
  // The reminder window of an event (1622); the dialing window for a
  // reminder or none (1616).
  CWnd* (*MakeReminderEventDialog)(BCContact* user, BCEventRecord* event) = nullptr;
  CWnd* (*MakeDialingDialog)(BCContact* user, BCEventRecord* reminder) = nullptr;
  // The contact-operation notice (110) with its code and the user's name.
  CWnd* (*MakeContactNoticeDialog)(BCContact* user, int code, HWND parent) = nullptr;
  // The owner's windows: the announcements (1640), the search wizard
  // (1550) and the directory search (106, the focus in its search field),
  // a status-message window of its kind (1546), the chat-mode message
  // (1631), the preferences at a page (1541, 0: the first), the
  // registration wizard (167) and the update download (227).
  CWnd* (*MakeAnnouncementsDialog)(int value) = nullptr;
  CWnd* (*MakeSearchWizard)(int force) = nullptr;
  CWnd* (*MakeDirectorySearchDialog)() = nullptr;
  CWnd* (*MakeStatusMessageDialog)(int kind) = nullptr;
  CWnd* (*MakeFreeChatDialog)() = nullptr;
  CWnd* (*MakePrefsDialog)(int page) = nullptr;
  CWnd* (*MakeRegistrationWizard)(BCOwner* owner, int mode) = nullptr;
  CWnd* (*MakePatchDownloadDialog)(const BCUpdateOffer& offer) = nullptr;
  // A message prepared beforehand (143): the quoted reply.
  CWnd* (*MakeQuotedReplyDialog)(const char* text) = nullptr;
  // More windows of a user: the contacts send (1590) answering an event or
  // none, the phone request (1610), his details (178, fetched from the
  // server when asked), his phone details (1621) and his sounds (1642).
  CWnd* (*MakeSendContactsDialog)(BCContact* user, BCEventRecord* event) = nullptr;
  CWnd* (*MakeSendPhoneDialog)(BCContact* user) = nullptr;
  CWnd* (*MakeUserInfoDialog)(BCContact* user, int fetch) = nullptr;
  CWnd* (*MakePhoneDetailsDialog)(BCContact* user, HWND parent) = nullptr;
  CWnd* (*MakeUserSoundDialog)(BCContact* user) = nullptr;
  // A confirmation about a user (185): caption, text and check-box string
  // ids (0: no box), the kind it is registered as and a value it keeps.
  CWnd* (*MakeConfirmRemoveDialog)(BCContact* user, int captionId, int textId, int checkBoxId, int kind,
                                   int value) = nullptr;
  // More owner windows: the future-users watch wizard (1550) in a mode,
  // the pager address (1556), the unregistering wizard of an owner (257, 0:
  // the current one), the security options (1566) and the random chat
  // search (102).
  CWnd* (*MakeNotifyWizard)(int mode) = nullptr;
  CWnd* (*MakeSendPagerAddressDialog)() = nullptr;
  CWnd* (*MakeUnregisterWizard)(DWORD ownerUin) = nullptr;
  CWnd* (*MakeSecurityDialog)() = nullptr;
  CWnd* (*MakeRandomChatDialog)() = nullptr;
  // The URL send to several users with a URL and description given (152),
  // and the invitation by mail of a record (1543) with a text.
  CWnd* (*MakeSendUrlPrefilledDialog)(const char* url, const char* description) = nullptr;
  CWnd* (*MakeInviteByMailDialog)(BCContact* record, const char* text) = nullptr;
  // The other directories (297) with their names (the window keeps a copy).
  CWnd* (*MakeOtherDirectoriesDialog)(const char* const* names, int count) = nullptr;
  // The chat invitation of a user to the open room on a port, with the
  // room's name (150), and the file send of a user with a list of paths
  // (151), the window's own copy.
  CWnd* (*MakeChatInviteDialog)(BCContact* user, int port, const char* room) = nullptr;
  CWnd* (*MakeSendFileListDialog)(BCContact* user, std::vector<std::string> files) = nullptr;
  // The mail check's progress (1564): the mail server, the account and its
  // password, whether the headers are read, and the window that waits.
  CWnd* (*MakeMailCheckDialog)(const char* server, const char* user, const char* password, int headers,
                               HWND parent) = nullptr;
  // The address book's frame window over the listed contacts, 625 x 360
  // with the large flag (else 500 x 300), already made and shown.
  CWnd* (*MakeAddressBookWindow)(BCPtrVector* contacts, int large) = nullptr;
  // The add/find users window (263).
  CWnd* (*MakeAddFindDialog)() = nullptr;
};

BCWindowMakers InstallWindowMakers(const BCWindowMakers& makers);
const BCWindowMakers& WindowMakers();

// The launchers that the table above serves (core/BCLaunchers.cpp).
int OpenFetchUserDialog(BCContact* contact);
int OpenTipOfTheDay();
int ShowAlreadyRunningNote();
int ShowInvisibleModeNote();
int ShowConnectionLostNote(int flag);
// The registration wizard; without its window the registration ends at
// once without a number (FinishRegistration) and the answer is 0.
int OpenRegistrationWizard(int mode);
// The contact-operation notice of dialog 110 (code, display name). Modal:
// the window's answer (0 when it is not made: closed without a choice);
// slot, when given, points at the modal notice while it is up. Modeless: 1
// when opened.
int ShowContactNotice(BCContact* contact, int code, int modal, HWND parent = nullptr, void** slot = nullptr,
                      std::string* reason = nullptr);
// The update offer of server command 330 (the window owns nothing of the
// packet).
int OpenUpdateDownload(BCPacket* packet);
int OpenPreferences(int page);
// The announcements window, handed the value (1: it closes by itself after
// a while; the menu's command passes 0).
int OpenAnnouncements(int value = 0);
// The user search, forced into its wizard form or as the owner prefers.
int OpenAddUsersSearch(int wizardForm);
int OpenMessageSend(BCContact* contact);
int OpenChatRequestSend(BCContact* contact, const char* text);
// The send windows that take a queued request over from the outbox (the
// external one only for an installed application): 1 when the window
// opened; 0 leaves the request queued.
int OpenQueuedChatRequest(BCContact* contact, BCEventRecord* event);
int OpenQueuedExternalRequest(BCContact* contact, BCEventRecord* event);
int OpenQueuedFileRequest(BCContact* contact, BCEventRecord* event);
// The reminder window of a reminder event, and the send windows a
// reminder's action opens (no argument: null); the dialing window is
// registered as kind 2037.
int OpenReminderEvent(BCContact* contact, BCEventRecord* event);
// The file send window takes the dropped files from the handle (null:
// none, it asks for them); the handle stays the caller's.
int OpenFileSend(BCContact* contact, HDROP files);
int OpenUrlSend(BCContact* contact, const char* url);
int OpenDialingWindow(BCContact* contact, BCEventRecord* reminder);
// A user's history on a tab at an entry (-1: none): 0 when he has no
// stored events.
int OpenEventHistory(BCContact* contact, int tab, int entry);
// The owner's status-message window of that kind (2019 away, 2026
// occupied, 2027 DND, 2028 N/A) and the chat-mode message window (2020).
int OpenStatusMessage(int kind);
int OpenChatModeMessage();

// ---- the neighbouring services ----------------------------------------------
// The peer applications' chat and file windows and chat rooms, external
// applications, the browser, and the notifications of the inter-program
// interfaces. Until each exists, nothing of it is open or registered; the
// least form of each entry is beside it.
struct BCServiceOps {
  // Every chat and file window closes (the owner goes or changes). Least
  // form: none is open, nothing to close.
  void (*CloseChatAndFileWindows)() = [] {};
  // The programs registered over the inter-program interfaces learn of a
  // new owner (his UIN) and of a change in the on-line list (the code).
  // Least forms: nobody is registered, nobody to tell.
  void (*NotifyOwnerChanged)(DWORD uin) = [](DWORD) {};
  void (*NotifyOnlineListChange)(int code) = [](int) {};

  // -- incoming events --
  // The browser's bookmarks: 1 when the URL was added. Least form: no
  // browser, a line on standard error, 0.
  int (*BookmarkUrl)(BCContact* contact, const char* description,
                     const char* url) = [](BCContact*, const char* description, const char*) {
    return least::Say(0, "bookmark \"%s\" not added: no browser", least::Text(description));
  };
  // The chat rooms: the owner's own room (its listening port, 0 when it is
  // not open), whether a user takes part in it and how many do, and the
  // first open room (nonzero with its name and port). Least forms: no room
  // is open, 0, an empty name and port 0.
  int (*OwnChatRoomPort)() = [] { return 0; };
  int (*OwnChatRoomHasParticipant)(DWORD uin) = [](DWORD) { return 0; };
  int (*OwnChatRoomParticipants)() = [] { return 0; };
  int (*FirstChatRoom)(char* name, int size, int* port) = [](char* name, int size, int* port) {
    if (name && size > 0) *name = 0;
    if (port) *port = 0;
    return 0;
  };
  // Starts an external application for the contact as the request asks:
  // 1 when it started. Least form: not started (a line on standard
  // error), 0.
  int (*LaunchExternalApp)(const BCExternalApp* app, BCContact* contact, const BCExternalRequestEvent* request) =
      [](const BCExternalApp*, BCContact* c, const BCExternalRequestEvent*) {
        return least::Say(0, "external application for %u not started", least::Uin(c));
      };
  // Shows the definition's command lines (BCExternalApp::LaunchText) and asks
  // the owner whether a request of the contact may start it: 1 yes, 0 no.
  // Least form: there is no window to ask in, so the answer is no and
  // nothing starts unconfirmed.
  int (*ConfirmExternalApp)(const BCExternalApp* app, const BCContact* contact) =
      [](const BCExternalApp*, const BCContact*) { return 0; };
  // -- the application dialogs --
  // Whether a web browser is registered (the web buttons are enabled only
  // then; the help topics open in it). Least form: no browser.
  int (*HasBrowser)() = [] { return 0; };
  // -- launchers --
  // The name of the open chat room that listens on the port, into name
  // (size bytes): nonzero when there is one. Least form: no room is open,
  // 0 and an empty name.
  int (*FindChatNameByPort)(int port, char* name, int size) = [](int, char* name, int size) {
    if (name && size > 0) *name = 0;
    return 0;
  };
  // Dials the text as tones through the speaker on a thread of its own:
  // nonzero when dialling started. Least form: no tone dialing, nothing
  // dialled (a line on standard error that does not repeat the number), 0.
  int (*StartToneDialing)(const char* dial) = [](const char*) {
    return least::Say(0, "tone dialing not available: nothing dialled");
  };

  // -- presence, timers and the tray (notify) --
  // The owner's mail program (his "Mailer Path") through the browser
  // object: 1 when it started. Least form: no browser, not started (a line
  // on standard error), 0.
  int (*OpenMailProgram)(const char* mailerPath) = [](const char* path) {
    return least::Say(0, "mail program %s not opened: no browser", least::Text(path));
  };

  // -- windows --
  // Opens the address in the user's browser: above 0 when it did. Least
  // form: no browser, not opened (a line on standard error), 0, so the
  // window that asked says the browser could not be started.
  int (*OpenUrl)(const char* url) = [](const char* url) {
    return least::Say(0, "%s not opened: no browser", least::Text(url));
  };

  // -- app bar and tray --
  // The programs registered over the message interface and over DDE learn
  // of the main window's new docking code (0 floating or not registered,
  // 1 right, 2 left, 3 top, 4 bottom). Least forms: nobody to tell.
  void (*MsgAPINotify_AppBarStateChange)(int code) = [](int) {};
  void (*ZELDDENotify_AppBarStateChange)(int code) = [](int) {};
  // -- the main window's tabs --
  // The same programs learn of the contact list now shown (its window).
  // Least forms: nobody to tell.
  void (*MsgAPINotify_OnlineListHandle_Change)(HWND list) = [](HWND) {};
  void (*ZELDDENotify_OnlineListHandle_Change)(HWND list) = [](HWND) {};
};

BCServiceOps InstallServiceOps(const BCServiceOps& ops);
const BCServiceOps& ServiceOps();

void CloseChatAndFileWindows();
void NotifyOwnerChanged(DWORD uin);
void NotifyOnlineListChange(int code);
// -- incoming events --
int BookmarkUrl(BCContact* contact, const char* description, const char* url);
int OwnChatRoomPort();
int OwnChatRoomHasParticipant(DWORD uin);
int OwnChatRoomParticipants();
int FirstChatRoom(char* name, int size, int* port);
int LaunchExternalApp(const BCExternalApp* app, BCContact* contact, const BCExternalRequestEvent* request);
int ConfirmExternalApp(const BCExternalApp* app, const BCContact* contact);
// -- the application dialogs --
int HasBrowser();
int FindChatNameByPort(int port, char* name, int size);
int StartToneDialing(const char* dial);
// -- presence, timers and the tray (notify) --
int OpenMailProgram(const char* mailerPath);
// -- windows --
int OpenUrl(const char* url);
// -- app bar and tray --
void MsgAPINotify_AppBarStateChange(int code);
void ZELDDENotify_AppBarStateChange(int code);
// -- the main window's tabs --
void MsgAPINotify_OnlineListHandle_Change(HWND list);
void ZELDDENotify_OnlineListHandle_Change(HWND list);
