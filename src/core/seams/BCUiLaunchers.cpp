/*
 * Opens the application's small windows: the about box, tips, choices, one-shot notes and status
 * or details fetches. Each launcher checks its owner or user, describes the window in a launch row
 * and passes it on with the maker from the current UiDialogOps table. The application's windows go
 * into the owner's registry, a fetch into the registry of the user concerned. The one-shot notes
 * share a single table and a single function, ShowOneShotNote.
 */
#include "core/seams/BCUiLaunchers.h"

#include "core/BCContactList.h"
#include "core/BCDesktopStarts.h"
#include "core/BCLoginFlow.h"
#include "core/seams/BCMainWindowSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCWindowRegistry.h"
#include "platform/afx/AfxString.h"
#include "platform/afx/AfxWnd.h"
#include "platform/wm/WinWindowManager.h"

namespace {

// The one-shot notes: kind (also the notice), caption and text string ids,
// picture, and the preference flag that lets it open (-1: always).
struct NoteRow {
  int kind;
  int captionId;
  int textId;
  int picture;
  // An index into the owner's m_warnings; a negative value means that no flag is consulted.
  int warning;
  const char* what;
};

// Searched by kind, so each kind may stand here only once: a second row would never be reached. A
// new note needs a row here before ShowOneShotNote can open it.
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

// No registry holds the note (it would stand in the way of the away fetch,
// which has the same kind), so it is made without a context record: a
// dialog that belongs to no registry closes by destroying itself, where one
// with a record would wait for a registry that never closes it.
int ShowUserTextNote(int textId) {
  CString text;
  text.LoadString(static_cast<UINT>(textId));
  const BCUiDialogOps& ui = UiDialogOps();
  // The limit of 0 makes the text read-only, and the picture -1 selects the shared icon.
  CWnd* note =
      ui.MakeTextDialog ? ui.MakeTextDialog(nullptr, 0, kNoteCaption, kNoteLabel, static_cast<const char*>(text), -1)
                        : nullptr;
  return launch::OpenMade(nullptr, {WK_OLD_VERSION_NOTE, KEY_NONE, 181, BCLaunchShow::Show, "user note"}, note);
}

}  // namespace

int OpenAbout() {
  const BCLaunchRow row{WK_ABOUT, KEY_NONE, 100, BCLaunchShow::TemplateVisible, "about box"};
  BCWindowRegistry* owner = launch::OwnerWindows();
  // Without an owner there is no registry to hold the window, so the launcher reports that and
  // makes nothing.
  return owner ? LaunchWindow(*owner, row, UiDialogOps().MakeAboutDialog) : launch::NoOwner(row.what);
}

int OpenTipOfTheDay() {
  const BCLaunchRow row{WK_TIP, KEY_NONE, 1545, BCLaunchShow::Show, "tip of the day"};
  BCWindowRegistry* owner = launch::OwnerWindows();
  return owner ? LaunchWindow(*owner, row, UiDialogOps().MakeTipsDialog) : launch::NoOwner(row.what);
}

int OpenMenuButtonChoice(int force) {
  const BCLaunchRow row{WK_MOUSE_CHOICE, KEY_NONE, 1641, BCLaunchShow::ShowAndRaise, "menu-button choice"};
  if (!g_CurrentOwner) return launch::NoOwner(row.what);
  // A nonzero force overrides only the owner's preference flag; an owner is still needed. When the
  // flag is off, the call answers 0 without a report.
  if (!force && !g_CurrentOwner->m_warnings[WARN_LEFT_BUTTON]) return 0;
  return LaunchWindow(g_CurrentOwner->m_windows, row, UiDialogOps().MakeMenuConfigDialog,
                      g_CurrentOwner, kMenuConfigPicture);
}

int OpenWorkModeChoice() {
  const BCLaunchRow row{WK_WORK_MODE, KEY_NONE, 1644, BCLaunchShow::ShowAndRaise, "work-mode choice"};
  if (!g_CurrentOwner) return launch::NoOwner(row.what);
  return LaunchWindow(g_CurrentOwner->m_windows, row, UiDialogOps().MakeModeChoiceDialog, g_CurrentOwner);
}

// The kind serves three times: to find the row, to register the window and to tell the maker which
// notice it is. A kind that is not in the table answers 0 silently.
int ShowOneShotNote(int kind) {
  for (const NoteRow& note : kNotes) {
    if (note.kind != kind) continue;
    const BCLaunchRow row{kind, KEY_NONE, 1562, BCLaunchShow::Show, note.what};
    if (!g_CurrentOwner) return launch::NoOwner(row.what);
    // The sign test comes first and keeps -1 from being used as an index. The invisible-mode note
    // therefore opens whatever the flags say, while the random-chat note needs its WARN_RANDOM
    // flag set.
    if (note.warning >= 0 && !g_CurrentOwner->m_warnings[note.warning]) return 0;
    return LaunchWindow(g_CurrentOwner->m_windows, row, UiDialogOps().MakeOneShotNote,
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

// A zero flag closes the note; a nonzero one opens it, except while g_ReconnectAttempt is 1.
// Either way the send windows are notified and the main window is redrawn. The answer is that of
// ShowOneShotNote, or 0 when no note was asked for.
int ShowConnectionLostNote(int flag) {
  BCWindowRegistry* owner = launch::OwnerWindows();
  if (!owner) return 0;
  int result = 0;
  if (flag == 0) {
    owner->CloseKind(WK_CONNECTION_LOST_NOTE);
  } else if (g_ReconnectAttempt != 1) {
    // Remembers the focus before the note opens, so that the note does not take the keyboard from
    // the window in use.
    HWND focus = GetFocus();
    result = ShowOneShotNote(WK_CONNECTION_LOST_NOTE);
    // The remembered window may be gone by now, so it is tested before it gets the focus back.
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
  const BCLaunchRow row{WK_USER_INFO_FETCH, static_cast<int>(contact->m_number), 164, BCLaunchShow::Show,
                        "details fetch"};
  // Passes the kind to the maker as well, because the same maker also serves the status-text
  // fetches.
  return LaunchWindow(contact->m_windows, row, UiDialogOps().MakeFetchUserDialog, contact, WK_USER_INFO_FETCH);
}

int OpenFetchWindow(int kind, BCContact* user) {
  // Accepts the kinds from WK_FETCH_AWAY to WK_FETCH_FFC, both included, so the fetch kinds must
  // stay one unbroken run.
  if (!user || kind < WK_FETCH_AWAY || kind > WK_FETCH_FFC) return 0;
  const BCLaunchRow row{kind, KEY_NONE, 164, BCLaunchShow::Show, "status-text fetch"};
  // Comes before the version and mode tests, so a fetch window that is already open is activated
  // even if the user would now get a note instead.
  if (launch::ActivateOpen(user->m_windows, row)) return 1;
  // The version is tested before the mode: a user with version 1 in the standard mode gets the
  // older-version note, not the standard-mode one.
  if (user->m_protocolVersion < 2) return ShowUserTextNote(kOlderVersionText);
  if (user->m_connection == kStandardModeConnection) return ShowUserTextNote(kStandardModeText);
  auto* make = UiDialogOps().MakeFetchUserDialog;
  // A missing maker passes on a null window, which leaves the failure to OpenMade, as in
  // ShowUserTextNote.
  return launch::OpenMade(&user->m_windows, row, make ? make(user, kind) : nullptr);
}

// The contact is not used: the note's text is the same for every user.
int ShowOlderVersionNote(BCContact*) { return ShowUserTextNote(kOlderVersionText); }

int ShowBasicStepsHelp() { return OpenHelpTopic("Basics Steps"); }
