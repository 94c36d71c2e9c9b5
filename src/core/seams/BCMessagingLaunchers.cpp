/*
 * Opens the messaging windows: sends, history, notices, confirmations and the owner's own. Most
 * launchers check their user or owner, describe the window in a BCLaunchRow and go through
 * LaunchWindow, which brings an open one forward or has the maker's window registered, created and
 * shown. Those with a step between the search and the making, or that want a new window each time,
 * call ActivateOpen and OpenMade themselves. Makers are read from the installed tables at each
 * launch, so a table installed later takes effect at the next one.
 */
#include "core/seams/BCMessagingLaunchers.h"

#include <cstdio>
#include <string>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "core/BCServerConfig.h"
#include "core/seams/BCPeerSeam.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCExternalApp.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCWindowRegistry.h"
#include "platform/afx/AfxWnd.h"
#include "platform/wm/WinWindowManager.h"

namespace {

// A user of protocol 2 or below cannot take the window: he gets the
// older-version note (a new one each time).
constexpr WORD kNewestOldProtocol = 2;

// Menu commands count up from these two bases: 33350 stands for owner 2, and 33140 for external
// application 2.
constexpr int kOwnerSwitchCommand = 33348;
constexpr int kExternalAppCommand = 33138;
constexpr int kExternalNotice = 2060;

// The note that an external application connects the two users directly,
// run modal.
void RunExternalAppNote() {
  // Both entries are tested before the note is made, since a note made without RunModal would have
  // nothing to run it.
  const BCUiDialogOps& ui = UiDialogOps();
  if (!ui.MakeOneShotNote || !ui.RunModal) return;
  if (CWnd* note = ui.MakeOneShotNote(g_CurrentOwner, kExternalNotice, 61723, 61724, 26)) ui.RunModal(note, 1562);
}

}  // namespace

// ---- the send windows of a user ----------------------------------------------

int OpenMessageSend(BCContact* user) {
  if (!user) return 0;
  const BCLaunchRow row{WK_MESSAGE_SEND, KEY_NONE, 143, BCLaunchShow::Show, "message window"};
  // The null event makes this a fresh message and not an answer to one.
  return LaunchWindow(user->m_windows, row, MessagingOps().MakeSendMessageDialog, user,
                      static_cast<BCEventRecord*>(nullptr));
}

int OpenChatRequestSend(BCContact* user, const char* text) {
  if (!user) return 0;
  const BCLaunchRow row{WK_CHAT_REQUEST, KEY_NONE, 150, BCLaunchShow::Show, "chat request window"};
  // The text reaches only a newly made window; one already open is brought forward without it.
  return LaunchWindow(user->m_windows, row, MessagingOps().MakeSendChatDialog, user, text);
}

int OpenFileSend(BCContact* user, HDROP files) {
  if (!user) return 0;
  const BCLaunchRow row{WK_FILE, KEY_NONE, 151, BCLaunchShow::ShowThenForeground, "file send window"};
  // The search comes before the maker, so dropped files make no second window and are not handed
  // to the open one.
  if (launch::ActivateOpen(user->m_windows, row)) return 1;
  auto* make = MessagingOps().MakeSendFileDialog;
  CWnd* window = make ? make(user, files, nullptr, nullptr) : nullptr;
  // OpenMade answers 0 for a null window, so past this line window can be dereferenced.
  if (!launch::OpenMade(&user->m_windows, row, window)) return 0;
  // Only a window that was given no files is told to ask for some. The message is posted, not
  // sent, so the chooser opens from the message loop after this launcher has returned.
  if (!files && window->m_hWnd) PostMessage(window->m_hWnd, WM_CHOOSE_FILES, 0, 0);
  return 1;
}

int OpenUrlSend(BCContact* user, const char* url) {
  if (!user) return 0;
  const BCLaunchRow row{WK_URL_SEND, KEY_NONE, 152, BCLaunchShow::ForegroundThenShow, "URL send window"};
  return LaunchWindow(user->m_windows, row, MessagingOps().MakeSendUrlDialog, user, url);
}

