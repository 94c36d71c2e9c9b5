// TrackPopupMenu: the popup windows of the open levels and the modal loop
// that takes the keys and the mouse while a menu is up.
#include <map>

#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/gdi/WinText.h"
#include "platform/menu/MenuBar.h"
#include "platform/menu/MenuStore.h"

namespace platform {
namespace {

using menu::Item;
using menu::Menu;

// One open popup window. Measure fills rects when the level opens, with the same indexes as the
// menu's items; a message handler can change the menu later, so code that uses both must check
// both sizes. A selected of -1 means no item is highlighted.
struct Level {
  HMENU menu = nullptr;
  HWND window = nullptr;
  std::vector<RECT> rects;  // client coordinates of each item
  int selected = -1;
};

// State of one run of Track, held on its stack. The root menu is at the front of levels and the
// innermost submenu at the back; done ends Loop, and a result of 0 means nothing was chosen.
struct Tracking {
  HWND owner = nullptr;
  UINT flags = 0;
  std::vector<Level> levels;
  bool done = false;
  UINT result = 0;
  MenuSnapshot snap;
  // Keyed by menu id and item position. The pointers lead into snap.items, so that vector and its
  // nested ones must not be resized once Snap has filled them.
  std::map<std::pair<UINT, int>, MenuItemSnapshot*> records;
  menu::BarLink* bar = nullptr;  // a menu-bar item's popup
};

// The innermost running Track, or null when no menu is up. PaintLevel, EndMenu and the query
// functions go through it because they are handed no Tracking.
Tracking* g_current = nullptr;
MenuSnapshot g_last;
MenuTrackHook g_hook = nullptr;
void* g_hookContext = nullptr;
const char kMenuClass[] = "#32768";

// Turns item text into what is drawn: "&Save && Exit\tF4" becomes "Save & Exit    F4". A lone
// ampersand at the very end is kept.
std::string Plain(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    if (text[i] == '\t') out += "    ";
    else out += text[i];
  }
  return out;
}

// Copies the menu tree, submenus nested in their items, and indexes each copy in t.records so that
// Measure can add the owner's sizes. The depth limit ends the walk in a menu that contains itself.
void Snap(HMENU handle, std::vector<MenuItemSnapshot>* into, Tracking& t, int depth) {
  Menu* m = menu::Find(handle);
  if (!m || depth > 16) return;
  // Sized once, before the recursion: the addresses stored in t.records hold only while the vector
  // does not grow again.
  into->resize(m->items.size());
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& it = m->items[i];
    MenuItemSnapshot& s = (*into)[i];
    s.id = it.id;
    s.flags = it.flags & ~MF_DEFAULT;
    s.text = it.text;
    s.itemData = it.data;
    s.isDefault = (it.flags & MF_DEFAULT) != 0;
    s.submenuHandle = it.submenu;
    if (it.submenu) {
      s.submenuHelpId = GetMenuContextHelpId(it.submenu);
      Snap(it.submenu, &s.submenu, t, depth + 1);
    }
  }
  for (size_t i = 0; i < into->size(); ++i) t.records[{menu::MenuIdOf(handle), static_cast<int>(i)}] = &(*into)[i];
}

// Grayed and disabled items can be highlighted too; whether a highlighted item may act is asked
// separately through Enabled.
bool Selectable(const Item& it) { return !(it.flags & MF_SEPARATOR); }
bool Enabled(const Item& it) { return !(it.flags & (MF_GRAYED | MF_DISABLED)); }

// Gives null for a window whose level is not yet pushed by OpenLevel or already popped by
// CloseInnermost; PaintLevel then fills the background and draws no items.
Level* LevelOf(HWND window) {
  if (!g_current) return nullptr;
  for (Level& l : g_current->levels)
    if (l.window == window) return &l;
  return nullptr;
}

