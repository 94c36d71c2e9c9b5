// The combo box: a list of entries with one current, shown closed with its
// text (drop list) or an edit part (drop-down), opened and closed by click,
// F4 or CB_SHOWDROPDOWN, moved through with the arrow keys and by prefix.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ctl/ControlState.h"
#include "platform/gdi/WinText.h"

namespace platform::ctl {
namespace {

struct Entry {
  std::string text;
  ULONG_PTR data = 0;
};

struct Combo {
  std::vector<Entry> entries;
  int current = -1;
  bool dropped = false;
  bool focused = false;
  std::string edit;
  size_t limit = 0x7FFFFFFE;
  HFONT font = nullptr;
};

StateTable<Combo>& Table() {
  static auto* t = new StateTable<Combo>;
  return *t;
}

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
bool DropList(HWND hwnd) { return (Style(hwnd) & 3) == CBS_DROPDOWNLIST; }
bool HasStrings(HWND hwnd) {
  DWORD s = Style(hwnd);
  return !(s & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (s & CBS_HASSTRINGS);
}
int Count(const Combo& c) { return static_cast<int>(c.entries.size()); }
bool Valid(const Combo& c, WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < Count(c); }

int Compare(HWND hwnd, const Combo& c, const Entry& e, int with) {
  if (HasStrings(hwnd)) return CompareNoCase(e.text, c.entries[with].text);
  UINT id = static_cast<UINT>(GetDlgCtrlID(hwnd));
  COMPAREITEMSTRUCT s{ODT_COMBOBOX, id, hwnd, static_cast<UINT>(-1), e.data, static_cast<UINT>(with),
                      c.entries[with].data, 0};
  return static_cast<int>(SendMessage(GetParent(hwnd), WM_COMPAREITEM, id, reinterpret_cast<LPARAM>(&s)));
}


int Find(HWND hwnd, const Combo& c, WPARAM start, LPARAM lParam, bool exact) {
  int n = Count(c);
  if (n == 0) return CB_ERR;
  int first = (static_cast<int>(start) < 0 || static_cast<int>(start) >= n) ? 0 : static_cast<int>(start) + 1;
  for (int k = 0; k < n; ++k) {
    int i = (first + k) % n;
    if (!HasStrings(hwnd)) {
      if (c.entries[i].data == static_cast<ULONG_PTR>(lParam)) return i;
      continue;
    }
    if (!lParam) return CB_ERR;
    std::string want = reinterpret_cast<LPCSTR>(lParam);
    if (exact ? CompareNoCase(c.entries[i].text, want) == 0 : HasPrefixNoCase(c.entries[i].text, want)) return i;
  }
  return CB_ERR;
}

void SyncText(HWND hwnd, Combo& c) {
  if (c.current >= 0 && HasStrings(hwnd)) c.edit = c.entries[c.current].text;
  if (c.current < 0 && DropList(hwnd)) c.edit.clear();
  DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.edit.c_str()));
  InvalidateRect(hwnd, nullptr, TRUE);
}

void SetCurrent(HWND hwnd, Combo& c, int i) {
  c.current = i;
  SyncText(hwnd, c);
}

void ShowDrop(HWND hwnd, Combo& c, bool show) {
  if (c.dropped == show) return;
  if (show) NotifyParent(hwnd, CBN_DROPDOWN);
  c.dropped = show;
  InvalidateRect(hwnd, nullptr, TRUE);
  if (!show) NotifyParent(hwnd, CBN_CLOSEUP);
}

// A user's choice: the entry becomes current and the parent hears of it.
void Choose(HWND hwnd, Combo& c, int i) {
  if (i < 0 || i >= Count(c) || i == c.current) return;
  SetCurrent(hwnd, c, i);
  NotifyParent(hwnd, CBN_SELCHANGE);
}

void Paint(HWND hwnd, Combo& c) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  HGDIOBJ old = c.font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(c.font)) : nullptr;
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT);
  int arrow = GetSystemMetrics(SM_CXVSCROLL);
  RECT button{client.right - arrow - 2, client.top + 2, client.right - 2, client.bottom - 2};
  DrawFrameControl(dc, &button, DFC_BUTTON, DFCS_BUTTONPUSH | (c.dropped ? DFCS_PUSHED : 0));
  // The arrow: a small triangle of shrinking lines.
  int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2 - 1;
  RECT line{};
  for (int k = 0; k < 4; ++k) {
    SetRect(&line, cx - 3 + k, cy + k, cx + 4 - k, cy + k + 1);
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNTEXT));
  }
  RECT text{client.left + 4, client.top + 2, button.left - 2, client.bottom - 2};
  bool highlight = DropList(hwnd) && c.focused && !c.dropped;
  if (highlight) FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(highlight ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  DrawText(dc, c.edit.c_str(), static_cast<int>(c.edit.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (old) SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

LRESULT Message(HWND hwnd, Combo& c, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      Entry e;
      if (HasStrings(hwnd)) {
        if (lParam) e.text = reinterpret_cast<LPCSTR>(lParam);
      } else {
        e.data = static_cast<ULONG_PTR>(lParam);
      }
      int at = Count(c);
      if (message == CB_INSERTSTRING) {
        at = static_cast<int>(wParam);
        if (at == -1) at = Count(c);
        if (at < 0 || at > Count(c)) return CB_ERR;
      } else if (Style(hwnd) & CBS_SORT) {
        at = SortedPosition(Count(c), [&](int i) { return Compare(hwnd, c, e, i); });
      }
      c.entries.insert(c.entries.begin() + at, std::move(e));
      if (c.current >= at) ++c.current;
      return at;
    }
    case CB_DELETESTRING:
      if (!Valid(c, wParam)) return CB_ERR;
      c.entries.erase(c.entries.begin() + static_cast<int>(wParam));
      if (c.current == static_cast<int>(wParam)) {
        SetCurrent(hwnd, c, -1);
      } else if (c.current > static_cast<int>(wParam)) {
        --c.current;
      }
      return Count(c);
    case CB_RESETCONTENT:
      c.entries.clear();
      SetCurrent(hwnd, c, -1);
      return CB_OKAY;
    case CB_GETCOUNT: return Count(c);
    case CB_GETCURSEL: return c.current;
    case CB_SETCURSEL:
      if (!Valid(c, wParam)) {
        SetCurrent(hwnd, c, -1);
        return CB_ERR;
      }
      SetCurrent(hwnd, c, static_cast<int>(wParam));
      return c.current;
    case CB_GETLBTEXTLEN:
      if (!Valid(c, wParam)) return CB_ERR;
      return HasStrings(hwnd) ? static_cast<LRESULT>(c.entries[wParam].text.size()) : static_cast<LRESULT>(sizeof(ULONG_PTR));
    case CB_GETLBTEXT: {
      if (!Valid(c, wParam) || !lParam) return CB_ERR;
      const Entry& e = c.entries[wParam];
      if (!HasStrings(hwnd)) {
        std::memcpy(reinterpret_cast<void*>(lParam), &e.data, sizeof e.data);
        return sizeof e.data;
      }
      std::memcpy(reinterpret_cast<char*>(lParam), e.text.c_str(), e.text.size() + 1);
      return static_cast<LRESULT>(e.text.size());
    }
    case CB_GETITEMDATA:
      if (!Valid(c, wParam)) return CB_ERR;
      return static_cast<LRESULT>(c.entries[wParam].data);
    case CB_SETITEMDATA:
      if (!Valid(c, wParam)) return CB_ERR;
      c.entries[wParam].data = static_cast<ULONG_PTR>(lParam);
      return CB_OKAY;
    case CB_FINDSTRING: return Find(hwnd, c, wParam, lParam, false);
    case CB_FINDSTRINGEXACT: return Find(hwnd, c, wParam, lParam, true);
    case CB_SELECTSTRING: {
      int i = Find(hwnd, c, wParam, lParam, false);
      if (i >= 0) SetCurrent(hwnd, c, i);
      return i;
    }
    case CB_SHOWDROPDOWN: ShowDrop(hwnd, c, wParam != 0); return TRUE;
    case CB_GETDROPPEDSTATE: return c.dropped;
    case CB_LIMITTEXT:
      if (DropList(hwnd)) return CB_ERR;
      c.limit = wParam == 0 ? 0x7FFFFFFE : wParam;
      return TRUE;
    default: return 0;
  }
}

void Char(HWND hwnd, Combo& c, WPARAM ch) {
  if (DropList(hwnd)) {
    if (ch < 0x20) return;
    std::string prefix = EncodeUtf8(static_cast<char32_t>(ch));
    int i = Find(hwnd, c, static_cast<WPARAM>(c.current), reinterpret_cast<LPARAM>(prefix.c_str()), false);
    Choose(hwnd, c, i);
    return;
  }
  if (ch == 8) {
    if (c.edit.empty()) return;
    size_t p = c.edit.size() - 1;
    while (p > 0 && (static_cast<unsigned char>(c.edit[p]) & 0xC0) == 0x80) --p;
    c.edit.resize(p);
  } else if (ch >= 0x20) {
    std::string add = EncodeUtf8(static_cast<char32_t>(ch));
    if (c.edit.size() + add.size() > c.limit) return;
    c.edit += add;
  } else {
    return;
  }
  c.current = -1;
  NotifyParent(hwnd, CBN_EDITUPDATE);
  DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.edit.c_str()));
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyParent(hwnd, CBN_EDITCHANGE);
}

