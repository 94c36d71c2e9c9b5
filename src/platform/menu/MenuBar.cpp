// The menu bar: its row under the caption, its items drawn and hit, and the
// menu mode that opens their popups from the mouse or the keyboard.
#include "platform/menu/MenuBar.h"

#include <map>
#include <set>

#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/gdi/WinText.h"
#include "platform/menu/MenuStore.h"

namespace platform::menu {
namespace {

// Ties menus to top-level windows and runs the menu bar from painting to command. TakeCreationMenu
// and SetMenu record a window's menu in a map, and BarOf reads it back for the rest of the code.
// Painting and hit testing both take item positions from Boxes, so what is drawn is what gets hit.
// Presses and access keys end up in RunBar, which alternates between BarKeys (bar highlighted) and
// TrackBarPopup (popup open) and finally posts the chosen command. The per-window maps keep their
// entries until ForgetMenuBar, which has to run when a window goes away.
std::map<HWND, HMENU>& BarMenus() {
  // Allocated once and not deleted, so the map stays usable while other static objects are being
  // destroyed.
  static auto* menus = new std::map<HWND, HMENU>;
  return *menus;
}
// Menus loaded for a window from its class: destroyed with the window.
std::set<HMENU>& ClassMenus() {
  static auto* menus = new std::set<HMENU>;
  return *menus;
}
// The item shown highlighted, per window.
std::map<HWND, int>& HotItems() {
  static auto* hot = new std::map<HWND, int>;
  return *hot;
}

// Set by RunBar for as long as its loop runs and null otherwise; it also blocks a second menu
// mode.
HWND g_menuMode = nullptr;

// Child windows are excluded because their GWLP_ID slot holds a control id, which TakeCreationMenu
// would otherwise read as a menu handle.
bool TopLevel(HWND hwnd) { return IsWindow(hwnd) && !(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD); }

// The stored handle is looked up again on each call, so a menu destroyed while still attached
// reads as no bar.
HMENU BarOf(HWND hwnd) {
  if (!TopLevel(hwnd)) return nullptr;
  auto it = BarMenus().find(hwnd);
  return it == BarMenus().end() || !Find(it->second) ? nullptr : it->second;
}

int RowHeight() { return GetSystemMetrics(SM_CYMENU); }

// WS_EX_CLIENTEDGE wins when both edge styles are set.
int EdgeOf(HWND hwnd) {
  DWORD ex = static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE));
  return (ex & WS_EX_CLIENTEDGE) ? 2 : (ex & WS_EX_STATICEDGE) ? 1 : 0;
}

// The bar's row in window coordinates: just above the client area and its
// edge.
RECT Row(HWND hwnd) {
  RECT c = ClientAreaInWindow(hwnd);
  int edge = EdgeOf(hwnd);
  // With the client area at left 4, top 43, an edge of 2 and a row height of 20, the row starts at
  // left 2 and runs from top 21 to bottom 41.
  return RECT{c.left - edge, c.top - edge - RowHeight(), c.right + edge, c.top - edge};
}

