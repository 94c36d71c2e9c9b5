/*
 * Opens the application's windows, dialogs and notes. An opener describes its window in a
 * BCLaunchRow (kind, key, template number, way of showing, name for reports) and picks the
 * registry it belongs to: the current owner's or that of the user concerned. It then either hands
 * both to LaunchWindow, or calls ActivateOpen to raise a window that is already there and OpenMade
 * to register, create and show a new one. The window objects come from the function pointers in
 * WindowMakers(), which may be null; then nothing opens. Menu commands are turned into list
 * indexes by subtracting a base number. A result of 0 means that nothing was opened or raised.
 */
#include "core/BCLaunchers.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCOwners.h"
#include "core/BCRequests.h"
#include "core/BCServerConfig.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCExternalApp.h"
#include "data/BCListItem.h"
#include "data/BCListOfData.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "data/BCPacket.h"
#include "data/BCPrefs.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "platform/afx/AfxString.h"
#include "platform/afx/AfxWnd.h"
#include "platform/gdi/WinGdi.h"
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinWindowManager.h"

namespace {

// The one-shot notes: kind (also the notice), caption and text string ids,
// picture, and the preference flag that lets it open (-1: always).
struct NoteRow {
  int kind;
  int captionId;
  int textId;
  int picture;
  // Index into the owner's m_warnings; ShowOneShotNote skips the test for a negative value.
  int warning;
  // Becomes the row's name in reports. It is kept as a bare pointer, so it has to be a string that
  // outlives the table, as the literals below do.
  const char* what;
};

// ShowOneShotNote stops at the first row with a matching kind, so a kind may stand here once only;
// a second row for it would never be reached. A new note needs a row here before a call with its
// kind can open anything.
constexpr NoteRow kNotes[] = {
    {WK_INVISIBLE_NOTE, 61483, 61484, 61, -1, "invisible-mode note"},
    {WK_ALREADY_RUNNING_NOTE, 61531, 61532, 26, WARN_RUN_TWICE, "already running note"},
    {WK_CONNECTION_LOST_NOTE, 61533, 61534, 26, WARN_LAST_STATUS, "connection-lost note"},
    {WK_DIAL_USER_NOTE, 61697, 61694, 26, WARN_DIAL, "dialling note"},
    {WK_INVISIBLE_TO_USER_NOTE, 61757, 61760, 61, WARN_INVISIBLE_PU, "invisible-to-user note"},
    {WK_VISIBLE_TO_USER_NOTE, 61758, 61761, 61, WARN_VISIBLE, "visible-to-user note"},
    {WK_BOOKMARKS_NOTE, 61762, 61763, 73, WARN_BOOKMARK, "incoming-bookmarks note"},
    {WK_RANDOM_USER_NOTE, 61759, 61811, 78, WARN_RANDOM, "random-chat note"},
    {WK_ADD_BOOKMARK_NOTE, 61784, 61785, 26, WARN_ADD_TO_BOOKMARK, "add-bookmark note"},
    {WK_ADD_REMINDER_NOTE, 61787, 61786, 26, WARN_ADD_TO_REMINDER, "add-reminder note"},
};

// The older-version and standard-mode notes of a user.
constexpr int kNoteCaption = 61416;
constexpr int kNoteLabel = 61418;
constexpr int kOlderVersionText = 61497;
constexpr int kStandardModeText = 61582;
// A user in the standard mode (his connection byte).
constexpr BYTE kStandardModeConnection = 6;
constexpr int kMenuConfigPicture = 26;

// Makes a created window visible in the way its row asks for. TemplateVisible makes no call at
// all, so such a window appears only if its creation already made it visible. The two foreground
// cases differ just in the order of their calls.
void Show(HWND hwnd, BCLaunchShow show) {
  switch (show) {
    case BCLaunchShow::TemplateVisible: break;
    case BCLaunchShow::Show: ShowWindow(hwnd, SW_SHOW); break;
    case BCLaunchShow::ShowAndRaise:
      ShowWindow(hwnd, SW_SHOW);
      BringWindowToTop(hwnd);
      break;
    case BCLaunchShow::ShowThenForeground:
      ShowWindow(hwnd, SW_SHOW);
      SetForegroundWindow(hwnd);
      break;
    case BCLaunchShow::ForegroundThenShow:
      SetForegroundWindow(hwnd);
      ShowWindow(hwnd, SW_SHOW);
      break;
    // The focus is read before the window is shown and put back afterwards, so that a window
    // opening by itself does not interrupt the owner's typing. IsWindow covers a focused window
    // that was destroyed in between.
    case BCLaunchShow::MinimizedInactive: {
      HWND focus = GetFocus();
      ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
      if (focus && IsWindow(focus)) SetFocus(focus);
      break;
    }
  }
}

int NoOwner(const char* what) { return least::Say(0, "%s not opened: no owner", what); }

// No registry holds the note (it would stand in the way of the away fetch,
// which has the same kind), so it is made without a context record: a
// dialog that belongs to no registry closes by destroying itself, where one
// with a record would wait for a registry that never closes it.
int ShowUserTextNote(int textId) {
  CString text;
  text.LoadString(static_cast<UINT>(textId));
  const BCWindowMakers& makers = WindowMakers();
  // The maker receives a pointer into the local CString, which is gone when this function returns;
  // a note that needs the text for longer must hold a copy.
  CWnd* note = makers.MakeTextDialog
                   ? makers.MakeTextDialog(nullptr, 0, kNoteCaption, kNoteLabel, static_cast<const char*>(text), -1)
                   : nullptr;
  // With a null registry OpenMade skips both Add and Unregister, the two places where it reads the
  // row's kind and key. Just the template number, the way of showing and the name count here.
  return launch::OpenMade(nullptr, {WK_OLD_VERSION_NOTE, KEY_NONE, 181, BCLaunchShow::Show, "user note"}, note);
}

}  // namespace

