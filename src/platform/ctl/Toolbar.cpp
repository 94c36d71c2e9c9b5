// The toolbar: buttons laid out in a row (wrapped into more rows with
// TBSTYLE_WRAPABLE), pressed by the mouse with the capture held, and told to
// the owner as WM_COMMAND when the press ends over the same button.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ctl/ControlState.h"
#include "platform/ctl/WinToolbar.h"
#include "platform/gdi/WinText.h"
#include "platform/res/WinResourceLoad.h"
#include "platform/res/WinResources.h"

namespace platform::ctl {
namespace {

constexpr int kPad = 2;            // above the buttons and at the left
constexpr int kSeparator = 8;      // the default width of a separator
constexpr UINT_PTR kHotTimer = 1;  // watches the pointer leave a hot button
constexpr UINT kHotCheck = 100;
constexpr COLORREF kStripFace = RGB(192, 192, 192);

// For a separator, image holds a width and not a picture index, as SeparatorWidth reads it. rect
// is in client coordinates, set by Layout, and empty once a hidden button has been laid out.
struct Button {
  int image = 0;
  int id = 0;
  BYTE state = TBSTATE_ENABLED;
  BYTE style = TBSTYLE_BUTTON;
  DWORD_PTR data = 0;
  std::string text;
  RECT rect{};
};

struct Toolbar : ControlBase {
  std::vector<Button> buttons;
  std::vector<std::string> strings;  // TB_ADDSTRING's texts
  HIMAGELIST own = nullptr;          // the pictures of TB_ADDBITMAP
  HIMAGELIST images = nullptr;       // TB_SETIMAGELIST's, the caller's
  SIZE bitmap{16, 15};
  SIZE button{24, 22};
  int indent = 0;
  int rows = 1;
  // Index of the button the mouse holds, or -1. Like hot it is a position and not an id, so
  // InsertButtons and DeleteButton have to shift both. TB_PRESSBUTTON changes a button's state bit
  // without touching this.
  int pressed = -1;
  bool pressedInside = false;
  int hot = -1;
  HWND toolTips = nullptr;
  HWND owner = nullptr;
};

bool Flat(HWND hwnd) { return (WindowStyle(hwnd) & TBSTYLE_FLAT) != 0; }
bool Separator(const Button& b) { return (b.style & TBSTYLE_SEP) != 0; }
bool Hidden(const Button& b) { return (b.state & TBSTATE_HIDDEN) != 0; }
HWND Owner(HWND hwnd, const Toolbar& t) { return t.owner ? t.owner : GetParent(hwnd); }
HIMAGELIST Pictures(const Toolbar& t) { return t.images ? t.images : t.own; }

// Separators are passed over, so an id that one happens to share with a button doesn't hide the
// button. With duplicate ids the first button answers; -1 means there is none.
int IndexOf(const Toolbar& t, int id) {
  for (size_t i = 0; i < t.buttons.size(); ++i)
    if (t.buttons[i].id == id && !Separator(t.buttons[i])) return static_cast<int>(i);
  return -1;
}

bool ValidIndex(const Toolbar& t, WPARAM index) { return index < t.buttons.size(); }

// A text of TB_ADDSTRING by index, or the caller's own text.
std::string ButtonText(const Toolbar& t, INT_PTR source) {
  if (source < 0) return {};
  // Values below 0x10000 are taken as indexes into strings, not as addresses; an index past the
  // end gives no text.
  if (source < 0x10000) {
    auto i = static_cast<size_t>(source);
    return i < t.strings.size() ? t.strings[i] : std::string();
  }
  return reinterpret_cast<const char*>(source);
}

bool HasTexts(const Toolbar& t) {
  return std::any_of(t.buttons.begin(), t.buttons.end(), [](const Button& b) { return !b.text.empty(); });
}

// The size of a button: the set size, grown for texts under the pictures.
SIZE ButtonSize(HWND hwnd, const Toolbar& t) {
  SIZE size = t.button;
  if (!HasTexts(t)) return size;
  int textHeight = FontMetrics(hwnd, t.font).tmHeight;
  int widest = 0;
  for (const Button& b : t.buttons)
    if (!b.text.empty()) widest = std::max<int>(widest, TextExtent(hwnd, t.font, b.text).cx);
  size.cx = std::max<int>(size.cx, widest + 6);
  size.cy = std::max<int>(size.cy, t.bitmap.cy + textHeight + 7);
  return size;
}

int SeparatorWidth(const Button& b) { return b.image > 0 ? b.image : kSeparator; }

// Adding a tool again is how its rectangle is refreshed, since the tooltip replaces an entry with
// the same hwnd and uId. A hidden button's empty rectangle can't be hit, so its tool needs no
// removal. LPSTR_TEXTCALLBACK makes the tooltip ask this window for the text, and Handle passes
// that request to the owner.
void SyncToolTips(HWND hwnd, const Toolbar& t) {
  if (!t.toolTips) return;
  for (const Button& b : t.buttons) {
    if (Separator(b)) continue;
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = hwnd;
    ti.uId = static_cast<UINT_PTR>(b.id);
    ti.rect = b.rect;
    ti.lpszText = LPSTR_TEXTCALLBACK;
    SendMessage(t.toolTips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

// Depends on rows, so Layout has to run first. One row of the default 22 gives 26, two give 48.
int Height(const Toolbar& t, SIZE size) { return kPad + t.rows * size.cy + kPad; }

// Places every button; wraps where a button would pass the right edge of a
// wrapping toolbar, or after a button with TBSTATE_WRAP.
void Layout(HWND hwnd, Toolbar& t) {
  SIZE size = ButtonSize(hwnd, t);
  RECT client{};
  GetClientRect(hwnd, &client);
  bool wraps = (WindowStyle(hwnd) & TBSTYLE_WRAPABLE) != 0;
  int x = kPad + t.indent, y = kPad;
  t.rows = 1;
  for (Button& b : t.buttons) {
    if (Hidden(b)) {
      b.rect = RECT{};
      continue;
    }
    int width = Separator(b) ? SeparatorWidth(b) : size.cx;
    // The first test on x keeps a row's first button in place even if it is wider than the client
    // area; otherwise it would wrap with nothing before it. With a client width of 60 and buttons
    // of 24 by 22, two end at 26 and 50; the third would end at 74, so it starts the second row at
    // x = 2, y = 24.
    if (wraps && x > kPad + t.indent && x + width > client.right && !Separator(b)) {
      x = kPad + t.indent;
      y += size.cy;
      ++t.rows;
    }
    b.rect = RECT{x, y, x + width, y + size.cy};
    x += width;
    if (b.state & TBSTATE_WRAP) {
      x = kPad + t.indent;
      y += size.cy;
      ++t.rows;
    }
  }
  SyncToolTips(hwnd, t);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// TB_AUTOSIZE: across the top (or bottom) of the parent unless the styles
// keep the toolbar's own place or size.
void AutoSize(HWND hwnd, Toolbar& t) {
  DWORD style = WindowStyle(hwnd);
  HWND parent = GetParent(hwnd);
  if ((style & CCS_NORESIZE) || !parent) {
    Layout(hwnd, t);
    return;
  }
  RECT area{};
  GetClientRect(parent, &area);
  Layout(hwnd, t);
  int height = Height(t, ButtonSize(hwnd, t));
  // A second pass once the width is known, for toolbars that wrap.
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  // CCS_BOTTOM is made of two style bits, one of them CCS_TOP, so the whole mask is compared; a
  // plain nonzero test would also accept a toolbar at the top. In a parent 400 high, a toolbar of
  // 26 goes to y = 374.
  int y = (style & CCS_BOTTOM) == CCS_BOTTOM ? area.bottom - height : 0;
  if (style & CCS_NOPARENTALIGN) flags |= SWP_NOMOVE;
  SetWindowPos(hwnd, nullptr, 0, y, area.right, height, flags);
  Layout(hwnd, t);
  height = Height(t, ButtonSize(hwnd, t));
  SetWindowPos(hwnd, nullptr, 0, (style & CCS_BOTTOM) == CCS_BOTTOM ? area.bottom - height : 0, area.right, height,
               flags);
}

void Changed(HWND hwnd, Toolbar& t) {
  if (WindowStyle(hwnd) & CCS_NORESIZE) Layout(hwnd, t);
  else AutoSize(hwnd, t);
}

Button MakeButton(const Toolbar& t, const TBBUTTON& given) {
  Button b;
  b.image = given.iBitmap;
  b.id = given.idCommand;
  b.state = given.fsState;
  b.style = given.fsStyle;
  b.data = given.dwData;
  if (!Separator(b)) b.text = ButtonText(t, given.iString);
  return b;
}

void InvalidateButton(HWND hwnd, const Toolbar& t, int index) {
  if (index < 0 || static_cast<size_t>(index) >= t.buttons.size()) return;
  RECT r = t.buttons[static_cast<size_t>(index)].rect;
  InvalidateRect(hwnd, &r, TRUE);
}

// Sets a button's state; hiding or showing moves the others.
void SetState(HWND hwnd, Toolbar& t, int index, BYTE state) {
  Button& b = t.buttons[static_cast<size_t>(index)];
  // The exclusive or leaves the hidden bit set just when the old and new state differ in it. That
  // shifts the neighbours, so the layout is redone, while a change in other bits needs one
  // repaint. index isn't checked here and must be valid.
  bool moved = (b.state ^ state) & TBSTATE_HIDDEN;
  b.state = state;
  if (!(state & TBSTATE_ENABLED) && t.pressed == index) {
    t.pressed = -1;
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  if (moved) Changed(hwnd, t);
  else InvalidateButton(hwnd, t, index);
}

// The buttons of the check group around index: the neighbours with
// TBSTYLE_CHECKGROUP up to a separator or a button of another kind.
void CheckInGroup(HWND hwnd, Toolbar& t, int index) {
  auto inGroup = [&](int i) {
    const Button& b = t.buttons[static_cast<size_t>(i)];
    return !Separator(b) && (b.style & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP;
  };
  int first = index, last = index;
  while (first > 0 && inGroup(first - 1)) --first;
  while (last + 1 < static_cast<int>(t.buttons.size()) && inGroup(last + 1)) ++last;
  // With a separator at 0 and group buttons at 1 to 3, checking 2 finds first = 1 and last = 3,
  // sets 2 and clears 1 and 3. Buttons whose state stays the same are skipped, which saves their
  // repaint.
  for (int i = first; i <= last; ++i) {
    Button& b = t.buttons[static_cast<size_t>(i)];
    BYTE state = i == index ? (b.state | TBSTATE_CHECKED) : (b.state & ~TBSTATE_CHECKED);
    if (state != b.state) SetState(hwnd, t, i, state);
  }
}

// The state change a message names: flag on when on is set.
LRESULT ChangeFlag(HWND hwnd, Toolbar& t, int id, BYTE flag, bool on) {
  int i = IndexOf(t, id);
  if (i < 0) return FALSE;
  Button& b = t.buttons[static_cast<size_t>(i)];
  // Checking goes through the group so that its other buttons are cleared. Unchecking takes the
  // plain path below and may leave a group with no button checked.
  if (flag == TBSTATE_CHECKED && on && (b.style & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) {
    CheckInGroup(hwnd, t, i);
    return TRUE;
  }
  SetState(hwnd, t, i, static_cast<BYTE>(on ? (b.state | flag) : (b.state & ~flag)));
  return TRUE;
}

LRESULT HasFlag(const Toolbar& t, int id, BYTE flag) {
  int i = IndexOf(t, id);
  // Tells an unknown id from a flag that is off.
  if (i < 0) return -1;
  return (t.buttons[static_cast<size_t>(i)].state & flag) ? TRUE : FALSE;
}

int ButtonAt(const Toolbar& t, POINT p) {
  for (size_t i = 0; i < t.buttons.size(); ++i)
    if (!Hidden(t.buttons[i]) && PtInRect(&t.buttons[i].rect, p)) return static_cast<int>(i);
  return -1;
}

bool Pressable(const Toolbar& t, int i) {
  if (i < 0) return false;
  const Button& b = t.buttons[static_cast<size_t>(i)];
  return !Separator(b) && (b.state & TBSTATE_ENABLED);
}

void SetHot(HWND hwnd, Toolbar& t, int index) {
  if (index == t.hot) return;
  InvalidateButton(hwnd, t, t.hot);
  t.hot = index;
  InvalidateButton(hwnd, t, t.hot);
  // A window gets no mouse move once the pointer has left it, so while a button is hot a timer
  // looks for that, and Handle then clears the hot button.
  if (t.hot >= 0) SetTimer(hwnd, kHotTimer, kHotCheck, nullptr);
  else KillTimer(hwnd, kHotTimer);
}

void Relay(HWND hwnd, const Toolbar& t, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!t.toolTips) return;
  MSG msg{hwnd, message, wParam, lParam, GetMessageTime(), {}};
  SendMessage(t.toolTips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

void ButtonDown(HWND hwnd, Toolbar& t, POINT p) {
  int i = ButtonAt(t, p);
  if (!Pressable(t, i)) return;
  t.pressed = i;
  t.pressedInside = true;
  // The capture brings moves and the release here even when the pointer is outside the toolbar;
  // without it a release elsewhere would leave the press unfinished.
  SetCapture(hwnd);
  Button& b = t.buttons[static_cast<size_t>(i)];
  b.state |= TBSTATE_PRESSED;
  InvalidateButton(hwnd, t, i);
}

void MouseMove(HWND hwnd, Toolbar& t, POINT p) {
  int under = ButtonAt(t, p);
  if (Flat(hwnd)) SetHot(hwnd, t, Pressable(t, under) ? under : -1);
  if (t.pressed < 0) return;
  bool inside = under == t.pressed;
  // The pressed look follows the pointer off the button and back onto it, and is changed just when
  // the pointer crosses the edge, not at each move.
  if (inside == t.pressedInside) return;
  t.pressedInside = inside;
  Button& b = t.buttons[static_cast<size_t>(t.pressed)];
  b.state = static_cast<BYTE>(inside ? (b.state | TBSTATE_PRESSED) : (b.state & ~TBSTATE_PRESSED));
  InvalidateButton(hwnd, t, t.pressed);
}

// The press ends: over the button it began on, a check button flips (a
// check-group button is checked and its group's others cleared) and the
// owner hears the command.
void ButtonUp(HWND hwnd, Toolbar& t, POINT p) {
  if (t.pressed < 0) return;
  int i = t.pressed;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; CancelPress then finds
  // no press and does nothing.
  t.pressed = -1;
  if (GetCapture() == hwnd) ReleaseCapture();
  Button& b = t.buttons[static_cast<size_t>(i)];
  b.state &= static_cast<BYTE>(~TBSTATE_PRESSED);
  InvalidateButton(hwnd, t, i);
  if (ButtonAt(t, p) != i) return;
  // The group test must come first: a group button also carries the TBSTYLE_CHECK bit, and the
  // branch below would switch it off at a second click, where here it stays checked.
  if ((b.style & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) {
    CheckInGroup(hwnd, t, i);
  } else if (b.style & TBSTYLE_CHECK) {
    b.state ^= TBSTATE_CHECKED;
  }
  // The command is the last step and uses a copy of the id, because the owner's handler may delete
  // buttons or destroy the toolbar, which would leave b dangling.
  int id = b.id;
  if (HWND owner = Owner(hwnd, t))
    SendMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

// Ends a press without a command, for a capture lost to another window or a WM_CANCELMODE. The
// capture itself isn't released here.
void CancelPress(HWND hwnd, Toolbar& t) {
  if (t.pressed < 0) return;
  Button& b = t.buttons[static_cast<size_t>(t.pressed)];
  b.state &= static_cast<BYTE>(~TBSTATE_PRESSED);
  InvalidateButton(hwnd, t, t.pressed);
  t.pressed = -1;
}

// A bitmap strip becomes pictures of the bitmap size in the toolbar's list.
LRESULT AddBitmap(Toolbar& t, WPARAM count, const TBADDBITMAP* add) {
  if (!add) return -1;
  // With hInst the bitmap is loaded here and deleted below once its pictures are in the list;
  // without it nID is already a bitmap handle, which stays the caller's.
  HBITMAP bitmap = add->hInst ? LoadBitmap(add->hInst, MAKEINTRESOURCE(static_cast<UINT>(add->nID)))
                              : reinterpret_cast<HBITMAP>(add->nID);
  if (!bitmap) return -1;
  // The list takes the bitmap size in force at the first call, so TB_SETBITMAPSIZE has to come
  // before that; a later size doesn't change this list.
  if (!t.own) t.own = ImageList_Create(t.bitmap.cx, t.bitmap.cy, ILC_COLOR24 | ILC_MASK, 8, 8);
  int before = ImageList_GetImageCount(t.own);
  int first = ImageList_AddMasked(t.own, bitmap, kStripFace);
  if (add->hInst) DeleteObject(bitmap);
  if (first < 0) return -1;
  // Only the pictures the caller counted belong to the buttons.
  int added = ImageList_GetImageCount(t.own) - before;
  // A strip 80 wide holds five pictures of 16. If the list had 4 and the caller counts 3, it is
  // cut from 9 back to 7. A count of 0 keeps what was added.
  if (count > 0 && static_cast<int>(count) < added) ImageList_SetImageCount(t.own, static_cast<UINT>(before + static_cast<int>(count)));
  return first;
}

// TB_ADDSTRING: one text of a string resource, or texts each ended by a
// NUL with an empty one at the end.
LRESULT AddStrings(Toolbar& t, WPARAM instance, LPARAM source) {
  auto first = static_cast<LRESULT>(t.strings.size());
  if (instance) {
    char buffer[256] = {};
    if (LoadString(reinterpret_cast<HINSTANCE>(instance), static_cast<UINT>(source), buffer, sizeof buffer) <= 0) return -1;
    t.strings.emplace_back(buffer);
    return first;
  }
  const char* p = reinterpret_cast<const char*>(source);
  if (!p) return -1;
  while (*p) {
    t.strings.emplace_back(p);
    p += std::strlen(p) + 1;
  }
  return first;
}

LRESULT CopyButton(const Toolbar& t, WPARAM index, TBBUTTON* out) {
  if (!out || !ValidIndex(t, index)) return FALSE;
  const Button& b = t.buttons[index];
  *out = TBBUTTON{};
  out->iBitmap = b.image;
  out->idCommand = b.id;
  out->fsState = b.state;
  out->fsStyle = b.style;
  out->dwData = b.data;
  out->iString = -1;
  // A button doesn't remember where its text came from, so the text is looked up by value. When
  // equal texts are stored more than once the last index is reported; -1 stands for a text that
  // isn't in the list, or for no text.
  for (size_t s = 0; s < t.strings.size(); ++s)
    if (!b.text.empty() && t.strings[s] == b.text) out->iString = static_cast<INT_PTR>(s);
  return TRUE;
}

LRESULT InsertButtons(HWND hwnd, Toolbar& t, size_t at, size_t count, const TBBUTTON* given) {
  if (!given && count) return FALSE;
  at = std::min(at, t.buttons.size());
  std::vector<Button> made;
  for (size_t i = 0; i < count; ++i) made.push_back(MakeButton(t, given[i]));
  t.buttons.insert(t.buttons.begin() + static_cast<std::ptrdiff_t>(at), made.begin(), made.end());
  // Indexes at or after the insertion point move up: with a press on 2, inserting two buttons at 1
  // makes it 4. The -1 for none is below at and stays.
  if (t.pressed >= static_cast<int>(at)) t.pressed += static_cast<int>(count);
  if (t.hot >= static_cast<int>(at)) t.hot += static_cast<int>(count);
  Changed(hwnd, t);
  return TRUE;
}

LRESULT DeleteButton(HWND hwnd, Toolbar& t, WPARAM index) {
  if (!ValidIndex(t, index)) return FALSE;
  auto i = static_cast<int>(index);
  // Copied because its id is needed after the erase, when the IndexOf below must no longer find
  // this button. The tool is kept if another button still uses the same id.
  const Button gone = t.buttons[index];
  if (t.pressed == i) {
    t.pressed = -1;
    if (GetCapture() == hwnd) ReleaseCapture();
  } else if (t.pressed > i) {
    --t.pressed;
  }
  if (t.hot == i) t.hot = -1;
  else if (t.hot > i) --t.hot;
  t.buttons.erase(t.buttons.begin() + i);
  if (t.toolTips && !Separator(gone) && IndexOf(t, gone.id) < 0) {
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = hwnd;
    ti.uId = static_cast<UINT_PTR>(gone.id);
    SendMessage(t.toolTips, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  }
  Changed(hwnd, t);
  return TRUE;
}

void PaintButton(HWND hwnd, const Toolbar& t, HDC dc, int index) {
  const Button& b = t.buttons[static_cast<size_t>(index)];
  RECT r = b.rect;
  if (Separator(b)) {
    if (Flat(hwnd)) {
      int x = (r.left + r.right) / 2 - 1;
      RECT line{x, r.top + 1, x + 1, r.bottom - 1};
      FillRect(dc, &line, GetSysColorBrush(COLOR_3DSHADOW));
      OffsetRect(&line, 1, 0);
      FillRect(dc, &line, GetSysColorBrush(COLOR_3DHILIGHT));
    }
    return;
  }
  bool enabled = (b.state & TBSTATE_ENABLED) != 0;
  bool down = (b.state & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0;
  if ((b.state & TBSTATE_CHECKED) && !(b.state & TBSTATE_PRESSED)) {
    RECT inner = r;
    InflateRect(&inner, -1, -1);
    FillRect(dc, &inner, GetSysColorBrush(COLOR_3DHILIGHT));
  }
  if (down) DrawEdge(dc, &r, Flat(hwnd) ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
  else if (!Flat(hwnd)) DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  else if (index == t.hot && enabled) DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  int shift = down ? 1 : 0;
  int textHeight = b.text.empty() ? 0 : FontMetrics(hwnd, t.font).tmHeight;
  // Centres the picture, one pixel right and down when sunken. In a button from 2 to 26 across and
  // 2 to 24 down, a picture of 16 by 15 lands at 6, 5, or at 7, 6 when down. With a text it starts
  // 3 below the top, which leaves the room ButtonSize allowed for.
  int x = (r.left + r.right - t.bitmap.cx) / 2 + shift;
  int y = b.text.empty() ? (r.top + r.bottom - t.bitmap.cy) / 2 + shift : r.top + 3 + shift;
  if (HIMAGELIST pictures = Pictures(t); pictures && b.image >= 0) {
    if (enabled) ImageList_Draw(pictures, b.image, dc, x, y, ILD_TRANSPARENT);
    else ImageList_DrawEx(pictures, b.image, dc, x, y, 0, 0, CLR_NONE, GetSysColor(COLOR_3DFACE),
                          ILD_TRANSPARENT | ILD_BLEND50);
  }
  if (!b.text.empty()) {
    RECT text{r.left + 2 + shift, y + t.bitmap.cy + 1, r.right - 2 + shift, y + t.bitmap.cy + 1 + textHeight};
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawText(dc, b.text.c_str(), -1, &text, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

void Paint(HWND hwnd, const Toolbar& t) {
  ControlPaint paint(hwnd, t.font);
  HDC dc = paint.dc();
  RECT c = paint.client();
  FillRect(dc, &c, GetSysColorBrush(COLOR_3DFACE));
  if (!(WindowStyle(hwnd) & CCS_NODIVIDER)) {
    // The divider takes the top two pixel rows of the client area, the space kPad keeps free above
    // the buttons.
    RECT line{c.left, c.top, c.right, c.top + 1};
    FillRect(dc, &line, GetSysColorBrush(COLOR_3DSHADOW));
    OffsetRect(&line, 0, 1);
    FillRect(dc, &line, GetSysColorBrush(COLOR_3DHILIGHT));
  }
  for (size_t i = 0; i < t.buttons.size(); ++i)
    if (!Hidden(t.buttons[i])) PaintButton(hwnd, t, dc, static_cast<int>(i));
}

void Create(HWND hwnd, Toolbar& t, const CREATESTRUCT* cs) {
  t.owner = cs ? cs->hwndParent : nullptr;
  if (!(WindowStyle(hwnd) & TBSTYLE_TOOLTIPS)) return;
  // The popup is owned by the toolbar, so GetParent on it gives the toolbar; by that WM_DESTROY
  // tells it from a tooltip of another window, set with TB_SETTOOLTIPS.
  t.toolTips = CreateWindowEx(0, TOOLTIPS_CLASS, "", WS_POPUP, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
}

LRESULT Rect(const Toolbar& t, int index, LPARAM out) {
  auto* r = reinterpret_cast<RECT*>(out);
  if (!r || index < 0 || static_cast<size_t>(index) >= t.buttons.size()) return FALSE;
  *r = t.buttons[static_cast<size_t>(index)].rect;
  return TRUE;
}

// wParam is a command id in these messages except TB_GETITEMRECT and TB_SETCMDID, which take a
// position. An unknown id fails with FALSE or, where 0 could be a real answer, with -1.
LRESULT ButtonMessage(HWND hwnd, Toolbar& t, UINT message, WPARAM wParam, LPARAM lParam) {
  int id = static_cast<int>(wParam);
  bool on = LOWORD(lParam) != 0;
  switch (message) {
    case TB_ENABLEBUTTON: return ChangeFlag(hwnd, t, id, TBSTATE_ENABLED, on);
    case TB_CHECKBUTTON: return ChangeFlag(hwnd, t, id, TBSTATE_CHECKED, on);
    case TB_PRESSBUTTON: return ChangeFlag(hwnd, t, id, TBSTATE_PRESSED, on);
    case TB_HIDEBUTTON: return ChangeFlag(hwnd, t, id, TBSTATE_HIDDEN, on);
    case TB_INDETERMINATE: return ChangeFlag(hwnd, t, id, TBSTATE_INDETERMINATE, on);
    case TB_ISBUTTONENABLED: return HasFlag(t, id, TBSTATE_ENABLED);
    case TB_ISBUTTONCHECKED: return HasFlag(t, id, TBSTATE_CHECKED);
    case TB_ISBUTTONPRESSED: return HasFlag(t, id, TBSTATE_PRESSED);
    case TB_ISBUTTONHIDDEN: return HasFlag(t, id, TBSTATE_HIDDEN);
    case TB_ISBUTTONINDETERMINATE: return HasFlag(t, id, TBSTATE_INDETERMINATE);
    case TB_SETSTATE: {
      int i = IndexOf(t, id);
      if (i < 0) return FALSE;
      SetState(hwnd, t, i, static_cast<BYTE>(LOWORD(lParam)));
      return TRUE;
    }
    case TB_GETSTATE: {
      int i = IndexOf(t, id);
      return i < 0 ? -1 : t.buttons[static_cast<size_t>(i)].state;
    }
    case TB_GETRECT: return Rect(t, IndexOf(t, id), lParam);
    case TB_GETITEMRECT: return ValidIndex(t, wParam) ? Rect(t, static_cast<int>(wParam), lParam) : FALSE;
    case TB_COMMANDTOINDEX: return IndexOf(t, id);
    case TB_SETCMDID:
      if (!ValidIndex(t, wParam)) return FALSE;
      t.buttons[wParam].id = static_cast<int>(lParam);
      SyncToolTips(hwnd, t);
      return TRUE;
    case TB_CHANGEBITMAP: {
      int i = IndexOf(t, id);
      if (i < 0) return FALSE;
      t.buttons[static_cast<size_t>(i)].image = static_cast<int>(lParam);
      InvalidateButton(hwnd, t, i);
      return TRUE;
    }
    case TB_GETBITMAP: {
      int i = IndexOf(t, id);
      return i < 0 ? -1 : t.buttons[static_cast<size_t>(i)].image;
    }
    case TB_GETBUTTONTEXT: {
      int i = IndexOf(t, id);
      if (i < 0) return -1;
      const std::string& text = t.buttons[static_cast<size_t>(i)].text;
      // The caller's buffer must hold the text and its NUL: Open writes 5 bytes and returns 4. A
      // caller can learn the length beforehand with a null lParam.
      if (lParam) std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
      return static_cast<LRESULT>(text.size());
    }
    default: return 0;
  }
}

LRESULT ToolbarMessage(HWND hwnd, Toolbar& t, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TB_BUTTONSTRUCTSIZE: return 0;
    case TB_ADDBUTTONS:
      return InsertButtons(hwnd, t, t.buttons.size(), wParam, reinterpret_cast<const TBBUTTON*>(lParam));
    case TB_INSERTBUTTON:
      if (!lParam) return FALSE;
      return InsertButtons(hwnd, t, static_cast<int>(wParam) < 0 ? t.buttons.size() : wParam, 1,
                           reinterpret_cast<const TBBUTTON*>(lParam));
    case TB_DELETEBUTTON: return DeleteButton(hwnd, t, wParam);
    case TB_GETBUTTON: return CopyButton(t, wParam, reinterpret_cast<TBBUTTON*>(lParam));
    case TB_BUTTONCOUNT: return static_cast<LRESULT>(t.buttons.size());
    case TB_ADDBITMAP: return AddBitmap(t, wParam, reinterpret_cast<const TBADDBITMAP*>(lParam));
    case TB_ADDSTRING: return AddStrings(t, wParam, lParam);
    case TB_SETIMAGELIST: {
      HIMAGELIST old = t.images;
      t.images = reinterpret_cast<HIMAGELIST>(lParam);
      int cx = 0, cy = 0;
      // The bitmap size follows the caller's list, since PaintButton places pictures and texts by
      // it. The old list is returned and not destroyed, because it belongs to the caller.
      if (t.images && ImageList_GetIconSize(t.images, &cx, &cy)) t.bitmap = SIZE{cx, cy};
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETIMAGELIST: return reinterpret_cast<LRESULT>(t.images);
    case TB_SETBUTTONSIZE:
    case TB_SETBITMAPSIZE: {
      SIZE size{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      if (size.cx <= 0 || size.cy <= 0) return FALSE;
      (message == TB_SETBUTTONSIZE ? t.button : t.bitmap) = size;
      Changed(hwnd, t);
      return TRUE;
    }
    case TB_GETBUTTONSIZE: {
      SIZE size = ButtonSize(hwnd, t);
      return MAKELRESULT(static_cast<WORD>(size.cx), static_cast<WORD>(size.cy));
    }
    case TB_AUTOSIZE: AutoSize(hwnd, t); return 0;
    case TB_GETTOOLTIPS: return reinterpret_cast<LRESULT>(t.toolTips);
    case TB_SETTOOLTIPS:
      t.toolTips = reinterpret_cast<HWND>(wParam);
      SyncToolTips(hwnd, t);
      return 0;
    case TB_SETPARENT: {
      HWND old = Owner(hwnd, t);
      // Changes just who is notified; the window itself keeps its parent. A null handle makes
      // Owner fall back to that parent.
      t.owner = reinterpret_cast<HWND>(wParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETROWS: return t.rows;
    case TB_SETINDENT:
      t.indent = static_cast<int>(wParam);
      Layout(hwnd, t);
      return TRUE;
    case TB_SETSTYLE:
      SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(lParam));
      Changed(hwnd, t);
      return 0;
    case TB_GETSTYLE: return static_cast<LRESULT>(WindowStyle(hwnd));
    case TB_HITTEST: {
      auto* p = reinterpret_cast<const POINT*>(lParam);
      if (!p) return -1;
      int i = ButtonAt(t, *p);
      return i >= 0 && !Separator(t.buttons[static_cast<size_t>(i)]) ? i : -1;
    }
    case TB_GETHOTITEM: return t.hot;
    case TB_SETHOTITEM: {
      int old = t.hot;
      int want = static_cast<int>(wParam);
      // Pressable doesn't check the upper end, so the index is tested first; a position that can't
      // be pressed clears the hot button.
      SetHot(hwnd, t, Pressable(t, ValidIndex(t, wParam) ? want : -1) ? want : -1);
      return old;
    }
    default: return ButtonMessage(hwnd, t, message, wParam, lParam);
  }
}

LRESULT Handle(HWND hwnd, Toolbar& t, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= TB_ENABLEBUTTON && message <= TB_SETHOTITEM) return ToolbarMessage(hwnd, t, message, wParam, lParam);
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_CREATE:
      Create(hwnd, t, reinterpret_cast<const CREATESTRUCT*>(lParam));
      return 0;
    case WM_DESTROY:
      // A tooltip that belongs to another window is left alone, since its creator may still use
      // it.
      if (t.toolTips && GetParent(t.toolTips) == hwnd) DestroyWindow(t.toolTips);
      t.toolTips = nullptr;
      return 0;
    case WM_NCDESTROY:
      // Just the list built by AddBitmap is destroyed; images stays with the caller.
      if (t.own) ImageList_Destroy(t.own);
      t.own = nullptr;
      return DefWindowProc(hwnd, message, wParam, lParam);
    // A layout is enough: AutoSize would set the window's size again from inside its own size
    // message.
    case WM_SIZE: Layout(hwnd, t); return 0;
    case WM_SETFONT: Changed(hwnd, t); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      Relay(hwnd, t, message, wParam, lParam);
      ButtonDown(hwnd, t, p);
      return 0;
    case WM_MOUSEMOVE:
      Relay(hwnd, t, message, wParam, lParam);
      MouseMove(hwnd, t, p);
      return 0;
    case WM_LBUTTONUP:
      Relay(hwnd, t, message, wParam, lParam);
      ButtonUp(hwnd, t, p);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: Relay(hwnd, t, message, wParam, lParam); return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != hwnd) CancelPress(hwnd, t);
      return 0;
    // DefWindowProc releases the capture for this message, which CancelPress leaves in place.
    case WM_CANCELMODE: CancelPress(hwnd, t); return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_TIMER:
      if (wParam == kHotTimer) {
        POINT at{};
        GetCursorPos(&at);
        if (WindowFromPoint(at) != hwnd) SetHot(hwnd, t, -1);
      }
      return 0;
    case WM_NOTIFY: {
      // The tooltips' requests go on to the owner, as the tool's command.
      auto* h = reinterpret_cast<NMHDR*>(lParam);
      // lParam goes on unchanged, so the owner writes its answer straight into the structure that
      // ToolText in ToolTip.cpp is waiting on. The second test keeps a notification with a null
      // sender from matching when there is no tooltip.
      if (h && h->hwndFrom == t.toolTips && t.toolTips) {
        HWND owner = Owner(hwnd, t);
        return owner ? SendMessage(owner, WM_NOTIFY, wParam, lParam) : 0;
      }
      return 0;
    }
    case WM_PAINT: Paint(hwnd, t); return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterToolbar() { RegisterControlClass(TOOLBARCLASSNAME, ControlProc<Toolbar, Handle>, COLOR_3DFACE); }

ToolbarInfo ToolbarState(HWND toolbar) {
  ToolbarInfo info;
  Toolbar* t = TableOf<Toolbar>().Find(toolbar);
  if (!t) return info;
  for (const Button& b : t->buttons) info.buttons.push_back({b.id, b.image, b.state, b.style, b.text, b.rect});
  info.pressed = t->pressed;
  info.hot = t->hot;
  info.rows = t->rows;
  info.toolTips = t->toolTips;
  info.owner = Owner(toolbar, *t);
  // Counts the toolbar's own pictures; a list from TB_SETIMAGELIST isn't included.
  info.images = t->own ? ImageList_GetImageCount(t->own) : 0;
  return info;
}

}  // namespace platform::ctl