bool KeyDown(HWND hwnd, Combo& c, UINT vk) {
  switch (vk) {
    case VK_F4: ShowDrop(hwnd, c, !c.dropped); return true;
    case VK_UP: Choose(hwnd, c, c.current < 0 ? 0 : c.current - 1); return true;
    case VK_DOWN: Choose(hwnd, c, c.current < 0 ? 0 : c.current + 1); return true;
    case VK_HOME: Choose(hwnd, c, 0); return true;
    case VK_END: Choose(hwnd, c, Count(c) - 1); return true;
    case VK_RETURN:
    case VK_ESCAPE:
      if (!c.dropped) return false;
      NotifyParent(hwnd, vk == VK_RETURN ? CBN_SELENDOK : CBN_SELENDCANCEL);
      ShowDrop(hwnd, c, false);
      return true;
    default: return false;
  }
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) Table().Create(hwnd);
  Combo* c = Table().Find(hwnd);
  if (!c) return DefWindowProc(hwnd, message, wParam, lParam);
  if (message >= CB_GETEDITSEL && message <= CB_FINDSTRINGEXACT) return Message(hwnd, *c, message, wParam, lParam);
  switch (message) {
    case WM_SETTEXT:
      if (DropList(hwnd)) {
        int i = lParam ? Find(hwnd, *c, static_cast<WPARAM>(-1), lParam, true) : CB_ERR;
        if (i < 0) return CB_ERR;
        SetCurrent(hwnd, *c, i);
        return TRUE;
      }
      c->edit = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      c->edit.resize(Utf8Prefix(c->edit, c->limit));
      DefWindowProc(hwnd, message, wParam, reinterpret_cast<LPARAM>(c->edit.c_str()));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_GETTEXT: return CopyBounded(c->edit, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(c->edit.size());
    case WM_SETFONT: c->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(c->font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (c->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_PAINT: Paint(hwnd, *c); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
      c->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyParent(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      c->focused = false;
      ShowDrop(hwnd, *c, false);
      NotifyParent(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      ShowDrop(hwnd, *c, !c->dropped);
      return 0;
    case WM_KEYDOWN:
      if (KeyDown(hwnd, *c, static_cast<UINT>(wParam))) return 0;
      break;
    case WM_CHAR: Char(hwnd, *c, wParam); return 0;
    case WM_NCDESTROY:
      Table().Erase(hwnd);
      return DefWindowProc(hwnd, message, wParam, lParam);
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterComboBox() { RegisterControlClass("ComboBox", ComboProc, COLOR_WINDOW); }

int ComboText(HWND combo, int index, char* buffer, int size) {
  return BoundedRowText(combo, CB_GETLBTEXTLEN, CB_GETLBTEXT, index, buffer, size);
}

ComboInfo ComboState(HWND combo) {
  ComboInfo info;
  Combo* c = Table().Find(combo);
  if (!c) return info;
  for (int i = 0; i < Count(*c); ++i) info.entries.push_back({c->entries[i].text, c->entries[i].data, i == c->current, 0});
  info.current = c->current;
  info.dropped = c->dropped;
  info.text = c->edit;
  return info;
}

}  // namespace platform::ctl
