#pragma once
// The controller's calls into the layers above it and into the core's later
// steps. Each seam is one table of operations that the upper layer installs
// (the program at start-up, tests with recording fakes); the functions below
// keep the names the controller's code uses and forward to the installed
// entry. Until the subsystem behind an entry exists, the entry holds its
// least form, written beside it: a modal window answers as if it was closed
// without a choice, a modeless one is not made and answers "not opened" (0);
// each least form writes one line on standard error.
#include "platform/kernel/WinTypes.h"
#include "platform/system/WinClipboardDrop.h"

class BCContact;
class BCEventRecord;
class BCExternalApp;
class BCExternalRequestEvent;
class BCOwner;
class CWnd;
struct BCConnectionSettings;
struct BCPeerAddress;
class BCPacket;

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
}  // namespace mainwnd

// ---- the windows these steps open ------------------------------------------
// The answers a password dialog gives back.
struct BCPasswordAnswer {
  char password[64] = {};
  int savePassword = 0;
  DWORD ownerUin = 0;  // the owner chosen (the owner choice form)
};

struct BCWindowOps {
  // Registration wizard (mode). Least form: ends the registration at once
  // without a number (FinishRegistration); answers 0.
  int (*OpenRegistrationWizard)(int mode) = nullptr;  // set in BCCoreOps.cpp
  // The contact-operation notice of dialog 110 (code, display name). Modal:
  // the window's answer (least form 0, closed without a choice); modeless:
  // 1 when opened (least form 0). slot, when given, points at the modal
  // notice while it is up.
  int (*ShowContactNotice)(BCContact* contact, int code, int modal, HWND parent, void** slot) = nullptr;
  // Fetches a user's details first (dialog 164, kind 2009). Least form: not
  // opened, 0.
  int (*OpenFetchUserDialog)(BCContact* contact) = nullptr;
  // The owner choice and password dialog. Least form: IDCANCEL.
  int (*RunPasswordDialog)(BCOwner* owner, int chooseOwner, BCPasswordAnswer* answer) = nullptr;
  // The network-detection offer. Least form: IDCANCEL.
  int (*RunNetMonitorDialog)() = nullptr;
  // The link-text dialog (caption and text string ids, link caption, link).
  // Least form: IDCANCEL.
  int (*RunLinkTextDialog)(int captionId, int textId, const char* linkCaption, const char* link) = nullptr;
  // -- connection and log-in flow, server configuration --
  // The connection-lost dialog: 1 connect now, 3 later, 0 closed; it
  // leaves its automatic-retry box in *autoRetry. Least form: 0, the box
  // as it was given.
  int (*RunConnectionLostDialog)(int* autoRetry) = nullptr;
  // A warning with an optional don't-show-again box (caption and text
  // string ids). Least form: IDCANCEL, the box as it was given.
  int (*RunWarningDialog)(int captionId, int textId, int withBox, int* dontShowAgain) = nullptr;
  // The connection-lost note (owner window kind 2044): flag 0 closes it.
  // Least form: closes it, never opens it, 0.
  int (*ShowConnectionLostNote)(int flag) = nullptr;
  // The update download window for the packet of server command 330 (the
  // window owns nothing of it). Least form: not opened, 0.
  int (*OpenUpdateDownload)(BCPacket* packet) = nullptr;
  // The preferences window at a page. Least form: not opened, 0.
  int (*OpenPreferences)(int page) = nullptr;
  // Starts the program the App Paths value "Agent" names (the shell's
  // answer, above 32 when it started). Least form: not started, 0.
  int (*StartAgentProgram)(const char* path) = nullptr;
  // A string-table box (text id, caption id, MB_ type). Least form: the ids
  // on standard error and the box's default answer.
  int (*MessageBoxById)(int textId, int captionId, UINT type) = nullptr;

  // -- requests --
  // The chat and file windows of the peer applications. Each takes over the
  // connection record (the least form frees it) and answers its result: the
  // listening port in network order when at least 1; least form -1, not
  // opened. The address is the caller's.
  int (*HostChatSession)(HWND relay, BCConnectionSettings* settings, int show, const char* keyPath) = nullptr;
  int (*OpenFileReceiveWindow)(HWND relay, BCConnectionSettings* settings, const char* text, int minimized,
                               const char* keyPath, const char* displayName) = nullptr;
  int (*OpenFileSendWindow)(HWND relay, BCConnectionSettings* settings, BCPeerAddress* address, int number,
                            const char* fileList, const char* keyPath) = nullptr;
  int (*JoinChatSession)(HWND relay, BCConnectionSettings* settings, BCPeerAddress* address, int number,
                         const char* keyPath) = nullptr;
  // A history window is told of an event filed in it. Least form: none is
  // ever open, nothing to tell.
  void (*HistoryEventAdded)(CWnd* history, BCEventRecord* event) = nullptr;
  // Modeless window launchers. Least forms: not opened, 0.
  int (*OpenTipOfTheDay)() = nullptr;
  int (*OpenAnnouncements)() = nullptr;
  int (*OpenAddUsersSearch)(int wizardForm) = nullptr;
  int (*OpenMessageSend)(BCContact* contact) = nullptr;
  int (*OpenChatRequestSend)(BCContact* contact, const char* text) = nullptr;
  // Command 113's one-time note that the program already runs.
  int (*ShowAlreadyRunningNote)() = nullptr;