namespace launch {

// A row with KEY_NONE is looked up by its kind alone, any other row by kind and key together. This
// lets windows of one kind stand side by side when their keys differ, such as the confirmations
// for two different owners.
bool ActivateOpen(BCWindowRegistry& registry, const BCLaunchRow& row) {
  return (row.key == KEY_NONE ? registry.ActivateKind(row.kind) : registry.ActivateEntry(row.kind, row.key)) != 0;
}

// Takes a window object fresh from its maker, or null when there was no maker or it made nothing.
// It does not look for an open window of the same kind: a caller that wants only one must call
// ActivateOpen first. The answer is nonzero once the window is created and shown.
int OpenMade(BCWindowRegistry* registry, const BCLaunchRow& row, CWnd* window) {
  if (!window) return least::Say(0, "%s not opened", row.what);
  // The record is added before the window is created, so it is already in place while the creation
  // runs.
  if (registry) registry->Add(window, row.kind, row.key, 0);
  // CreateModeless takes the object over: one that could not be made is
  // gone when it answers FALSE.
  const BCWindowMakers& makers = WindowMakers();
  if (!makers.CreateModeless || !makers.CreateModeless(window, row.templateId)) {
    // Without this the registry would keep a record of a window that no longer exists, and a later
    // ActivateOpen could find it.
    if (registry) registry->Unregister(window);
    return least::Say(0, "%s not opened: window %u not made", row.what, row.templateId);
  }
  Show(window->m_hWnd, row.show);
  // Said also where it shows: without a display nothing else tells of it.
  return least::Say(1, "%s opened", row.what);
}

// Null while there is no current owner. The pointer leads into the current owner's object, so
// fetch it anew for each call and do not keep it across a change of owner.
BCWindowRegistry* OwnerWindows() { return g_CurrentOwner ? &g_CurrentOwner->m_windows : nullptr; }

}  // namespace launch

int OpenAbout() {
  const BCLaunchRow row{WK_ABOUT, KEY_NONE, 100, BCLaunchShow::TemplateVisible, "about box"};
  BCWindowRegistry* owner = launch::OwnerWindows();
  return owner ? LaunchWindow(*owner, row, WindowMakers().MakeAboutDialog) : NoOwner(row.what);
}

int OpenTipOfTheDay() {
  const BCLaunchRow row{WK_TIP, KEY_NONE, 1545, BCLaunchShow::Show, "tip of the day"};
  BCWindowRegistry* owner = launch::OwnerWindows();
  return owner ? LaunchWindow(*owner, row, WindowMakers().MakeTipsDialog) : NoOwner(row.what);
}

// A nonzero force opens the choice even if the owner has turned its warning flag off. Without
// force, a cleared flag gives 0 with no report, as this is the owner's wish and not a failure.
int OpenMenuButtonChoice(int force) {
  const BCLaunchRow row{WK_MOUSE_CHOICE, KEY_NONE, 1641, BCLaunchShow::ShowAndRaise, "menu-button choice"};
  if (!g_CurrentOwner) return NoOwner(row.what);
  if (!force && !g_CurrentOwner->m_warnings[WARN_LEFT_BUTTON]) return 0;
  return LaunchWindow(g_CurrentOwner->m_windows, row, WindowMakers().MakeMenuConfigDialog,
                      g_CurrentOwner, kMenuConfigPicture);
}

int OpenWorkModeChoice() {
  const BCLaunchRow row{WK_WORK_MODE, KEY_NONE, 1644, BCLaunchShow::ShowAndRaise, "work-mode choice"};
  if (!g_CurrentOwner) return NoOwner(row.what);
  return LaunchWindow(g_CurrentOwner->m_windows, row, WindowMakers().MakeModeChoiceDialog, g_CurrentOwner);
}

// Finds the row of the kind and opens the note if its flag allows. WK_DIAL_USER_NOTE, for example,
// gives caption 61697, text 61694 and picture 26, and opens only while m_warnings[WARN_DIAL] is
// set. A kind without a row, or a cleared flag, gives 0 with no report. The owner is tested before
// the flag, because the flags are stored in him.
int ShowOneShotNote(int kind) {
  for (const NoteRow& note : kNotes) {
    if (note.kind != kind) continue;
    const BCLaunchRow row{kind, KEY_NONE, 1562, BCLaunchShow::Show, note.what};
    if (!g_CurrentOwner) return NoOwner(row.what);
    // The sign test has to come first: a row with -1 would otherwise read in front of the
    // m_warnings array.
    if (note.warning >= 0 && !g_CurrentOwner->m_warnings[note.warning]) return 0;
    return LaunchWindow(g_CurrentOwner->m_windows, row, WindowMakers().MakeOneShotNote,
                        g_CurrentOwner, kind, note.captionId, note.textId, note.picture);
  }
  return 0;
}

int ShowInvisibleModeNote() { return ShowOneShotNote(WK_INVISIBLE_NOTE); }
int ShowAlreadyRunningNote() { return ShowOneShotNote(WK_ALREADY_RUNNING_NOTE); }
int ShowDialUserNote() { return ShowOneShotNote(WK_DIAL_USER_NOTE); }
int ShowInvisibleToUserNote() { return ShowOneShotNote(WK_INVISIBLE_TO_USER_NOTE); }
int ShowVisibleToUserNote() { return ShowOneShotNote(WK_VISIBLE_TO_USER_NOTE); }
int ShowIncomingBookmarksNote() { return ShowOneShotNote(WK_BOOKMARKS_NOTE); }
int ShowRandomUserNote() { return ShowOneShotNote(WK_RANDOM_USER_NOTE); }
int ShowAddBookmarkNote() { return ShowOneShotNote(WK_ADD_BOOKMARK_NOTE); }
int ShowAddReminderNote() { return ShowOneShotNote(WK_ADD_REMINDER_NOTE); }

// Zero closes the note. Any other flag opens it, except while g_ReconnectAttempt is exactly 1. In
// all these cases the owner's send windows are notified and the main window is redrawn, so callers
// need not do so. Only the opening can give a nonzero result.
int ShowConnectionLostNote(int flag) {
  BCWindowRegistry* owner = launch::OwnerWindows();
  if (!owner) return 0;
  int result = 0;
  if (flag == 0) {
    owner->CloseKind(WK_CONNECTION_LOST_NOTE);
  } else if (g_ReconnectAttempt != 1) {
    // Showing the note may move the focus to it. It goes back to where the owner was working,
    // provided that window still exists.
    HWND focus = GetFocus();
    result = ShowOneShotNote(WK_CONNECTION_LOST_NOTE);
    if (focus && IsWindow(focus)) SetFocus(focus);
  }
  // The send windows show the last known states too.
  owner->SendToKind(WK_MESSAGE_SEND, WM_CONTACT_KIND_CHANGED, 0, 0);
  owner->SendToKind(WK_URL_SEND, WM_CONTACT_KIND_CHANGED, 0, 0);
  mainwnd::Redraw();
  return result;
}

int OpenFetchUserDialog(BCContact* contact) {
  if (!contact) return 0;
  // The contact's number is the key here, whereas the status-text fetches of OpenFetchWindow use
  // the same maker and template with KEY_NONE and a kind of their own.
  const BCLaunchRow row{WK_USER_INFO_FETCH, static_cast<int>(contact->m_number), 164, BCLaunchShow::Show,
                        "details fetch"};
  return LaunchWindow(contact->m_windows, row, WindowMakers().MakeFetchUserDialog, contact, WK_USER_INFO_FETCH);
}

