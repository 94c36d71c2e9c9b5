/*
 * Searches the user directory by email, name or number, with this window as the receiver of the
 * answers. They come back as messages: OnFound for a user, then OnSearchDone, which picks the
 * section to show, the results or the not-found form. Executing that form searches for the address
 * once more, and m_invitePending makes the same end message go on to the invitation. In list-add
 * mode the form is replaced by one line, and a chosen record goes to the parent window for its
 * list.
 */
#include "account/BCDirectorySearchDialog.h"

#include <memory>
#include <string>

#include "account/BCDirectoryMessages.h"
#include "account/BCSearchChecks.h"
#include "core/BCContactList.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/BCSharedIcons.h"
#include "core/seams/BCAccountSeam.h"
#include "core/seams/BCDirectoryLaunchers.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCMessagingSeam.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCListOfData.h"
#include "data/BCOwner.h"
#include "data/BCRegKey.h"
#include "data/BCSeams.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "platform/ctl/WinAnimate.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"
#include "ui/BCPopupMenus.h"
#include "ui/BCTabDialog.h"
#include "ui/BCTextDialog.h"

namespace {

constexpr int kSearchIcon = 13;
constexpr DWORD kHelpId = 112;
constexpr int kInviteLimit = 60;
constexpr int kWizardChoice = 10;
constexpr int kColumns = 6;
constexpr const char* kPlacementKey = "Search";
constexpr int kTabCount = 3;
constexpr const char* kTabNames[kTabCount] = {"Email", "Details", "ZEL #"};
constexpr int kResultControls[] = {IDC_DIR_STATUS, IDC_DIR_RESULTS};
constexpr int kNotFoundControls[] = {IDC_DIR_NOTICE,  IDC_DIR_INVITE_EMAIL, IDC_DIR_EXPLAIN, IDC_DIR_WATCH,
                                     IDC_DIR_EXECUTE, IDC_DIR_MESSAGE,      IDC_DIR_INVITE_TEXT, IDC_DIR_INVITE};
// Right-anchored: they keep their distance from the right edge.
constexpr int kAnchored[] = {IDC_DIR_SEARCH, IDC_DIR_NEW_SEARCH, IDC_DIR_STOP, IDC_DIR_ANIMATION, IDC_DIR_WIZARD};
// This table and the two below run in parallel, indexed by m_listKind - 1: kind 1 is the ignore
// list, 2 the invisible list and 3 the visible list.
constexpr UINT kListCaptions[] = {IDS_SEARCH_IGNORE_CAPTION, IDS_SEARCH_INVISIBLE_CAPTION,
                                  IDS_SEARCH_VISIBLE_CAPTION};
constexpr UINT kHandBacks[] = {WM_IGNORE_LIST_ADD_FOUND, WM_INVISIBLE_LIST_ADD_FOUND, WM_VISIBLE_LIST_ADD_FOUND};
constexpr UINT kListCommands[] = {ID_ADD_TO_IGNORE_LIST, ID_ADD_TO_INVISIBLE_LIST, ID_ADD_TO_VISIBLE_LIST};

// Gives client coordinates, which SetWindowPos expects when it moves a child.
RECT ChildRect(HWND dialog, int id) {
  RECT r{};
  ::GetWindowRect(::GetDlgItem(dialog, id), &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

using search::Trimmed;
using search::Refuse;

}  // namespace

BEGIN_MESSAGE_MAP(BCDirectorySearchDialog, BCDialog)
  ON_COMMAND(IDC_DIR_SEARCH, OnSearch)
  ON_MESSAGE(WM_PAGE_ENTER, OnPageEnter)
  ON_COMMAND(IDC_DIR_STOP, OnStop)
  ON_COMMAND(IDC_DIR_NEW_SEARCH, OnNewSearch)
  ON_COMMAND(IDC_DIR_EXECUTE, OnExecute)
  ON_COMMAND(IDC_DIR_INVITE, OnInviteCheck)
  ON_COMMAND(IDC_DIR_MESSAGE, OnPersonalMessage)
  ON_COMMAND(IDC_DIR_WIZARD, OnWizardMode)
  ON_COMMAND(IDC_DIR_OTHER, OnOtherDirectories)
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_MESSAGE(WM_GETMINMAXINFO, OnGetMinMaxInfo)
  ON_NOTIFY(TCN_SELCHANGE, IDC_DIR_TABS, OnTabChange)
  ON_NOTIFY(NM_DBLCLK, IDC_DIR_RESULTS, OnResultDoubleClick)
  ON_NOTIFY(NM_RCLICK, IDC_DIR_RESULTS, OnResultRightClick)
  ON_COMMAND_RANGE(ID_CONTACT_MESSAGE, ID_ADD_TO_VISIBLE_LIST, OnUserCommand)
  ON_MESSAGE(WM_SEARCH_RESULT, OnFound)
  ON_MESSAGE(WM_REQUEST_DONE, OnSearchDone)
  ON_MESSAGE(WM_REQUEST_FAILED, OnRequestFailed)
  ON_MESSAGE(WM_MAIL_SEND_RESULT, OnMailResult)
  ON_MESSAGE(WM_MEASUREITEM, OnMeasureItem)
END_MESSAGE_MAP()

BCDirectorySearchDialog::BCDirectorySearchDialog(CWnd* parent)
    : BCDialog(nullptr, IDD_DIRECTORY_SEARCH, GetSharedIcon(kSearchIcon), nullptr, kHelpId, parent),
      m_emailPane(this),
      m_namePane(this),
      m_numberPane(this) {}

// Withdraws the window's outstanding requests, so that a late answer does not go to a deleted
// object.
BCDirectorySearchDialog::~BCDirectorySearchDialog() { g_PendingRequests.Unregister(this); }

// The order must match kTabNames and kPaneTemplates. The result is null outside 0 to 2, for
// instance for the -1 that GetCurSel gives when no tab is selected.
BCSearchPane* BCDirectorySearchDialog::PaneAt(int tab) {
  BCSearchPane* panes[kTabCount] = {&m_emailPane, &m_namePane, &m_numberPane};
  return tab >= 0 && tab < kTabCount ? panes[tab] : nullptr;
}

// Falls back to the email pane, so callers need no null check; the default case of OnSearch makes
// the same choice.
BCSearchPane* BCDirectorySearchDialog::CurrentPane() {
  BCSearchPane* pane = PaneAt(m_tabs.GetCurSel());
  return pane ? pane : &m_emailPane;
}

BOOL BCDirectorySearchDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  // The table may have no maker. That is why the calls that abort a mail first test m_mailer.
  auto* makeSender = IntegrationSeamOps().MakeTemplateMailSender;
  if (makeSender) m_mailer = makeSender(this, "ZELMailSubject", "ZELMailFile");
  m_results.SubclassDlgItem(IDC_DIR_RESULTS, this);
  m_results.InsertColumns();
  m_tabs.SubclassDlgItem(IDC_DIR_TABS, this);
  for (int i = 0; i < kTabCount; ++i) m_tabs.InsertItem(i, kTabNames[i]);
  CWnd* panes[kTabCount];
  constexpr UINT kPaneTemplates[kTabCount] = {IDD_SEARCH_BY_EMAIL, IDD_SEARCH_BY_NAME, IDD_SEARCH_BY_NUMBER};
  for (int i = 0; i < kTabCount; ++i) {
    PaneAt(i)->CreatePage(kPaneTemplates[i], this);
    // Each pane answers to its template's number among the window's children.
    ::SetWindowLong(PaneAt(i)->m_hWnd, GWLP_ID, static_cast<LONG>(kPaneTemplates[i]));
    panes[i] = PaneAt(i);
  }
  PlacePagesInTabArea(m_hWnd, m_tabs, panes, kTabCount);
  SendDlgItemMessage(IDC_DIR_INVITE_EMAIL, EM_LIMITTEXT, kInviteLimit, 0);

  RECT window{}, status = ChildRect(m_hWnd, IDC_DIR_STATUS);
  GetWindowRect(&window);
  RECT client{};
  GetClientRect(&client);
  // The sizes are taken from the template's layout, before the first resize. A window 400 high
  // with a client area of 370 and the status line at 200 gives a section of 370 - 200 = 170 and a
  // collapsed height of 400 - 170 = 230.
  m_initialWidth = window.right - window.left;
  m_rightGap = client.right - ChildRect(m_hWnd, IDC_DIR_SEARCH).right;
  m_searchTop = status.top;
  m_sectionHeight = client.bottom - status.top;
  // In list-add mode the not-found section is its one line; the results
  // keep the whole area.
  m_notFoundHeight = m_sectionHeight;
  if (m_listAddMode) {
    const RECT line = ChildRect(m_hWnd, IDC_DIR_NOT_FOUND);
    m_notFoundHeight = line.bottom + 4 - status.top;
  }
  m_collapsedHeight = window.bottom - window.top - (client.bottom - status.top);
  // No section is open at the start, so the window is cut off where the status line begins.
  SetWindowPos(nullptr, 0, 0, m_initialWidth, m_collapsedHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_listAddMode) {
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_DIR_WIZARD), SW_HIDE);
    if (m_listKind >= 1 && m_listKind <= 3) SetWindowText(ResourceText(kListCaptions[m_listKind - 1]));
  }
  // Comes after the measuring, because RestorePlacement needs m_initialWidth and
  // m_collapsedHeight. A list-add window does not use the stored place, and OnClose does not save
  // one for it.
  if (!m_listAddMode) RestorePlacement();
  SendDlgItemMessage(IDC_DIR_ANIMATION, ACM_OPEN, 0, static_cast<LPARAM>(IDA_WAITING));
  CurrentPane()->ShowWindow(SW_SHOW);
  FocusSearchField();
  // FALSE tells the dialog manager to keep the focus just set; TRUE would move it to the first
  // control.
  return FALSE;
}

