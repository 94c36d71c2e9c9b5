/*
 * Runs a window of seven items in which one shared value, the hot item, decides the colors, the
 * picture and the action taken. Set-up measures a rectangle per item; mouse moves and Tab both go
 * through TrackHot, which looks the point up in those rectangles and repaints the old and the new
 * item. A click or Enter sets the pressed flag, and Activate uses it up, posts the close and runs
 * the hot item's action.
 */
#include "account/BCAddFindDialog.h"

#include <cstring>

#include "core/BCDesktopStarts.h"
#include "core/BCSharedIcons.h"
#include "core/seams/BCDirectoryLaunchers.h"
#include "data/BCDib.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinImages.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"

namespace {

constexpr int kAddFindIcon = 26;
constexpr DWORD kHelpId = 111;
constexpr int kPictureMargin = 40;  // the picture's place left of the texts, at 96 dpi
constexpr int kTabInset = 2;
constexpr int kTitleWeight = 600;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kHotBack = RGB(0, 0, 128);
constexpr COLORREF kFirstHotBack = RGB(0, 0, 200);

constexpr int kTitleIds[BCAddFindDialog::kItems] = {IDC_AF_TITLE_0, IDC_AF_TITLE_1, IDC_AF_TITLE_2, IDC_AF_TITLE_3,
                                                    IDC_AF_TITLE_4, IDC_AF_TITLE_5, IDC_AF_TITLE_6};
constexpr int kTextIds[BCAddFindDialog::kItems] = {IDC_AF_TEXT_0, IDC_AF_TEXT_1, IDC_AF_TEXT_2, IDC_AF_TEXT_3,
                                                   IDC_AF_TEXT_4, IDC_AF_TEXT_5, IDC_AF_TEXT_6};
// The web links behind items 2 to 6.
constexpr const char* kWebLinks[BCAddFindDialog::kItems] = {nullptr,       nullptr,      "OtherDirectories",
                                                            "Main Page",   "WhitePages", "Chat Rooms",
                                                            "Users Lists"};

// GetWindowRect answers in screen coordinates; mapping the rectangle as two points turns both
// corners into the dialog's client coordinates.
RECT ChildRect(HWND dialog, HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Items 0 and 1 are searches and have null entries in kWebLinks; 2 to 6 open their link. An index
// outside that range, such as -1 for no hot item, does nothing.
void RunAction(int item) {
  if (item == 0)
    OpenUserSearch(0, 0);
  else if (item == 1)
    OpenRandomChatSearch();
  else if (item > 1 && item < BCAddFindDialog::kItems)
    OpenHelpTopic(kWebLinks[item]);
}

}  // namespace

BEGIN_MESSAGE_MAP(BCAddFindDialog, BCDialog)
  ON_COMMAND(IDC_AF_SEARCH, OnSearch)
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

BCAddFindDialog::BCAddFindDialog(CWnd* parent)
    : BCDialog(nullptr, IDD_ADD_FIND, GetSharedIcon(kAddFindIcon), "posAddFindU", kHelpId, parent) {}

BOOL BCAddFindDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  if (CreateImageListFromBitmap(&m_pictures, IDB_ADD_FIND_ITEMS, kItems))
    m_pictures.SetBkColor(::GetSysColor(COLOR_BTNFACE));
  // Subclassing has to come first: the font, the measuring and the colors below reach the controls
  // through these members.
  for (int i = 0; i < kItems; ++i) {
    m_titles[i].SubclassDlgItem(kTitleIds[i], this);
    m_descriptions[i].SubclassDlgItem(kTextIds[i], this);
  }
  MakeTitleFont();
  for (int i = 0; i < kItems; ++i) {
    MeasureItem(i);
    SetItemColors(i);
  }
  // The first item lights up as soon as the mouse moves.
  const RECT first = ChildRect(m_hWnd, m_descriptions[0].m_hWnd);
  POINT at{first.right + 1, first.top};
  ::ClientToScreen(m_hWnd, &at);
  ::SetCursorPos(at.x, at.y);
  return TRUE;
}

// Takes the font the first title has and changes its weight alone. If the control reports no font,
// m_titleFont stays empty and MeasureItem leaves the titles as they are.
void BCAddFindDialog::MakeTitleFont() {
  LOGFONT font{};
  HFONT base = reinterpret_cast<HFONT>(m_titles[0].SendMessage(WM_GETFONT));
  if (!base || !::GetObject(base, sizeof font, &font)) return;
  font.lfWeight = kTitleWeight;
  m_titleFont.CreateFontIndirect(&font);
}

// Fits the title control to its text in the heavier font, then joins title and description into
// the item's rectangle, which ItemAt, PictureRect and OnPaint work from.
void BCAddFindDialog::MeasureItem(int i) {
  HWND title = m_titles[i].m_hWnd;
  RECT r = ChildRect(m_hWnd, title);
  if (m_titleFont.GetSafeHandle()) {
    char text[256] = "";
    ::GetWindowText(title, text, sizeof text);
    HDC dc = ::GetDC(m_hWnd);
    // The extent is measured in whatever font the context holds, so the title font is selected
    // first and the old one put back before the release.
    HFONT old = ::SelectObject(dc, static_cast<HFONT>(m_titleFont));
    SIZE extent{};
    ::GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    ::SetWindowPos(title, nullptr, 0, 0, extent.cx, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessage(title, WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_titleFont)), TRUE);
    // Read again because the title has just changed its width.
    r = ChildRect(m_hWnd, title);
  }
  const RECT description = ChildRect(m_hWnd, m_descriptions[i].m_hWnd);
  ::UnionRect(&m_itemRects[i], &r, &description);
  // Makes the picture part of the item: texts that span 60 to 300 at 96 dpi give an item from 20
  // to 300, with the picture at 20.
  m_itemRects[i].left -= platform::ScaleToDpiStep(kPictureMargin);
}

