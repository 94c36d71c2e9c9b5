/*
 * Shows and stores how each kind of request is met: shown, accepted or declined, with a few extra
 * boxes. The base does the common work through hooks: Option gives the owner's field, MinimizeBox
 * the control id or zero, and the extras and OnChoice handle what a single kind adds. Load runs
 * when the window is made and again on the load message; Save runs on the save message. Clicks
 * change only the controls until then.
 */
#include "account/BCEventsSubPages.h"

#include "data/BCOwner.h"
#include "resources/ids.h"

namespace {

constexpr int kKnownOptionBits = OPTION_SHOW | OPTION_ACCEPT | OPTION_DECLINE | OPTION_MINIMIZE;

// Help ids of the sub-pages.
constexpr DWORD kChatHelpId = 15;
constexpr DWORD kFileHelpId = 16;
constexpr DWORD kGamesHelpId = 17;
constexpr DWORD kUrlHelpId = 18;

// A word with a bit outside the known four is not trusted in any part: it is read as plain "show",
// and its minimize bit is lost too.
int CheckedOptionWord(int stored) { return (stored & ~kKnownOptionBits) ? OPTION_SHOW : stored; }

}  // namespace

// If several choice bits are set, the first in the order show, accept, decline wins, so at most
// one radio is checked. A word with no choice bit gives 0, which checks none.
int OptionChoice(int stored) {
  const int word = CheckedOptionWord(stored);
  for (int choice : {OPTION_SHOW, OPTION_ACCEPT, OPTION_DECLINE})
    if (word & choice) return choice;
  return 0;
}

// ---- the sub-pages' base -----------------------------------------------------

BEGIN_MESSAGE_MAP(BCEventsSubPage, BCDialogPage)
  ON_MESSAGE(WM_SUBPAGE_LOAD, OnSubPageLoad)
  ON_MESSAGE(WM_SUBPAGE_SAVE, OnSubPageSave)
END_MESSAGE_MAP()

BCEventsSubPage::BCEventsSubPage(BCOwner* owner, UINT templateId, DWORD helpId, Radios radios)
    : BCDialogPage(nullptr, templateId, helpId), m_owner(owner), m_radios(radios) {}

BOOL BCEventsSubPage::OnInitDialog() {
  BCDialogPage::OnInitDialog();
  // Load needs the controls, so it runs once the base has set up the dialog and not in the
  // constructor.
  Load();
  return TRUE;
}

void BCEventsSubPage::Enable(int id, bool on) {
  if (HWND control = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(control, on);
}

// Decline is also the answer when no radio is checked, as after loading a word without a choice
// bit.
int BCEventsSubPage::CheckedChoice() const {
  if (Checked(m_radios.show)) return OPTION_SHOW;
  if (Checked(m_radios.accept)) return OPTION_ACCEPT;
  return OPTION_DECLINE;
}

void BCEventsSubPage::Load() {
  const int stored = Option();
  const int choice = OptionChoice(stored);
  Check(m_radios.show, choice == OPTION_SHOW);
  Check(m_radios.accept, choice == OPTION_ACCEPT);
  Check(m_radios.decline, choice == OPTION_DECLINE);
  // A zero id means the kind has no minimize box; the test keeps Check from being called with it.
  if (MinimizeBox()) Check(MinimizeBox(), (CheckedOptionWord(stored) & OPTION_MINIMIZE) != 0);
  LoadExtras(choice);
}

void BCEventsSubPage::Save() {
  const int choice = CheckedChoice();
  // Option returns a reference into the owner, so this assignment is the store itself. The whole
  // word is rebuilt from the controls, and no old bits are carried over.
  Option() = choice | (MinimizeBox() && Checked(MinimizeBox()) ? OPTION_MINIMIZE : 0);
  SaveExtras(choice);
}

// The radio ids differ from page to page, so clicks are matched here against m_radios instead of
// in a message map. The command still goes on to the base afterwards.
BOOL BCEventsSubPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    const int id = LOWORD(wParam);
    if (id == m_radios.show) OnChoice(OPTION_SHOW);
    else if (id == m_radios.accept) OnChoice(OPTION_ACCEPT);
    else if (id == m_radios.decline) OnChoice(OPTION_DECLINE);
  }
  return BCDialogPage::OnCommand(wParam, lParam);
}

// Enter in a sub-page is meant for the whole dialog, two levels up: the parent is the events page
// and its parent the dialog. The message is posted, so this handler returns before the dialog acts
// on it.
void BCEventsSubPage::OnOK() {
  if (CWnd* page = GetParent())
    if (CWnd* dialog = page->GetParent()) dialog->PostMessage(WM_PAGE_ENTER);
}

// Escape takes the same route and asks the outer dialog to close, not just this child window.
void BCEventsSubPage::OnCancel() {
  if (CWnd* page = GetParent())
    if (CWnd* dialog = page->GetParent()) dialog->PostMessage(WM_CLOSE);
}

LRESULT BCEventsSubPage::OnSubPageLoad(WPARAM, LPARAM) {
  Load();
  return 0;
}

LRESULT BCEventsSubPage::OnSubPageSave(WPARAM, LPARAM) {
  Save();
  return 0;
}

// ---- chat requests -----------------------------------------------------------