// Gives the text as it appears: "&File" becomes "File", "A&&B" becomes "A&B", and a lone '&' at
// the end is kept.
std::string Plain(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// Each top-level item's box in window coordinates, left to right.
std::vector<RECT> Boxes(HWND hwnd, HMENU bar) {
  std::vector<RECT> boxes;
  Menu* m = Find(bar);
  if (!m) return boxes;
  RECT row = Row(hwnd);
  HDC dc = GetDC(nullptr);
  int x = row.left;
  for (const Item& it : m->items) {
    std::string shown = Plain(it.text);
    SIZE extent{};
    GetTextExtentPoint32(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
    // The 16 extra pixels leave 8 on each side of the centred text. A text 30 wide in a row
    // starting at 2 gets the box 2 to 48, and the next item starts at 48.
    int w = (it.flags & MF_SEPARATOR) ? 8 : extent.cx + 16;
    boxes.push_back(RECT{x, row.top, x + w, row.bottom});
    x += w;
  }
  ReleaseDC(nullptr, dc);
  return boxes;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The item whose access key (the letter after '&') is the character.
int AccessItem(HMENU bar, char key) {
  Menu* m = Find(bar);
  for (size_t i = 0; m && i < m->items.size(); ++i) {
    const std::string& text = m->items[i].text;
    // A doubled '&' is a literal character and is skipped in pairs: in "A&&B&C" the search moves
    // from index 1 to index 4 and finds C. When two items share a key, the first one wins.
    size_t amp = text.find('&');
    while (amp != std::string::npos && amp + 1 < text.size() && text[amp + 1] == '&') amp = text.find('&', amp + 2);
    if (amp != std::string::npos && amp + 1 < text.size() && Lower(text[amp + 1]) == Lower(key))
      return static_cast<int>(i);
  }
  return -1;
}

void SetHot(HWND hwnd, int item) {
  int& hot = HotItems()[hwnd];
  if (hot == item) return;
  // Stored before the redraw, because DrawMenuBar sends WM_NCPAINT at once and PaintMenuBar reads
  // the item from the map.
  hot = item;
  DrawMenuBar(hwnd);
}

bool Enabled(const Item& it) { return !(it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)); }

// Mouse and Key open the item's popup straight away, Key also asking for its first entry to be
// selected; Bar just highlights the item and waits for keys.
enum class Enter { Mouse, Key, Bar };

POINT ScreenPoint(const MSG& msg) {
  // The casts to short keep the sign, so a point left of or above the primary screen survives:
  // 0xFFF6 becomes -10.
  POINT p{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
  // Client-area mouse messages carry client coordinates; the non-client ones have lower numbers
  // and are in screen coordinates already.
  if (msg.message >= WM_MOUSEMOVE) ClientToScreen(msg.hwnd, &p);
  return p;
}

bool IsMouse(UINT m) { return (m >= WM_MOUSEMOVE && m <= 0x020D) || (m >= 0x00A0 && m <= 0x00AD); }
bool IsPress(UINT m) {
  return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_NCLBUTTONDOWN || m == WM_NCRBUTTONDOWN;
}

// What the keyboard does while the bar is highlighted and no popup is open.
struct BarStep {
  bool quit = false;
  bool open = false;
  // Zero means nothing was chosen, so an item whose id is 0 does not end the loop.
  UINT command = 0;
};

// Pumps messages until one outcome is set, and leaves the item it concerns in *current for RunBar.
// The bar needs at least one item and *current must be in range, which RunBar checks just before
// the call.
BarStep BarKeys(HWND hwnd, HMENU bar, int* current) {
  Menu* m = Find(bar);
  int count = m ? static_cast<int>(m->items.size()) : 0;
  BarStep step;
  while (!step.quit && !step.open && !step.command) {
    MSG msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!ModalLoopStep(hwnd)) step.quit = true;  // no more input will come
      continue;
    }
    if (msg.message == WM_QUIT) {
      // Posted again so that the outer message loop sees the quit too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      step.quit = true;
    } else if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
      UINT vk = static_cast<UINT>(msg.wParam);
      // The count is added before the remainder to keep it from going negative: with 3 items, left
      // from 0 gives (0 - 1 + 3) % 3 = 2, and right from 2 gives 0.
      if (vk == VK_LEFT || vk == VK_RIGHT) {
        *current = (*current + (vk == VK_RIGHT ? 1 : -1) + count) % count;
        SetHot(hwnd, *current);
      } else if (vk == VK_DOWN || vk == VK_UP || vk == VK_RETURN) {
        const Item& it = m->items[static_cast<size_t>(*current)];
        // An enabled item with a submenu opens on any of the three keys, one without runs on
        // Return alone, and a disabled item leaves the loop waiting.
        if (it.submenu && Enabled(it)) step.open = true;
        else if (vk == VK_RETURN && Enabled(it)) step.command = it.id;
      } else if (vk == VK_ESCAPE || vk == VK_F10 || vk == VK_MENU) {
        step.quit = true;
      } else if (msg.message == WM_SYSKEYDOWN && vk >= '0' && vk <= 'Z') {
        int item = AccessItem(bar, static_cast<char>(vk));
        if (item >= 0) {
          *current = item;
          step.open = true;
        }
      }
    } else if (msg.message == WM_CHAR) {
      int item = AccessItem(bar, static_cast<char>(msg.wParam));
      if (item >= 0) {
        *current = item;
        step.open = true;
      }
    } else if (IsMouse(msg.message)) {
      // Other mouse messages are taken off the queue and dropped, so the windows under the pointer
      // do not react during menu mode.
      if (IsPress(msg.message)) {
        int item = MenuBarItemAt(hwnd, ScreenPoint(msg));
        if (item >= 0) {
          *current = item;
          step.open = true;
        } else {
          step.quit = true;
        }
      }
    } else if (msg.message != WM_KEYUP && msg.message != WM_SYSKEYUP && msg.message != WM_SYSCHAR) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    // A dispatched message may have destroyed the window.
    if (!IsWindow(hwnd)) step.quit = true;
  }
  return step;
}