// The left and top edges count as inside, the right and bottom ones as outside. Where two
// rectangles overlap, the lower index wins.
int BCAddFindDialog::ItemAt(POINT client) const {
  for (int i = 0; i < kItems; ++i)
    if (::PtInRect(&m_itemRects[i], client)) return i;
  return -1;
}

RECT BCAddFindDialog::PictureRect(int i) const {
  int width = 0, height = 0;
  if (m_pictures.GetSafeHandle()) ImageList_GetIconSize(m_pictures, &width, &height);
  const int w = platform::ScaleToDpiStep(width), h = platform::ScaleToDpiStep(height);
  const RECT& item = m_itemRects[i];
  return RECT{item.left, item.top, item.left + w, item.top + h};
}

// Reads m_hotItem, so that must hold its new value before the call.
void BCAddFindDialog::SetItemColors(int i) {
  const bool hot = i == m_hotItem;
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  m_titles[i].SetColors(hot ? kWhite : kBlack, hot ? kHotBack : face);
  m_descriptions[i].SetColors(hot ? kWhite : kBlack, hot ? (i == 0 ? kFirstHotBack : kHotBack) : face);
}

// Accepts -1, which TrackHot passes when the pointer comes from or goes to no item. The texts are
// windows of their own and are invalidated apart from the dialog's picture.
void BCAddFindDialog::RedrawItem(int i) {
  if (i < 0 || i >= kItems) return;
  SetItemColors(i);
  const RECT picture = PictureRect(i);
  ::InvalidateRect(m_hWnd, &picture, TRUE);
  ::InvalidateRect(m_titles[i].m_hWnd, nullptr, TRUE);
  ::InvalidateRect(m_descriptions[i].m_hWnd, nullptr, TRUE);
}

void BCAddFindDialog::OnPaint() {
  // Made before the early return: the paint object validates the update region, and without that
  // WM_PAINT would keep coming.
  CPaintDC dc(this);
  if (IsIconic() || !m_pictures.GetSafeHandle()) return;
  for (int i = 0; i < kItems; ++i) {
    const RECT& item = m_itemRects[i];
    platform::DrawImageAtDpi(m_pictures, i, dc.m_hDC, item.left, item.top,
                             i == m_hotItem ? ILD_BLEND50 : ILD_NORMAL);
  }
}

void BCAddFindDialog::TrackHot(POINT client) {
  const int hot = ItemAt(client);
  // Moves within one item end here, so they cause no repainting.
  if (hot == m_hotItem) return;
  const int old = m_hotItem;
  m_hotItem = hot;
  // m_hotItem is already the new item, so this call gives the old one its plain colors and the
  // next lights the new one.
  RedrawItem(old);
  RedrawItem(hot);
}

void BCAddFindDialog::OnMouseMove(UINT, CPoint at) {
  TrackHot(POINT{at.x, at.y});
  Default();
}

void BCAddFindDialog::OnLButtonDown(UINT, CPoint) {
  // A press counts only over a lit item; the release then acts on the item that is hot at that
  // moment.
  if (m_hotItem >= 0) m_pressed = 1;
  Default();
}

void BCAddFindDialog::OnLButtonUp(UINT, CPoint) {
  Default();
  Activate();
}

// Clears the flag first, so one press gives one action. The close is posted, not sent, so the
// window still exists while RunAction opens the target.
void BCAddFindDialog::Activate() {
  if (!m_pressed) return;
  m_pressed = 0;
  const int item = m_hotItem;
  PostMessage(WM_CLOSE);
  RunAction(item);
}

void BCAddFindDialog::OnSearch() {
  PostMessage(WM_CLOSE);
  OpenUserSearch(0, 0);
}

void BCAddFindDialog::OnCancel() { PostMessage(WM_CLOSE); }

void BCAddFindDialog::PointAtNextItem() {
  // Starts at item 0 when nothing is lit, and wraps at the end: after item 6, (6 + 1) % 7 is 0.
  const int next = m_hotItem < 0 ? 0 : (m_hotItem + 1) % kItems;
  const RECT description = ChildRect(m_hWnd, m_descriptions[next].m_hWnd);
  POINT at{description.right - kTabInset, description.top + kTabInset};
  // Must come before the conversion below, as TrackHot expects client coordinates. The light
  // changes at once, without waiting for a mouse message.
  TrackHot(at);
  ::ClientToScreen(m_hWnd, &at);
  ::SetCursorPos(at.x, at.y);
}

BOOL BCAddFindDialog::PreTranslateMessage(MSG* msg) {
  // The focus may be in a child control, so keys sent to the children count too.
  const bool ours = msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd);
  if (ours && msg->message == WM_KEYDOWN) {
    if (msg->wParam == VK_TAB) {
      PointAtNextItem();
      return TRUE;
    }
    if (msg->wParam == VK_RETURN) {
      if (m_hotItem >= 0) {
        m_pressed = 1;
        Activate();
      }
      // Enter is used up even with no lit item, so it does not reach the dialog's default button.
      return TRUE;
    }
  }
  return BCDialog::PreTranslateMessage(msg);
}
