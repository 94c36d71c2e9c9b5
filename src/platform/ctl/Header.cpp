// The header control: a row of column headings with widths, dragged at
// their dividers and clicked as buttons. Its notifications go to its
// parent (a list view forwards them to its own parent).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ctl/ControlState.h"
#include "platform/ctl/WinListView.h"
#include "platform/gdi/WinText.h"

namespace platform::ctl {
namespace {

// A point up to 4 pixels to either side of a divider still counts as on it: with a divider at x =
// 100, x from 96 through 104 does.
constexpr int kDividerSlop = 4;

struct Item {
  std::string text;
  int width = 0;
  int fmt = HDF_LEFT | HDF_STRING;
  LPARAM data = 0;
  int image = 0;
};

// The items hold widths only; an item's place is the sum of the widths before it. tracking and
// pressed are indices into items, -1 for none, so code that adds or removes items has to keep them
// in mind.
struct Header {
  std::vector<Item> items;
  HFONT font = nullptr;
  int height = 20;
  int tracking = -1;  // the item whose right divider is dragged
  // The mouse x and the item's width when the drag began. Widths during the drag are worked out
  // from these two, not from the last move, so a stop at zero width loses nothing.
  int trackFromX = 0, trackFromWidth = 0;
  int pressed = -1;   // the item held down as a button
};

// The table is made on first use and not destroyed at exit, so a window that goes away late in the
// shutdown still finds it.
StateTable<Header>& Table() {
  static auto* t = new StateTable<Header>;
  return *t;
}

int Count(const Header& h) { return static_cast<int>(h.items.size()); }
// The index is narrowed to int first, so a -1 sent as a WPARAM is seen as negative and refused.
bool Valid(const Header& h, WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < Count(h); }

// The index must be valid. With widths 50, 30 and 20, item 2 spans x 80 to 100.
RECT ItemRect(const Header& h, int index) {
  int x = 0;
  for (int i = 0; i < index; ++i) x += h.items[i].width;
  return RECT{x, 0, x + h.items[index].width, h.height};
}

// What lies under a client point: the item, and whether it is the item's
// right divider (the last divider left of the point wins within the slop).
int HitTest(const Header& h, POINT p, UINT* flags) {
  *flags = HHT_NOWHERE;
  if (p.y < 0 || p.y >= h.height) {
    *flags = p.y < 0 ? HHT_ABOVE : HHT_BELOW;
    return -1;
  }
  // Points left of the first item are answered here, so the loop starts with x at or past 0.
  if (p.x < 0) {
    *flags = HHT_TOLEFT;
    return -1;
  }
  int x = 0;
  for (int i = 0; i < Count(h); ++i) {
    int right = x + h.items[i].width;
    // An item of zero width has its divider at the same x as the item before it. Passing over the
    // earlier one lets a closed column be dragged open again: with widths 100, 0, 50, x = 100
    // gives item 1's divider, while x = 98 is still the heading of item 0.
    bool nextStartsHere = i + 1 < Count(h) && h.items[i + 1].width == 0;
    // The divider is tested before the item's body, and the loop returns at its first match. With
    // widths 50 and 30, x = 52 is thus the divider of item 0 and not the heading of item 1.
    if (std::abs(p.x - right) <= kDividerSlop && !nextStartsHere) {
      *flags = HHT_ONDIVIDER;
      return i;
    }
    if (p.x >= x && p.x < right) {
      *flags = HHT_ONHEADER;
      return i;
    }
    x = right;
  }
  *flags = HHT_NOWHERE;
  return -1;
}

// The result is the parent's answer; callers that ask for leave take non-zero as a refusal. pitem
// is null for clicks, which carry no item fields.
LRESULT Notify(HWND hwnd, UINT code, int item, HDITEM* pitem, int button = 0) {
  NMHEADER n{};
  n.iItem = item;
  n.iButton = button;
  n.pitem = pitem;
  return SendNotify(hwnd, code, &n.hdr);
}

// Copies the fields of the mask out of an item; the text cut to the
// caller's buffer.
void GetItem(const Item& item, HDITEM* out) {
  if (out->mask & HDI_WIDTH) out->cxy = item.width;
  if (out->mask & HDI_FORMAT) out->fmt = item.fmt;
  if (out->mask & HDI_LPARAM) out->lParam = item.data;
  if (out->mask & HDI_IMAGE) out->iImage = item.image;
  if ((out->mask & HDI_TEXT) && out->pszText) CopyBounded(item.text, out->pszText, out->cchTextMax);
}

void PutItem(Item& item, const HDITEM& in) {
  // A negative width becomes 0, so the running sums in ItemRect and HitTest do not go backwards.
  if (in.mask & HDI_WIDTH) item.width = std::max(0, in.cxy);
  if (in.mask & HDI_FORMAT) item.fmt = in.fmt;
  if (in.mask & HDI_LPARAM) item.data = in.lParam;
  if (in.mask & HDI_IMAGE) item.image = in.iImage;
  if (in.mask & HDI_TEXT) {
    // LPSTR_TEXTCALLBACK is a marker and not a readable string, so it is tested before a string is
    // built from the pointer; like null, it leaves the item with an empty text.
    item.text = (in.pszText && in.pszText != LPSTR_TEXTCALLBACK) ? std::string(in.pszText) : std::string();
  }
}

// A change to an item, asked of the parent first (a non-zero answer to
// HDN_ITEMCHANGING refuses it).
BOOL SetItem(HWND hwnd, Header& h, int index, const HDITEM& in) {
  // The parent gets a copy of the structure: fields it alters there do not reach the item, which
  // is set from in.
  HDITEM asked = in;
  if (Notify(hwnd, HDN_ITEMCHANGING, index, &asked)) return FALSE;
  if (!Valid(h, static_cast<WPARAM>(index))) return FALSE;  // the parent may have deleted it
  PutItem(h.items[index], in);
  InvalidateRect(hwnd, nullptr, TRUE);
  HDITEM told = in;
  Notify(hwnd, HDN_ITEMCHANGED, index, &told);
  return TRUE;
}

// Goes through SetItem, so a width changed by dragging is put to the parent like one set by
// message.
void SetWidth(HWND hwnd, Header& h, int index, int width) {
  HDITEM w{};
  w.mask = HDI_WIDTH;
  w.cxy = width;
  SetItem(hwnd, h, index, w);
}

void Measure(HWND hwnd, Header& h) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = h.font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(h.font)) : nullptr;
  TEXTMETRIC tm{};
  // The 6 extra pixels leave room for the edge around the text: a 14 pixel font gives a height of
  // 20. If the font can't be measured, the height stays as it was.
  if (GetTextMetrics(dc, &tm) && tm.tmHeight > 0) h.height = tm.tmHeight + 6;
  // The font has to be out of the DC before the DC is released.
  if (old) SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
}