// Packs two 16-bit numbers into one DWORD. Place has the top in its high half and the left in its
// low half: left 100 and top 50 give 50 * 65536 + 100 = 3276900. Width has the present width in
// its high half and the template's width in its low half, by which RestorePlacement tells whether
// it still applies.
void BCDirectorySearchDialog::SavePlacement() {
  RECT r{};
  GetWindowRect(&r);
  const DWORD place = (static_cast<DWORD>(r.top) << 16) | (static_cast<DWORD>(r.left) & 0xFFFF);
  const DWORD width = (static_cast<DWORD>(m_initialWidth) & 0xFFFF) | (static_cast<DWORD>(r.right - r.left) << 16);
  RegWriteDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, kPlacementKey, "Place", place);
  RegWriteDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, kPlacementKey, "Type", static_cast<DWORD>(m_tabs.GetCurSel()));
  RegWriteDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, kPlacementKey, "Width", width);
}

// The three values are read independently, so a missing or refused one does not keep the others
// from being used.
int BCDirectorySearchDialog::RestorePlacement() {
  DWORD place = 0, type = 0, width = 0;
  if (RegReadDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, kPlacementKey, "Place", &place)) {
    const int x = static_cast<int>(place & 0xFFFF), y = static_cast<int>(place >> 16);
    // A negative coordinate was stored as its low 16 bits: a left of -8 comes back as 65528, fails
    // this test, and the window keeps its default position.
    if (x < GetSystemMetrics(SM_CXSCREEN) && y < GetSystemMetrics(SM_CYSCREEN))
      SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // A stored -1 for no selection reads back as a huge unsigned number and is refused here.
  if (RegReadDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, kPlacementKey, "Type", &type) && type < kTabCount)
    m_tabs.SetCurSel(static_cast<int>(type));
  // A width stored for another template is no longer the window's.
  if (RegReadDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, kPlacementKey, "Width", &width) &&
      static_cast<int>(width & 0xFFFF) == m_initialWidth && static_cast<int>(width >> 16) > m_initialWidth)
    SetWindowPos(nullptr, 0, 0, static_cast<int>(width >> 16), m_collapsedHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 1;
}

