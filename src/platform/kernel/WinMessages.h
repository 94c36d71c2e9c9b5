#pragma once
// Windows, message queues and timers, with Win32's names and rules.
//
// A window handle is an opaque 32-bit id: a slot number in the low 16 bits,
// the slot's generation in the next 8 and the process part in the top 8 (0
// until the process joins the inter-program interfaces, then its number
// among the user's processes). A destroyed window's handle stays invalid
// even when its slot serves a new window (freed slots are reused oldest
// first, each time with the next generation), so handles may travel in
// 32-bit packet fields and, once the process has its number, name the
// window among all the user's processes.
//
// Each thread that creates a window, sends a message or asks for its queue
// has one queue. A thread takes, in this order: messages sent to its windows
// by other threads, posted messages (first in, first out), the quit request
// of PostQuitMessage, and last the timer that is due first. A thread blocked
// in SendMessage to another thread's window still serves messages sent to its
// own windows. When a thread that the platform started ends (EndThreadQueue)
// its windows are destroyed as DestroyWindow does, with WM_DESTROY and
// WM_NCDESTROY; a thread that the platform did not start has its windows
// freed without messages when it exits. Either way every message still sent
// to them returns 0.
#include "platform/kernel/WinTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};
typedef WNDCLASS* LPWNDCLASS;

struct CREATESTRUCT {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_MINIMIZE 0x20000000L
#define WS_ICONIC WS_MINIMIZE
#define WS_MAXIMIZE 0x01000000L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_TOPMOST 0x00000008L
#define CW_USEDEFAULT (static_cast<int>(0x80000000u))

#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)

#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
// Posted messages and timers only: sent messages wait and the thread's
// descriptors are not looked at, so that a peek costs no system call.
#define PM_QS_POSTMESSAGE 0x00980000u
#define QS_ALLINPUT 0x04FFu
#define MWMO_INPUTAVAILABLE 0x0004u
#define USER_TIMER_MINIMUM 0x0000000Au

#define HWND_MESSAGE (reinterpret_cast<HWND>(static_cast<INT_PTR>(-3)))
#define HWND_TOP (reinterpret_cast<HWND>(static_cast<INT_PTR>(0)))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<INT_PTR>(1)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<INT_PTR>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<INT_PTR>(-2)))

#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11

#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u
#define SWP_NOCOPYBITS 0x0100u
#define SWP_NOOWNERZORDER 0x0200u
#define SWP_NOSENDCHANGING 0x0400u
// Set in WM_WINDOWPOSCHANGED's flags when the client area kept its place or
// its size (then DefWindowProc sends no WM_MOVE, or no WM_SIZE).
#define SWP_NOCLIENTSIZE 0x0800u
#define SWP_NOCLIENTMOVE 0x1000u

// WM_SHOWWINDOW's lParam: 0 for ShowWindow itself, else why an owned window
// is hidden or shown with its owner.
#define SW_PARENTCLOSING 1
#define SW_PARENTOPENING 3

#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NCCALCSIZE 0x0083

struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x, y, cx, cy;
  UINT flags;
};
typedef WINDOWPOS* LPWINDOWPOS;

// WM_NCCALCSIZE with wParam TRUE: rgrc[0] is the new window rectangle (in
// the parent's client coordinates) and becomes the new client rectangle;
// rgrc[1] and rgrc[2] are the old window and client rectangles.
struct NCCALCSIZE_PARAMS {
  RECT rgrc[3];
  WINDOWPOS* lppos;
};
typedef NCCALCSIZE_PARAMS* LPNCCALCSIZE_PARAMS;

#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// The block that WM_COPYDATA's lParam points to. The receiver reads it only
// while it handles the message; the sender, blocked in SendMessage, keeps it.
struct COPYDATASTRUCT {
  ULONG_PTR dwData;
  DWORD cbData;
  LPVOID lpData;
};
typedef COPYDATASTRUCT* PCOPYDATASTRUCT;

ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, LPWNDCLASS wc);
int GetClassName(HWND hwnd, LPSTR buffer, int size);

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                    HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE instance, LPVOID param);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Only the thread that owns a window can destroy it (else ERROR_ACCESS_DENIED).
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// Top-level windows only; class and title compare without regard to case.
HWND FindWindow(LPCSTR className, LPCSTR title);
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
HWND GetParent(HWND hwnd);

LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
BOOL SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLength(HWND hwnd);
// The minimise and maximise commands set WS_MINIMIZE or WS_MAXIMIZE, the
// normal and restore commands clear both; SW_SHOW and SW_SHOWNA keep them.
// SW_SHOW (on a hidden window), SW_SHOWNORMAL, SW_RESTORE, SW_SHOWMAXIMIZED,
// SW_SHOWMINIMIZED and SW_SHOWDEFAULT activate a top-level window of the
// calling thread and bring it to the top; the others do not. Hiding the
// active window, or minimising it, passes the activation to its owner or
// the top-most other window of the thread. Minimising a window hides the
// windows it owns (WM_SHOWWINDOW FALSE, SW_PARENTCLOSING, answered by
// DefWindowProc) and restoring it shows them again (TRUE, SW_PARENTOPENING).
// A window made with WS_VISIBLE is shown with SW_SHOW after WM_CREATE.
BOOL ShowWindow(HWND hwnd, int command);
// Visible when it and its parents have WS_VISIBLE; an owned window (no
// WS_CHILD) answers its own state, whatever its owner's.
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);