void Paint(HWND hwnd, Header& h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  // The whole client area is filled here, because WM_ERASEBKGND answers 1 without painting.
  FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
  HGDIOBJ old = h.font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(h.font)) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (int i = 0; i < Count(h); ++i) {
    RECT r = ItemRect(h, i);
    if (r.right <= r.left) continue;
    DrawEdge(dc, &r, i == h.pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    RECT text = r;
    InflateRect(&text, -6, 0);
    // The text of a held item moves by one pixel right and down, along with the sunken edge.
    if (i == h.pressed) OffsetRect(&text, 1, 1);
    UINT align = (h.items[i].fmt & HDF_JUSTIFYMASK) == HDF_RIGHT    ? DT_RIGHT
                 : (h.items[i].fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER
                                                                    : DT_LEFT;
    DrawText(dc, h.items[i].text.c_str(), static_cast<int>(h.items[i].text.size()), &text,
             align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  if (old) SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

POINT At(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

void MouseDown(HWND hwnd, Header& h, LPARAM lParam) {
  UINT flags;
  int i = HitTest(h, At(lParam), &flags);
  if (i < 0) return;
  DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  if (flags == HHT_ONDIVIDER) {
    HDITEM w{};
    w.mask = HDI_WIDTH;
    w.cxy = h.items[i].width;
    // A non-zero answer stops the drag before any state is set or the mouse is captured.
    if (Notify(hwnd, HDN_BEGINTRACK, i, &w)) return;
    h.tracking = i;
    h.trackFromX = At(lParam).x;
    h.trackFromWidth = h.items[i].width;
    // With the capture, moves and the release reach the header even when the mouse has left it.
    SetCapture(hwnd);
  } else if (style & HDS_BUTTONS) {
    h.pressed = i;
    InvalidateRect(hwnd, nullptr, TRUE);
    SetCapture(hwnd);
  }
}

// A drag begun at x = 100 on an item 80 wide gives 110 at x = 130; at x = 10 the sum is -10 and
// the width 0.
int TrackedWidth(const Header& h, LPARAM lParam) {
  return std::max(0, h.trackFromWidth + At(lParam).x - h.trackFromX);
}

void MouseMove(HWND hwnd, Header& h, LPARAM lParam) {
  if (h.tracking < 0 || !Valid(h, static_cast<WPARAM>(h.tracking))) return;
  HDITEM w{};
  w.mask = HDI_WIDTH;
  w.cxy = TrackedWidth(h, lParam);
  // A refusal skips this one move; the drag itself goes on.
  if (Notify(hwnd, HDN_TRACK, h.tracking, &w)) return;
  // Without HDS_FULLDRAG the width changes only at the release, in MouseUp. The parent may have
  // altered w.cxy while it was asked, and the altered value is used.
  if (static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & HDS_FULLDRAG) SetWidth(hwnd, h, h.tracking, w.cxy);
}

void MouseUp(HWND hwnd, Header& h, LPARAM lParam) {
  if (h.tracking >= 0) {
    // The index is kept in a local, since ReleaseCapture brings WM_CAPTURECHANGED, whose handler
    // clears tracking and pressed.
    int item = h.tracking;
    h.tracking = -1;
    ReleaseCapture();
    if (!Valid(h, static_cast<WPARAM>(item))) return;
    HDITEM w{};
    w.mask = HDI_WIDTH;
    w.cxy = TrackedWidth(h, lParam);
    // The owner hears of the end before the width changes, as it reads
    // the new width from the notification (or later, from the header).
    Notify(hwnd, HDN_ENDTRACK, item, &w);
    // Checked again, because the parent may have deleted items while it handled HDN_ENDTRACK.
    if (Valid(h, static_cast<WPARAM>(item))) SetWidth(hwnd, h, item, w.cxy);
    return;
  }
  if (h.pressed >= 0) {
    int item = h.pressed;
    h.pressed = -1;
    InvalidateRect(hwnd, nullptr, TRUE);
    ReleaseCapture();
    UINT flags;
    // A click counts only when the button comes up over the item it went down on, and not on a
    // divider.
    if (HitTest(h, At(lParam), &flags) == item && flags == HHT_ONHEADER) Notify(hwnd, HDN_ITEMCLICK, item, nullptr);
  }
}

void DoubleClick(HWND hwnd, Header& h, LPARAM lParam) {
  UINT flags;
  int i = HitTest(h, At(lParam), &flags);
  if (i < 0) return;
  Notify(hwnd, flags == HHT_ONDIVIDER ? HDN_DIVIDERDBLCLICK : HDN_ITEMDBLCLICK, i, nullptr);
}

LRESULT Message(HWND hwnd, Header& h, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case HDM_GETITEMCOUNT: return Count(h);
    case HDM_INSERTITEM: {
      const auto* in = reinterpret_cast<const HDITEM*>(lParam);
      if (!in) return -1;
      // A position past the end appends: 10 in a header of 3 items gives index 3.
      int at = std::clamp(static_cast<int>(wParam), 0, Count(h));
      Item item;
      PutItem(item, *in);
      h.items.insert(h.items.begin() + at, std::move(item));
      // The dragged item has moved one place on. With no drag, tracking is -1 and below any
      // position.
      if (h.tracking >= at) ++h.tracking;
      InvalidateRect(hwnd, nullptr, TRUE);
      return at;
    }
    case HDM_DELETEITEM:
      if (!Valid(h, wParam)) return FALSE;
      h.items.erase(h.items.begin() + static_cast<int>(wParam));
      // The remaining indices may now name other items, so a drag or a press ends here.
      h.tracking = h.pressed = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case HDM_GETITEM: {
      auto* out = reinterpret_cast<HDITEM*>(lParam);
      if (!out || !Valid(h, wParam)) return FALSE;
      GetItem(h.items[wParam], out);
      return TRUE;
    }
    case HDM_SETITEM: {
      const auto* in = reinterpret_cast<const HDITEM*>(lParam);
      if (!in || !Valid(h, wParam)) return FALSE;
      return SetItem(hwnd, h, static_cast<int>(wParam), *in);
    }
    case HDM_LAYOUT: {
      auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
      if (!layout || !layout->prc || !layout->pwpos) return FALSE;
      bool hidden = (static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & HDS_HIDDEN) != 0;
      int height = hidden ? 0 : h.height;
      RECT& r = *layout->prc;
      *layout->pwpos = WINDOWPOS{hwnd, nullptr, r.left, r.top, r.right - r.left, height, SWP_NOZORDER};
      // The caller is left with the space below the header: a rectangle from 0 to 200 and a height
      // of 20 leave 20 to 200. A hidden header takes nothing.
      r.top += height;
      return TRUE;
    }
    case HDM_HITTEST: {
      auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
      if (!info) return -1;
      info->iItem = HitTest(h, info->pt, &info->flags);
      return info->iItem;
    }
    case HDM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r || !Valid(h, wParam)) return FALSE;
      *r = ItemRect(h, static_cast<int>(wParam));
      return TRUE;
    }
    default: return 0;
  }
}

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The state is made at WM_NCCREATE; messages that come before it, or after WM_NCDESTROY, find
  // none and get the default handling.
  if (message == WM_NCCREATE) Table().Create(hwnd);
  Header* h = Table().Find(hwnd);
  if (!h) return DefWindowProc(hwnd, message, wParam, lParam);
  if (message >= HDM_FIRST && message <= HDM_GETITEMRECT) return Message(hwnd, *h, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: Measure(hwnd, *h); return 0;
    case WM_SETFONT:
      h->font = reinterpret_cast<HFONT>(wParam);
      Measure(hwnd, *h);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(h->font);
    case WM_PAINT: Paint(hwnd, *h); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: MouseDown(hwnd, *h, lParam); return 0;
    case WM_MOUSEMOVE: MouseMove(hwnd, *h, lParam); return 0;
    case WM_LBUTTONUP: MouseUp(hwnd, *h, lParam); return 0;
    case WM_LBUTTONDBLCLK: DoubleClick(hwnd, *h, lParam); return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture drops the drag or the press without a notice to the parent.
      if (reinterpret_cast<HWND>(lParam) != hwnd) {
        h->tracking = -1;
        if (h->pressed >= 0) InvalidateRect(hwnd, nullptr, TRUE);
        h->pressed = -1;
      }
      return 0;
    case WM_NCDESTROY:
      // h must not be used after this line.
      Table().Erase(hwnd);
      return DefWindowProc(hwnd, message, wParam, lParam);
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterHeader() { RegisterControlClass(WC_HEADER, HeaderProc, COLOR_3DFACE); }

std::vector<int> HeaderWidths(HWND header) {
  std::vector<int> out;
  Header* h = Table().Find(header);
  if (!h) return out;
  for (const Item& item : h->items) out.push_back(item.width);
  return out;
}

}  // namespace platform::ctl