  // -- session and peer events --
  // The modeless on-line alert of a contact (dialog 188), registered in his
  // registry as kind 2010 when opened. Least form: not opened, 0.
  int (*OpenOnlineAlert)(BCContact* contact) = nullptr;

  // -- event queues and outbox --
  // A history window is told that an event left it. Least form: none is
  // ever open.
  void (*HistoryEventRemoved)(CWnd* history, BCEventRecord* event) = nullptr;
  // The send windows that take a queued request over from the outbox (the
  // external one only for an installed application). Least forms: not
  // opened, 0; the request stays queued.
  int (*OpenQueuedChatRequest)(BCContact* contact, BCEventRecord* event) = nullptr;
  int (*OpenQueuedExternalRequest)(BCContact* contact, BCEventRecord* event) = nullptr;
  int (*OpenQueuedFileRequest)(BCContact* contact, BCEventRecord* event) = nullptr;
  // The incoming-event window of a user (dialog 126), made and registered
  // in his registry as kind 2001 with KEY_NONE but not shown; it is told
  // which event to show. A window that is not made never takes an event off
  // its queue. Least form: not made, null.
  CWnd* (*OpenIncomingEventWindow)(BCContact* contact) = nullptr;
  void (*ShowIncomingEvent)(CWnd* window, BCEventRecord* event) = nullptr;
  // A send window's own close. Least form: nothing (the registry closes
  // what is left).
  void (*CloseSendWindow)(CWnd* window) = nullptr;
  // The reminder window for a reminder event, and the send windows a
  // reminder's action opens (no argument: null); the dialing window is
  // registered as kind 2037. The owner's history on a tab at an entry (-1:
  // none). Least forms: not opened, 0.
  int (*OpenReminderEvent)(BCContact* contact, BCEventRecord* event) = nullptr;
  // The file send window takes the dropped files from the handle (null:
  // none, it asks for them); the handle stays the caller's.
  int (*OpenFileSend)(BCContact* contact, HDROP files) = nullptr;
  int (*OpenUrlSend)(BCContact* contact, const char* url) = nullptr;
  int (*OpenDialingWindow)(BCContact* contact, BCEventRecord* reminder) = nullptr;
  int (*OpenEventHistory)(BCContact* contact, int tab, int entry) = nullptr;

  // -- presence, timers and the tray (notify) --
  // The floating window of the owner (with the tray picture) or of a
  // contact (icon -1), centred at (x, y). Least form: a hidden stand-in of
  // the floating size at the place (core/BCFloatingWindows.h).
  CWnd* (*OpenFloatingWindow)(BCContact* user, int icon, int x, int y, CWnd* parent) = nullptr;
  // -- presence --
  // The owner's status-message window of that kind (2019 away, 2026
  // occupied, 2027 DND, 2028 N/A), the chat-mode message window (2020) and
  // the invisible-mode note (2041), each registered in the owner's registry
  // under its kind; an open one is brought forward. Least forms: not
  // opened, 0.
  int (*OpenStatusMessage)(int kind) = nullptr;
  int (*OpenChatModeMessage)() = nullptr;
  int (*ShowInvisibleModeNote)() = nullptr;
};

BCWindowOps InstallWindowOps(const BCWindowOps& ops);
const BCWindowOps& WindowOps();

int OpenRegistrationWizard(int mode);
int ShowContactNotice(BCContact* contact, int code, int modal, HWND parent = nullptr, void** slot = nullptr);
int OpenFetchUserDialog(BCContact* contact);
int RunPasswordDialog(BCOwner* owner, int chooseOwner, BCPasswordAnswer* answer);
int RunNetMonitorDialog();
int RunLinkTextDialog(int captionId, int textId, const char* linkCaption, const char* link);
int RunConnectionLostDialog(int* autoRetry);
int RunWarningDialog(int captionId, int textId, int withBox, int* dontShowAgain);
int ShowConnectionLostNote(int flag);
int OpenUpdateDownload(BCPacket* packet);
int OpenPreferences(int page);
int StartAgentProgram(const char* path);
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
int OpenTipOfTheDay();
int OpenAnnouncements();
int OpenAddUsersSearch(int wizardForm);
int OpenMessageSend(BCContact* contact);
int OpenChatRequestSend(BCContact* contact, const char* text);
int ShowAlreadyRunningNote();
int OpenOnlineAlert(BCContact* contact);
// -- event queues and outbox --
void HistoryEventRemoved(CWnd* history, BCEventRecord* event);
int OpenQueuedChatRequest(BCContact* contact, BCEventRecord* event);
int OpenQueuedExternalRequest(BCContact* contact, BCEventRecord* event);
int OpenQueuedFileRequest(BCContact* contact, BCEventRecord* event);
CWnd* OpenIncomingEventWindow(BCContact* contact);
void ShowIncomingEvent(CWnd* window, BCEventRecord* event);
void CloseSendWindow(CWnd* window);
int OpenReminderEvent(BCContact* contact, BCEventRecord* event);
int OpenFileSend(BCContact* contact, HDROP files);
int OpenUrlSend(BCContact* contact, const char* url);
int OpenDialingWindow(BCContact* contact, BCEventRecord* reminder);
int OpenEventHistory(BCContact* contact, int tab, int entry);
CWnd* OpenFloatingWindow(BCContact* user, int icon, int x, int y, CWnd* parent);
// -- presence --
int OpenStatusMessage(int kind);
int OpenChatModeMessage();
int ShowInvisibleModeNote();