// Geometry of hidden windows: there is no screen and no frame, so a window's
// client area is its whole rectangle, and a child's position is relative to
// its parent's top-left corner. CW_USEDEFAULT and negative sizes give 0.
// SetWindowPos sends WM_WINDOWPOSCHANGING (the handler may change the
// WINDOWPOS), WM_NCCALCSIZE when the size changed or with SWP_FRAMECHANGED
// (the answer is the client area; DefWindowProc takes off the frame), then
// WM_WINDOWPOSCHANGED, whose default sends WM_MOVE (the client area's
// origin) when it moved and WM_SIZE when its size or show state changed. At
// creation WM_NCCALCSIZE follows WM_NCCREATE, and WM_SIZE and WM_MOVE follow
// WM_CREATE. Without SWP_NOACTIVATE (or SWP_HIDEWINDOW) it activates a
// top-level window of the calling thread, before WM_WINDOWPOSCHANGED; child
// windows are never activated. Z-order is kept among siblings (GetTopWindow)
// with topmost windows above the others, owned windows above their owner.
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// The first child of parent in z-order; with a null parent, the top-level
// window on top.
HWND GetTopWindow(HWND parent);

// Activation is per thread: each thread has at most one active window, a
// top-level window of its own (a child activates its top-level window).
// The old active window gets WM_ACTIVATE WA_INACTIVE, the new one WA_ACTIVE
// (high word: whether it is minimised). A window of another thread cannot
// be activated (null, ERROR_ACCESS_DENIED).
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
// Puts the window on top of its siblings; a top-level window of the calling
// thread is also activated.
BOOL BringWindowToTop(HWND hwnd);
// The foreground window is one per process: the top-level window of the
// given one, brought to the top and, when it belongs to the calling thread,
// activated.
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();

// Callable from any thread; FALSE with ERROR_INVALID_WINDOW_HANDLE for a
// window that no longer exists. A null window posts to the calling thread.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL WaitMessage();
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exitCode);
BOOL InSendMessage();
DWORD GetMessageTime();
// Messages named by a text share one number, from 0xC000 up, per process;
// names compare without regard to case. Clipboard formats registered by name
// take their numbers from the same table, so one name gives one number in
// both; GetClipboardFormatName answers the name as first registered (the
// number of bytes copied, cut to fit), or 0 for a number that was never
// registered, the standard formats included.
UINT RegisterWindowMessage(LPCSTR name);
UINT RegisterClipboardFormat(LPCSTR name);
int GetClipboardFormatName(UINT format, LPSTR buffer, int size);

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_PENDATA 10
#define CF_RIFF 11
#define CF_WAVE 12
#define CF_UNICODETEXT 13
#define CF_ENHMETAFILE 14
#define CF_HDROP 15

// Waits for the objects (WinSync.h) or for input in the calling thread's
// queue; the answer for input is WAIT_OBJECT_0 + count.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, DWORD wakeMask);

// A window's timer replaces one of the same id. Without a window the answer
// is a new id (or the given id when it names a timer of this thread).
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT ms, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

namespace platform {

// Makes the calling thread's queue now (a thread gets one on first need).
void EnsureMessageQueue();
// Serves everything that is ready for the calling thread, without waiting:
// sent and posted messages and due timers; stops at a quit request, which
// stays pending. Answers the number of messages handled.
int PumpMessages();
// Messages other threads have sent to this thread that wait to be served.
int QueuedSentMessages();
// Serves the messages sent to this thread, and nothing else, without waiting.
void ServeSentMessages();
// Queues a message for hwnd's thread as if sent from another thread, and
// returns at once: the thread serves it wherever it serves sent messages
// (its loop, the waits of its own sends), in order with the others, also
// when it is the calling thread. answered runs on that thread with the
// procedure's answer, or with 0 on the thread that ends the queue first.
// FALSE, and answered never runs, when hwnd names no window here.
BOOL SendMessageNoWait(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::function<void(LRESULT)> answered);
// True once PostQuitMessage was called on this thread and not yet taken.
bool QuitPending();
// Whether a message posted to hwnd, with that number and wParam and a low
// word of lParam of lowLParam, still waits in its thread's queue. Any thread.
bool PostedMessageWaiting(HWND hwnd, UINT message, WPARAM wParam, WORD lowLParam);

// The next window made by CreateWindowEx on this thread is given to hook
// before its first message (the class library attaches its objects so).
using CreateHook = void (*)(HWND hwnd, void* context);
void SetCreateHook(CreateHook hook, void* context);

// The process part of the handles made from now on (1..255).
void SetWindowProcessPart(std::uint8_t part);
std::uint8_t WindowProcessPart();

// Windows of other processes, installed by the inter-program layer: send
// answers a message sent to a handle that names no window of this process
// (handled false: no such window anywhere); find answers a top-level window
// of another process when none of this process matches.
struct RemoteWindowOps {
  LRESULT (*send)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* handled);
  HWND (*find)(LPCSTR className, LPCSTR title);
};
void SetRemoteWindowOps(const RemoteWindowOps* ops);