// Accepts the kinds from WK_FETCH_AWAY to WK_FETCH_FFC, so these two must remain the ends of one
// run of fetch kinds. An open window is raised before the user's abilities are looked at; after
// that, a user who cannot answer gets a note in place of the fetch. A protocol 1 user gets the
// older-version note, a protocol 2 user with connection byte 6 the standard-mode note.
int OpenFetchWindow(int kind, BCContact* user) {
  if (!user || kind < WK_FETCH_AWAY || kind > WK_FETCH_FFC) return 0;
  const BCLaunchRow row{kind, KEY_NONE, 164, BCLaunchShow::Show, "status-text fetch"};
  if (launch::ActivateOpen(user->m_windows, row)) return 1;
  // Protocol 2 passes this test, while OpenContactListSend and OpenPhoneRequest turn it away
  // through kNewestOldProtocol. The two limits are separate and must not be merged.
  if (user->m_protocolVersion < 2) return ShowUserTextNote(kOlderVersionText);
  if (user->m_connection == kStandardModeConnection) return ShowUserTextNote(kStandardModeText);
  auto* make = WindowMakers().MakeFetchUserDialog;
  return launch::OpenMade(&user->m_windows, row, make ? make(user, kind) : nullptr);
}

int ShowOlderVersionNote(BCContact*) { return ShowUserTextNote(kOlderVersionText); }

// ---- the send windows of a user ----------------------------------------------

int OpenMessageSend(BCContact* user) {
  if (!user) return 0;
  const BCLaunchRow row{WK_MESSAGE_SEND, KEY_NONE, 143, BCLaunchShow::Show, "message window"};
  return LaunchWindow(user->m_windows, row, WindowMakers().MakeSendMessageDialog, user,
                      static_cast<BCEventRecord*>(nullptr));
}

int OpenChatRequestSend(BCContact* user, const char* text) {
  if (!user) return 0;
  const BCLaunchRow row{WK_CHAT_REQUEST, KEY_NONE, 150, BCLaunchShow::Show, "chat request window"};
  return LaunchWindow(user->m_windows, row, WindowMakers().MakeSendChatDialog, user, text);
}

// Spelled out step by step because the window pointer is needed after the opening. When the user's
// file window is already open it is just raised: the files go only to a window made by this call.
int OpenFileSend(BCContact* user, HDROP files) {
  if (!user) return 0;
  const BCLaunchRow row{WK_FILE, KEY_NONE, 151, BCLaunchShow::ShowThenForeground, "file send window"};
  if (launch::ActivateOpen(user->m_windows, row)) return 1;
  auto* make = WindowMakers().MakeSendFileDialog;
  CWnd* window = make ? make(user, files, nullptr, nullptr) : nullptr;
  if (!launch::OpenMade(&user->m_windows, row, window)) return 0;
  // With no files to start from, the new window is told to ask for some. The message is posted and
  // not sent, so this function returns before it is handled. The handle is tested because
  // PostMessage with a null window would put the message in the thread's own queue.
  if (!files && window->m_hWnd) PostMessage(window->m_hWnd, WM_CHOOSE_FILES, 0, 0);
  return 1;
}

int OpenUrlSend(BCContact* user, const char* url) {
  if (!user) return 0;
  const BCLaunchRow row{WK_URL_SEND, KEY_NONE, 152, BCLaunchShow::ForegroundThenShow, "URL send window"};
  return LaunchWindow(user->m_windows, row, WindowMakers().MakeSendUrlDialog, user, url);
}

// A queued request's window opens minimised beside what the owner is
// doing; none is searched for, each request has its own.
int OpenQueuedChatRequest(BCContact* user, BCEventRecord* event) {
  // Sent and queued chat requests share WK_CHAT_REQUEST, so either sort of open window makes this
  // answer 0 and the request gets no window now. OpenQueuedFileRequest makes no such test and can
  // open several windows for one user.
  if (!user || !event || user->m_windows.HasKind(WK_CHAT_REQUEST)) return 0;
  const BCLaunchRow row{WK_CHAT_REQUEST, KEY_NONE, 150, BCLaunchShow::MinimizedInactive, "queued chat request window"};
  auto* make = WindowMakers().MakeSendChatDialog;
  return launch::OpenMade(&user->m_windows, row, make ? make(user, event->m_text) : nullptr);
}

int OpenQueuedFileRequest(BCContact* user, BCEventRecord* event) {
  if (!user || !event) return 0;
  const BCLaunchRow row{WK_FILE, KEY_NONE, 151, BCLaunchShow::MinimizedInactive, "queued file request window"};
  // An event of another class gives null here. The window is then still made, with the event's
  // text and no file list.
  auto* request = dynamic_cast<BCFileRequestEvent*>(event);
  auto* make = WindowMakers().MakeSendFileDialog;
  CWnd* window = make ? make(user, nullptr, event->m_text, request ? request->m_fileList : nullptr) : nullptr;
  return launch::OpenMade(&user->m_windows, row, window);
}

// A request whose application the owner no longer has, or has not
// installed, opens nothing and leaves the queue (1).
int OpenQueuedExternalRequest(BCContact* user, BCEventRecord* event) {
  // The cast gives null both for a null event and for one of another class, so the test below
  // covers the two cases at once.
  auto* request = dynamic_cast<BCExternalRequestEvent*>(event);
  if (!user || !request || !g_CurrentOwner) return 0;
  BCExternalApp* app = g_CurrentOwner->m_externalApps.FindByKindName(request->m_externalKind, request->m_appName);
  if (!app || !app->IsAvailable()) return 1;
  auto* make = WindowMakers().MakeSendExternalAppDialog;
  if (!make) return least::Say(0, "queued external request window not opened");
  // A freshly allocated kind gives each request a window of its own, even several for one user. It
  // is taken only after the early returns, and the maker gets the same number as the row, so the
  // window knows the kind it is registered under. From here on the answer is 1 whatever OpenMade
  // reports.
  const int kind = AllocWindowKind();
  const BCLaunchRow row{kind, 0, 173, BCLaunchShow::MinimizedInactive, "queued external request window"};
  launch::OpenMade(&user->m_windows, row, make(user, event, app, kind));
  return 1;
}