// A queued request's window opens minimised beside what the owner is
// doing; none is searched for, each request has its own.
int OpenQueuedChatRequest(BCContact* user, BCEventRecord* event) {
  // While a chat request window of this user is open the answer is 0, and the request stays
  // queued. File requests below have no such test.
  if (!user || !event || user->m_windows.HasKind(WK_CHAT_REQUEST)) return 0;
  const BCLaunchRow row{WK_CHAT_REQUEST, KEY_NONE, 150, BCLaunchShow::MinimizedInactive, "queued chat request window"};
  auto* make = MessagingOps().MakeSendChatDialog;
  return launch::OpenMade(&user->m_windows, row, make ? make(user, event->m_text) : nullptr);
}

int OpenQueuedFileRequest(BCContact* user, BCEventRecord* event) {
  if (!user || !event) return 0;
  const BCLaunchRow row{WK_FILE, KEY_NONE, 151, BCLaunchShow::MinimizedInactive, "queued file request window"};
  // An event of another type gives a null list here, but its text is still handed to the maker.
  auto* request = dynamic_cast<BCFileRequestEvent*>(event);
  auto* make = MessagingOps().MakeSendFileDialog;
  CWnd* window = make ? make(user, nullptr, event->m_text, request ? request->m_fileList : nullptr) : nullptr;
  return launch::OpenMade(&user->m_windows, row, window);
}

// A request whose application the owner no longer has, or has not
// installed, opens nothing and leaves the queue (1).
int OpenQueuedExternalRequest(BCContact* user, BCEventRecord* event) {
  // The cast gives null for a null event as well as for one of another type, so the test of
  // request below covers both.
  auto* request = dynamic_cast<BCExternalRequestEvent*>(event);
  if (!user || !request || !g_CurrentOwner) return 0;
  BCExternalApp* app = g_CurrentOwner->m_externalApps.FindByKindName(request->m_externalKind, request->m_appName);
  if (!app || !app->IsAvailable()) return 1;
  auto* make = MessagingOps().MakeSendExternalAppDialog;
  // A missing maker is caught before a kind is allocated, and the 0 keeps the request in the
  // queue.
  if (!make) return least::Say(0, "queued external request window not opened");
  // A new kind for each request lets several stand open side by side. The window is told the same
  // number it is registered under.
  const int kind = AllocWindowKind();
  const BCLaunchRow row{kind, 0, 173, BCLaunchShow::MinimizedInactive, "queued external request window"};
  launch::OpenMade(&user->m_windows, row, make(user, event, app, kind));
  return 1;
}

int OpenEventHistory(BCContact* user, int tab, int entry) {
  if (!user) return 0;
  // The mark is cleared before the test for stored events, so this happens even when no history
  // opens.
  user->m_storedEventMark = 0;
  if (!user->HasStoredEvents()) return 0;
  const BCLaunchRow row{WK_HISTORY, KEY_NONE, 136, BCLaunchShow::Show, "history"};
  if (launch::ActivateOpen(user->m_windows, row)) return 1;
  // The stored events are loaded only on the way to a new window, and before the maker runs;
  // bringing an open one forward skips this.
  user->LoadStoredEvents();
  const int kind = user->GetListKind();
  const int flag = kind == KIND_OWNER || kind == KIND_WEB_MESSAGE ? 0 : 1;
  auto* make = MessagingOps().MakeHistoryDialog;
  // The maker takes the entry before the tab, the reverse of this launcher's own parameters. Both
  // are int, so the compiler would not notice a swap.
  return launch::OpenMade(&user->m_windows, row, make ? make(flag, user, entry, tab) : nullptr);
}

int OpenReminderEvent(BCContact* user, BCEventRecord* event) {
  if (!user) return 0;
  const BCLaunchRow row{WK_REMINDER, KEY_NONE, 1622, BCLaunchShow::Show, "reminder window"};
  return LaunchWindow(user->m_windows, row, MessagingOps().MakeReminderEventDialog, user, event);
}