void BCDirectorySearchDialog::FocusSearchField() { ::SetFocus(::GetDlgItem(CurrentPane()->m_hWnd, CurrentPane()->FirstField())); }

// Returns 0 while a sub-dialog is open. It notes the wish to close and asks the sub-dialog to go
// first; PassCloseOn then repeats the close for this window once the sub-dialog has returned.
int BCDirectorySearchDialog::CanClose() {
  if (!m_subDialog) return 1;
  m_closeRequested = 1;
  m_subDialog->PostMessage(WM_CLOSE_DIALOG, 0, 0);
  return 0;
}

void BCDirectorySearchDialog::PassCloseOn() {
  if (m_closeRequested && ::IsWindow(m_hWnd)) PostMessage(WM_CLOSE_DIALOG, 0, 0);
}

// ---- searching ----

LRESULT BCDirectorySearchDialog::OnPageEnter(WPARAM, LPARAM) {
  // The button's state is the guard against a second search: it is disabled when a search starts
  // and comes back after a failure, Stop or New Search.
  if (::IsWindowEnabled(::GetDlgItem(m_hWnd, IDC_DIR_SEARCH))) OnSearch();
  return 0;
}

void BCDirectorySearchDialog::OnSearch() {
  bool sent = false;
  switch (m_tabs.GetCurSel()) {
    case 2: sent = SearchByNumber(); break;
    case 1: sent = SearchByName(); break;
    default: sent = SearchByEmail(); break;
  }
  // The window goes into its waiting state only when a helper reports that a request went out;
  // otherwise the fields stay open for a correction.
  if (sent) Searching();
}