int OpenEventHistory(BCContact* user, int tab, int entry) {
  if (!user) return 0;
  // The mark is reset even when no history opens, either because nothing is stored or because the
  // window is already there.
  user->m_storedEventMark = 0;
  if (!user->HasStoredEvents()) return 0;
  const BCLaunchRow row{WK_HISTORY, KEY_NONE, 136, BCLaunchShow::Show, "history"};
  if (launch::ActivateOpen(user->m_windows, row)) return 1;
  // The stored events are loaded only for a new window, and before the maker runs, so that the
  // dialog is built on a filled list.
  user->LoadStoredEvents();
  const int kind = user->GetListKind();
  const int flag = kind == KIND_OWNER || kind == KIND_WEB_MESSAGE ? 0 : 1;
  auto* make = WindowMakers().MakeHistoryDialog;
  // The maker takes the entry before the tab, the reverse of this function's own parameters. If
  // both are plain integers, the compiler will not notice a swap.
  return launch::OpenMade(&user->m_windows, row, make ? make(flag, user, entry, tab) : nullptr);
}

int OpenReminderEvent(BCContact* user, BCEventRecord* event) {
  if (!user) return 0;
  const BCLaunchRow row{WK_REMINDER, KEY_NONE, 1622, BCLaunchShow::Show, "reminder window"};
  return LaunchWindow(user->m_windows, row, WindowMakers().MakeReminderEventDialog, user, event);
}

int OpenDialingWindow(BCContact* user, BCEventRecord* reminder) {
  if (!user) return 0;
  const BCLaunchRow row{WK_DIAL_WINDOW, KEY_NONE, 1616, BCLaunchShow::Show, "dialing window"};
  return LaunchWindow(user->m_windows, row, WindowMakers().MakeDialingDialog, user, reminder);
}

// A notice never takes the place of another: each is a window of its own.
int ShowContactNotice(BCContact* user, int code, int modal, HWND parent, void** slot, std::string* reason) {
  // A modeless notice goes through OpenMade, and slot and reason are not touched. A modal one is
  // never registered: the result is what the modal run answers, or 0 when the notice could not be
  // run.
  if (!user) return 0;
  char what[64];
  // The longest text, "notice -2147483648 for 4294967295", has 33 characters and fits. The row
  // below points at this local buffer, which OpenMade needs only while it runs.
  std::snprintf(what, sizeof what, "notice %d for %u", code, user->m_number);
  const BCWindowMakers& makers = WindowMakers();
  CWnd* window = makers.MakeContactNoticeDialog ? makers.MakeContactNoticeDialog(user, code, parent) : nullptr;
  if (!modal) return launch::OpenMade(&user->m_windows, {WK_USER_NOTICE, KEY_NONE, 110, BCLaunchShow::Show, what}, window);
  // RunModal is required even when RunNoticeModal would do the work. A window made without it was
  // never handed on to anyone, so it is deleted here; deleting null does nothing.
  if (!window || !makers.RunModal) {
    delete window;
    return least::Say(0, "%s closed without a choice", what);
  }
  // Stored before the modal run starts, so that code running in the meantime can reach the window.
  if (slot) *slot = window;
  // The reason is passed on only when there is a runner for it; otherwise the notice runs in the
  // plain way and the caller's string stays as it was.
  if (reason && makers.RunNoticeModal) return makers.RunNoticeModal(window, reason);
  return makers.RunModal(window, 110);
}

// ---- the owner's windows --------------------------------------------------------

int OpenAnnouncements(int value) {
  const BCLaunchRow row{WK_ANNOUNCEMENTS, KEY_NONE, 1640, BCLaunchShow::Show, "announcements"};
  if (!g_CurrentOwner) return NoOwner(row.what);
  if (g_CurrentOwner->m_splashOpen) return 0;
  return LaunchWindow(g_CurrentOwner->m_windows, row, WindowMakers().MakeAnnouncementsDialog, value);
}

// Only the low byte of choice counts. 10 means the wizard and any other nonzero value the
// directory search, and either is saved as the owner's preference. Zero takes the saved one: with
// m_searchWizard set, choice 0 becomes 10. A nonzero force opens the wizard whatever the choice
// and is handed to its maker.
int OpenUserSearch(int choice, int force) {
  constexpr int kWizard = 10;
  constexpr int kDirectory = 20;
  if (!g_CurrentOwner) return NoOwner("user search");
  BCWindowRegistry& owner = g_CurrentOwner->m_windows;
  // The lookup by kind finds the wizard as well as the directory search. As it comes before the
  // saving, a choice made while a search window is open is not remembered.
  if (owner.ActivateKind(WK_SEARCH)) return 1;
  if (choice & 0xFF) {
    g_CurrentOwner->m_searchWizard = (choice & 0xFF) == kWizard ? 1 : 0;
    SaveOwnerPart(PART_SEARCH_WIZARD);
  } else {
    choice = g_CurrentOwner->m_searchWizard ? kWizard : kDirectory;
  }
  const BCWindowMakers& makers = WindowMakers();
  if (force || (choice & 0xFF) == kWizard)
    return launch::OpenMade(&owner, {WK_SEARCH, KEY_NONE, 1550, BCLaunchShow::Show, "search wizard"},
                            makers.MakeSearchWizard ? makers.MakeSearchWizard(force) : nullptr);
  return launch::OpenMade(&owner,
                          {WK_SEARCH, KEY_DIRECTORY_SEARCH, 106, BCLaunchShow::TemplateVisible, "directory search"},
                          makers.MakeDirectorySearchDialog ? makers.MakeDirectorySearchDialog() : nullptr);
}

// A choice of 0 leaves the owner's saved preference as it is. A nonzero wizardForm forces the
// wizard in that form, while zero opens whichever search he used last.
int OpenAddUsersSearch(int wizardForm) { return OpenUserSearch(0, wizardForm); }

int OpenStatusMessage(int kind) {
  // The away message is named on its own beside the range from WK_OCCUPIED_MESSAGE to
  // WK_NA_MESSAGE. The kind is also passed to the maker, so each status has a window of its own.
  if (kind != WK_AWAY_MESSAGE && (kind < WK_OCCUPIED_MESSAGE || kind > WK_NA_MESSAGE)) return 0;
  const BCLaunchRow row{kind, KEY_NONE, 1546, BCLaunchShow::TemplateVisible, "status message window"};
  BCWindowRegistry* owner = launch::OwnerWindows();
  return owner ? LaunchWindow(*owner, row, WindowMakers().MakeStatusMessageDialog, kind) : NoOwner(row.what);
}

