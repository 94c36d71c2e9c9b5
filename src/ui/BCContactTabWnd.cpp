/*
 * Shows several contact lists in one window, with a row of tabs above them and one list visible
 * and enabled at a time. AddTab makes a list and appends its caption, icon, tooltip and rectangles
 * to parallel vectors that share the tab's index. CaptionsShown picks wide captions or icon-only
 * tabs from the current width, and painting, hit testing and tooltips all ask it, so they agree on
 * the layout. SelectTab does each switch of lists, whether from a click, a stored value or a mode
 * change. The image list is set before the tabs are added, as setting it clears the tab count.
 */
#include "ui/BCContactTabWnd.h"

#include <algorithm>

#include "core/seams/BCIntegrationSeam.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "platform/ctl/WinCommonControls.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinImages.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinWindowManager.h"
#include "ui/BCContactListBox.h"

namespace {

// Lists start hidden and disabled until SelectTab turns one on. LBS_SORT with owner drawing brings
// the calls to CompareItem, and LBS_WANTKEYBOARDINPUT those to VKeyToItem.
constexpr DWORD kTabListStyle = WS_CHILD | WS_DISABLED | WS_VSCROLL | WS_TABSTOP | LBS_SORT |
                                LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT | LBS_WANTKEYBOARDINPUT;
constexpr int kTabBottom = 22;
constexpr int kIconTabWidth = 22;
constexpr int kCaptionPadding = 28;
constexpr int kCaptionMax = 49;
constexpr char kSelectedValue[] = "SelectedCell";

}  // namespace

BEGIN_MESSAGE_MAP(BCContactTabWnd, CWnd)
  ON_MESSAGE(WM_CREATE, OnCreateTabs)
  ON_MESSAGE(WM_PAINT, OnPaintTabs)
  ON_MESSAGE(WM_LBUTTONDOWN, OnClick)
  ON_MESSAGE(WM_SIZE, OnSizeTabs)
END_MESSAGE_MAP()

BCContactTabWnd::BCContactTabWnd() = default;

BCContactTabWnd::~BCContactTabWnd() = default;

BOOL BCContactTabWnd::Create(const RECT& rect, CWnd* parent, UINT id) {
  // WS_CLIPCHILDREN keeps the background fill in OnPaintTabs from painting over the lists.
  return CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id);
}

LRESULT BCContactTabWnd::OnCreateTabs(WPARAM, LPARAM) {
  if (Default() == -1) return -1;
  // Made here because AddTab measures captions with it. The tooltips are optional, so later uses
  // check their window first.
  m_font.CreateFont(8, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  if (m_tips.Create(this)) m_tips.Activate(TRUE);
  return 0;
}

void BCContactTabWnd::SetImageList(CImageList* images) {
  m_images = images;
  m_visibleTabs = 0;
}

// A single visible tab needs no header, so the list then starts one pixel below the top. A client
// area of 200 by 300 gives (1, 1, 199, 299).
RECT BCContactTabWnd::ListArea() const {
  RECT client{};
  GetClientRect(&client);
  return RECT{client.left + 1, client.top + (m_visibleTabs == 1 ? 1 : platform::ScaleToDpiStep(kTabHeaderHeight)), client.right - 1,
              client.bottom - 1};
}

BCContactListBox* BCContactTabWnd::AddTab(const char* caption, const char* tooltip, int icon, int listKind) {
  const int index = GetTabCount();
  auto list = std::make_unique<BCContactListBox>(listKind);
  // Failure returns before any vector has grown, so the vectors stay the same length.
  if (!list->CreateEx(WS_EX_CLIENTEDGE, "LISTBOX", caption, kTabListStyle, ListArea(), this,
                      kFirstTabListId + static_cast<UINT>(index)))
    return nullptr;
  CClientDC dc(this);
  CFont* old = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
  const int width = dc.GetTextExtent(CString(caption ? caption : "")).cx;
  if (old) dc.SelectObject(old);
  // The tabs and their pictures scale with the display's resolution.
  const int padding = platform::ScaleToDpiStep(kCaptionPadding);
  const int iconTab = platform::ScaleToDpiStep(kIconTabWidth);
  m_captionWidthSum += width + padding;
  const int bottom = platform::ScaleToDpiStep(kTabBottom);
  // Both layouts are laid out in advance, with gaps of 2. Unscaled, a first caption of 40 takes 2
  // to 70 and the next tab starts at 72; the icon tabs take 2 to 24, then 26 to 48.
  if (index == 0) {
    m_iconRects.push_back(RECT{2, 0, 2 + iconTab, bottom});
    m_captionRects.push_back(RECT{2, 0, width + 2 + padding, bottom});
  } else {
    const RECT& icons = m_iconRects.back();
    const RECT& captions = m_captionRects.back();
    m_iconRects.push_back(RECT{icons.right + 2, 0, icons.right + 2 + iconTab, bottom});
    m_captionRects.push_back(RECT{captions.right + 2, 0, captions.right + 2 + padding + width, bottom});
  }
  m_icons.push_back(icon);
  m_tooltips.emplace_back(tooltip ? tooltip : "");
  m_lists.push_back(std::move(list));
  ++m_visibleTabs;
  SelectTab(0);
  // Tool numbers start at 1, and OnToolTipText takes the 1 off again. The icon rectangles are used
  // because tips appear only while captions are hidden.
  if (m_tips.m_hWnd) m_tips.AddTool(this, LPSTR_TEXTCALLBACK, &m_iconRects.back(), static_cast<UINT_PTR>(index + 1));
  return m_lists.back().get();
}

void BCContactTabWnd::SelectTab(int index) {
  if (index == m_selected || index < 0 || index >= GetTabCount()) return;
  BCContactListBox* now = m_lists[static_cast<size_t>(index)].get();
  // Read before m_selected changes, since GetCurrentList goes by it. The new list is then enabled
  // and focused before the old one is disabled, so the focus is not left on a disabled window.
  BCContactListBox* before = GetCurrentList();
  m_selected = index;
  ::EnableWindow(now->m_hWnd, TRUE);
  now->ShowWindow(SW_SHOW);
  ::SetFocus(now->m_hWnd);
  if (before) {
    before->ShowWindow(SW_HIDE);
    ::EnableWindow(before->m_hWnd, FALSE);
  }
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_INVALIDATE | RDW_ERASE);
  ZELDDENotify_OnlineListHandle_Change(now->m_hWnd);
  MsgAPINotify_OnlineListHandle_Change(now->m_hWnd);
}