bool BCDirectorySearchDialog::SearchByNumber() {
  return search::ByNumber(Trimmed(m_numberPane.m_hWnd, IDC_DIR_NUMBER), this, m_hWnd);
}

bool BCDirectorySearchDialog::SearchByName() {
  return search::ByNames(Trimmed(m_namePane.m_hWnd, IDC_DIR_NICK), Trimmed(m_namePane.m_hWnd, IDC_DIR_FIRST),
                         Trimmed(m_namePane.m_hWnd, IDC_DIR_LAST), this, m_hWnd);
}

bool BCDirectorySearchDialog::SearchByEmail() {
  return search::ByEmail(Trimmed(m_emailPane.m_hWnd, IDC_DIR_EMAIL), this, m_hWnd);
}

// Closes the section and sets the count to zero, because OnSearchDone judges the outcome by these
// two. Results of an earlier search are emptied by the same step.
void BCDirectorySearchDialog::Searching() {
  ShowSection(kNoSection);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DIR_SEARCH), FALSE);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DIR_STOP), TRUE);
  CurrentPane()->ShowWindow(SW_SHOW);
  m_foundCount = 0;
  EnableFields(FALSE);
  Animate(true);
}

void BCDirectorySearchDialog::Animate(bool on) {
  // A repeat count of -1 plays until ACM_STOP, and the range 0 to 0xFFFF runs from the first frame
  // to the last.
  if (on)
    SendDlgItemMessage(IDC_DIR_ANIMATION, ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, 0xFFFF));
  else
    SendDlgItemMessage(IDC_DIR_ANIMATION, ACM_STOP, 0, 0);
}

// The tabs are locked with the fields, so the user cannot switch panes while a search runs.
void BCDirectorySearchDialog::EnableFields(BOOL enable) {
  for (int i = 0; i < kTabCount; ++i) PaneAt(i)->EnableFields(enable);
  ::EnableWindow(m_tabs.m_hWnd, enable);
}

void BCDirectorySearchDialog::EnableNotFound(BOOL enable) {
  for (int id : kNotFoundControls) ::EnableWindow(::GetDlgItem(m_hWnd, id), enable);
  // The loop has just enabled the message button with the others, but it also depends on the
  // invite box, so its final state is set after the loop.
  const BOOL invite = enable && IsDlgButtonChecked(IDC_DIR_INVITE) == BST_CHECKED;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DIR_MESSAGE), invite);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DIR_OTHER), invite);
}

// The message hands over ownership of the contact. The smart pointer holds it until release()
// passes it to the results list, and a null record is ignored.
LRESULT BCDirectorySearchDialog::OnFound(WPARAM, LPARAM record) {
  std::unique_ptr<BCContact> found(reinterpret_cast<BCContact*>(record));
  if (!found) return 0;
  ++m_foundCount;
  CString status;
  status.Format("Found %d User(s). Double click on a user in order to add him", m_foundCount);
  SetDlgItemText(IDC_DIR_STATUS, status);
  // Opens the results on the first user and returns at once for later ones. In an invitation's
  // search it replaces the not-found form by the users found under the address.
  ShowSection(kResults);
  m_results.AddContact(found.release());
  return 0;
}