// In free-for-chat mode chat requests are accepted by themselves: the
// owner is warned once the window stands, until he asks not to be.
int OpenChatModeMessage() {
  const BCLaunchRow row{WK_FFC_MESSAGE, KEY_NONE, 1631, BCLaunchShow::TemplateVisible, "chat-mode message window"};
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return NoOwner(row.what);
  // Raising a window that already stands does not repeat the warning.
  if (launch::ActivateOpen(owner->m_windows, row)) return 1;
  auto* make = WindowMakers().MakeFreeChatDialog;
  if (!launch::OpenMade(&owner->m_windows, row, make ? make() : nullptr)) return 0;
  int dontShowAgain = 0;
  // The answer is saved only when the warning is closed with OK; a ticked box then stores 0, which
  // keeps this question from being asked again. The owner was read once at the top, so the answer
  // goes to the same owner whose flag was tested. The result stays 1, as the window itself is
  // open.
  if (owner->m_warnings[WARN_CHAT] && RunWarningDialog(61721, 61722, 1, &dontShowAgain) == IDOK)
    owner->SaveChatWarning(dontShowAgain ? 0 : 1);
  return 1;
}

int OpenPreferences(int page) {
  const BCLaunchRow row{WK_PREFERENCES, KEY_NONE, 1541, BCLaunchShow::TemplateVisible, "preferences"};
  BCWindowRegistry* owner = launch::OwnerWindows();
  // Pages below zero are raised to 0, so -1 and 0 both hand 0 to the maker, and 3 hands on 3.
  return owner ? LaunchWindow(*owner, row, WindowMakers().MakePrefsDialog, page > 0 ? page : 0) : NoOwner(row.what);
}

// Without its window the registration cannot go on: it ends at once
// without a number, as an abandoned one does.
int OpenRegistrationWizard(int mode) {
  const BCLaunchRow row{WK_REGISTRATION, KEY_NONE, 167, BCLaunchShow::Show, "registration wizard"};
  BCWindowRegistry* owner = launch::OwnerWindows();
  auto* make = WindowMakers().MakeRegistrationWizard;
  // Three cases end at FinishRegistration below: no owner, no maker, and a wizard that could not
  // be created. In the last one the connection state has already been set to 3. A wizard that is
  // already open is raised with the state left alone.
  if (owner && make) {
    if (launch::ActivateOpen(*owner, row)) return 1;
    g_ConnectState = 3;
    mainwnd::ShowStatus(3);
    if (launch::OpenMade(owner, row, make(g_CurrentOwner, mode))) return 1;
  }
  least::Say(0, "registration wizard not available: the registration ends without a number");
  FinishRegistration();
  return 0;
}

namespace {

// The calls follow the order of the fields in the packet, and each read moves the position on, so
// they must not be rearranged. The string reads are limited to the size of their arrays. Only the
// byte value 1 makes an offer mandatory: a 2 counts as optional.
void ReadOfferFields(BCPacket* packet, BCUpdateOffer* into) {
  BCUpdateOffer& offer = *into;
  packet->ReadStringInto(offer.path, sizeof offer.path);
  packet->ReadStringInto(offer.host, sizeof offer.host);
  offer.size = packet->ReadInt();
  offer.mandatory = packet->ReadByte() == 1 ? 1 : 0;
  packet->ReadStringInto(offer.newVersion, sizeof offer.newVersion);
  packet->ReadStringInto(offer.description, sizeof offer.description);
  packet->ReadStringInto(offer.site, sizeof offer.site);
}

// False when the offer is cut short.
bool ReadUpdateOffer(BCPacket* packet, BCUpdateOffer* into) {
  // Reads from the start of the packet, whatever was read from it before. A ZCException from a
  // read that fails is turned into false; the offer may then be partly filled and must not be
  // used. The version field is not in the packet but is set from g_VersionText.
  BCUpdateOffer& offer = *into;
  try {
    packet->Seek(0);
    ReadOfferFields(packet, &offer);
  } catch (const ZCException&) {
    return false;
  }
  offer.version = g_VersionText;
  return true;
}

}  // namespace

// An offer that comes while the owner registers is dropped; a mandatory
// one that finds the download window open takes him off-line.
int OpenUpdateDownload(BCPacket* packet) {
  BCUpdateOffer offer;
  if (!packet || !ReadUpdateOffer(packet, &offer)) return least::Say(0, "update offer cut short: dropped");
  // Set as soon as the offer has been read whole, and so also for an offer that then finds no
  // owner or a registration in progress.
  g_UpdateMandatory = offer.mandatory;
  const BCLaunchRow row{WK_UPDATE_DOWNLOAD, KEY_NONE, 227, BCLaunchShow::TemplateVisible, "update offer"};
  BCWindowRegistry* owner = launch::OwnerWindows();
  if (!owner) return NoOwner(row.what);
  if (launch::ActivateOpen(*owner, row)) {
    if (offer.mandatory) GoOffline(0, 0, 0);
    return 1;
  }
  if (owner->HasKind(WK_REGISTRATION)) return 0;
  auto* make = WindowMakers().MakePatchDownloadDialog;
  return launch::OpenMade(owner, row, make ? make(offer) : nullptr);
}

// ---- more windows of the owner ---------------------------------------------------

namespace {

// A window of the owner's that opens from its row alone.
template <class Maker, class... Args>
int LaunchOwnerWindow(const BCLaunchRow& row, Maker* maker, Args... args) {
  // The arguments are taken by value, so text passes as a pointer and must stay valid for the
  // length of the call.
  BCWindowRegistry* owner = launch::OwnerWindows();
  return owner ? LaunchWindow(*owner, row, maker, args...) : NoOwner(row.what);
}

}  // namespace

int OpenNotifyWizard(int mode) {
  return LaunchOwnerWindow({WK_NOTIFY_WIZARD, KEY_NONE, 1550, BCLaunchShow::Show, "future-users wizard"},
                           WindowMakers().MakeNotifyWizard, mode);
}

// A nonzero wizard takes precedence and the choice is then ignored. A choice whose low byte is
// zero, such as 0x100, opens nothing here, whereas OpenUserSearch would fall back on the saved
// preference.
int OpenSearchByChoice(int choice, int wizard) {
  if (wizard) return OpenNotifyWizard(1);
  return (choice & 0xFF) ? OpenUserSearch(choice, 0) : 0;
}

int OpenSendPagerAddress() {
  return LaunchOwnerWindow({WK_PAGER_ADDRESS, KEY_NONE, 1556, BCLaunchShow::TemplateVisible, "pager address"},
                           WindowMakers().MakeSendPagerAddressDialog);
}

// Uses its own kind and the number 0, which keeps it apart from the wizards of
// OpenUnregisterOwner. Those share the template and maker but are registered as WK_UNREGISTER
// under an owner's number.
int OpenUnregisterWizard() {
  return LaunchOwnerWindow({WK_UNREGISTER_OWNER, KEY_NONE, 257, BCLaunchShow::TemplateVisible, "unregistering wizard"},
                           WindowMakers().MakeUnregisterWizard, static_cast<DWORD>(0));
}

