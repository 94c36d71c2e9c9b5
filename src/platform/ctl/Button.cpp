// The button: push and default push buttons, check boxes and radio buttons
// (plain, automatic and three-state), group boxes and owner-drawn buttons.
// A press is held from the mouse button's or the space bar's going down to
// its coming up, and counts as a click only when it ends over the button.
#include <algorithm>
#include <string>

#include "platform/ctl/ControlState.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinText.h"
#include "platform/res/WinResourceLoad.h"

namespace platform::ctl {
namespace {

// Reduces mouse, keyboard and BM_ messages to a pressed flag and a check value for each window,
// and draws them by the type in the window's style. Handle receives the messages and passes the
// BM_ range to ButtonMessage. Both change state through SetPushed and SetCheck, which ignore a
// value already held and otherwise invalidate, so drawing waits for WM_PAINT. A mouse press and a
// space press both end in Click, which updates automatic types and then notifies the parent. Since
// that handler may destroy the window, the record is not used after it.
struct Button : ControlBase {
  int check = BST_UNCHECKED;
  bool pushed = false;    // drawn held down
  bool tracking = false;  // the mouse holds it (captured)
  // Set when the space bar goes down here and cleared when it comes up or the focus leaves, so a
  // key-up whose key-down went to another window makes no click.
  bool spaceDown = false;
  UINT pendingAction = ODA_DRAWENTIRE;  // what the next owner-draw request says changed
  // Supplied through BM_SETIMAGE and not deleted here; the caller gets a replaced handle back when
  // the image type is the same.
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
};

// Read from the style at each call, because BM_SETSTYLE can change the type of a living button.
UINT Type(HWND hwnd) { return WindowStyle(hwnd) & BS_TYPEMASK; }
bool IsRadio(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsCheck(UINT type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

// The action is kept until the next paint, and a later call before that paint replaces it.
void Redraw(HWND hwnd, Button& b, UINT action) {
  b.pendingAction = action;
  InvalidateRect(hwnd, nullptr, TRUE);
}

void SetPushed(HWND hwnd, Button& b, bool pushed) {
  // Mouse moves during a press call this again and again; without this return each would repaint
  // and, with BS_NOTIFY, notify the parent.
  if (b.pushed == pushed) return;
  b.pushed = pushed;
  Redraw(hwnd, b, ODA_SELECT);
  if (WindowStyle(hwnd) & BS_NOTIFY) NotifyParent(hwnd, pushed ? BN_HILITE : BN_UNHILITE);
}

void SetCheck(HWND hwnd, Button& b, int check) {
  UINT type = Type(hwnd);
  if (!IsCheck(type) && !IsRadio(type)) return;
  // A two-state type has no third value, so BST_INDETERMINATE becomes checked there. A value
  // outside the known three, such as 7, becomes unchecked on the next line.
  if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
  if (check != BST_CHECKED && check != BST_INDETERMINATE) check = BST_UNCHECKED;
  if (b.check == check) return;
  b.check = check;
  Redraw(hwnd, b, ODA_DRAWENTIRE);
}

// An automatic radio button that is clicked takes the check from the
// other radio buttons of its group.
void CheckInGroup(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  // The group walk is circular, so it ends when it comes back to the starting button or finds
  // nothing.
  for (HWND other = GetNextDlgGroupItem(parent, hwnd, FALSE); other && other != hwnd;
       other = GetNextDlgGroupItem(parent, other, FALSE)) {
    // The dialog code tells radio buttons from the group's other controls, which keep their state.
    if (SendMessage(other, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
  }
  SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
}

// The press ended over the button: automatic forms change their check,
// then the parent hears BN_CLICKED (it may destroy the button).
void Click(HWND hwnd, Button& b) {
  switch (Type(hwnd)) {
    case BS_AUTOCHECKBOX: SetCheck(hwnd, b, b.check ? BST_UNCHECKED : BST_CHECKED); break;
    // The states are numbered 0, 1 and 2, so clicks go from unchecked to checked to indeterminate
    // and back to unchecked.
    case BS_AUTO3STATE: SetCheck(hwnd, b, (b.check + 1) % 3); break;
    case BS_AUTORADIOBUTTON: CheckInGroup(hwnd); break;
    default: break;
  }
  NotifyParent(hwnd, BN_CLICKED);
}

bool Inside(HWND hwnd, LPARAM lParam) {
  RECT c;
  GetClientRect(hwnd, &c);
  // The coordinates are read as signed values: under capture the mouse can be left of or above the
  // client, where they are negative.
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  return PtInRect(&c, p) != FALSE;
}

void EndMousePress(HWND hwnd, Button& b, bool click) {
  if (!b.tracking) return;
  // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED, which
  // then finds no press to cancel.
  b.tracking = false;
  SetPushed(hwnd, b, false);
  if (GetCapture() == hwnd) ReleaseCapture();
  // Stays last, since the parent's handler may destroy the window and its record.
  if (click) Click(hwnd, b);
}

UINT Alignment(DWORD style, UINT fallback) {
  // BS_CENTER is the BS_LEFT and BS_RIGHT bits together, so it serves as the mask as well as a
  // value. With neither bit set the caller's default applies: centred for push buttons, left for
  // check boxes and radio buttons.
  switch (style & BS_CENTER) {
    case BS_LEFT: return DT_LEFT;
    case BS_RIGHT: return DT_RIGHT;
    case BS_CENTER: return DT_CENTER;
    default: return fallback;
  }
}

// The pressed look is passed in rather than read from the record, because a push-like check box
// also looks pressed while it is checked.
void PaintPush(HWND hwnd, const Button& b, HDC dc, const RECT& c, bool pushed) {
  FillRect(dc, &c, ParentBrush(hwnd, dc, WM_CTLCOLORBTN, COLOR_3DFACE));
  RECT face = c;
  if (Type(hwnd) == BS_DEFPUSHBUTTON) {
    FrameRect(dc, &face, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The black default border takes one pixel on each side, so an 80 by 24 client leaves a face
    // of 78 by 22.
    InflateRect(&face, -1, -1);
  }
  DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  // A pressed button moves its caption or image by one pixel to follow the sunken face.
  int dx = pushed ? 1 : 0;
  if (b.image) {
    DrawImage(dc, b.image, b.imageType, face, true, dx);
  } else {
    RECT text{c.left + dx, c.top + dx, c.right + dx, c.bottom + dx};
    DWORD style = WindowStyle(hwnd);
    UINT lines = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER;
    std::string s = OwnText(hwnd);
    DrawText(dc, s.c_str(), -1, &text, lines | Alignment(style, DT_CENTER));
  }
  if (b.focused) {
    RECT f = face;
    InflateRect(&f, -3, -3);
    DrawFocusRect(dc, &f);
  }
}

void PaintCheck(HWND hwnd, const Button& b, HDC dc, const RECT& c) {
  FillRect(dc, &c, ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_3DFACE));
  DWORD style = WindowStyle(hwnd);
  if (style & BS_PUSHLIKE) {
    PaintPush(hwnd, b, dc, c, b.pushed || b.check != BST_UNCHECKED);
    return;
  }
  // The box grows with the resolution in whole steps, as its drawing does.
  const int boxSize = 13 * std::max(1, platform::ScaleToDpiStep(13) / 13);
  bool leftText = (style & BS_LEFTTEXT) != 0;
  // Centres the box vertically: a client 20 high with a box of 13 puts its top at 3.
  int top = (c.top + c.bottom - boxSize) / 2;
  RECT box = leftText ? RECT{c.right - boxSize, top, c.right, top + boxSize} : RECT{c.left, top, c.left + boxSize, top + boxSize};
  UINT state = IsRadio(Type(hwnd)) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  if (b.check == BST_CHECKED) state |= DFCS_CHECKED;
  // The third state is drawn with both flags, as a three-state box that is also marked.
  if (b.check == BST_INDETERMINATE) state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
  if (b.pushed) state |= DFCS_PUSHED;
  if (!IsWindowEnabled(hwnd)) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &box, DFC_BUTTON, state);
  // Four pixels separate box and label, so a box of 13 at the left edge starts its label at 17.
  RECT label = leftText ? RECT{c.left, c.top, c.right - boxSize - 4, c.bottom} : RECT{c.left + boxSize + 4, c.top, c.right, c.bottom};
  std::string s = OwnText(hwnd);
  UINT lines = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER;
  DrawText(dc, s.c_str(), -1, &label, lines | Alignment(style, DT_LEFT));
  if (b.focused && !s.empty()) {
    RECT extent = label;
    // DT_CALCRECT measures the text without drawing it, so that the focus rectangle can close
    // around the words and not the whole label area.
    DrawText(dc, s.c_str(), -1, &extent, DT_SINGLELINE | DT_CALCRECT);
    RECT f{label.left - 1, (c.top + c.bottom - (extent.bottom - extent.top)) / 2 - 1, label.left + extent.right - extent.left + 1,
           (c.top + c.bottom + (extent.bottom - extent.top)) / 2 + 1};
    DrawFocusRect(dc, &f);
  }
}

// The box is filled with the parent's background: it stands beneath the
// controls it encloses.
void PaintGroup(HWND hwnd, HDC dc, const RECT& c) {
  HBRUSH back = ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_3DFACE);
  FillRect(dc, &c, back);
  std::string s = OwnText(hwnd);
  SIZE size{};
  GetTextExtentPoint32(dc, s.c_str(), static_cast<int>(s.size()), &size);
  // The frame's top edge runs through the middle of the caption: a text 16 high starts it 8 below
  // the top of the client.
  RECT frame{c.left, c.top + size.cy / 2, c.right, c.bottom};
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (s.empty()) return;
  // The caption's strip is the text's width plus 4. Filling it wipes out the frame line behind the
  // words, and the shift by 2 then leaves equal margins on both sides.
  RECT label{c.left + 8, c.top, c.left + 12 + size.cx, c.top + size.cy};
  FillRect(dc, &label, back);
  OffsetRect(&label, 2, 0);
  DrawText(dc, s.c_str(), -1, &label, DT_SINGLELINE);
}

void PaintOwnerDrawn(HWND hwnd, Button& b, HDC dc, const RECT& c) {
  UINT state = (b.pushed ? ODS_SELECTED : 0) | (b.focused ? ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
  UINT id = static_cast<UINT>(GetDlgCtrlID(hwnd));
  // The pending action tells the parent what changed, so it can choose to redraw only the
  // selection or the focus.
  DRAWITEMSTRUCT dis{ODT_BUTTON, id, 0, b.pendingAction, state, hwnd, dc, c, 0};
  if (HWND parent = GetParent(hwnd)) SendMessage(parent, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
}

void Paint(HWND hwnd, Button& b) {
  ControlPaint paint(hwnd, b.font);
  HDC dc = paint.dc();
  const RECT& c = paint.client();
  SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  UINT type = Type(hwnd);
  if (type == BS_OWNERDRAW) {
    PaintOwnerDrawn(hwnd, b, dc, c);
  } else if (type == BS_GROUPBOX) {
    PaintGroup(hwnd, dc, c);
  } else if (IsCheck(type) || IsRadio(type)) {
    PaintCheck(hwnd, b, dc, c);
  } else {
    PaintPush(hwnd, b, dc, c, b.pushed);
  }
  // A later paint with no Redraw behind it, such as after being uncovered, must ask for the whole
  // button.
  b.pendingAction = ODA_DRAWENTIRE;
}

// The dialog manager reads these codes to move the default border between push buttons and to
// handle radio groups; CheckInGroup relies on the radio code too.
LRESULT DialogCode(UINT type) {
  switch (type) {
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

LRESULT ButtonMessage(HWND hwnd, Button& b, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case BM_GETCHECK: return b.check;
    case BM_SETCHECK: SetCheck(hwnd, b, static_cast<int>(wParam)); return 0;
    // The flags lie above the check value's bits: checked (1) with the focus (8) gives 9.
    case BM_GETSTATE: return b.check | (b.pushed ? BST_PUSHED : 0) | (b.focused ? BST_FOCUS : 0);
    case BM_SETSTATE: SetPushed(hwnd, b, wParam != 0); return 0;
    case BM_SETSTYLE:
      // Replaces the type bits and leaves the rest of the style as it was; lParam says whether to
      // redraw.
      SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>((WindowStyle(hwnd) & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK)));
      if (lParam) Redraw(hwnd, b, ODA_DRAWENTIRE);
      return 0;
    case BM_CLICK: {
      if (!IsWindowEnabled(hwnd)) return 0;
      RECT c;
      GetClientRect(hwnd, &c);
      // The click is played as a real press and release at the centre, so it takes the same path,
      // with the same notices, as one from the mouse.
      LPARAM centre = MAKELPARAM((c.left + c.right) / 2, (c.top + c.bottom) / 2);
      SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, centre);
      SendMessage(hwnd, WM_LBUTTONUP, 0, centre);
      return 0;
    }
    case BM_GETIMAGE: return wParam == b.imageType ? reinterpret_cast<LRESULT>(b.image) : 0;
    case BM_SETIMAGE: {
      // The old handle is returned when its type matches the new one; otherwise the caller gets
      // null.
      HANDLE old = b.imageType == wParam ? b.image : nullptr;
      b.image = reinterpret_cast<HANDLE>(lParam);
      b.imageType = static_cast<UINT>(wParam);
      Redraw(hwnd, b, ODA_DRAWENTIRE);
      return reinterpret_cast<LRESULT>(old);
    }
    default: return 0;
  }
}

LRESULT Handle(HWND hwnd, Button& b, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= BM_GETCHECK && message <= BM_SETIMAGE) return ButtonMessage(hwnd, b, message, wParam, lParam);
  // The style is read by the messages that ask it, not for each message.
  switch (message) {
    case WM_GETDLGCODE: return DialogCode(Type(hwnd));
    case WM_NCHITTEST:
      // A group box lets the mouse through, so the controls it surrounds can be clicked.
      if (Type(hwnd) == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
      Redraw(hwnd, b, ODA_DRAWENTIRE);
      return r;
    }
    case WM_PAINT: Paint(hwnd, b); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE: Redraw(hwnd, b, ODA_DRAWENTIRE); return 0;
    case WM_SETFOCUS:
      Redraw(hwnd, b, ODA_FOCUS);
      if (WindowStyle(hwnd) & BS_NOTIFY) NotifyParent(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Losing the focus cancels a press by the space bar without a click. A press by the mouse
      // keeps its look, as the capture still decides how it ends.
      b.spaceDown = false;
      if (!b.tracking) SetPushed(hwnd, b, false);
      Redraw(hwnd, b, ODA_FOCUS);
      if (WindowStyle(hwnd) & BS_NOTIFY) NotifyParent(hwnd, BN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDBLCLK:
      // These types report a double click. The others fall through and treat it as a new press, so
      // fast clicks on a check box each change it.
      if (const UINT type = Type(hwnd); IsRadio(type) || type == BS_OWNERDRAW || (WindowStyle(hwnd) & BS_NOTIFY)) {
        NotifyParent(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (Type(hwnd) == BS_GROUPBOX) return 0;
      SetFocus(hwnd);
      // Moving the focus runs handlers that may destroy this window, and the record must not be
      // touched after that.
      if (!IsWindow(hwnd)) return 0;
      b.tracking = true;
      // Capture keeps moves and the release coming here when the mouse leaves the button.
      SetCapture(hwnd);
      SetPushed(hwnd, b, true);
      return 0;
    case WM_MOUSEMOVE:
      // Dragging off the button raises it and dragging back lowers it again, with the press still
      // held.
      if (b.tracking) SetPushed(hwnd, b, Inside(hwnd, lParam));
      return 0;
    case WM_LBUTTONUP: EndMousePress(hwnd, b, b.tracking && Inside(hwnd, lParam)); return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse, so the press is dropped without a click.
      if (b.tracking) {
        b.tracking = false;
        SetPushed(hwnd, b, false);
      }
      return 0;
    case WM_KEYDOWN:
      // Space is ignored during a mouse press, so two presses never overlap. Key repeats come here
      // again and change nothing.
      if (wParam == VK_SPACE && Type(hwnd) != BS_GROUPBOX && !b.tracking) {
        b.spaceDown = true;
        SetPushed(hwnd, b, true);
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wParam == VK_SPACE && b.spaceDown) {
        b.spaceDown = false;
        SetPushed(hwnd, b, false);
        Click(hwnd, b);
        return 0;
      }
      break;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterButton() { RegisterControlClass("Button", ControlProc<Button, Handle>, COLOR_3DFACE); }

ButtonInfo ButtonState(HWND button) {
  ButtonInfo info;
  Button* b = TableOf<Button>().Find(button);
  // A window with no button record yields the default values.
  if (!b) return info;
  info.type = Type(button);
  info.check = b->check;
  info.pushed = b->pushed;
  info.focused = b->focused;
  info.isDefault = info.type == BS_DEFPUSHBUTTON;
  info.text = OwnText(button);
  return info;
}

}  // namespace platform::ctl
