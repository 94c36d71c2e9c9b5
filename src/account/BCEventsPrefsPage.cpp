/*
 * Runs the events tab: general check boxes backed by bits of the owner's option word, and a combo
 * box that switches between one sub-page per request kind. All sub-pages are created up front at
 * the same place, hidden, and ShowItem swaps the visible one. Loading and committing handle the
 * page's own boxes first and then send a message to each created sub-page, which reads or writes
 * its own owner fields. Those fields change only on commit.
 */
#include "account/BCEventsPrefsPage.h"

#include <algorithm>

#include "account/BCConfiguredCommand.h"
#include "core/BCSharedIcons.h"
#include "data/BCOwner.h"
#include "platform/gdi/WinGdi.h"
#include "platform/wm/WinPaint.h"
#include "resources/ids.h"

const char kSoundSettingsCommandValue[] = "Sound Settings Command";

namespace {

constexpr DWORD kEventsHelpId = 6;
constexpr int kKnownAllOptions = 0x0F;
// 14 is 2 + 4 + 8: jump to event and play sounds on, the response window off, and one further bit
// that this page has no box for.
constexpr int kDefaultAllOptions = 14;

// The sub-page area inside the frame of the lower group, in pixels at 96
// dots per inch.
constexpr int kAreaSide = 10;
constexpr int kAreaTop = 16;
constexpr int kAreaBottom = 10;

// The combo box's items in the order the sub-pages are made.
struct EventKind {
  const char* item;
  UINT templateId;
  int icon;
};
constexpr EventKind kKinds[kEventKindCount] = {
    {"ZEL Chat", IDD_EVENTS_CHAT, 0},
    {"Web Page Address (URL)", IDD_EVENTS_URL, 3},
    {"File Transfer", IDD_EVENTS_FILE, 2},
    {"Internet Telephony/Games/Chat", IDD_EVENTS_GAMES, 4},
};

std::unique_ptr<BCEventsSubPage> MakeSubPage(UINT templateId, BCOwner* owner) {
  switch (templateId) {
    case IDD_EVENTS_CHAT: return std::make_unique<BCChatEventsPage>(owner);
    case IDD_EVENTS_URL: return std::make_unique<BCUrlEventsPage>(owner);
    case IDD_EVENTS_FILE: return std::make_unique<BCFileEventsPage>(owner);
    default: return std::make_unique<BCGamesEventsPage>(owner);
  }
}

// Integer arithmetic rounds down: 10 pixels at 120 dots per inch give 1200 / 96 = 12.
int Scaled(int pixels) { return pixels * platform::DisplayDpi() / 96; }

}  // namespace

// One bit outside 0x0F discards the whole value: 0x07 stays 0x07, while 0x17 gives 14. Zero is
// valid and means all boxes off.
int CheckedAllOptions(int stored) { return (stored & ~kKnownAllOptions) ? kDefaultAllOptions : stored; }

BEGIN_MESSAGE_MAP(BCEventsPrefsPage, BCAccountPage)
  ON_CONTROL(CBN_SELCHANGE, IDC_EVT_KIND, OnKindChanged)
  ON_COMMAND(IDC_EVT_PLAY_SOUNDS, OnPlaySounds)
  ON_COMMAND(IDC_EVT_SOUNDS_CONFIGURE, OnConfigure)
  ON_MESSAGE(WM_PAGE_LOAD, OnPageLoad)
END_MESSAGE_MAP()

BCEventsPrefsPage::BCEventsPrefsPage(BCOwner* owner)
    : BCAccountPage(owner, IDD_PREFS_EVENTS, kEventsHelpId), m_owner(owner) {}

// The sub-pages' windows are children of the page and go with it; their
// objects are the page's.
BCEventsPrefsPage::~BCEventsPrefsPage() = default;

BOOL BCEventsPrefsPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  m_kind.SubclassDlgItem(IDC_EVT_KIND, this);
  m_icon.SubclassDlgItem(IDC_EVT_ICON, this);
  m_icon.m_imageList = GetSharedImageList();
  for (const EventKind& kind : kKinds) m_kind.AddString(kind.item);
  m_kind.SetCurSel(0);
  // The order matters: the sub-pages are placed by the area, and ShowItem can only find sub-pages
  // that already exist.
  ComputeArea();
  MakeSubPages();
  ShowItem(0);
  LoadChecks();
  return TRUE;
}

void BCEventsPrefsPage::ComputeArea() {
  RECT client{}, frame{};
  GetClientRect(&client);
  ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_EVT_FRAME), &frame);
  // The frame's rectangle is in screen coordinates while the sub-pages are placed in the page's
  // client coordinates, so both corners are mapped first.
  POINT corners[2] = {{frame.left, frame.top}, {frame.right, frame.bottom}};
  ::MapWindowPoints(nullptr, m_hWnd, corners, 2);
  // The sides are clamped to the client area before the margin is taken off, so a frame wider than
  // the page still gives sub-pages that fit in it.
  m_area.left = std::max(client.left, corners[0].x) + Scaled(kAreaSide);
  m_area.top = corners[0].y + Scaled(kAreaTop);
  m_area.right = std::min(client.right, corners[1].x) - Scaled(kAreaSide);
  m_area.bottom = corners[1].y - Scaled(kAreaBottom);
}