int OpenSecurityOptions() {
  return LaunchOwnerWindow({WK_SECURITY, KEY_NONE, 1566, BCLaunchShow::TemplateVisible, "security options"},
                           WindowMakers().MakeSecurityDialog);
}

int OpenRandomChatSearch() {
  return LaunchOwnerWindow({WK_RANDOM_CHAT, KEY_NONE, 102, BCLaunchShow::Show, "random chat search"},
                           WindowMakers().MakeRandomChatDialog);
}

// The reply is registered with the owner and not with the user it quotes. No open window is
// searched for, so each call makes a new one.
int OpenQuotedReply(BCContact* user, const char* text, int noHeading) {
  constexpr std::size_t kMaxReply = 449;
  BCWindowRegistry* owner = launch::OwnerWindows();
  const BCLaunchRow row{WK_MESSAGE_SEND, KEY_NONE, 143, BCLaunchShow::Show, "quoted reply"};
  if (!owner) return NoOwner(row.what);
  std::string reply;
  if (!noHeading) reply = std::string(least::DisplayName(user)) + " Wrote:\r\n";
  reply += least::Text(text);
  // The heading counts towards the limit. For a user shown as "Ann" it takes 12 characters with
  // its line break, which leaves 437 for the quoted text; the rest is cut off.
  if (reply.size() > kMaxReply) reply.resize(kMaxReply);
  auto* make = WindowMakers().MakeQuotedReplyDialog;
  return launch::OpenMade(owner, row, make ? make(reply.c_str()) : nullptr);
}

// ---- more windows of a user -------------------------------------------------------

namespace {

// A user of protocol 2 or below cannot take the window: he gets the
// older-version note (a new one each time).
constexpr WORD kNewestOldProtocol = 2;

}  // namespace

int OpenContactListSend(BCContact* user, BCEventRecord* event) {
  if (!user) return 0;
  const BCLaunchRow row{WK_CONTACTS, KEY_NONE, 1590, BCLaunchShow::Show, "contacts send window"};
  if (launch::ActivateOpen(user->m_windows, row)) return 1;
  if (user->m_protocolVersion <= kNewestOldProtocol) return ShowUserTextNote(kOlderVersionText);
  auto* make = WindowMakers().MakeSendContactsDialog;
  return launch::OpenMade(&user->m_windows, row, make ? make(user, event) : nullptr);
}

int OpenPhoneRequest(BCContact* user) {
  if (!user) return 0;
  const BCLaunchRow row{WK_PHONE_REQUEST, KEY_NONE, 1610, BCLaunchShow::Show, "phone request window"};
  if (launch::ActivateOpen(user->m_windows, row)) return 1;
  if (user->m_protocolVersion <= kNewestOldProtocol) return ShowUserTextNote(kOlderVersionText);
  auto* make = WindowMakers().MakeSendPhoneDialog;
  return launch::OpenMade(&user->m_windows, row, make ? make(user) : nullptr);
}

// The details of a user the server has not described yet (a special
// list's entry whose authorization is not given) are fetched.
int OpenUserInfo(BCContact* user) {
  if (!user) return 0;
  const BCLaunchRow row{WK_USER_INFO, KEY_NONE, 178, BCLaunchShow::TemplateVisible, "user details"};
  const int fetch = IsSpecialListKind(user->GetListKind()) && user->m_authorization == AUTH_NOT_GIVEN ? 1 : 0;
  return LaunchWindow(user->m_windows, row, WindowMakers().MakeUserInfoDialog, user, fetch);
}

int OpenPhoneDetails(BCContact* user, HWND parent) {
  if (!user) return 0;
  const BCLaunchRow row{WK_PHONE_DETAILS, KEY_NONE, 1621, BCLaunchShow::Show, "phone details"};
  return LaunchWindow(user->m_windows, row, WindowMakers().MakePhoneDetailsDialog, user, parent);
}

int OpenSoundSettings(BCContact* user) {
  if (!user) return 0;
  const BCLaunchRow row{WK_SOUND_SETUP, KEY_NONE, 1642, BCLaunchShow::Show, "sound settings"};
  return LaunchWindow(user->m_windows, row, WindowMakers().MakeUserSoundDialog, user);
}

// ---- confirmations ----------------------------------------------------------------

int OpenConfirmDialog(BCContact* user, int captionId, int textId, int checkBoxId, int kind, int value) {
  if (!user) return 0;
  // An owner's confirmation belongs to the current owner's windows and is keyed by number, since
  // the owner asked about may be a different one: switching to owner 5000 is registered under key
  // 5000 with the present owner. For other users it goes into their own registry, by kind alone.
  // NoOwner can therefore be the answer only for an owner.
  const bool localOwner = user->GetListKind() == KIND_OWNER;
  BCWindowRegistry* registry = localOwner ? launch::OwnerWindows() : &user->m_windows;
  const BCLaunchRow row{kind, localOwner ? static_cast<int>(user->m_number) : KEY_NONE, 185,
                        BCLaunchShow::TemplateVisible, "confirmation"};
  if (!registry) return NoOwner(row.what);
  return LaunchWindow(*registry, row, WindowMakers().MakeConfirmRemoveDialog, user, captionId, textId, checkBoxId,
                      kind, value);
}

namespace {

// The command of owner 0 in g_Owners; later owners follow one by one, so 33350 means index 2. The
// unregister commands work the same way from their own base, where 33460 is index 2.
constexpr int kOwnerSwitchCommand = 33348;
constexpr int kUnregisterOwnerCommand = 33458;

// Owner i of the owners' list, or null when there is none.
BCOwner* OwnerAt(int i) {
  // The range test turns a command that belongs to no owner into null. The cast relies on g_Owners
  // holding nothing but BCOwner objects.
  return i >= 0 && i < g_Owners.GetCount() ? static_cast<BCOwner*>(g_Owners.GetAt(i)) : nullptr;
}

}  // namespace

int ConfirmOwnerSwitch(int command) {
  BCOwner* owner = OwnerAt(command - kOwnerSwitchCommand);
  // Switching to the owner who is already current needs no question.
  if (!owner || owner == g_CurrentOwner) return 0;
  return OpenConfirmDialog(owner, 61365, 61366, 0, WK_OWNER_TRANSFER_NOTE, 0);
}

int OpenUnregisterOwner(int command) {
  BCOwner* owner = OwnerAt(command - kUnregisterOwnerCommand);
  if (!owner) return 0;
  const BCLaunchRow row{WK_UNREGISTER, static_cast<int>(owner->m_number), 257, BCLaunchShow::TemplateVisible,
                        "unregistering wizard"};
  return LaunchOwnerWindow(row, WindowMakers().MakeUnregisterWizard, owner->m_number);
}