// Turns a failure into the ordinary end message, so that OnSearchDone is the one place where a
// search ends.
LRESULT BCDirectorySearchDialog::OnRequestFailed(WPARAM result, LPARAM) {
  PostMessage(WM_REQUEST_DONE, result, 0);
  return 0;
}

// Chooses by the result code first, then by whether an invitation is pending, and last by whether
// the results were opened.
LRESULT BCDirectorySearchDialog::OnSearchDone(WPARAM result, LPARAM more) {
  Animate(false);
  // The boxes and dialogs below run message loops in which this window can be closed, so the check
  // at the end uses a copy of the handle.
  HWND self = m_hWnd;
  if (static_cast<int>(result) != RESULT_DONE) {
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DIR_SEARCH), TRUE);
    ShowErrorBox(static_cast<int>(result), m_hWnd);
    // Gives back the controls the search had locked: the not-found form for an invitation, the
    // search fields otherwise.
    if (m_invitePending) {
      m_invitePending = 0;
      EnableNotFound(TRUE);
    } else {
      EnableFields(TRUE);
    }
  } else if (m_invitePending) {
    if (m_foundCount > 0) {
      // The address belongs to a user who is now in the results, so no invitation goes out.
      m_invitePending = 0;
      EnableNotFound(TRUE);
    } else if (IsDlgButtonChecked(IDC_DIR_INVITE) == BST_CHECKED) {
      const int sent = IntegrationSeamOps().SendTemplateMail(m_mailer, m_personalMessage.c_str(),
                                                            m_inviteAddress.c_str(), m_hWnd);
      // On 0 the form is opened again, and on -1 the invitation goes through the server. With
      // another value nothing more happens here: the mail's own result message continues in
      // OnMailResult.
      if (sent == 0) {
        m_invitePending = 0;
        EnableNotFound(TRUE);
      } else if (sent == -1) {
        Invite(1);
      }
      return 0;
    } else {
      // Without the invite box no mail is sent; the watch and notice choices are still passed on.
      Invite(0);
    }
  } else if (m_section == kNoSection) {
    // OnFound opens the results with the first user, so a section that is still closed means that
    // nobody was found.
    SetDlgItemText(IDC_DIR_STATUS, "Unable to Locate User(s)");
    ShowSection(kNotFound);
  } else if (more) {
    MessageBoxById(IDS_SEARCH_TOO_MANY, IDS_SEARCH_TOO_MANY_CAPTION, MB_OK | MB_ICONEXCLAMATION);
  }
  if (::IsWindow(self)) ::EnableWindow(::GetDlgItem(self, IDC_DIR_STOP), FALSE);
  return 0;
}

// ---- the not-found section ----

void BCDirectorySearchDialog::OnInviteCheck() {
  // ShowSection calls this too, to match the button's text to the state the box is already in.
  const bool invite = IsDlgButtonChecked(IDC_DIR_INVITE) == BST_CHECKED;
  SetDlgItemText(IDC_DIR_EXECUTE, invite ? "Send Email" : "Execute");
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DIR_MESSAGE), invite);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DIR_OTHER), invite);
}

// Does not invite yet. It first searches for the address, so that someone already in the directory
// is shown instead; OnSearchDone then carries on with the invitation.
void BCDirectorySearchDialog::OnExecute() {
  if (IsDlgButtonChecked(IDC_DIR_INVITE) != BST_CHECKED && IsDlgButtonChecked(IDC_DIR_WATCH) != BST_CHECKED &&
      IsDlgButtonChecked(IDC_DIR_NOTICE) != BST_CHECKED) {
    ::MessageBox(m_hWnd, "No action selected\nPress 'New Search' to cancel", GetAppName(), MB_OK | MB_ICONSTOP);
    return;
  }
  const std::string email = Trimmed(m_hWnd, IDC_DIR_INVITE_EMAIL);
  if (!search::InviteAddress(email, m_hWnd)) return;
  // Kept in a member because the invitation is finished in later messages, after this function has
  // returned.
  m_inviteAddress = email;
  RequestSearchByName("", "", "", email.c_str(), this);
  Animate(true);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DIR_SEARCH), FALSE);
  EnableNotFound(FALSE);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DIR_STOP), TRUE);
  m_foundCount = 0;
  m_invitePending = 1;
}