// A notice never takes the place of another: each is a window of its own.
int ShowContactNotice(BCContact* user, int code, int modal, HWND parent, CWnd** slot, std::string* reason) {
  if (!user) return 0;
  // The row below only points at this buffer, so the text is good just for the length of this
  // call.
  char what[64];
  std::snprintf(what, sizeof what, "notice %d for %u", code, user->m_number);
  const BCMessagingOps& messaging = MessagingOps();
  auto* runModal = UiDialogOps().RunModal;
  CWnd* window = messaging.MakeContactNoticeDialog ? messaging.MakeContactNoticeDialog(user, code, parent) : nullptr;
  // OpenMade is called without a search first, so an open notice of the same kind does not stop a
  // new one.
  if (!modal)
    return launch::OpenMade(&user->m_windows, {WK_USER_NOTICE, KEY_NONE, 110, BCLaunchShow::Show, what}, window);
  // A modal notice needs both the window and RunModal. A window made without a way to run it was
  // never registered, so it is deleted here; deleting null does nothing.
  if (!window || !runModal) {
    delete window;
    return least::Say(0, "%s closed without a choice", what);
  }
  // The slot is filled before the run because the modal call returns only when the notice has
  // closed.
  if (slot) *slot = window;
  // RunNoticeModal brings back the typed reason and deletes the window itself. Without a reason to
  // fill, or without that entry, the plain modal run gives the answer alone.
  if (reason && messaging.RunNoticeModal) return messaging.RunNoticeModal(window, reason);
  return runModal(window, 110);
}

// ---- the owner's windows --------------------------------------------------------

namespace {

// The announcements the core opens by itself at start-up say nothing when
// they have no window.
int LaunchAnnouncements(int value, bool startUp) {
  BCLaunchRow row{WK_ANNOUNCEMENTS, KEY_NONE, 1640, BCLaunchShow::Show, "announcements"};
  // This silences only a missing maker; a missing owner is still reported below.
  row.quietWithoutMaker = startUp;
  if (!g_CurrentOwner) return launch::NoOwner(row.what);
  if (g_CurrentOwner->m_splashOpen) return 0;
  return LaunchWindow(g_CurrentOwner->m_windows, row, MessagingOps().MakeAnnouncementsDialog, value);
}

}  // namespace

int OpenAnnouncements(int value) { return LaunchAnnouncements(value, false); }
// Opened by itself after the log-in, the window closes by itself too.
int OpenStartUpAnnouncements() { return LaunchAnnouncements(1, true); }

int OpenStatusMessage(int kind) {
  // Accepts 2019 and the run 2026 to 2028, so 2027 passes between the bounds. 2020, the chat-mode
  // window, is refused because OpenChatModeMessage opens it.
  if (kind != WK_AWAY_MESSAGE && (kind < WK_OCCUPIED_MESSAGE || kind > WK_NA_MESSAGE)) return 0;
  // The status itself is the window kind, so each status has a window of its own although all
  // share template 1546.
  const BCLaunchRow row{kind, KEY_NONE, 1546, BCLaunchShow::TemplateVisible, "status message window"};
  BCWindowRegistry* owner = launch::OwnerWindows();
  return owner ? LaunchWindow(*owner, row, MessagingOps().MakeStatusMessageDialog, kind) : launch::NoOwner(row.what);
}

