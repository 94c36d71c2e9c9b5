// The tab control: one row of tabs over a raised display area. A click or
// an arrow key moves the selection with TCN_SELCHANGING (the parent may
// refuse) and TCN_SELCHANGE; TCM_SETCURSEL moves it without notifying.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ctl/ControlState.h"
#include "platform/ctl/WinCommonControls.h"
#include "platform/gdi/WinImages.h"
#include "platform/gdi/WinText.h"

namespace platform::ctl {
namespace {

constexpr int kMargin = 2;   // left of the first tab and above the row
constexpr int kPadding = 6;  // each side of a tab's caption

// An image of -1 means the tab has none, and Layout then reserves no room for it.
struct Tab {
  std::string text;
  int image = -1;
  LPARAM data = 0;
  DWORD state = 0;
};

// Both current and focus are indexes into tabs, or -1 for none, so whatever inserts or removes a
// tab must shift them too. The image list and tooltip window are only remembered here, not
// destroyed.
struct TabControl : ControlBase {
  std::vector<Tab> tabs;
  int current = -1;
  int focus = -1;
  HIMAGELIST images = nullptr;
  SIZE itemSize{0, 0};  // 0: from the captions
  HWND toolTips = nullptr;
};

int Count(const TabControl& t) { return static_cast<int>(t.tabs.size()); }
// The cast to int turns a WPARAM made from -1 back into a negative number, so Paint can pass
// current unchecked.
bool Valid(const TabControl& t, WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < Count(t); }

// Gives 0 by 0 without an image list, so RowHeight needs no separate case.
SIZE ImageSize(const TabControl& t) {
  int cx = 0, cy = 0;
  if (t.images) ImageList_GetIconSize(t.images, &cx, &cy);
  return SIZE{cx, cy};
}

// A height set by TCM_SETITEMSIZE wins. Otherwise the taller of font and image counts, plus 6: a
// 13-pixel font with 16-pixel images gives 22.
int RowHeight(const TabControl& t) {
  if (t.itemSize.cy > 0) return t.itemSize.cy;
  return std::max(static_cast<int>(FontMetrics(nullptr, t.font).tmHeight), static_cast<int>(ImageSize(t).cy)) + 6;
}

// Each tab's rectangle in the row (the selected one is drawn larger).
std::vector<RECT> Layout(const TabControl& t) {
  // Nothing is cached: painting, hit testing and TCM_GETITEMRECT all measure through here and so
  // agree on the positions.
  std::vector<RECT> rects;
  int x = kMargin, h = RowHeight(t);
  SIZE image = ImageSize(t);
  for (const Tab& tab : t.tabs) {
    int w = t.itemSize.cx;
    if (w <= 0) {
      // A caption 40 wide gives a tab of 52, from x = 2 to 54, and the next tab starts at 54. A
      // 16-pixel image makes it 71; PaintTab uses the same gap of 3.
      w = static_cast<int>(TextExtent(nullptr, t.font, tab.text).cx) + 2 * kPadding;
      if (tab.image >= 0 && t.images) w += image.cx + 3;
    }
    rects.push_back(RECT{x, kMargin, x + w, kMargin + h});
    x += w;
  }
  return rects;
}

// The display area's top: the row and its margin above the body's edge.
int HeaderHeight(const TabControl& t) { return kMargin + RowHeight(t); }

// Converts a display area to the window rectangle around it (larger) or back; the two branches
// must stay exact inverses. With a row height of 22 the header is 24, so a window of {0, 0, 200,
// 100} has the display area {4, 26, 196, 96}.
void Adjust(const TabControl& t, bool larger, RECT* r) {
  int header = HeaderHeight(t);
  if (larger) {
    r->left -= 4;
    r->right += 4;
    r->top -= header + 2;
    r->bottom += 4;
  } else {
    r->left += 4;
    r->right -= 4;
    r->top += header + 2;
    r->bottom -= 4;
  }
}

int HitTest(const TabControl& t, POINT p, UINT* flags) {
  std::vector<RECT> rects = Layout(t);
  for (size_t i = 0; i < rects.size(); ++i) {
    // PtInRect leaves out the right and bottom edges, so a point on the border of two tabs belongs
    // to the later one.
    if (PtInRect(&rects[i], p)) {
      if (flags) *flags = TCHT_ONITEMLABEL;
      return static_cast<int>(i);
    }
  }
  if (flags) *flags = TCHT_NOWHERE;
  return -1;
}

// The user's choice of tab: the parent may refuse it.
void Choose(HWND hwnd, TabControl& t, int i) {
  // Callers may pass an index past either end, which is how the arrow keys stop at the first and
  // last tab. Choosing the current tab again notifies nobody.
  if (i < 0 || i >= Count(t) || i == t.current) return;
  NMHDR changing{};
  if (SendNotify(hwnd, TCN_SELCHANGING, &changing)) return;
  // The parent's handler may have destroyed the control, and its state must not be touched after
  // that.
  if (!IsWindow(hwnd)) return;
  // The selection changes between the two notifications, so TCM_GETCURSEL gives the old tab during
  // TCN_SELCHANGING and the new one during TCN_SELCHANGE.
  t.current = t.focus = i;
  InvalidateRect(hwnd, nullptr, TRUE);
  NMHDR changed{};
  SendNotify(hwnd, TCN_SELCHANGE, &changed);
}

void PaintTab(HDC dc, const TabControl& t, int i, RECT r, bool selected) {
  if (selected) {
    // The selected tab grows by 2 on three sides and by 1 below: {2, 2, 54, 24} becomes {0, 0, 56,
    // 25}. kMargin leaves the first tab just enough room for this.
    InflateRect(&r, 2, 2);
    r.bottom -= 1;
  }
  // The selected tab's face runs 2 pixels further down and wipes out the body's top edge beneath
  // it, so tab and page look like one piece.
  RECT face{r.left + 1, r.top + 1, r.right - 1, r.bottom + (selected ? 2 : 0)};
  FillRect(dc, &face, GetSysColorBrush(COLOR_3DFACE));
  RECT edge{r.left, r.top, r.right, r.bottom + 2};
  DrawEdge(dc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
  const Tab& tab = t.tabs[static_cast<size_t>(i)];
  RECT text{r.left + kPadding, r.top, r.right - kPadding, r.bottom};
  if (tab.image >= 0 && t.images) {
    SIZE image = ImageSize(t);
    ImageList_Draw(t.images, tab.image, dc, text.left, (r.top + r.bottom - image.cy) / 2, ILD_TRANSPARENT);
    text.left += image.cx + 3;
  }
  DrawText(dc, tab.text.c_str(), static_cast<int>(tab.text.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (selected && t.focused) {
    RECT f{r.left + 3, r.top + 3, r.right - 3, r.bottom - 1};
    DrawFocusRect(dc, &f);
  }
}

void Paint(HWND hwnd, TabControl& t) {
  ControlPaint paint(hwnd, t.font);
  HDC dc = paint.dc();
  RECT c = paint.client();
  FillRect(dc, &c, GetSysColorBrush(COLOR_3DFACE));
  // The body starts exactly where the row of tabs ends, which the overlap in PaintTab depends on.
  RECT body{c.left, c.top + HeaderHeight(t), c.right, c.bottom};
  DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  std::vector<RECT> rects = Layout(t);
  // The selected tab is painted last because its enlarged rectangle overlaps its neighbours.
  for (int i = 0; i < Count(t); ++i)
    if (i != t.current) PaintTab(dc, t, i, rects[static_cast<size_t>(i)], false);
  if (Valid(t, static_cast<WPARAM>(t.current))) PaintTab(dc, t, t.current, rects[static_cast<size_t>(t.current)], true);
}

void SetItem(Tab& tab, const TCITEM& item) {
  // LPSTR_TEXTCALLBACK is a marker and not a readable pointer, so it must be tested before the
  // text is read; it leaves the caption empty.
  if (item.mask & TCIF_TEXT) tab.text = item.pszText && item.pszText != LPSTR_TEXTCALLBACK ? item.pszText : "";
  if (item.mask & TCIF_IMAGE) tab.image = item.iImage;
  if (item.mask & TCIF_PARAM) tab.data = item.lParam;
  // Only the bits in the mask change: state 5 with mask 3 and new value 2 gives 6.
  if (item.mask & TCIF_STATE) tab.state = (tab.state & ~item.dwStateMask) | (item.dwState & item.dwStateMask);
}

// Fills only the fields the mask asks for; the text goes into the caller's buffer, with cchTextMax
// as its bound.
void GetItem(const Tab& tab, TCITEM& item) {
  if ((item.mask & TCIF_TEXT) && item.pszText) CopyBounded(tab.text, item.pszText, item.cchTextMax);
  if (item.mask & TCIF_IMAGE) item.iImage = tab.image;
  if (item.mask & TCIF_PARAM) item.lParam = tab.data;
  if (item.mask & TCIF_STATE) item.dwState = tab.state & item.dwStateMask;
}

LRESULT TabMessage(HWND hwnd, TabControl& t, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the item messages read through this pointer; for the others lParam holds something else.
  auto* item = reinterpret_cast<TCITEM*>(lParam);
  switch (message) {
    case TCM_GETITEMCOUNT: return Count(t);
    case TCM_INSERTITEM: {
      int at = static_cast<int>(wParam);
      if (at < 0 || !item) return -1;
      // An index past the end appends: 9 with three tabs inserts at 3, and 3 is returned.
      at = std::min(at, Count(t));
      Tab tab;
      SetItem(tab, *item);
      t.tabs.insert(t.tabs.begin() + at, std::move(tab));
      // With no selection, tab 0 becomes current without a notification. Otherwise the index moves
      // along with its tab: inserting at 1 while 1 is current makes it 2.
      if (t.current < 0) {
        t.current = 0;
      } else if (at <= t.current) {
        ++t.current;
      }
      if (t.focus >= at) ++t.focus;
      InvalidateRect(hwnd, nullptr, TRUE);
      return at;
    }
    case TCM_GETITEM:
      if (!Valid(t, wParam) || !item) return FALSE;
      GetItem(t.tabs[wParam], *item);
      return TRUE;
    case TCM_SETITEM:
      if (!Valid(t, wParam) || !item) return FALSE;
      SetItem(t.tabs[wParam], *item);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_DELETEITEM: {
      if (!Valid(t, wParam)) return FALSE;
      int at = static_cast<int>(wParam);
      t.tabs.erase(t.tabs.begin() + at);
      // Deleting the selected tab leaves none selected and sends no notification; deleting an
      // earlier one moves the index down, from 3 to 2 for example.
      if (t.current == at) {
        t.current = -1;
      } else if (t.current > at) {
        --t.current;
      }
      if (t.focus == at) t.focus = -1;
      else if (t.focus > at) --t.focus;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      t.tabs.clear();
      t.current = t.focus = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!Valid(t, wParam) || !r) return FALSE;
      *r = Layout(t)[wParam];
      return TRUE;
    }
    case TCM_GETCURSEL: return t.current;
    case TCM_SETCURSEL: {
      // An invalid index, -1 included, leaves the selection as it is.
      if (!Valid(t, wParam)) return -1;
      int old = t.current;
      t.current = t.focus = static_cast<int>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TCM_GETCURFOCUS: return t.focus;
    case TCM_SETCURFOCUS:
      // Unlike TCM_SETCURSEL this goes through Choose, so the parent is notified and may refuse.
      if (Valid(t, wParam)) Choose(hwnd, t, static_cast<int>(wParam));
      return 0;
    case TCM_HITTEST: {
      auto* hit = reinterpret_cast<TCHITTESTINFO*>(lParam);
      return hit ? HitTest(t, hit->pt, &hit->flags) : -1;
    }
    case TCM_ADJUSTRECT:
      if (lParam) Adjust(t, wParam != 0, reinterpret_cast<RECT*>(lParam));
      return 0;
    case TCM_SETITEMSIZE: {
      LRESULT old = MAKELRESULT(t.itemSize.cx, t.itemSize.cy);
      // A zero in either half returns that dimension to measuring: 80 by 0 fixes the width and
      // leaves the height to font and images.
      t.itemSize = SIZE{LOWORD(lParam), HIWORD(lParam)};
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TCM_GETROWCOUNT: return 1;
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(t.images);
    case TCM_SETIMAGELIST: {
      HIMAGELIST old = t.images;
      t.images = reinterpret_cast<HIMAGELIST>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETTOOLTIPS: return reinterpret_cast<LRESULT>(t.toolTips);
    case TCM_SETTOOLTIPS: t.toolTips = reinterpret_cast<HWND>(wParam); return 0;
    default: return 0;
  }
}

// hdr must stay the first member: SendNotify gets its address, and the parent reads the whole
// structure from there.
struct NMTCKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};

LRESULT Handle(HWND hwnd, TabControl& t, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages in this range end in TabMessage, which answers 0 to those it does not know; they do
  // not reach DefWindowProc.
  if (message >= TCM_FIRST && message < TCM_FIRST + 0x40) return TabMessage(hwnd, t, message, wParam, lParam);
  switch (message) {
    // Without DLGC_WANTARROWS a dialog would use the arrow keys to move between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: Paint(hwnd, t); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN: {
      int i = HitTest(t, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, nullptr);
      if (i < 0) return 0;
      if (!(WindowStyle(hwnd) & TCS_FOCUSNEVER)) SetFocus(hwnd);
      // Moving the focus runs other windows' handlers, which may destroy this control.
      if (IsWindow(hwnd)) Choose(hwnd, t, i);
      return 0;
    }
    case WM_KEYDOWN: {
      NMTCKEYDOWN key{};
      key.wVKey = static_cast<WORD>(wParam);
      key.flags = static_cast<UINT>(HIWORD(lParam));
      SendNotify(hwnd, TCN_KEYDOWN, &key.hdr);
      if (!IsWindow(hwnd)) return 0;
      // A key matches at most one of these tests, so t is not used again after Choose, whose
      // notifications may end the window. With nothing selected, right goes from -1 to tab 0,
      // while left asks for -2 and is ignored.
      if (wParam == VK_LEFT || wParam == VK_UP) Choose(hwnd, t, t.current - 1);
      if (wParam == VK_RIGHT || wParam == VK_DOWN) Choose(hwnd, t, t.current + 1);
      if (wParam == VK_HOME) Choose(hwnd, t, 0);
      if (wParam == VK_END) Choose(hwnd, t, Count(t) - 1);
      return 0;
    }
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterTabControl() { RegisterControlClass(WC_TABCONTROL, ControlProc<TabControl, Handle>, COLOR_3DFACE); }

// Takes a snapshot of the tabs with their rectangles, matched by index; a window without tab
// control state gives a default TabsInfo.
TabsInfo TabsState(HWND tabControl) {
  TabsInfo info;
  TabControl* t = TableOf<TabControl>().Find(tabControl);
  if (!t) return info;
  std::vector<RECT> rects = Layout(*t);
  for (size_t i = 0; i < t->tabs.size(); ++i)
    info.tabs.push_back(TabInfo{t->tabs[i].text, t->tabs[i].image, t->tabs[i].data, rects[i]});
  info.current = t->current;
  info.focus = t->focus;
  return info;
}

}  // namespace platform::ctl