// Menu mode: WM_INITMENU once, then each popup in the tracking loop until
// a command is chosen or the mode is left; the command goes as WM_COMMAND.
void RunBar(HWND hwnd, int item, Enter how) {
  HMENU bar = BarOf(hwnd);
  Menu* m = Find(bar);
  if (!m || item < 0 || item >= static_cast<int>(m->items.size())) return;
  if (g_menuMode) return;  // one menu mode at a time
  // Set before the first message goes out, so a handler that tries to start menu mode again is
  // turned away.
  g_menuMode = hwnd;
  SendMessage(hwnd, WM_ENTERMENULOOP, FALSE, 0);
  SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  UINT command = 0;
  bool open = how != Enter::Bar, byKey = how == Enter::Key;
  int current = item;
  for (;;) {
    // Looked up afresh each round, because message handlers and the popup's loop can replace,
    // shorten or destroy the menu.
    m = BarOf(hwnd) == bar ? Find(bar) : nullptr;
    if (!m || current >= static_cast<int>(m->items.size())) break;
    SetHot(hwnd, current);
    if (!open) {
      BarStep step = BarKeys(hwnd, bar, &current);
      if (step.command) command = step.command;
      if (!step.open) break;
      open = true;
      byKey = true;
      continue;
    }
    const Item it = m->items[static_cast<size_t>(current)];
    if (!Enabled(it)) {
      // From the keyboard a disabled item stays highlighted and the arrows can move on; from the
      // mouse it ends the mode.
      if (byKey) {
        open = false;
        continue;
      }
      break;
    }
    if (!it.submenu) {  // an item of the bar itself
      command = it.id;
      break;
    }
    std::vector<RECT> boxes = Boxes(hwnd, bar);
    RECT w{};
    GetWindowRect(hwnd, &w);
    // The popup hangs from the lower left corner of the item's box. A window at (100, 50) with a
    // box at left 2, bottom 41 puts it at (102, 91).
    POINT at{w.left + boxes[static_cast<size_t>(current)].left, w.top + boxes[static_cast<size_t>(current)].bottom};
    BarLink link;
    link.bar = hwnd;
    link.current = current;
    link.count = static_cast<int>(m->items.size());
    command = TrackBarPopup(it.submenu, hwnd, at, byKey, &link);
    if (command || !IsWindow(hwnd)) break;
    // The user moved to a neighbouring item while the popup was open: go round again with that
    // one, keeping how it was reached.
    if (link.next >= 0) {
      current = link.next;
      byKey = link.nextByKey;
      continue;
    }
    if (link.escaped) {
      open = false;  // back to the bar, its item highlighted
      continue;
    }
    break;
  }
  // Cleared ahead of the window check; a window destroyed in menu mode would otherwise block every
  // later one.
  g_menuMode = nullptr;
  if (!IsWindow(hwnd)) return;
  SetHot(hwnd, -1);
  SendMessage(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  SendMessage(hwnd, WM_EXITMENULOOP, FALSE, 0);
  // Posted rather than sent, so the command runs after the mode has ended and WM_EXITMENULOOP has
  // been handled.
  if (command) PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
}

}  // namespace

HWND MenuModeWindow() { return g_menuMode; }

void TakeMenuBarRow(HWND hwnd, RECT* client) {
  if (!client || !BarOf(hwnd)) return;
  // The clamp keeps a short window's rectangle from turning inside out: top 30, bottom 40 and a
  // row of 20 give top 40, an empty client area.
  client->top = std::min(client->bottom, client->top + RowHeight());
}