// In free-for-chat mode chat requests are accepted by themselves: the
// owner is warned once the window stands, until he asks not to be.
int OpenChatModeMessage() {
  const BCLaunchRow row{WK_FFC_MESSAGE, KEY_NONE, 1631, BCLaunchShow::TemplateVisible, "chat-mode message window"};
  // The owner is held in a local, so the answer to the warning is saved to the owner who was
  // warned even if g_CurrentOwner changes while the dialog runs.
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return launch::NoOwner(row.what);
  if (launch::ActivateOpen(owner->m_windows, row)) return 1;
  auto* make = MessagingOps().MakeFreeChatDialog;
  if (!launch::OpenMade(&owner->m_windows, row, make ? make() : nullptr)) return 0;
  int dontShowAgain = 0;
  // OK stores 0 with the box ticked and 1 without it; any other answer stores nothing, ticked or
  // not.
  if (owner->m_warnings[WARN_CHAT] && RunWarningDialog(61721, 61722, 1, &dontShowAgain) == IDOK)
    owner->SaveChatWarning(dontShowAgain ? 0 : 1);
  return 1;
}

int OpenQuotedReply(BCContact* user, const char* text, int noHeading) {
  constexpr std::size_t kMaxReply = 449;
  BCWindowRegistry* owner = launch::OwnerWindows();
  const BCLaunchRow row{WK_MESSAGE_SEND, KEY_NONE, 143, BCLaunchShow::Show, "quoted reply"};
  if (!owner) return launch::NoOwner(row.what);
  std::string reply;
  if (!noHeading) reply = std::string(least::DisplayName(user)) + " Wrote:\r\n";
  reply += least::Text(text);
  // The limit counts the heading too: a name of 5 characters makes a heading of 14 with " Wrote:"
  // and the line break, which leaves 435 for the quoted text. The end of the text is what gets
  // cut.
  if (reply.size() > kMaxReply) reply.resize(kMaxReply);
  auto* make = MessagingOps().MakeQuotedReplyDialog;
  return launch::OpenMade(owner, row, make ? make(reply.c_str()) : nullptr);
}

// ---- more windows of a user -------------------------------------------------------

int OpenContactListSend(BCContact* user, BCEventRecord* event) {
  if (!user) return 0;
  const BCLaunchRow row{WK_CONTACTS, KEY_NONE, 1590, BCLaunchShow::Show, "contacts send window"};
  if (launch::ActivateOpen(user->m_windows, row)) return 1;
  // The protocol is tested only after the search, so an open window still comes forward. Protocol
  // 2 gets the note, whose result is the answer; protocol 3 goes on to the maker.
  if (user->m_protocolVersion <= kNewestOldProtocol) return ShowOlderVersionNote(user);
  auto* make = MessagingOps().MakeSendContactsDialog;
  return launch::OpenMade(&user->m_windows, row, make ? make(user, event) : nullptr);
}

int OpenPhoneRequest(BCContact* user) {
  if (!user) return 0;
  const BCLaunchRow row{WK_PHONE_REQUEST, KEY_NONE, 1610, BCLaunchShow::Show, "phone request window"};
  if (launch::ActivateOpen(user->m_windows, row)) return 1;
  if (user->m_protocolVersion <= kNewestOldProtocol) return ShowOlderVersionNote(user);
  auto* make = MessagingOps().MakeSendPhoneDialog;
  return launch::OpenMade(&user->m_windows, row, make ? make(user) : nullptr);
}

// ---- confirmations ----------------------------------------------------------------

int OpenConfirmDialog(BCContact* user, int captionId, int textId, int checkBoxId, int kind, int value) {
  if (!user) return 0;
  const bool localOwner = user->GetListKind() == KIND_OWNER;
  BCWindowRegistry* registry = localOwner ? launch::OwnerWindows() : &user->m_windows;
  // Confirmations about local owners share one registry, so the number as key keeps two owners'
  // windows of one kind apart. Any other user has a registry to himself and needs no key.
  const BCLaunchRow row{kind, localOwner ? static_cast<int>(user->m_number) : KEY_NONE, 185,
                        BCLaunchShow::TemplateVisible, "confirmation"};
  // Only the local owner's branch can give null here; the other takes the address of a member.
  if (!registry) return launch::NoOwner(row.what);
  return LaunchWindow(*registry, row, MessagingOps().MakeConfirmRemoveDialog, user, captionId, textId, checkBoxId,
                      kind, value);
}