// throughServer is 1 where the mail could not be sent from here, and 0 where it was sent or not
// wanted. The slot m_subDialog is lent to the call, so that CanClose can reach a dialog entered
// there.
void BCDirectorySearchDialog::Invite(int throughServer) {
  InviteByEmail(m_inviteAddress.c_str(), throughServer, IsDlgButtonChecked(IDC_DIR_WATCH) == BST_CHECKED,
                IsDlgButtonChecked(IDC_DIR_NOTICE) == BST_CHECKED, m_personalMessage.c_str(), this, &m_subDialog);
  AfterInvite();
}

void BCDirectorySearchDialog::AfterInvite() {
  m_invitePending = 0;
  // The window may have been closed during the invitation. If a close was merely asked for, it is
  // carried out now; otherwise the window goes back to an empty search.
  if (!::IsWindow(m_hWnd)) return;
  if (m_closeRequested)
    PostMessage(WM_CLOSE_DIALOG, 0, 0);
  else
    OnNewSearch();
}

// After a sent mail the invitation is completed without the server. After a failed one,
// ShowMailSendResult decides: nonzero sends it through the server, zero opens the form again for
// another try.
LRESULT BCDirectorySearchDialog::OnMailResult(WPARAM result, LPARAM value) {
  const bool sent = static_cast<int>(result) == RESULT_DONE;
  if (!sent && !IntegrationSeamOps().ShowMailSendResult(static_cast<int>(value), m_hWnd)) {
    m_invitePending = 0;
    Animate(false);
    EnableNotFound(TRUE);
    return 0;
  }
  Invite(sent ? 0 : 1);
  return 0;
}

void BCDirectorySearchDialog::OnPersonalMessage() {
  if (search::EditPersonalMessage(m_personalMessage, this, &m_subDialog)) PassCloseOn();
}

void BCDirectorySearchDialog::OnOtherDirectories() { OpenOtherDirectories(); }

// Notes which search form to open next and closes this one; OnClose reads the number.
void BCDirectorySearchDialog::OnWizardMode() {
  m_nextSearchChoice = kWizardChoice;
  PostMessage(WM_CLOSE, 0, 0);
}

// ---- stop, new search, close ----

void BCDirectorySearchDialog::OnStop() {
  // Comes first, so that answers to the stopped request no longer reach this window while the
  // controls are being reset.
  g_PendingRequests.Unregister(this);
  if (m_invitePending) {
    EnableNotFound(TRUE);
    m_invitePending = 0;
  }
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DIR_STOP), FALSE);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DIR_SEARCH), TRUE);
  // With results on show the fields stay locked until New Search clears them.
  if (m_section != kResults) EnableFields(TRUE);
  Animate(false);
}

void BCDirectorySearchDialog::OnNewSearch() {
  g_PendingRequests.Unregister(this);
  OnStop();
  ShowSection(kNoSection);
  for (int i = 0; i < kTabCount; ++i) PaneAt(i)->ClearFields();
  // Needed although OnStop has run: with the results open, it left the fields locked.
  EnableFields(TRUE);
  // Ends a mail still under way, whose result would otherwise continue an invitation that has been
  // dropped.
  if (m_mailer) IntegrationSeamOps().AbortMailSend(m_mailer);
}

void BCDirectorySearchDialog::OnClose() {
  if (!CanClose()) return;
  if (m_mailer) IntegrationSeamOps().AbortMailSend(m_mailer);
  // Has to happen while the window exists, as it reads the window's rectangle and the selected
  // tab.
  if (!m_listAddMode) SavePlacement();
  ClearListView(&m_results);
  // Both values are read before the base class closes the window and are used after it.
  const int choice = m_nextSearchChoice;
  const int modeless = !m_listAddMode;
  BCDialog::OnClose();
  if (!modeless) return;
  // Gone from the owner's windows now, so that the search form opened next
  // is a new window rather than this one brought forward.
  if (g_CurrentOwner) g_CurrentOwner->m_windows.Unregister(this);
  OpenSearchByChoice(choice, 0);
}

// ---- sections and layout ----