void BCContactTabWnd::SelectTabByKind(int listKind) {
  for (int i = 0; i < GetTabCount(); ++i)
    if (m_lists[static_cast<size_t>(i)]->m_listKind == listKind) SelectTab(i);
}

BCContactListBox* BCContactTabWnd::GetList(int index) const {
  return index >= 0 && index < GetTabCount() ? m_lists[static_cast<size_t>(index)].get() : nullptr;
}

BCContactListBox* BCContactTabWnd::GetCurrentList() const { return GetList(m_selected); }

void BCContactTabWnd::SetTabMode(int count) {
  if (count == m_visibleTabs) return;
  m_visibleTabs = count;
  // ListArea depends on m_visibleTabs, so the lists are placed after it is set. The count decides
  // whether the header shows; it neither adds nor removes lists.
  PlaceLists();
  SelectTab(0);
  if (m_tips.m_hWnd) m_tips.Activate(count != 1);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_INVALIDATE | RDW_ERASE);
}

bool BCContactTabWnd::CaptionsShown() const {
  RECT client{};
  GetClientRect(&client);
  // Captions of 40 and 50 with a padding of 28 each sum to 146, so they appear from a client width
  // of 153; at 152 the tabs shrink to icons.
  return m_captionWidthSum < client.right - client.left - 6;
}

RECT BCContactTabWnd::TabRect(int index) const {
  const auto& rects = CaptionsShown() ? m_captionRects : m_iconRects;
  return index >= 0 && index < static_cast<int>(rects.size()) ? rects[static_cast<size_t>(index)] : RECT{};
}

void BCContactTabWnd::PlaceLists() {
  const RECT area = ListArea();
  // Hidden lists are moved too, so that they already fit when selected; only the current one is
  // repainted.
  for (size_t i = 0; i < m_lists.size(); ++i)
    m_lists[i]->MoveWindow(area.left, area.top, area.right - area.left, area.bottom - area.top,
                           static_cast<int>(i) == m_selected);
}

void BCContactTabWnd::SaveSelectedTab(const char* key, const char* subkey) const {
  RegWriteDwordAt(HKEY_CURRENT_USER, key, subkey, kSelectedValue, static_cast<DWORD>(m_selected));
}

int BCContactTabWnd::LoadSelectedTab(const char* key, const char* subkey) {
  LONG stored = 0;
  // With nothing stored, the current tab stays.
  if (!RegReadDwordAt(HKEY_CURRENT_USER, key, subkey, kSelectedValue, &stored)) return 0;
  // A damaged value below 0 would leave no list current.
  SelectTab(std::clamp<LONG>(stored, 0, 1));
  return 1;
}