int ConfirmOwnerSwitch(int command) {
  // Command 33350 asks for owner 2; a command that matches no owner gives null and ends here, as
  // does the current owner.
  BCOwner* owner = launch::OwnerAt(command - kOwnerSwitchCommand);
  if (!owner || owner == g_CurrentOwner) return 0;
  return OpenConfirmDialog(owner, 61365, 61366, 0, WK_OWNER_TRANSFER_NOTE, 0);
}

// ---- prefilled sends, external applications, windows for a listed user by his number --

int OpenUrlSendPrefilled(BCContact*, const char* url, const char* description) {
  BCWindowRegistry* owner = launch::OwnerWindows();
  const BCLaunchRow row{WK_URL_SEND, KEY_NONE, 152, BCLaunchShow::Show, "URL send to several users"};
  if (!owner) return launch::NoOwner(row.what);
  auto* make = MessagingOps().MakeSendUrlPrefilledDialog;
  return launch::OpenMade(owner, row, make ? make(url, description) : nullptr);
}

int OpenExternalAppRequest(BCContact* user, int command) {
  const int i = command - kExternalAppCommand;
  // With 3 applications the commands 33138 to 33140 pass, and 33141 gives index 3 and is refused.
  if (!user || !g_CurrentOwner || i < 0 || i >= g_CurrentOwner->m_externalApps.GetCount()) return 0;
  BCExternalApp* app = g_CurrentOwner->m_externalApps.GetApp(i);
  // The kind is allocated before the branch because both the request window and the
  // missing-application note are registered under it.
  const int kind = AllocWindowKind();
  int result;
  if (app->IsAvailable()) {
    auto* make = MessagingOps().MakeSendExternalAppDialog;
    result = launch::OpenMade(&user->m_windows, {kind, 0, 173, BCLaunchShow::Show, "external request window"},
                              make ? make(user, nullptr, app, kind) : nullptr);
  } else {
    auto* make = UiDialogOps().MakeMissingAppDialog;
    result = launch::OpenMade(&user->m_windows, {kind, 0, 208, BCLaunchShow::TemplateVisible, "missing application"},
                              make ? make(user, app, kind) : nullptr);
  }
  // The note comes last because it is modal, and the result was taken before it, so closing the
  // note does not change the answer.
  if (g_CurrentOwner->m_warnings[WARN_EXT]) RunExternalAppNote();
  return result;
}

int OpenChatInviteSend(int port, DWORD uin) {
  BCContact* user = FindContact(uin);
  if (!user || user->GetListKind() != KIND_LISTED_ONLINE) return 0;
  const BCLaunchRow row{WK_CHAT_REQUEST, KEY_NONE, 150, BCLaunchShow::Show, "chat invitation"};
  // Chat requests and invitations share one kind, so an open window of either is brought forward
  // and the port is not looked up.
  if (launch::ActivateOpen(user->m_windows, row)) return 1;
  // The name lives in this local buffer, so a window that needs it after the maker returns must
  // have copied it.
  char room[260];
  if (!FindChatNameByPort(port, room, sizeof room)) return 0;
  auto* make = MessagingOps().MakeChatInviteDialog;
  return launch::OpenMade(&user->m_windows, row, make ? make(user, port, room) : nullptr);
}

// The caller frees its list when this answers (a request of another
// program): the window is handed a copy of its own.
int OpenFileSendByUin(DWORD uin, const std::vector<std::string>& files) {
  BCContact* user = FindContact(uin);
  if (!user) return 0;
  const BCLaunchRow row{WK_FILE, KEY_NONE, 151, BCLaunchShow::ShowThenForeground, "file send window"};
  // LaunchWindow takes its arguments by value, so the list is copied at this call. A window
  // already open is brought forward without the new files.
  return LaunchWindow(user->m_windows, row, MessagingOps().MakeSendFileListDialog, user, files);
}