void BCDirectorySearchDialog::ShowSection(int section) {
  // Lets OnFound call this for user after user: without the early return, the next line would
  // empty the list at each call.
  if (section == m_section) return;
  if (m_section == kResults) ClearListView(&m_results);
  for (int id : kResultControls) ::ShowWindow(::GetDlgItem(m_hWnd, id), section == kResults ? SW_SHOW : SW_HIDE);
  for (int id : kNotFoundControls)
    ::ShowWindow(::GetDlgItem(m_hWnd, id), section == kNotFound && !m_listAddMode ? SW_SHOW : SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_DIR_NOT_FOUND), section == kNotFound && m_listAddMode ? SW_SHOW : SW_HIDE);
  // The button appears only where other directories are set up.
  const bool others = section == kNotFound && !m_listAddMode && search::HasOtherDirectories();
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_DIR_OTHER), others ? SW_SHOW : SW_HIDE);
  if (section == kNotFound && !m_listAddMode) {
    // Offers the address typed in the email pane for the invitation; after a search by name or
    // number the field may well be empty.
    SetDlgItemText(IDC_DIR_INVITE_EMAIL, Trimmed(m_emailPane.m_hWnd, IDC_DIR_EMAIL).c_str());
    EnableNotFound(TRUE);
    OnInviteCheck();
  }
  // Set before the resize, because SetWindowPos can ask for the size limits at once and
  // OnGetMinMaxInfo derives them from m_section.
  m_section = section;
  RECT window{};
  GetWindowRect(&window);
  // With a collapsed height of 230 and a section of 170, the open results make the window 400
  // high.
  const int height =
      m_collapsedHeight + (section == kNoSection ? 0 : section == kNotFound ? m_notFoundHeight : m_sectionHeight);
  SetWindowPos(nullptr, 0, 0, window.right - window.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void BCDirectorySearchDialog::OnSize(UINT, int cx, int) {
  // WM_SIZE can arrive before OnInitDialog has measured the window, and with a width of 0 when it
  // is minimized; neither may reach Layout.
  if (m_initialWidth && cx > 0 && m_results.m_hWnd) Layout(cx);
}

// Finds how far the Search button is from its measured distance to the right edge, then moves the
// anchored controls and widens the tabs and results by that much. A width of 500, a gap of 10 and
// a right edge at 390 give a shift of 500 - 10 - 390 = 100. A second call at the same width finds
// a shift of 0 and moves nothing.
void BCDirectorySearchDialog::Layout(int width) {
  RECT tabs = ChildRect(m_hWnd, IDC_DIR_TABS);
  RECT search = ChildRect(m_hWnd, IDC_DIR_SEARCH);
  const int shift = width - m_rightGap - search.right;
  if (shift != 0) {
    for (int id : kAnchored) {
      RECT r = ChildRect(m_hWnd, id);
      ::SetWindowPos(::GetDlgItem(m_hWnd, id), nullptr, r.left + shift, r.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::SetWindowPos(m_tabs.m_hWnd, nullptr, 0, 0, tabs.right - tabs.left + shift, tabs.bottom - tabs.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (int id : kResultControls) {
      RECT r = ChildRect(m_hWnd, id);
      ::SetWindowPos(::GetDlgItem(m_hWnd, id), nullptr, 0, 0, r.right - r.left + shift, r.bottom - r.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CWnd* panes[kTabCount];
    for (int i = 0; i < kTabCount; ++i) panes[i] = PaneAt(i);
    // The panes do not follow the tab control's size by themselves, so they are placed again and
    // the current one is shown.
    PlacePagesInTabArea(m_hWnd, m_tabs, panes, kTabCount);
    CurrentPane()->ShowWindow(SW_SHOW);
  }
  // The columns share the list's width.
  RECT list{};
  m_results.GetClientRect(&list);
  // Whole-number division: a list 603 wide gets six columns of 100, and 3 pixels stay free at the
  // right.
  for (int column = 0; column < kColumns; ++column) m_results.SetColumnWidth(column, list.right / kColumns);
}

// Equal minimum and maximum heights leave the user the width alone to change, down to the
// template's own. Until that width is measured, the default limits apply.
LRESULT BCDirectorySearchDialog::OnGetMinMaxInfo(WPARAM, LPARAM info) {
  auto* limits = reinterpret_cast<MINMAXINFO*>(info);
  if (!m_initialWidth || !limits) return Default();
  const int height = m_collapsedHeight + (m_section == kNoSection ? 0 : m_sectionHeight);
  limits->ptMinTrackSize = POINT{m_initialWidth, height};
  limits->ptMaxTrackSize.y = height;
  return 0;
}

// A list view with owner-drawn rows asks its parent for the row height; requests from other kinds
// of control are left unanswered.
LRESULT BCDirectorySearchDialog::OnMeasureItem(WPARAM, LPARAM item) {
  auto* measure = reinterpret_cast<LPMEASUREITEMSTRUCT>(item);
  if (measure->CtlType != ODT_LISTVIEW) return FALSE;
  MeasureTextItemHeight(&m_results, measure);
  return TRUE;
}

void BCDirectorySearchDialog::OnTabChange(NMHDR*, LRESULT* result) {
  for (int i = 0; i < kTabCount; ++i) PaneAt(i)->ShowWindow(i == m_tabs.GetCurSel() ? SW_SHOW : SW_HIDE);
  FocusSearchField();
  *result = 0;
}

// ---- the found users ----

void BCDirectorySearchDialog::OnResultDoubleClick(NMHDR*, LRESULT* result) {
  *result = 0;
  // In list-add mode a double click means the list's own command: kind 2 gives
  // ID_ADD_TO_INVISIBLE_LIST, which RunUserAction turns into WM_INVISIBLE_LIST_ADD_FOUND for the
  // parent.
  if (BCContact* chosen = m_results.GetSelectedContact())
    RunUserAction(m_listAddMode && m_listKind >= 1 && m_listKind <= 3 ? kListCommands[m_listKind - 1]
                                                                      : ID_ADD_TO_CONTACT_LIST,
                  chosen);
}

void BCDirectorySearchDialog::OnResultRightClick(NMHDR*, LRESULT* result) {
  *result = 0;
  BCContact* chosen = m_results.GetSelectedContact();
  if (!chosen) return;
  POINT at{};
  ::GetCursorPos(&at);
  // The menus are given this window, and commands in the mapped range come back to OnUserCommand,
  // which looks up the selected user again.
  if (!m_listAddMode)
    ShowAddressBookRowMenu(this, at.x, at.y, chosen->m_number);
  else if (m_listKind == 1)
    ShowIgnoreListMenu(this, at.x, at.y, chosen->m_number, 1);
  else if (m_listKind == 2)
    ShowInvisibleListMenu(this, at.x, at.y, chosen->m_number, 1);
  else
    ShowVisibleListMenu(this, at.x, at.y, chosen->m_number, 1);
}

void BCDirectorySearchDialog::OnUserCommand(UINT id) {
  if (BCContact* chosen = m_results.GetSelectedContact()) RunUserAction(id, chosen);
}

// Acts on a record that stays the property of the results list, so the branches lend it out or
// copy it and do not delete it.
void BCDirectorySearchDialog::RunUserAction(UINT id, BCContact* chosen) {
  HWND self = m_hWnd;
  for (int kind = 0; kind < 3; ++kind) {
    // The hand-back is sent, not posted, so the record is still in the list while the parent works
    // with it.
    if (id != kListCommands[kind]) continue;
    if (CWnd* parent = GetParent())
      parent->SendMessage(kHandBacks[kind], reinterpret_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(&m_subDialog));
    return;
  }
  if (id == ID_ADD_TO_CONTACT_LIST) {
    AddUserFromSearch(chosen, m_hWnd, &m_subDialog, 0);
  } else if (id == ID_ROW_ADD_TO_ADDRESS_BOOK) {
    // A user who is already known is left as is. A new one enters the address book as a copy,
    // since the found record goes when the results are cleared.
    if (FindAnyUser(chosen->m_number)) return;
    auto* entry = new BCContact(*chosen);
    entry->SetListKind(KIND_ADDRESS_BOOK);
    InsertContact(entry, 0, 1);
  } else if (id == ID_CONTACT_DETAILS) {
    search::RunUserDetails(chosen, &m_subDialog);
  } else if (id == ID_CONTACT_MESSAGE) {
    search::RunMessageWindow(chosen, &m_subDialog);
  } else {
    return;
  }
  // A close asked for while one of the dialogs above was open is carried out here, provided the
  // window still exists.
  if (::IsWindow(self)) PassCloseOn();
}