// ---- the dial text ------------------------------------------------------------------

namespace {

// Turns null into an empty string, since building a std::string from null is undefined. A missing
// text therefore also compares equal to an empty one.
std::string TextOf(const char* text) { return text ? text : ""; }

// Set: neither empty nor a single blank.
bool IsSet(const char* text) { return text && *text && std::strcmp(text, " ") != 0; }

}  // namespace

// Writes the text to dial for one phone location, seen from the owner's current location. Abroad:
// prefix "00", country code 49, area "089" and number "12345" give "00-49-89-12345". In the same
// country but another area, long-distance prefix "1" gives "1-212-5551234"; in the same area,
// local prefix "9" gives "9-5551234". Without a current location the number stands alone. The
// output must have room for 256 bytes.
bool BuildDialString(BCContact* user, int index, char* output) {
  constexpr std::size_t kDialArea = 256;
  // Cleared first, so that the output is an empty string whenever the answer is false.
  output[0] = '\0';
  if (!user || !g_CurrentOwner || index < 0 || index >= user->m_phoneLocations.GetCount()) return false;
  const BCPhoneLocation* entry = user->m_phoneLocations.GetLocation(index);
  const BCPhoneLocation* current = g_CurrentOwner->m_phoneLocationList.FindCurrent();
  const BCOwner& owner = *g_CurrentOwner;
  std::string dial;
  if (current && TextOf(entry->m_country) != TextOf(current->m_country)) {
    if (IsSet(owner.m_internationalPrefix)) dial = TextOf(owner.m_internationalPrefix) + "-";
    dial += std::to_string(static_cast<WORD>(GetCountryCode(entry->m_country))) + "-";
    if (IsSet(entry->m_areaCode)) {
      const char* area = entry->m_areaCode;
      // One leading zero is dropped from the area code for calls from abroad: "089" becomes "89".
      // Within the country, below, the area code is kept as it is entered.
      dial += std::string(area[0] == '0' ? area + 1 : area) + "-";
    }
  } else if (current) {
    if (!TextOf(owner.m_localDialPrefix).empty()) dial = TextOf(owner.m_localDialPrefix) + "-";
    if (IsSet(entry->m_areaCode) && TextOf(entry->m_areaCode) != TextOf(current->m_areaCode)) {
      // An assignment and not an append: it discards the local prefix set above, which does not
      // belong in a long-distance call.
      dial = IsSet(owner.m_longDistancePrefix) ? TextOf(owner.m_longDistancePrefix) + "-" : std::string();
      dial += TextOf(entry->m_areaCode) + "-";
    }
  }
  dial += TextOf(entry->m_number);
  // The terminating zero needs a byte too, so 255 characters is the longest text accepted. A
  // longer one is refused as a whole, since a shortened number would dial somebody else.
  if (dial.size() >= kDialArea) return false;
  std::memcpy(output, dial.c_str(), dial.size() + 1);
  return true;
}

// ---- prefilled sends, invitations, external applications ------------------------

int OpenUrlSendPrefilled(BCContact*, const char* url, const char* description) {
  // Registered with the owner because the window is not bound to one user. No open one is searched
  // for, so each call makes a new window.
  BCWindowRegistry* owner = launch::OwnerWindows();
  const BCLaunchRow row{WK_URL_SEND, KEY_NONE, 152, BCLaunchShow::Show, "URL send to several users"};
  if (!owner) return NoOwner(row.what);
  auto* make = WindowMakers().MakeSendUrlPrefilledDialog;
  return launch::OpenMade(owner, row, make ? make(url, description) : nullptr);
}

int OpenSendProgram(BCContact* record, const char* text) {
  if (!record) return 0;
  const BCLaunchRow row{WK_SEND_PROGRAM, KEY_NONE, 1543, BCLaunchShow::TemplateVisible, "invitation by mail"};
  return LaunchWindow(record->m_windows, row, WindowMakers().MakeInviteByMailDialog, record, text);
}

int ShowBasicStepsHelp() { return OpenHelpTopic("Basics Steps"); }

namespace {

// The command of the owner's first external application: 33140 means index 2 in m_externalApps.
constexpr int kExternalAppCommand = 33138;
constexpr int kExternalNotice = 2060;

// The note that an external application connects the two users directly,
// run modal.
void RunExternalAppNote() {
  const BCWindowMakers& makers = WindowMakers();
  // Both functions are tested before the note is made, so that no note is created that could not
  // be run.
  if (!makers.MakeOneShotNote || !makers.RunModal) return;
  if (CWnd* note = makers.MakeOneShotNote(g_CurrentOwner, kExternalNotice, 61723, 61724, 26))
    makers.RunModal(note, 1562);
}

}  // namespace

int OpenExternalAppRequest(BCContact* user, int command) {
  const int i = command - kExternalAppCommand;
  if (!user || !g_CurrentOwner || i < 0 || i >= g_CurrentOwner->m_externalApps.GetCount()) return 0;
  BCExternalApp* app = g_CurrentOwner->m_externalApps.GetApp(i);
  const BCWindowMakers& makers = WindowMakers();
  // Each call takes a new kind, so requests to the same user can stand side by side and an open
  // one is never raised in place of a new one. The maker receives the same kind that the row
  // registers.
  const int kind = AllocWindowKind();
  int result;
  // An application that is listed but not available opens the missing-application window in place
  // of the request.
  if (app->IsAvailable()) {
    auto* make = makers.MakeSendExternalAppDialog;
    result = launch::OpenMade(&user->m_windows, {kind, 0, 173, BCLaunchShow::Show, "external request window"},
                              make ? make(user, nullptr, app, kind) : nullptr);
  } else {
    auto* make = makers.MakeMissingAppDialog;
    result = launch::OpenMade(&user->m_windows, {kind, 0, 208, BCLaunchShow::TemplateVisible, "missing application"},
                              make ? make(user, app, kind) : nullptr);
  }
  // The note comes after the window and is run whether or not that opened. It does not change the
  // result, but being modal it delays the return until it is closed.
  if (g_CurrentOwner->m_warnings[WARN_EXT]) RunExternalAppNote();
  return result;
}

// ---- the other directories ----------------------------------------------------------

std::vector<std::string> SearchDirectoryNames(const char* (*read)(int), const char* endMarker) {
  // Asks read for entries 0, 1, 2 and so on until it gives null or the end marker, which is not
  // added itself. The limit stops a reader that gives neither. With a null endMarker only null or
  // the limit ends the list.
  constexpr int kMaxDirectories = 1016;
  std::vector<std::string> names;
  for (int i = 0; i < kMaxDirectories; ++i) {
    const char* name = read(i);
    if (!name || (endMarker && std::strcmp(name, endMarker) == 0)) break;
    // The name is copied, so the result does not depend on how long the reader's text stays valid.
    names.emplace_back(name);
  }
  return names;
}