// Thread start and end for threads that the platform starts: the queue is
// made for a thread id before the thread runs, so that messages can be
// posted to it at once; ending destroys the thread's windows.
DWORD AllocateThreadId();
void AdoptThreadId(DWORD threadId);
void PrepareThreadQueue(DWORD threadId);
// Drops the queue prepared for a thread that could not be started.
void DiscardThreadQueue(DWORD threadId);
// Runs body on a new detached thread; false when none could be made.
bool StartThread(std::function<void()> body);
// Tests: the next StartThread fails, as when the system has no more threads.
void FailNextThreadStart();
void EndThreadQueue();

// A suspended thread stops at its next queue call (or at WaitWhileSuspended)
// until resumed. Both answer the previous suspend count, or -1 when the
// thread has no queue.
int SuspendThreadQueue(DWORD threadId);
int ResumeThreadQueue(DWORD threadId);
void WaitWhileSuspended();

}  // namespace platform
namespace platform {

// The window manager's part in these calls; src/platform/wm installs it.
// Without it windows stay hidden, frameless and unpainted, as above.
struct WindowManagerHooks {
  // The widths of the frame around the client area of a window with these
  // styles (left, top, right, bottom).
  RECT (*nonClientInsets)(DWORD style, DWORD exStyle, bool child);
  // Messages the kernel's DefWindowProc does not handle; *handled false
  // leaves its answer, 0.
  LRESULT (*defWindowProc)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* handled);
  // A message made only when the thread's queue is otherwise empty
  // (WM_NCPAINT, WM_PAINT), taken before the timers. Called with the
  // thread's queue locked: it may not post, send or wait.
  bool (*takeIdle)(DWORD threadId, HWND filter, UINT filterMin, UINT filterMax, bool remove, MSG* out);
  void (*created)(HWND hwnd);
  // After SetWindowPos or ShowWindow changed the window; oldRect is its
  // window rectangle before, in screen coordinates.
  void (*changed)(HWND hwnd, const RECT& oldRect, bool wasVisible);
  // Before a window's handle is freed, after WM_NCDESTROY.
  void (*destroyed)(HWND hwnd);
};
void SetWindowManagerHooks(const WindowManagerHooks* hooks);
const WindowManagerHooks* WindowManager();
// Wakes the thread's wait for messages (a paint became due).
void WakeThreadQueue(DWORD threadId);
// Key states as GetKeyboardState gives them: bit 0x80 down, bit 1 toggled.
using KeyboardState = std::array<BYTE, 256>;
// Posts an input message (keys, mouse buttons) made with the given key
// state. When the window's thread takes it from its queue, that state
// becomes the thread's input state, which GetKeyState answers: the state
// as of the message being handled, not as of now.
BOOL PostInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const KeyboardState& keys);
// The calling thread's input state (all up before its first input message).
KeyboardState ThreadKeyboardState();

// The windows with this parent (null: the top-level windows), top first.
std::vector<HWND> ChildrenInZOrder(HWND parent);
// The first of them (top first) whose id is id, or null: one look at the
// registry, without listing them.
HWND ChildWithId(HWND parent, LONG id);
// For a window that shows: the screen rectangles of its siblings above it
// that show, but for children with an extended style of seeThrough (what
// covers it among them), and of its own children that show. One look at
// the registry each.
std::vector<RECT> CoveringSiblingRects(HWND hwnd, DWORD seeThrough);
std::vector<RECT> ShownChildRects(HWND parent);
// The child windows above a child window, top first, that show and have an
// extended style of exStyle; one look at the registry.
std::vector<HWND> ShownSiblingsAbove(HWND hwnd, DWORD exStyle);
// The listings of a parent's children (the four above) made in this process.
long long ChildListings();
// Whether a window's parent, or theirs up through the WS_CHILD windows, is
// being destroyed: the window then goes with it.
bool ParentBeingDestroyed(HWND hwnd);
// A window's client area in window coordinates (its top-left is 0, 0), as
// the window answered WM_NCCALCSIZE; empty for no window.
RECT ClientAreaInWindow(HWND hwnd);
// A window's rectangle on the screen and its client area there, either
// left out when null; one look at the registry. Empty for no window, which
// fails as GetWindowRect does.
void ScreenRects(HWND hwnd, RECT* window, RECT* client);
// Whether hwnd is a child of parent, or a child of one of its children and
// so on down through the WS_CHILD windows; one look at the registry.
bool ChildOf(HWND parent, HWND hwnd);

}  // namespace platform