void BCEventsPrefsPage::MakeSubPages() {
  for (const EventKind& kind : kKinds) {
    std::unique_ptr<BCEventsSubPage> page = MakeSubPage(kind.templateId, m_owner);
    // A sub-page whose window cannot be made is dropped and its kind has no page. The array is
    // then shorter than the combo list, so its indexes need not match the items; SubPage therefore
    // looks up by template id.
    if (!page->CreatePage(kind.templateId, this)) continue;
    page->SetWindowPos(&wndTop, m_area.left, m_area.top, m_area.right - m_area.left, m_area.bottom - m_area.top,
                       SWP_NOACTIVATE | SWP_HIDEWINDOW);
    // The registry gets a plain pointer and the array keeps ownership, so the registration has to
    // come before the move empties the local pointer.
    m_subPages.Add(page.get(), static_cast<int>(kind.templateId), KEY_NONE, 1);
    m_pageObjects[m_count++] = std::move(page);
  }
}

BCEventsSubPage* BCEventsPrefsPage::SubPage(int item) const {
  if (item < 0 || item >= kEventKindCount) return nullptr;
  return dynamic_cast<BCEventsSubPage*>(m_subPages.FindByKind(static_cast<int>(kKinds[item].templateId)));
}

// The item must be a valid index, since it is used on the kinds table unchecked, and must differ
// from the one shown: the new page is shown before the old one is hidden, so a repeat would hide
// it again. On the first call the previous item is -1, which finds no page, and nothing is hidden.
void BCEventsPrefsPage::ShowItem(int item) {
  m_previousSelection = m_selection;
  m_selection = item;
  m_shownBefore = m_shown;
  m_shown = item;
  if (BCEventsSubPage* page = SubPage(item)) page->ShowWindow(SW_SHOW);
  if (BCEventsSubPage* before = SubPage(m_shownBefore)) before->ShowWindow(SW_HIDE);
  m_icon.m_imageIndex = kKinds[item].icon;
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void BCEventsPrefsPage::OnKindChanged() {
  const int item = m_kind.GetCurSel();
  // Filters out an empty selection (-1) and a repeat of the current item, neither of which
  // ShowItem can take.
  if (item < 0 || item >= kEventKindCount || item == m_selection) return;
  ShowItem(item);
}

void BCEventsPrefsPage::LoadChecks() {
  const int options = CheckedAllOptions(m_owner->m_allOptions);
  Check(IDC_EVT_POPUP, (options & OPT_POPUP_RESPONSE) != 0);
  Check(IDC_EVT_JUMP, (options & OPT_JUMP_TO_EVENT) != 0);
  Check(IDC_EVT_PLAY_SOUNDS, (options & OPT_PLAY_SOUNDS) != 0);
  Check(IDC_EVT_THRU_SERVER, m_owner->m_thruServer != 0);
  OnPlaySounds();
}

void BCEventsPrefsPage::OnPlaySounds() { Enable(IDC_EVT_SOUNDS_CONFIGURE, Checked(IDC_EVT_PLAY_SOUNDS)); }

void BCEventsPrefsPage::OnConfigure() { RunConfiguredCommand(kSoundSettingsCommandValue); }

void BCEventsPrefsPage::TellSubPages(UINT message) {
  // SendMessage returns after the sub-page has handled the message, so on commit all sub-pages
  // have stored their values before CommitPage returns.
  for (int i = m_count - 1; i >= 0; --i) m_pageObjects[i]->SendMessage(message);
}

LRESULT BCEventsPrefsPage::OnPageLoad(WPARAM, LPARAM) {
  LoadChecks();
  TellSubPages(WM_SUBPAGE_LOAD);
  return 0;
}

LRESULT BCEventsPrefsPage::QueryPage() { return 0; }

LRESULT BCEventsPrefsPage::CommitPage() {
  // Clears just the three bits shown here and keeps the rest. With 0x0F stored and only sounds
  // checked, 0x0F becomes 0x08 and then 0x0C.
  int options = CheckedAllOptions(m_owner->m_allOptions) & ~(OPT_POPUP_RESPONSE | OPT_JUMP_TO_EVENT | OPT_PLAY_SOUNDS);
  if (Checked(IDC_EVT_POPUP)) options |= OPT_POPUP_RESPONSE;
  if (Checked(IDC_EVT_JUMP)) options |= OPT_JUMP_TO_EVENT;
  if (Checked(IDC_EVT_PLAY_SOUNDS)) options |= OPT_PLAY_SOUNDS;
  m_owner->m_allOptions = options;
  m_owner->m_thruServer = Checked(IDC_EVT_THRU_SERVER) ? 1 : 0;
  TellSubPages(WM_SUBPAGE_SAVE);
  return 0;
}
