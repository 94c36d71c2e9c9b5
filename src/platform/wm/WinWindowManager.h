#pragma once
// The window manager: a screen of 1024 x 768 pixels at 96 dpi (by
// default), window frames and captions drawn by us, hit testing, mouse and
// keyboard routing with capture, focus and activation, double clicks, the
// move and size loop, and the system metrics.
//
// Mouse input reaches a window in Win32's order: WM_NCHITTEST first, then
// WM_SETCURSOR, then the mouse message (client coordinates for the client
// area, screen coordinates and the hit code for the frame). Coordinates in
// an LPARAM are read with sign extension (GET_X_LPARAM), so positions left
// of or above the screen stay negative.
#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/WinGdi.h"
#include "platform/kernel/WinMessages.h"

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800

#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_NOPARENTNOTIFY 0x00000004L

// Messages of the window manager.
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_MOUSEACTIVATE 0x0021
#define WM_CANCELMODE 0x001F
#define WM_CAPTURECHANGED 0x0215
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_SIZING 0x0214
#define WM_MOVING 0x0216
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_SYNCPAINT 0x0088

// Hit codes.
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20

#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70

// Sign-extended coordinates of a mouse message's LPARAM.
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))
struct POINTS {
  SHORT x;
  SHORT y;
};
#define MAKEPOINTS(l) (POINTS{static_cast<SHORT>(LOWORD(l)), static_cast<SHORT>(HIWORD(l))})

struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};
typedef MINMAXINFO* LPMINMAXINFO;

// System metrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CMOUSEBUTTONS 43
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXSMSIZE 52
#define SM_CYSMSIZE 53
#define SM_CXMENUSIZE 54
#define SM_CYMENUSIZE 55
#define SM_CXMAXTRACK 59
#define SM_CYMAXTRACK 60
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXDRAG 68
#define SM_CYDRAG 69
int GetSystemMetrics(int index);

#define SPI_GETWORKAREA 0x0030
#define SPI_SETWORKAREA 0x002F
#define SPI_GETDRAGFULLWINDOWS 0x0026
BOOL SystemParametersInfo(UINT action, UINT param, LPVOID data, UINT winIni);
UINT GetDoubleClickTime();

// The tree.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
HWND GetWindow(HWND hwnd, UINT command);
HWND GetDesktopWindow();
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL IsChild(HWND parent, HWND hwnd);
// Moves a window under another parent, keeping its position in the new
// parent's client coordinates and putting it on top of its new siblings;
// both places are repainted. Answers the old parent (null on failure, or
// when the window had none).
HWND SetParent(HWND hwnd, HWND parent);
HWND GetAncestorTopLevel(HWND hwnd);

BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
HWND WindowFromPoint(POINT point);
HWND ChildWindowFromPoint(HWND parent, POINT point);
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);

// Input state.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND hwnd);
HWND GetFocus();
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
SHORT GetKeyState(int key);
SHORT GetAsyncKeyState(int key);
// The cursor position when the last input message was made.
DWORD GetMessagePos();

// Deferred positioning: the moves are made together by EndDeferWindowPos.
ZEL_DECLARE_HANDLE(HDWP);
HDWP BeginDeferWindowPos(int count);
HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL EndDeferWindowPos(HDWP info);

namespace platform {

// Starts the window manager (the first window call of a display backend
// does so); windows made before keep their hidden-window geometry.
void StartWindowManager(int width = 1024, int height = 768);
bool WindowManagerStarted();

// What a display backend gives the window manager: a modal loop of ours
// (the move and size loop, dialogs, message boxes) calls waitInput when
// its thread has nothing to do; false ends the loop (no more input will
// come, e.g. a test without a script for it).
struct DisplayOps {
  bool (*waitInput)(void* context);
  void* context;
  // Something a host window of the desktop shows has changed: a window was
  // made, shown, moved or destroyed, a DC drew, the activation, capture or
  // cursor changed. Any thread, no lock held; the backend catches up later
  // on its own thread.
  void (*changed)(void* context) = nullptr;
};
void SetDisplayOps(const DisplayOps& ops);
// Tells the display backend that something it shows has changed.
void NotifyDisplay();
// The parts of the screen drawn on since the last call (screen
// coordinates), for the backend to present; all of it after the desktop
// overlay was drawn on.
gdi::Region TakeScreenDamage();
// The position SetCursorPos last asked for, once, for the backend to move
// the desktop's pointer to.
bool TakeCursorWarp(POINT* at);
// Runs one round of a modal loop of ours: dispatches what is ready, or
// waits for input through the display. False when the loop must end.
bool ModalLoopStep(HWND owner);

// Input as a display backend reports it, in screen coordinates: routed to
// the windows through hit testing, capture and focus.
enum class MouseButton { Left, Right, Middle };
void InjectMouseMove(POINT screen);
void InjectMouseButton(MouseButton button, bool down, POINT screen);
// A key with the modifiers held; down and up. Character input follows the
// key down as WM_CHAR. While Alt is held (and Ctrl is not) keys go as
// WM_SYSKEYDOWN and WM_SYSKEYUP and characters as WM_SYSCHAR, with the
// context code (bit 29 of lParam) set.
void InjectKey(UINT vk, bool down);
void InjectChar(char32_t character);

}  // namespace platform