BCChatEventsPage::BCChatEventsPage(BCOwner* owner)
    : BCEventsSubPage(owner, IDD_EVENTS_CHAT, kChatHelpId,
                      {IDC_EVT_CHAT_SHOW, IDC_EVT_CHAT_ACCEPT, IDC_EVT_CHAT_DECLINE}) {}

int& BCChatEventsPage::Option() const { return m_owner->m_chatOptions; }
int BCChatEventsPage::MinimizeBox() const { return IDC_EVT_CHAT_MINIMIZE; }

// A stored join flag shows only together with auto accept; with another choice the box is clear
// and disabled, whatever the owner holds.
void BCChatEventsPage::LoadExtras(int choice) {
  Check(IDC_EVT_CHAT_JOIN, m_owner->m_joinChat && choice == OPTION_ACCEPT);
  Enable(IDC_EVT_CHAT_MINIMIZE, choice == OPTION_ACCEPT);
  Enable(IDC_EVT_CHAT_JOIN, choice == OPTION_ACCEPT);
}

// The minimize box keeps its check while disabled (its bit is stored with
// any choice); joining the session goes with auto accept alone.
void BCChatEventsPage::OnChoice(int choice) {
  const bool accept = choice == OPTION_ACCEPT;
  Enable(IDC_EVT_CHAT_MINIMIZE, accept);
  Enable(IDC_EVT_CHAT_JOIN, accept);
  if (!accept) Check(IDC_EVT_CHAT_JOIN, false);
}

void BCChatEventsPage::SaveExtras(int choice) {
  // Any choice but accept stores 0, whatever the box says, so the flag cannot outlive auto accept.
  m_owner->m_joinChat = choice == OPTION_ACCEPT && Checked(IDC_EVT_CHAT_JOIN) ? 1 : 0;
}

// ---- URLs --------------------------------------------------------------------

BCUrlEventsPage::BCUrlEventsPage(BCOwner* owner)
    : BCEventsSubPage(owner, IDD_EVENTS_URL, kUrlHelpId, {IDC_EVT_URL_SHOW, IDC_EVT_URL_BOOKMARK, IDC_EVT_URL_DECLINE}) {}

int& BCUrlEventsPage::Option() const { return m_owner->m_urlOptions; }

// The browser box goes with both show and accept; only decline clears and disables it.
void BCUrlEventsPage::LoadExtras(int choice) {
  Check(IDC_EVT_URL_BROWSER, m_owner->m_openUrlBrowser && choice != OPTION_DECLINE);
  Enable(IDC_EVT_URL_BROWSER, choice != OPTION_DECLINE);
}

void BCUrlEventsPage::OnChoice(int choice) {
  Enable(IDC_EVT_URL_BROWSER, choice != OPTION_DECLINE);
  // The check is removed and not remembered: going from decline back to show enables the box but
  // leaves it empty.
  if (choice == OPTION_DECLINE) Check(IDC_EVT_URL_BROWSER, false);
}

void BCUrlEventsPage::SaveExtras(int choice) {
  m_owner->m_openUrlBrowser = choice != OPTION_DECLINE && Checked(IDC_EVT_URL_BROWSER) ? 1 : 0;
}

// ---- file requests -----------------------------------------------------------

BCFileEventsPage::BCFileEventsPage(BCOwner* owner)
    : BCEventsSubPage(owner, IDD_EVENTS_FILE, kFileHelpId,
                      {IDC_EVT_FILE_SHOW, IDC_EVT_FILE_RECEIVE, IDC_EVT_FILE_DECLINE}) {}

int& BCFileEventsPage::Option() const { return m_owner->m_fileOptions; }
int BCFileEventsPage::MinimizeBox() const { return IDC_EVT_FILE_MINIMIZE; }

// Only the minimize box depends on the choice. The other two are loaded as stored and are never
// disabled here, because they are kept under any choice.
void BCFileEventsPage::LoadExtras(int choice) {
  Enable(IDC_EVT_FILE_MINIMIZE, choice == OPTION_ACCEPT);
  Check(IDC_EVT_FILE_NOT_LISTED, m_owner->m_refuseFileNotInList != 0);
  Check(IDC_EVT_FILE_OVERWRITE, m_owner->m_overwriteExistFile != 0);
}

void BCFileEventsPage::OnChoice(int choice) { Enable(IDC_EVT_FILE_MINIMIZE, choice == OPTION_ACCEPT); }

void BCFileEventsPage::SaveExtras(int) {
  m_owner->m_refuseFileNotInList = Checked(IDC_EVT_FILE_NOT_LISTED) ? 1 : 0;
  m_owner->m_overwriteExistFile = Checked(IDC_EVT_FILE_OVERWRITE) ? 1 : 0;
}

// ---- external-application requests ------------------------------------------

BCGamesEventsPage::BCGamesEventsPage(BCOwner* owner)
    : BCEventsSubPage(owner, IDD_EVENTS_GAMES, kGamesHelpId,
                      {IDC_EVT_GAMES_SHOW, IDC_EVT_GAMES_ACCEPT, IDC_EVT_GAMES_DECLINE}) {}

// The base loads and saves through this reference, so it alone decides which owner field the
// radios of this page change.
int& BCGamesEventsPage::Option() const { return m_owner->m_extOptions; }