// ---- the core's later steps and the neighbouring services -------------------
// Event queues, presence and client windows (Parts of the later core steps),
// chat and file windows, and the notifications of the inter-program
// interfaces. Least forms: nothing is open, queued or registered, so each
// does nothing; each writes one line on standard error when it would have
// acted on something.
struct BCCoreStepOps {
  void (*CloseContactWindows)(BCContact* contact, int applyAuthorizations) = nullptr;
  void (*DeliverSavedUnreadEvents)() = nullptr;
  void (*ShowFloatingWindow)(DWORD uin, int x, int y) = nullptr;
  void (*RefuseUnreadRequests)(BCContact* contact) = nullptr;
  void (*PostUserToClientWindows)(DWORD uin) = nullptr;
  void (*SendLaterEventsToContact)(BCContact* contact) = nullptr;
  // -- requests --
  // The outbox (core/BCOutbox.h, the entries' defaults): the next event
  // waiting for the server is sent; a result with that request number
  // settles its outbox event (1 when there was one). Tests may record.
  void (*SendNextLaterEvent)() = nullptr;
  int (*OnSendLaterReply)(int requestId, int code) = nullptr;
  void (*RemoveSavedUnreadEvents)(BCContact* contact) = nullptr;
  void (*DropDirectSendLaterEvents)(BCContact* contact) = nullptr;
  void (*CloseChatAndFileWindows)() = nullptr;
  void (*NotifyOwnerChanged)(DWORD uin) = nullptr;
  void (*NotifyOnlineListChange)(int code) = nullptr;

  // -- session and peer events --
  // A new event waits on its user: the tray, the main window's row and the
  // floating window learn of it. Default: core/BCNotify.h.
  void (*NotifyNewEvent)(BCContact* contact, BCEventRecord* event) = nullptr;

  // -- incoming events --
  // The browser's bookmarks: 1 when the URL was added. Least form: no
  // browser, 0.
  int (*BookmarkUrl)(BCContact* contact, const char* description, const char* url) = nullptr;
  // The chat rooms: the owner's own room (its listening port, 0 when it is
  // not open), whether a user takes part in it and how many do, and the
  // first open room (nonzero with its name and port). Least forms: no room
  // is open.
  int (*OwnChatRoomPort)() = nullptr;
  int (*OwnChatRoomHasParticipant)(DWORD uin) = nullptr;
  int (*OwnChatRoomParticipants)() = nullptr;
  int (*FirstChatRoom)(char* name, int size, int* port) = nullptr;
  // Starts an external application for the contact as the request asks:
  // 1 when it started. Least form: not started, 0.
  int (*LaunchExternalApp)(const BCExternalApp* app, BCContact* contact, const BCExternalRequestEvent* request) =
      nullptr;

  // -- presence, timers and the tray (notify) --
  // The owner's mail program (his "Mailer Path") through the browser
  // object: 1 when it started. Least form: no browser, not started, 0.
  int (*OpenMailProgram)(const char* mailerPath) = nullptr;
};

BCCoreStepOps InstallCoreStepOps(const BCCoreStepOps& ops);
const BCCoreStepOps& CoreStepOps();

void CloseContactWindows(BCContact* contact, int applyAuthorizations);
void DeliverSavedUnreadEvents();
void ShowFloatingWindow(DWORD uin, int x, int y);
void RefuseUnreadRequests(BCContact* contact);
void PostUserToClientWindows(DWORD uin);
void SendLaterEventsToContact(BCContact* contact);
void SendNextLaterEvent();
int OnSendLaterReply(int requestId, int code);
void RemoveSavedUnreadEvents(BCContact* contact);
void DropDirectSendLaterEvents(BCContact* contact);
void CloseChatAndFileWindows();
void NotifyOwnerChanged(DWORD uin);
void NotifyOnlineListChange(int code);
void NotifyNewEvent(BCContact* contact, BCEventRecord* event);
// -- incoming events --
int BookmarkUrl(BCContact* contact, const char* description, const char* url);
int OwnChatRoomPort();
int OwnChatRoomHasParticipant(DWORD uin);
int OwnChatRoomParticipants();
int FirstChatRoom(char* name, int size, int* port);
int LaunchExternalApp(const BCExternalApp* app, BCContact* contact, const BCExternalRequestEvent* request);
// -- presence, timers and the tray (notify) --
int OpenMailProgram(const char* mailerPath);