int OpenOtherDirectories() {
  const BCLaunchRow row{WK_OTHER_DIRECTORIES, KEY_NONE, 297, BCLaunchShow::Show, "other directories"};
  BCWindowRegistry* owner = launch::OwnerWindows();
  if (!owner) return NoOwner(row.what);
  // Tested before the names are read, as an open window has no need of the list.
  if (launch::ActivateOpen(*owner, row)) return 1;
  const std::vector<std::string> names =
      SearchDirectoryNames(&BCListOfData::ReadSearchDirList, BCListOfData::GetEndListName());
  if (names.empty()) return 0;
  // These pointers lead into the strings of names, which must not change while they are in use.
  // Both vectors end with this function, so the maker cannot count on the pointers after it
  // returns.
  std::vector<const char*> texts;
  for (const std::string& name : names) texts.push_back(name.c_str());
  auto* make = WindowMakers().MakeOtherDirectoriesDialog;
  return launch::OpenMade(owner, row, make ? make(texts.data(), static_cast<int>(texts.size())) : nullptr);
}

// ---- dialing ---------------------------------------------------------------------------

int DialPhoneEntry(int command, BCContact* user) {
  constexpr int kQuickDialCommand = 33568;
  const int index = command - kQuickDialCommand;
  // Repeats the tests that BuildDialString makes. After them, the text's length is the one reason
  // left for it to answer false, and that is what the report says. Command 33570 stands for
  // location 2.
  if (!user || !g_CurrentOwner || index < 0 || index >= user->m_phoneLocations.GetCount()) return 0;
  // The size matches kDialArea in BuildDialString, which writes up to 255 characters and the
  // terminating zero. Change the two together.
  char dial[256];
  if (!BuildDialString(user, index, dial))
    return least::Say(0, "phone location %d of %u not dialled: its dial text is too long", index, user->m_number);
  return StartToneDialing(dial);
}

int OpenDialing(BCContact* user) {
  if (!user) return 0;
  // The kind differs from that of OpenDialingWindow, though maker and template are the same, so
  // the two windows are registered apart. This one is given no reminder.
  const BCLaunchRow row{WK_DIAL_COMMAND, KEY_NONE, 1616, BCLaunchShow::Show, "dialing window"};
  return LaunchWindow(user->m_windows, row, WindowMakers().MakeDialingDialog, user,
                      static_cast<BCEventRecord*>(nullptr));
}

// ---- windows for a listed user by his number -----------------------------------------------

int OpenChatInviteSend(int port, DWORD uin) {
  BCContact* user = FindContact(uin);
  // The invitation is limited to users whose list kind is KIND_LISTED_ONLINE; anyone else, or an
  // unknown number, gives 0.
  if (!user || user->GetListKind() != KIND_LISTED_ONLINE) return 0;
  const BCLaunchRow row{WK_CHAT_REQUEST, KEY_NONE, 150, BCLaunchShow::Show, "chat invitation"};
  // Any open chat request window of this user is raised, whichever port it was opened for. The
  // room's name is looked up only for a new window, and a port without a room gives 0.
  if (launch::ActivateOpen(user->m_windows, row)) return 1;
  char room[260];
  if (!FindChatNameByPort(port, room, sizeof room)) return 0;
  auto* make = WindowMakers().MakeChatInviteDialog;
  return launch::OpenMade(&user->m_windows, row, make ? make(user, port, room) : nullptr);
}

// The caller frees its list when this answers (a request of another
// program): the window is handed a copy of its own.
int OpenFileSendByUin(DWORD uin, const std::vector<std::string>& files) {
  BCContact* user = FindContact(uin);
  if (!user) return 0;
  const BCLaunchRow row{WK_FILE, KEY_NONE, 151, BCLaunchShow::ShowThenForeground, "file send window"};
  return LaunchWindow(user->m_windows, row, WindowMakers().MakeSendFileListDialog, user, files);
}

// ---- more windows of the owner -------------------------------------------------------------

namespace {

// The main window's large-fonts flag: the screen has 120 pixels to the
// logical inch.
int ScreenHasLargeFonts() {
  // A null window gives the device context of the whole screen, which has to be released again.
  // Only exactly 120 pixels count: the usual 96 gives 0, and so does 144.
  HDC screen = ::GetDC(nullptr);
  const int large = GetDeviceCaps(screen, LOGPIXELSX) == 120 ? 1 : 0;
  ::ReleaseDC(nullptr, screen);
  return large;
}

}  // namespace

int OpenMailCheckProgress(const char* server, const char* user, const char* password, int headers, HWND parent) {
  return LaunchOwnerWindow({WK_MAIL_CHECK, KEY_NONE, 1564, BCLaunchShow::Show, "mail check"},
                           WindowMakers().MakeMailCheckDialog, server, user, password, headers, parent);
}

// The address book makes and shows its frame itself; it is only
// registered here.
int OpenAddressBook() {
  const BCLaunchRow row{WK_ADDRESS_BOOK, KEY_NONE, 0, BCLaunchShow::TemplateVisible, "address book"};
  BCWindowRegistry* owner = launch::OwnerWindows();
  if (!owner) return NoOwner(row.what);
  if (launch::ActivateOpen(*owner, row)) return 1;
  auto* make = WindowMakers().MakeAddressBookWindow;
  // The book gets the address of the live contact list and not a copy of it.
  CWnd* frame = make ? make(&g_Contacts, ScreenHasLargeFonts()) : nullptr;
  if (!frame) return least::Say(0, "%s not opened", row.what);
  // OpenMade is passed by because it would try to create a frame that already exists. The template
  // number and the way of showing in the row are therefore not read here.
  owner->Add(frame, row.kind, row.key, 0);
  return least::Say(1, "%s opened", row.what);
}

int OpenAddFindUser() {
  const BCLaunchRow row{WK_ADD_FIND_USER, KEY_NONE, 263, BCLaunchShow::Show, "add/find users window"};
  BCWindowRegistry* owner = launch::OwnerWindows();
  // Raising the open window leaves the menu button as it is; it is reset only after a new one has
  // opened. Without an owner the test is skipped, and LaunchOwnerWindow below reports that there
  // is none.
  if (owner && launch::ActivateOpen(*owner, row)) return 1;
  if (!LaunchOwnerWindow(row, WindowMakers().MakeAddFindDialog)) return 0;
  mainwnd::ResetMenuButton();
  return 1;
}