void PaintLevel(HWND window) {
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint must run even when the level or its menu is gone, or the window would
  // stay invalid and WM_PAINT would keep coming.
  HDC dc = BeginPaint(window, &ps);
  Level* level = LevelOf(window);
  Menu* m = level ? menu::Find(level->menu) : nullptr;
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
  // The menu may have gained or lost items since Measure, so the loop stops at the shorter of the
  // two lists.
  for (size_t i = 0; m && i < m->items.size() && i < level->rects.size(); ++i) {
    const Item& it = m->items[i];
    RECT r = level->rects[i];
    bool selected = static_cast<int>(i) == level->selected;
    // The owner paints such an item completely, highlight and check mark included, guided by
    // itemState. By Win32 convention hwndItem carries the menu handle here.
    if (it.flags & MF_OWNERDRAW) {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_MENU;
      dis.itemID = it.id;
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = (selected ? ODS_SELECTED : 0) | ((it.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                      ((it.flags & MF_DISABLED) ? ODS_DISABLED : 0) | ((it.flags & MF_CHECKED) ? ODS_CHECKED : 0) |
                      ((it.flags & MF_DEFAULT) ? ODS_DEFAULT : 0);
      dis.hwndItem = reinterpret_cast<HWND>(level->menu);
      dis.hDC = dc;
      dis.rcItem = r;
      dis.itemData = it.data;
      g_current->snap.ownerDrawLog.emplace_back('D', it.id);
      SendMessage(g_current->owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
      continue;
    }
    if (it.flags & MF_SEPARATOR) {
      int y = (r.top + r.bottom) / 2;
      MoveToEx(dc, r.left + 2, y, nullptr);
      LineTo(dc, r.right - 2, y);
      continue;
    }
    if (selected) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetBkMode(dc, TRANSPARENT);
    // Graying wins over selection: a disabled item that is selected keeps gray text on the
    // highlight colour.
    SetTextColor(dc, GetSysColor(!Enabled(it) ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    if (it.flags & MF_CHECKED) TextOut(dc, r.left + 4, r.top + 2, "v", 1);
    // The 18 pixels on the left hold the check mark and the 14 on the right the submenu arrow.
    // Their sum is the 32 that Measure adds to the text width, so these numbers must change
    // together.
    RECT text{r.left + 18, r.top, r.right - 14, r.bottom};
    std::string shown = Plain(it.text);
    // Plain has already resolved the ampersands; without DT_NOPREFIX a literal one would be taken
    // for an access-key prefix.
    DrawText(dc, shown.c_str(), static_cast<int>(shown.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (it.submenu) TextOut(dc, r.right - 12, r.top + 2, ">", 1);
  }
  EndPaint(window, &ps);
}

LRESULT CALLBACK MenuWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PaintLevel(hwnd);
    return 0;
  }
  // A click in the popup must not activate it, so the owner's window stays the active one.
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void RegisterMenuClass() {
  static bool done = false;
  if (done) return;
  WNDCLASS wc{};
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = &MenuWndProc;
  wc.lpszClassName = kMenuClass;
  RegisterClass(&wc);
  done = true;
}

// Every owner-drawn item of the level is measured before the level is
// shown; a popup item is measured with its submenu's handle as its id.
SIZE Measure(Tracking& t, Level& level) {
  Menu* m = menu::Find(level.menu);
  HDC dc = GetDC(nullptr);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // With a text height of 13 and an SM_CYMENU of 19 the candidates are 17 and 18, so text rows are
  // 18 high.
  int textHeight = std::max<int>(tm.tmHeight + 4, GetSystemMetrics(SM_CYMENU) - 1);
  int width = 0, y = 0;
  level.rects.clear();
  for (size_t i = 0; m && i < m->items.size(); ++i) {
    const Item& it = m->items[i];
    int w = 0, h = 0;
    if (it.flags & MF_OWNERDRAW) {
      // Zeroed first, so an owner that leaves the message unanswered gets an item of no size.
      MEASUREITEMSTRUCT mis{};
      mis.CtlType = ODT_MENU;
      mis.itemID = it.id;
      mis.itemData = it.data;
      t.snap.ownerDrawLog.emplace_back('M', it.id);
      SendMessage(t.owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
      w = static_cast<int>(mis.itemWidth);
      h = static_cast<int>(mis.itemHeight);
      // An item added to a submenu after the snapshot was taken has no record here and is still
      // laid out.
      auto rec = t.records.find({menu::MenuIdOf(level.menu), static_cast<int>(i)});
      if (rec != t.records.end()) {
        rec->second->measured = true;
        rec->second->width = mis.itemWidth;
        rec->second->height = mis.itemHeight;
      }
    } else if (it.flags & MF_SEPARATOR) {
      h = 8;
    } else {
      std::string shown = Plain(it.text);
      SIZE extent{};
      GetTextExtentPoint32(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
      w = extent.cx + 32;
      h = textHeight;
    }
    // Rows stack downwards with right left at 0, since the common width is known only after the
    // last item; the loop below fills it in.
    level.rects.push_back(RECT{0, y, 0, y + h});
    y += h;
    width = std::max(width, w);
  }
  ReleaseDC(nullptr, dc);
  width = std::max(width, 40);
  for (RECT& r : level.rects) r.right = width;
  return SIZE{width, std::max(y, 4)};
}

// Adds one level at the back of t.levels. The order matters: notify the owner, look the menu up
// again, snapshot, measure, place, create the window. A false return leaves levels unchanged by
// this call. With show false the window stays hidden, so Track can run the hook first.
bool OpenLevel(Tracking& t, HMENU handle, POINT at, UINT align, int parentPosition, bool show) {
  if (!(t.flags & TPM_NONOTIFY))
    SendMessage(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(handle),
                MAKELPARAM(static_cast<WORD>(parentPosition < 0 ? 0 : parentPosition),
                           menu::IsSystemMenuOf(t.owner, handle) ? 1 : 0));
  // The WM_INITMENUPOPUP handler may have destroyed the menu, so the lookup has to follow the
  // message.
  if (!menu::Find(handle)) return false;
  // The handler may have changed the menu: the snapshot shows what is up.
  if (t.levels.empty()) {
    // Done for the root level only, and before Measure, which needs the records. Submenus are
    // copied along with it, as they stand before their own WM_INITMENUPOPUP.
    t.snap.items.clear();
    t.records.clear();
    Snap(handle, &t.snap.items, t, 0);
  }
  Level level;
  level.menu = handle;
  SIZE size = Measure(t, level);
  int x = at.x, y = at.y;
  if (align & TPM_CENTERALIGN) x -= size.cx / 2;
  else if (align & TPM_RIGHTALIGN) x -= size.cx;
  if (align & TPM_VCENTERALIGN) y -= size.cy / 2;
  else if (align & TPM_BOTTOMALIGN) y -= size.cy;
  // Moves the popup back onto the screen: at x 900, 200 wide on a 1024 pixel screen, it starts at
  // 824. Taking the maximum with 0 last keeps the top left corner visible when the menu is larger
  // than the screen.
  x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - size.cx));
  y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - size.cy));
  level.window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kMenuClass, "", WS_POPUP, x, y, size.cx, size.cy,
                                t.owner, nullptr, nullptr, nullptr);
  if (!level.window) return false;
  t.levels.push_back(level);
  if (show) ShowWindow(level.window, SW_SHOWNA);
  return true;
}

// The level leaves the list before its window is destroyed, so messages sent during DestroyWindow
// no longer find it. The window may already be gone, because destroying an owner destroys the
// windows it owns.
void CloseInnermost(Tracking& t) {
  if (t.levels.empty()) return;
  HWND w = t.levels.back().window;
  t.levels.pop_back();
  if (IsWindow(w)) DestroyWindow(w);
}

// Selecting the position already selected does nothing, so mouse moves within one item cause no
// repaint and no repeated WM_MENUSELECT.
void Select(Tracking& t, Level& level, int position) {
  if (level.selected == position) return;
  level.selected = position;
  InvalidateRect(level.window, nullptr, TRUE);
  Menu* m = menu::Find(level.menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return;
  const Item& it = m->items[static_cast<size_t>(position)];
  // WM_MENUSELECT names a popup item by its position and a command by its id.
  UINT key = it.submenu ? static_cast<UINT>(position) : it.id;
  SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(key), static_cast<WORD>(it.flags)),
              reinterpret_cast<LPARAM>(level.menu));
}

// The pointer leads into the menu's item vector, so a caller must not use it after sending the
// owner a message that could change the menu.
const Item* SelectedItem(Level& level) {
  Menu* m = menu::Find(level.menu);
  if (!m || level.selected < 0 || static_cast<size_t>(level.selected) >= m->items.size()) return nullptr;
  return &m->items[static_cast<size_t>(level.selected)];
}

// Deeper levels close first, so the open levels form one chain. Nothing opens for a disabled item
// or one without a submenu; Key detects that by the unchanged level count.
void OpenSubmenu(Tracking& t, size_t levelIndex, bool selectFirst) {
  while (t.levels.size() > levelIndex + 1) CloseInnermost(t);
  Level& level = t.levels[levelIndex];
  const Item* it = SelectedItem(level);
  if (!it || !it->submenu || !Enabled(*it)) return;
  RECT wr;
  GetWindowRect(level.window, &wr);
  POINT at{wr.right, wr.top + level.rects[static_cast<size_t>(level.selected)].top};
  // Copied because OpenLevel runs the owner's handler and then grows t.levels: afterwards neither
  // it nor level may be used, and the new level is reached through t.levels.back().
  HMENU sub = it->submenu;
  if (!OpenLevel(t, sub, at, TPM_LEFTALIGN, level.selected, true)) return;
  if (selectFirst) {
    Menu* m = menu::Find(sub);
    for (size_t i = 0; m && i < m->items.size(); ++i)
      if (Selectable(m->items[i])) {
        Select(t, t.levels.back(), static_cast<int>(i));
        break;
      }
  }
}

// A submenu opens with its first selectable item highlighted; a command is stored in result and
// ends the loop. Disabled items and separators leave the menu up.
void Activate(Tracking& t, size_t levelIndex) {
  const Item* it = SelectedItem(t.levels[levelIndex]);
  if (!it || !Enabled(*it) || (it->flags & MF_SEPARATOR)) return;
  if (it->submenu) {
    OpenSubmenu(t, levelIndex, true);
    return;
  }
  t.result = it->id;
  t.done = true;
}

void Step(Tracking& t, Level& level, int direction) {
  Menu* m = menu::Find(level.menu);
  if (!m || m->items.empty()) return;
  int n = static_cast<int>(m->items.size());
  int at = level.selected;
  for (int tries = 0; tries < n; ++tries) {
    // Adding n keeps the remainder from going negative: with 5 items, at 0 and direction -1, (0 -
    // 1 + 5) % 5 is 4. Without a selection the walk starts at the first or last item, and n tries
    // are enough even if there are only separators.
    at = at < 0 ? (direction > 0 ? 0 : n - 1) : (at + direction + n) % n;
    if (Selectable(m->items[static_cast<size_t>(at)])) {
      Select(t, level, at);
      return;
    }
  }
}

void Help(Tracking& t, Level& level) {
  const Item* it = SelectedItem(level);
  if (!it) return;
  HELPINFO info{};
  info.cbSize = sizeof(info);
  info.iContextType = HELPINFO_MENUITEM;
  info.iCtrlId = static_cast<int>(it->id);
  info.hItemHandle = reinterpret_cast<HANDLE>(level.menu);
  // Help ids belong to menus, not to items, so the owner gets the id of the menu that holds the
  // item.
  info.dwContextId = GetMenuContextHelpId(level.menu);
  GetCursorPos(&info.MousePos);
  SendMessage(t.owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

// Left and right leave a menu-bar item's popup for its neighbour's.
void ToNextBarItem(Tracking& t, int direction) {
  if (!t.bar || t.bar->count <= 1) return;
  // With 4 items, current 0 and direction -1, (0 - 1 + 4) % 4 is 3: left from the first item leads
  // to the last. The run then ends with nothing chosen and the target left in the BarLink.
  t.bar->next = (t.bar->current + direction + t.bar->count) % t.bar->count;
  t.bar->nextByKey = true;
  t.done = true;
}

// Acts on the innermost level. Loop calls it only while a level is open; with none, size() - 1
// would wrap around.
void Key(Tracking& t, UINT vk) {
  size_t inner = t.levels.size() - 1;
  Level& level = t.levels[inner];
  switch (vk) {
    case VK_DOWN: Step(t, level, 1); break;
    case VK_UP: Step(t, level, -1); break;
    // With the selection cleared, Step begins at the end of the list it walks from, so Home finds
    // the first selectable item and End the last.
    case VK_HOME: level.selected = -1; Step(t, level, 1); break;
    case VK_END: level.selected = -1; Step(t, level, -1); break;
    case VK_RIGHT: {
      size_t open = t.levels.size();
      OpenSubmenu(t, inner, true);
      if (t.levels.size() == open) ToNextBarItem(t, 1);
      break;
    }
    case VK_LEFT:
      if (inner > 0) CloseInnermost(t);
      else ToNextBarItem(t, -1);
      break;
    case VK_ESCAPE:
      // Escape closes one submenu at a time; at the root it ends the run, and escaped tells the
      // bar which key did it.
      if (inner > 0) CloseInnermost(t);
      else {
        if (t.bar) t.bar->escaped = true;
        t.done = true;
      }
      break;
    case VK_RETURN: Activate(t, inner); break;
    case VK_F1: Help(t, level); break;
    default: break;
  }
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A character no access key takes goes to the owner as WM_MENUCHAR, whose
// answer may choose an item, select one or close the menu.
void MenuChar(Tracking& t, size_t inner, WPARAM character) {
  Level& level = t.levels[inner];
  LRESULT answer = SendMessage(t.owner, WM_MENUCHAR, MAKEWPARAM(static_cast<WORD>(character), MF_POPUP),
                               reinterpret_cast<LPARAM>(level.menu));
  // Looked up after the answer, as the owner may have changed the menu, and the position is
  // checked against the present item count.
  Menu* m = menu::Find(level.menu);
  int position = static_cast<int>(LOWORD(answer));
  bool valid = m && position < static_cast<int>(m->items.size());
  switch (HIWORD(answer)) {
    case MNC_CLOSE: t.done = true; break;
    case MNC_EXECUTE:
      if (!valid) break;
      // Activate works on the selected item, so Select has to come first.
      Select(t, level, position);
      Activate(t, inner);
      break;
    case MNC_SELECT:
      if (valid) Select(t, level, position);
      break;
    default: break;
  }
}

void AccessKey(Tracking& t, WPARAM character) {
  // Key has already acted on these two as key presses; as characters they would otherwise reach
  // the owner as WM_MENUCHAR.
  if (character == 0x1B || character == '\r') return;
  size_t inner = t.levels.size() - 1;
  Level& level = t.levels[inner];
  Menu* m = menu::Find(level.menu);
  char want = Lower(static_cast<char>(character));
  for (size_t i = 0; m && character <= 0x7F && i < m->items.size(); ++i) {
    const std::string& text = m->items[i].text;
    // A doubled ampersand is no access key. In "A&&B&C" the first one found is at 1 and is
    // doubled, so the search resumes at 3 and stops at 4, which makes C the key.
    size_t amp = text.find('&');
    while (amp != std::string::npos && amp + 1 < text.size() && text[amp + 1] == '&') amp = text.find('&', amp + 2);
    if (amp == std::string::npos || amp + 1 >= text.size() || Lower(text[amp + 1]) != want) continue;
    // The first match wins. A disabled match is highlighted but not carried out, and the owner
    // gets no WM_MENUCHAR for it.
    Select(t, level, static_cast<int>(i));
    Activate(t, inner);
    return;
  }
  MenuChar(t, inner, character);
}

// The innermost open level under a screen point, and the item there.
bool HitTest(Tracking& t, POINT screen, size_t* levelIndex, int* position) {
  // Goes from the back because a submenu may cover part of its parent.
  for (size_t l = t.levels.size(); l-- > 0;) {
    RECT wr;
    GetWindowRect(t.levels[l].window, &wr);
    if (!PtInRect(&wr, screen)) continue;
    *levelIndex = l;
    *position = -1;
    POINT client{screen.x - wr.left, screen.y - wr.top};
    for (size_t i = 0; i < t.levels[l].rects.size(); ++i)
      if (PtInRect(&t.levels[l].rects[i], client)) *position = static_cast<int>(i);
    return true;
  }
  return false;
}

void Mouse(Tracking& t, const MSG& msg) {
  // Coordinates are signed: without the cast to short, -5 would arrive as 65531.
  POINT screen{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
  // Moves and clicks from WM_MOUSEMOVE up carry client coordinates, while the nonclient messages
  // numbered below it already carry screen coordinates.
  if (msg.message >= WM_MOUSEMOVE) ClientToScreen(msg.hwnd, &screen);
  size_t l = 0;
  int position = -1;
  bool inside = HitTest(t, screen, &l, &position);
  bool down = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN || msg.message == WM_MBUTTONDOWN ||
              msg.message == WM_NCLBUTTONDOWN || msg.message == WM_NCRBUTTONDOWN;
  bool up = msg.message == WM_LBUTTONUP || (msg.message == WM_RBUTTONUP && (t.flags & TPM_RIGHTBUTTON));
  if (!inside) {
    // Outside the popups, a press or move over another bar item switches to it and other presses
    // end the menu. Releases are ignored, so letting go of the button that opened the menu leaves
    // it up.
    int item = t.bar ? menu::MenuBarItemAt(t.bar->bar, screen) : -1;
    if (item >= 0 && item != t.bar->current && (down || msg.message == WM_MOUSEMOVE)) {
      t.bar->next = item;  // the mouse moved along the bar
      t.done = true;
      return;
    }
    if (down) t.done = true;  // a click outside closes the menu, choosing nothing
    return;
  }
  if (position < 0) return;
  Menu* m = menu::Find(t.levels[l].menu);
  if (!m || static_cast<size_t>(position) >= m->items.size()) return;
  const Item& it = m->items[static_cast<size_t>(position)];
  if (Selectable(it)) Select(t, t.levels[l], position);
  if (it.submenu && (msg.message == WM_MOUSEMOVE || down)) {
    // A submenu already open for this item stays, so moving within the item does not close and
    // reopen it.
    if (t.levels.size() <= l + 1 || t.levels[l + 1].menu != it.submenu) OpenSubmenu(t, l, false);
    return;
  }
  if (t.levels.size() > l + 1 && msg.message == WM_MOUSEMOVE) {
    while (t.levels.size() > l + 1) CloseInnermost(t);
  }
  if (up) Activate(t, l);
}

// Mouse relies on the second range lying below WM_MOUSEMOVE to tell the two kinds of coordinates
// apart.
bool IsMouse(UINT m) { return (m >= WM_MOUSEMOVE && m <= 0x020D) || (m >= 0x00A0 && m <= 0x00AD); }

void Loop(Tracking& t) {
  while (!t.done && !t.levels.empty()) {
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Posted again so that the loop around this one also sees the quit message.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        Key(t, static_cast<UINT>(msg.wParam));
      } else if (msg.message == WM_CHAR) {
        AccessKey(t, msg.wParam);
      } else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP || msg.message == WM_SYSCHAR) {
      } else if (IsMouse(msg.message)) {
        Mouse(t, msg);
      } else {
        // The rest is dispatched as usual, which is how WM_PAINT reaches MenuWndProc while the
        // menu is up.
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      continue;
    }
    if (!ModalLoopStep(t.levels.front().window)) break;  // no more input will come: nothing chosen
  }
}

}  // namespace

const MenuSnapshot& LastMenuShown() { return g_last; }

void SetMenuTrackHook(MenuTrackHook hook, void* context) {
  g_hook = hook;
  g_hookContext = context;
}

HWND TrackedMenuWindow() {
  if (g_current && !g_current->levels.empty()) return g_current->levels.front().window;
  return menu::MenuModeWindow();  // a menu bar highlighted, its popup closed
}

// Measures against the innermost level, whereas TrackedMenuWindow returns the root's window.
bool TrackedItemRect(int position, RECT* rect) {
  if (!g_current || g_current->levels.empty() || position < 0) return false;
  Level& level = g_current->levels.back();
  if (static_cast<size_t>(position) >= level.rects.size()) return false;
  RECT wr;
  GetWindowRect(level.window, &wr);
  *rect = level.rects[static_cast<size_t>(position)];
  OffsetRect(rect, wr.left, wr.top);
  return true;
}

}  // namespace platform

using namespace platform;

namespace {

// The loop of TrackPopupMenuEx; a menu-bar item's popup (bar set) is told
// its position in the bar and leaves the menu-loop messages to the bar.
bool Track(HMENU handle, UINT flags, int x, int y, HWND owner, menu::BarLink* bar, bool selectFirst, UINT* result) {
  RegisterMenuClass();
  Tracking t;
  t.owner = owner;
  t.flags = flags;
  t.bar = bar;
  t.snap.menu = handle;
  t.snap.owner = owner;
  t.snap.flags = flags;
  t.snap.at = POINT{x, y};
  t.snap.helpId = GetMenuContextHelpId(handle);
  t.snap.defaultPosition = static_cast<int>(GetMenuDefaultItem(handle, TRUE, GMDI_USEDISABLED));
  // A handler may open another menu during this run; the inner run then hands g_current back when
  // it ends.
  Tracking* outer = g_current;
  g_current = &t;
  bool notify = !(flags & TPM_NONOTIFY) && !bar;
  if (notify) {
    SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
    SendMessage(owner, WM_INITMENU, reinterpret_cast<WPARAM>(handle), 0);
  }
  bool opened = OpenLevel(t, handle, POINT{x, y}, flags, bar ? bar->current : -1, false);
  UINT answer = 0;
  // The hook sees the menu measured but still hidden. If it returns true, its answer becomes the
  // result and Loop does not run.
  if (opened && g_hook && g_hook(t.snap, &answer, g_hookContext)) {
    t.result = answer;
  } else if (opened) {
    ShowWindow(t.levels.front().window, SW_SHOWNA);
    if (selectFirst) Step(t, t.levels.front(), 1);
    HWND hadCapture = GetCapture();
    // Capture brings clicks outside the popups to Loop, where Mouse can end the menu.
    SetCapture(t.levels.front().window);
    Loop(t);
    // If a handler has given the capture to some other window, that window keeps it.
    if (GetCapture() == t.levels.front().window || GetCapture() == nullptr) {
      ReleaseCapture();
      if (hadCapture && IsWindow(hadCapture)) SetCapture(hadCapture);
    }
  }
  while (!t.levels.empty()) CloseInnermost(t);
  if (notify) SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
  g_current = outer;
  t.snap.result = t.result;
  g_last = t.snap;
  *result = t.result;
  return opened;
}

}  // namespace

UINT platform::menu::TrackBarPopup(HMENU popup, HWND owner, POINT at, bool selectFirst, BarLink* link) {
  if (!menu::Find(popup) || !IsWindow(owner)) return 0;
  UINT result = 0;
  Track(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, at.x, at.y, owner, link, selectFirst, &result);
  return result;
}

BOOL TrackPopupMenuEx(HMENU handle, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
  if (!menu::Find(handle) || !IsWindow(owner)) return FALSE;
  UINT result = 0;
  if (!Track(handle, flags, x, y, owner, nullptr, false, &result)) return FALSE;
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(result);
  // The owner may have been destroyed while the menu was up, so it is checked again. Posting lets
  // this call return before the command runs.
  if (result && IsWindow(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(result), 0), 0);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, LPCRECT) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

// Only sets the flag: Loop notices it once the current message has been handled.
BOOL EndMenu() {
  if (!g_current) return FALSE;
  g_current->done = true;
  return TRUE;
}