int PaintMenuBar(HWND hwnd, HDC dc) {
  HMENU bar = BarOf(hwnd);
  Menu* m = Find(bar);
  if (!m) return 0;
  RECT row = Row(hwnd);
  FillRect(dc, &row, GetSysColorBrush(COLOR_MENU));
  std::vector<RECT> boxes = Boxes(hwnd, bar);
  auto hot = HotItems().find(hwnd);
  int selected = hot == HotItems().end() ? -1 : hot->second;
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < m->items.size() && i < boxes.size(); ++i) {
    const Item& it = m->items[i];
    if (it.flags & MF_SEPARATOR) continue;
    RECT r = boxes[i];
    bool lit = static_cast<int>(i) == selected;
    if (lit) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    // Gray takes precedence over the highlight colour, so a disabled item still looks disabled
    // when lit.
    SetTextColor(dc, GetSysColor(!Enabled(it) ? COLOR_GRAYTEXT : lit ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    // The text goes in with its '&', which DrawText turns into the underline of the access key;
    // Boxes measured it without.
    DrawText(dc, it.text.c_str(), static_cast<int>(it.text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  return RowHeight();
}

int MenuBarItemAt(HWND hwnd, POINT screen) {
  HMENU bar = BarOf(hwnd);
  if (!bar) return -1;
  RECT w{};
  GetWindowRect(hwnd, &w);
  // Boxes are relative to the window, so its origin comes off first: (110, 80) on a window at
  // (100, 50) becomes (10, 30).
  POINT p{screen.x - w.left, screen.y - w.top};
  std::vector<RECT> boxes = Boxes(hwnd, bar);
  for (size_t i = 0; i < boxes.size(); ++i)
    if (PtInRect(&boxes[i], p)) return static_cast<int>(i);
  return -1;
}

// Unlike MenuBarItemAt, this is also true on the empty stretch to the right of the last item.
bool OnMenuBar(HWND hwnd, POINT screen) {
  if (!BarOf(hwnd)) return false;
  RECT w{};
  GetWindowRect(hwnd, &w);
  RECT row = Row(hwnd);
  POINT p{screen.x - w.left, screen.y - w.top};
  return PtInRect(&row, p) != 0;
}

void ClickMenuBar(HWND hwnd, POINT screen) {
  int item = MenuBarItemAt(hwnd, screen);
  if (item >= 0) RunBar(hwnd, item, Enter::Mouse);
}

bool KeyMenuBar(HWND hwnd, LPARAM key) {
  HMENU bar = BarOf(hwnd);
  // Space is left to the caller, since Alt+Space belongs to the system menu.
  if (!bar || key == ' ') return false;
  if (key == 0) {
    RunBar(hwnd, 0, Enter::Bar);
    return true;
  }
  int item = AccessItem(bar, static_cast<char>(key));
  if (item < 0) return false;
  RunBar(hwnd, item, Enter::Key);
  return true;
}

void SysKeyForMenuBar(HWND hwnd, WPARAM vk) {
  HWND top = GetAncestorTopLevel(hwnd);
  if (!top || !BarOf(top)) return;
  if (vk == VK_F10) {
    SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
  } else if (((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) && (GetKeyState(VK_MENU) & 0x8000)) {
    // Checked before sending, so an Alt combination that matches no item does not become
    // SC_KEYMENU.
    if (AccessItem(BarOf(top), static_cast<char>(vk)) >= 0)
      SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, Lower(static_cast<char>(vk)));
  }
}

void TakeCreationMenu(HWND hwnd) {
  if (!TopLevel(hwnd)) return;
  auto menu = reinterpret_cast<HMENU>(GetWindowLongPtr(hwnd, GWLP_ID));
  if (!menu) {
    char name[256];
    WNDCLASS wc{};
    if (GetClassName(hwnd, name, sizeof(name)) > 0 && GetClassInfo(nullptr, name, &wc) && wc.lpszMenuName) {
      menu = LoadMenu(wc.hInstance, wc.lpszMenuName);
      // Marks the menu as loaded here, which is what lets ForgetMenuBar destroy it.
      if (menu) ClassMenus().insert(menu);
    }
  }
  if (menu && Find(menu)) BarMenus()[hwnd] = menu;
}

void ForgetMenuBar(HWND hwnd) {
  auto it = BarMenus().find(hwnd);
  if (it != BarMenus().end()) {
    // A menu missing from ClassMenus was supplied by the program and is left alive.
    if (ClassMenus().erase(it->second)) DestroyMenu(it->second);
    BarMenus().erase(it);
  }
  HotItems().erase(hwnd);
}

}  // namespace platform::menu

using namespace platform::menu;

HMENU GetMenu(HWND hwnd) { return BarOf(hwnd); }

BOOL SetMenu(HWND hwnd, HMENU menu) {
  // A null menu is valid and removes the bar; a handle that is not a live menu changes nothing.
  if (!IsWindow(hwnd) || (menu && !Find(menu))) return FALSE;
  if (menu)
    BarMenus()[hwnd] = menu;
  else
    BarMenus().erase(hwnd);
  // The frame changed: the client area gives the bar its row, or takes it back.
  if (TopLevel(hwnd))
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  // The 1 in place of a region handle asks for the whole frame to be painted.
  if (BarOf(hwnd)) SendMessage(hwnd, WM_NCPAINT, 1, 0);
  return TRUE;
}