BOOL BCContactTabWnd::PreTranslateMessage(MSG* msg) {
  // The tooltip control learns of mouse movement over the tabs through this relay.
  if (m_tips.m_hWnd) m_tips.RelayEvent(msg);
  return CWnd::PreTranslateMessage(msg);
}

void BCContactTabWnd::PaintTab(CDC* dc, int index, bool selected, bool captions) {
  RECT r = captions ? m_captionRects[static_cast<size_t>(index)] : m_iconRects[static_cast<size_t>(index)];
  dc->DrawFrameControl(&r, DFC_BUTTON, DFCS_BUTTONPUSH | (selected ? DFCS_PUSHED : 0));
  if (m_images && m_images->GetSafeHandle())
    platform::DrawImageAtDpi(*m_images, m_icons[static_cast<size_t>(index)], dc->GetSafeHdc(),
                             r.left + platform::ScaleToDpiStep(3), r.top + platform::ScaleToDpiStep(2), ILD_TRANSPARENT);
  if (!captions) return;
  CString text;
  // The caption is the list's window text, given to CreateEx in AddTab; no more than 49 characters
  // of it are drawn.
  m_lists[static_cast<size_t>(index)]->GetWindowText(text);
  dc->TextOut(r.left + platform::ScaleToDpiStep(22), r.top + platform::ScaleToDpiStep(2), text, std::min(text.GetLength(), kCaptionMax));
}

LRESULT BCContactTabWnd::OnPaintTabs(WPARAM, LPARAM) {
  // Constructed even when no tabs are drawn, because it marks the area as painted; without it
  // WM_PAINT would keep coming.
  CPaintDC dc(this);
  RECT client{};
  GetClientRect(&client);
  dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
  if (m_visibleTabs <= 1) return 0;
  CFont* old = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  const bool captions = CaptionsShown();
  for (int i = 0; i < GetTabCount(); ++i)
    if (i != m_selected) PaintTab(&dc, i, false, captions);
  // The selected tab is drawn last, pushed in.
  if (m_selected >= 0) PaintTab(&dc, m_selected, true, captions);
  if (old) dc.SelectObject(old);
  return 0;
}

int BCContactTabWnd::TabAt(int x, int y) const {
  // Edges count as part of a tab. Between icon tabs at 2 to 24 and 26 to 48, x = 25 hits none.
  if (y < 0 || y > platform::ScaleToDpiStep(kTabBottom)) return -1;
  const auto& rects = CaptionsShown() ? m_captionRects : m_iconRects;
  for (size_t i = 0; i < rects.size(); ++i)
    if (x >= rects[i].left && x <= rects[i].right) return static_cast<int>(i);
  return -1;
}

LRESULT BCContactTabWnd::OnClick(WPARAM, LPARAM lParam) {
  if (m_visibleTabs <= 1) return 0;
  // The casts to short keep negative coordinates negative.
  const int tab = TabAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
  if (tab < 0 || tab == m_selected) return Default();
  SelectTab(tab);
  // The notice is posted only if the list now shown has a contact selected.
  if (GetCurrentList()->GetSelectedContact()) ::PostMessage(::GetParent(m_hWnd), WM_CLEAR_OTHER_SELECTION, 0, 0);
  return 0;
}

LRESULT BCContactTabWnd::OnSizeTabs(WPARAM, LPARAM) {
  LRESULT result = Default();
  // Also runs when the window grows or shrinks past the caption limit; the tab layout itself is
  // worked out afresh at each paint.
  PlaceLists();
  return result;
}

// The tooltips ask for their texts by the tool's number, not a control id,
// so the request is taken before the message map looks for one.
LRESULT BCContactTabWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && lParam && reinterpret_cast<NMHDR*>(lParam)->code == TTN_NEEDTEXT)
    return OnToolTipText(reinterpret_cast<NMHDR*>(lParam));
  return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT BCContactTabWnd::OnToolTipText(NMHDR* header) {
  // Visible captions already name the tabs, so no tip is given.
  if (CaptionsShown()) return 0;
  // A tool number of 0 wraps to a huge value and fails the range check below.
  const size_t tab = static_cast<size_t>(header->idFrom) - 1;
  if (tab >= m_tooltips.size()) return 0;
  auto* info = reinterpret_cast<NMTTDISPINFO*>(header);
  // The text is copied into the request's own buffer and cut to its size, so it does not depend on
  // m_tooltips afterwards.
  CopyTextCut(info->szText, sizeof info->szText, m_tooltips[tab].c_str());
  info->lpszText = info->szText;
  return 1;
}
