/*
 * Docks a dialog to a screen edge as a shell app bar, or lets it float. Nearly every change of
 * place, from a drag, a shell notice, an option or showing and hiding, ends in SetEdge, which
 * registers the place with the shell, moves the window and tells other programs. m_state.edge is
 * the edge in force, m_dragEdge the one a drag proposes, and m_hiddenEdge the one to return to, as
 * a hidden bar gives up its registration. A timer drives the slide to a new place, the auto-hide
 * and the late DDE notice.
 */
#include "ui/BCAppBarDialog.h"

#include <algorithm>
#include <cstring>

#include "core/BCEventQueues.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCMainWindowSeam.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "platform/display/AppBar.h"
#include "platform/gdi/WinGdi.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinWindowManager.h"

namespace {

constexpr UINT kPlaceFlags = SWP_NOZORDER | SWP_NOACTIVATE;
constexpr UINT kKeepFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

void Place(HWND window, const RECT& r, UINT flags) {
  SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
}

// With the buttons swapped, the primary one is the physical right button. GetKeyState is negative
// while the key is down.
bool PrimaryButtonDown() {
  return GetKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) < 0;
}

// The halves are signed: left of or above the primary screen's origin a coordinate is negative, so
// 0xFFF6 must read as -10, not 65526.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// The code other programs are told: 1 right, 2 left, 3 top, 4 bottom, 0
// floating or not registered.
int DockingCode(int edge) {
  switch (edge) {
    case ABE_RIGHT: return 1;
    case ABE_LEFT: return 2;
    case ABE_TOP: return 3;
    case ABE_BOTTOM: return 4;
    default: return 0;
  }
}

// Only floating, left and right have names of their own. A bar at the top or bottom is written as
// "None", which LoadState turns down.
const char* StateName(int edge) {
  switch (edge) {
    case kEdgeFloating: return "Floating";
    case ABE_LEFT: return "LeftBar";
    case ABE_RIGHT: return "RightBar";
    default: return "None";
  }
}

// The edge a saved "State" names, or kEdgeNone for any other text.
int EdgeNamed(const char* name) {
  for (int edge : {kEdgeFloating, static_cast<int>(ABE_LEFT), static_cast<int>(ABE_RIGHT)})
    if (std::strcmp(name, StateName(edge)) == 0) return edge;
  return kEdgeNone;
}

bool Within(LONG v, LONG low, LONG high) { return v >= low && v <= high; }

// Straight-line movement: from 0 to 200 with half of kSlideMs gone gives 100. The product is taken
// in 64 bits so that it can't overflow.
LONG Toward(LONG from, LONG to, DWORD elapsed) {
  return from + static_cast<LONG>((static_cast<long long>(to - from) * elapsed) / kSlideMs);
}

}  // namespace

// Raises a window without activating it. Going topmost first lifts it over the other windows;
// taking that away again leaves it at the head of the ordinary ones instead of permanently above
// them.
void BringWindowForward(HWND window, bool stayOnTop) {
  if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOWNA);
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, kKeepFlags);
  if (!stayOnTop) SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, kKeepFlags);
}

BEGIN_MESSAGE_MAP(BCAppBarDialog, CDialog)
  ON_MESSAGE(WM_CREATE, OnCreateBar)
  ON_MESSAGE(WM_DESTROY, OnDestroyBar)
  ON_MESSAGE(WM_WINDOWPOSCHANGED, OnWindowPosChanged)
  ON_MESSAGE(WM_ACTIVATE, OnActivateBar)
  ON_MESSAGE(WM_ENTERSIZEMOVE, OnEnterSizeMove)
  ON_MESSAGE(WM_MOVING, OnMoving)
  ON_MESSAGE(WM_EXITSIZEMOVE, OnExitSizeMove)
  ON_MESSAGE(WM_NCHITTEST, OnNcHitTest)
  ON_MESSAGE(WM_NCPAINT, OnNcPaintBar)
  ON_MESSAGE(WM_NCACTIVATE, OnNcPaintBar)
  ON_MESSAGE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
  ON_MESSAGE(WM_NCMOUSEMOVE, OnNcMouseMove)
  ON_MESSAGE(WM_NCLBUTTONUP, OnNcLButtonUp)
  ON_MESSAGE(WM_SHOWWINDOW, OnShowBar)
  ON_MESSAGE(WM_TIMER, OnBarTimer)
  ON_MESSAGE(WM_GETMINMAXINFO, OnGetMinMaxInfo)
  ON_MESSAGE(WM_TRAY_NOTIFY, OnTrayNotify)
  ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayChanged)
  ON_MESSAGE(WM_SETTINGCHANGE, OnDisplayChanged)
END_MESSAGE_MAP()

BCAppBarDialog::BCAppBarDialog(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_notifyMessage(RegisterWindowMessage("AppBarNotify")) {
  // The starting point for OnAppBarNotify, which finds what changed by comparing with the last
  // state seen.
  APPBARDATA data{};
  data.cbSize = sizeof data;
  m_shellState = static_cast<DWORD>(SHAppBarMessage(ABM_GETSTATE, &data));
}

BCAppBarDialog::~BCAppBarDialog() { delete m_tray; }

// Sends one app bar message for this window. A rectangle goes both ways: the shell may adjust it,
// and the result is copied back to the caller.
UINT_PTR BCAppBarDialog::AppBarMessage(DWORD message, UINT edge, LPARAM lParam, RECT* rect) {
  APPBARDATA data{};
  data.cbSize = sizeof data;
  data.hWnd = m_hWnd;
  data.uCallbackMessage = m_notifyMessage;
  data.uEdge = edge;
  if (rect) data.rc = *rect;
  data.lParam = lParam;
  UINT_PTR result = SHAppBarMessage(message, &data);
  if (rect) *rect = data.rc;
  return result;
}

// Picks the edge for a point. With kDockFloatWithCtrl, the middle of the work area floats and only
// a margin one scroll bar wide docks: on a work area from 0 to 1024 with 17 pixel scroll bars, x
// from 17 to 1007 floats. Only the axes that the options allow are tested.
int BCAppBarDialog::GetEdgeFromPoint(DWORD options, int x, int y) const {
  if (options & kDockFloatWithCtrl) {
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    if (options & kDockLeftRight) InflateRect(&work, -GetSystemMetrics(SM_CXVSCROLL), 0);
    if (options & kDockTopBottom) InflateRect(&work, 0, -GetSystemMetrics(SM_CYHSCROLL));
    if (!(options & (kDockLeftRight | kDockTopBottom))) return kEdgeFloating;
    if ((options & kDockLeftRight) && Within(x, work.left, work.right)) return kEdgeFloating;
    if ((options & kDockTopBottom) && Within(y, work.top, work.bottom)) return kEdgeFloating;
  }
  // The screen's diagonals divide it into four triangles, one for each edge; scaling by the
  // screen's sides makes up for its shape. On 1024 x 768 the point (800, 50) has dx 288 and dy
  // -334: 768 * 288 = 221184 is below 1024 * 334 = 342016, so it belongs to the top.
  const long long dx = x - ScreenWidth() / 2, dy = y - ScreenHeight() / 2;
  if ((options & kDockTopBottom) &&
      (!(options & kDockLeftRight) || ScreenHeight() * std::llabs(dx) < ScreenWidth() * std::llabs(dy)))
    return dy < 0 ? ABE_TOP : ABE_BOTTOM;
  return dx < 0 ? ABE_LEFT : ABE_RIGHT;
}

int BCAppBarDialog::GetEdgeFromCursor() const {
  // Under this option a held Ctrl key floats the bar wherever the pointer is.
  if ((m_options & kDockFloatWithCtrl) && GetKeyState(VK_CONTROL) < 0) return kEdgeFloating;
  POINT at{};
  GetCursorPos(&at);
  return GetEdgeFromPoint(m_options, at.x, at.y);
}

void BCAppBarDialog::QueryPos(int edge, RECT* rect) {
  *rect = RECT{0, 0, ScreenWidth(), ScreenHeight()};
  // The shell cuts the full screen down to what other bars leave free. The thickness is then
  // measured from the docked side: if 0, 0, 1024, 738 comes back for the left edge and dockSize is
  // 200, the bar gets 0, 0, 200, 738.
  AppBarMessage(ABM_QUERYPOS, static_cast<UINT>(edge), 0, rect);
  switch (edge) {
    case ABE_LEFT: rect->right = rect->left + m_state.dockSize[ABE_LEFT]; break;
    case ABE_TOP: rect->bottom = rect->top + m_state.dockSize[ABE_TOP]; break;
    case ABE_RIGHT: rect->left = rect->right - m_state.dockSize[ABE_RIGHT]; break;
    default: rect->top = rect->bottom - m_state.dockSize[ABE_BOTTOM]; break;
  }
}

// Puts the bar on an edge, floats it or takes it off the shell's list, and may be called again
// with the same edge to refresh its place and order. Only a real change is announced to other
// programs.
void BCAppBarDialog::SetEdge(int edge) {
  StopSlide();  // the newest placement wins
  const bool changed = edge != m_state.edge;
  m_state.edge = edge;
  if (edge == kEdgeFloating) {
    RECT none{};
    // An empty rectangle gives back the reserved screen space while the bar stays registered.
    AppBarMessage(ABM_SETPOS, ABE_LEFT, 0, &none);
    if (!IsRectEmpty(&m_state.floating)) Place(m_hWnd, m_state.floating, kPlaceFlags);
  } else if (edge == kEdgeNone) {
    AppBarMessage(ABM_REMOVE, 0, 0, nullptr);
  } else {
    RECT dock;
    QueryPos(m_dragEdge >= 0 ? m_dragEdge : edge, &dock);
    // The space is reserved at once, at the final place; only the window itself takes time to
    // slide there.
    AppBarMessage(ABM_SETPOS, static_cast<UINT>(edge), 0, &dock);
    SlideTo(dock);
  }
  HWND order = HWND_NOTOPMOST;
  // A full-screen program must not be covered, so even an always-on-top bar goes to the bottom
  // while one runs.
  if (m_state.alwaysOnTop) order = m_fullScreenApp ? HWND_BOTTOM : HWND_TOPMOST;
  ::SetWindowPos(m_hWnd, order, 0, 0, 0, 0, kKeepFlags);
  AppBarMessage(ABM_ACTIVATE, 0, 0, nullptr);
  OnEdgeChanged(0, edge);
  if (changed) {
    MsgAPINotify_AppBarStateChange(DockingCode(m_state.edge));
    // Starts the count that OnBarTimer takes up.
    m_ddeNoticeTicks = 1;
  }
}

// During a drag the proposed edge comes first, so that a refresh from the shell doesn't pull the
// bar back to the old one.
void BCAppBarDialog::ApplyEdge() { SetEdge(m_dragEdge != kEdgeNone ? m_dragEdge : m_state.edge); }

void BCAppBarDialog::SlideTo(const RECT& target) {
  RECT now{};
  GetWindowRect(&now);
  BOOL full = FALSE;
  SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
  // Without full-window dragging, or with no distance to go, the bar jumps there and no timer is
  // started.
  if (!full || EqualRect(&now, &target)) {
    Place(m_hWnd, target, kPlaceFlags);
    return;
  }
  m_slideFrom = now;
  m_slideTo = target;
  m_slideStart = GetTickCount();
  m_slideTimer = SetTimer(kSlideTimer, kSlideStepMs);
}

void BCAppBarDialog::StopSlide() {
  if (m_slideTimer) KillTimer(kSlideTimer);
  m_slideTimer = 0;
}

void BCAppBarDialog::SlideStep() {
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
  const DWORD elapsed = GetTickCount() - m_slideStart;
  RECT r = m_slideTo;
  if (elapsed < kSlideMs) {
    r = RECT{Toward(m_slideFrom.left, m_slideTo.left, elapsed), Toward(m_slideFrom.top, m_slideTo.top, elapsed),
             Toward(m_slideFrom.right, m_slideTo.right, elapsed),
             Toward(m_slideFrom.bottom, m_slideTo.bottom, elapsed)};
  } else {
    // The last step uses the target itself, so a late tick can't overshoot.
    StopSlide();
  }
  Place(m_hWnd, r, kPlaceFlags | SWP_FRAMECHANGED);
  ::UpdateWindow(m_hWnd);
}

void BCAppBarDialog::SetDockOptions(int autoHide, int alwaysOnTop, int edge) {
  m_state.autoHide = autoHide ? 1 : 0;
  m_state.alwaysOnTop = alwaysOnTop ? 1 : 0;
  if (IsWindowVisible()) {
    if (edge != kEdgeNone) m_state.edge = edge;
    ApplyEdge();
  } else if (edge != kEdgeNone) {
    // A hidden bar isn't placed; OnShowBar uses this edge when it registers the bar again.
    m_hiddenEdge = edge;
  }
}

void BCAppBarDialog::SetState(const BCAppBarState& state) {
  // Copies no more than either side holds: fields beyond the caller's stated size keep their
  // values. The copy also overwrites the size field, so it is set again afterwards.
  std::memcpy(&m_state, &state, std::min<size_t>(sizeof m_state, state.size));
  m_state.size = sizeof m_state;
  if (m_hWnd) ApplyEdge();
}

void BCAppBarDialog::BringToFront() { BringWindowForward(m_hWnd, m_state.alwaysOnTop != 0); }

BOOL BCAppBarDialog::SetTrayIcon(HICON icon, const char* tip) { return m_tray ? m_tray->SetIcon(icon, tip) : FALSE; }

// Takes over the taskbar's auto-hide and on-top settings, each only if it is marked in changed and
// the matching option asks to follow it. The bar is placed once at the end, however many were
// taken.
void BCAppBarDialog::ApplyShellState(DWORD changed, DWORD state) {
  bool taken = false;
  const DWORD autoHide = (state & ABS_AUTOHIDE) ? 1 : 0, onTop = (state & ABS_ALWAYSONTOP) ? 1 : 0;
  if ((changed & ABS_AUTOHIDE) && (m_options & kDockAutoHideFollowsTaskbar) && m_state.autoHide != autoHide) {
    m_state.autoHide = autoHide;
    taken = true;
  }
  if ((changed & ABS_ALWAYSONTOP) && (m_options & kDockOnTopFollowsTaskbar)) {
    m_state.alwaysOnTop = onTop;
    taken = true;
  }
  if (taken) ApplyEdge();
}

void BCAppBarDialog::OnEdgeChanged(int, int) {}

void BCAppBarDialog::OnFullScreenApp(int on) {
  // Kept because SetEdge reads it each time it chooses the window's order.
  m_fullScreenApp = on;
  ApplyEdge();
}

void BCAppBarDialog::OnPosChanged() {
  // Another bar has moved, so a docked one asks for its place again. A floating or auto-hiding bar
  // stays where it is.
  if (m_state.edge != kEdgeFloating && !m_state.autoHide) ApplyEdge();
}

void BCAppBarDialog::OnStateChange(DWORD changed, DWORD state) { ApplyShellState(changed, state); }

void BCAppBarDialog::OnWindowArrange(int) {}

LRESULT BCAppBarDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The number of a registered message is known only at run time. Zero means that the registration
  // failed, and must not match, since WM_NULL is 0 too.
  if (message == m_notifyMessage && m_notifyMessage) return OnAppBarNotify(wParam, lParam);
  return CDialog::WindowProc(message, wParam, lParam);
}

LRESULT BCAppBarDialog::OnAppBarNotify(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case ABN_STATECHANGE: {
      DWORD now = static_cast<DWORD>(AppBarMessage(ABM_GETSTATE, 0, 0, nullptr));
      // Exclusive or leaves the bits that differ: from 2 (on top) to 3 (on top and auto-hide)
      // gives 1, auto-hide alone.
      DWORD changed = (now ^ m_shellState) & (ABS_AUTOHIDE | ABS_ALWAYSONTOP);
      m_shellState = now;
      OnStateChange(changed, now);
      break;
    }
    case ABN_POSCHANGED: OnPosChanged(); break;
    case ABN_FULLSCREENAPP: OnFullScreenApp(static_cast<int>(lParam)); break;
    case ABN_WINDOWARRANGE: OnWindowArrange(static_cast<int>(lParam)); break;
    default: break;
  }
  return 0;
}

LRESULT BCAppBarDialog::OnCreateBar(WPARAM, LPARAM) {
  if (Default() == -1) return -1;
  // Registration comes before ApplyShellState, which may call SetEdge and so ask the shell for a
  // place. Both flags are passed as changed, so that the bar starts out with the taskbar's
  // settings.
  AppBarMessage(ABM_NEW, 0, 0, nullptr);
  ApplyShellState(ABS_AUTOHIDE | ABS_ALWAYSONTOP, m_shellState);
  HDC screen = ::GetDC(nullptr);
  // 120 dots per inch is the 125% setting; CaptionButtonRect uses a taller button for it.
  m_largeFonts = GetDeviceCaps(screen, LOGPIXELSX) == 120;
  ::ReleaseDC(nullptr, screen);
  m_tray = new BCTrayIcon(kTrayIconId);
  m_tray->Bind(m_hWnd, WM_TRAY_NOTIFY);
  return 0;
}

LRESULT BCAppBarDialog::OnDestroyBar(WPARAM, LPARAM) {
  LRESULT result = Default();
  StopSlide();
  // The shell must hear of the removal while m_hWnd still names this window.
  if (Registered()) SetEdge(kEdgeNone);
  delete m_tray;  // the icon goes with the window
  // Keeps the destructor from deleting it twice, and makes OnTrayNotify and SetTrayIcon do nothing
  // from here on.
  m_tray = nullptr;
  return result;
}

LRESULT BCAppBarDialog::OnWindowPosChanged(WPARAM, LPARAM) {
  LRESULT result = Default();
  // Sent after the default handling, as the shell expects app bars to report their moves.
  AppBarMessage(ABM_WINDOWPOSCHANGED, 0, 0, nullptr);
  return result;
}

LRESULT BCAppBarDialog::OnActivateBar(WPARAM, LPARAM) {
  LRESULT result = Default();
  AppBarMessage(ABM_ACTIVATE, 0, 0, nullptr);
  return result;
}

LRESULT BCAppBarDialog::OnEnterSizeMove(WPARAM, LPARAM) {
  // Starting from the present edge means that a resize without a move ends on the same edge, which
  // is how OnExitSizeMove knows it.
  m_dragEdge = m_state.edge;
  m_sizeMove = true;
  return Default();
}

LRESULT BCAppBarDialog::OnMoving(WPARAM, LPARAM lParam) {
  // Only the user's own drag docks or floats the bar: a move that another
  // program or the desktop made outside the move loop stays where it was
  // put, whatever the pointer is over.
  if (!m_sizeMove) return Default();
  RECT* proposed = reinterpret_cast<RECT*>(lParam);
  const int edge = GetEdgeFromCursor();
  // Leaving a docked edge, the bar takes its remembered floating size, centred under the pointer
  // with its top there: at x 500 a width of 301 runs from 350 to 651. Adding w back, rather than w
  // / 2, keeps odd widths whole.
  if (m_dragEdge >= 0 && edge == kEdgeFloating) {
    POINT at{};
    GetCursorPos(&at);
    const LONG w = m_state.floating.right - m_state.floating.left;
    const LONG h = m_state.floating.bottom - m_state.floating.top;
    *proposed = RECT{at.x - w / 2, at.y, at.x - w / 2 + w, at.y + h};
  }
  m_dragEdge = edge;
  // Over an edge the dragged rectangle becomes the docked one, so the user sees where the bar
  // would land.
  if (edge >= 0) QueryPos(edge, proposed);
  OnEdgeChanged(1, edge);
  return TRUE;
}

LRESULT BCAppBarDialog::OnExitSizeMove(WPARAM, LPARAM) {
  if (!m_sizeMove) return Default();
  m_sizeMove = false;
  const int final = m_dragEdge;
  // Cleared before SetEdge, so that later calls to ApplyEdge go by m_state.edge again.
  m_dragEdge = kEdgeNone;
  RECT now{};
  GetWindowRect(&now);
  // The same docked edge as before means the bar was resized, and its new thickness is kept for
  // that edge.
  if (final == m_state.edge && final >= 0)
    m_state.dockSize[final] = (final == ABE_LEFT || final == ABE_RIGHT) ? now.right - now.left : now.bottom - now.top;
  // A bar that already floated stores its whole new rectangle. One coming off an edge only moves
  // the stored one: 100, 100, 400, 300 with the window now at 250, 50 becomes 250, 50, 550, 250.
  if (final == kEdgeFloating) {
    if (m_state.edge == kEdgeFloating)
      m_state.floating = now;
    else
      OffsetRect(&m_state.floating, now.left - m_state.floating.left, now.top - m_state.floating.top);
  }
  SetEdge(final);
  return Default();
}

// Gives the button in window coordinates, as DrawCaptionButton needs them; OnNcHitTest shifts it
// to the screen. With a width of 300, a frame of 4 and unscaled sizes it runs from 266 to 279.
RECT BCAppBarDialog::CaptionButtonRect() const {
  RECT window{};
  GetWindowRect(&window);
  const int width = window.right - window.left;
  const int frameX = GetSystemMetrics(SM_CXFRAME), top = GetSystemMetrics(SM_CYFRAME) + 2;
  // Left of the close box, both as wide as the display's resolution asks.
  return RECT{width - frameX - platform::ScaleToDpiStep(30), top, width - frameX - platform::ScaleToDpiStep(17),
              top + (m_largeFonts ? 15 : platform::ScaleToDpiStep(11))};
}

void BCAppBarDialog::DrawCaptionButton(bool pressed) {
  RECT button = CaptionButtonRect();
  HDC dc = ::GetWindowDC(m_hWnd);
  ::DrawFrameControl(dc, &button, DFC_CAPTION, DFCS_CAPTIONMIN | (pressed ? DFCS_PUSHED : 0));
  ::ReleaseDC(m_hWnd, dc);
}

LRESULT BCAppBarDialog::OnNcHitTest(WPARAM, LPARAM lParam) {
  POINT at = PointOf(lParam);
  RECT window{};
  GetWindowRect(&window);
  RECT button = CaptionButtonRect();
  OffsetRect(&button, window.left, window.top);
  // Tested before the default handling, which knows nothing of this extra button.
  if (PtInRect(&button, at)) return HTMINBUTTON;
  LRESULT hit = Default();
  // With the primary button down the client area passes for the caption, so the bar can be dragged
  // by any bare part of it.
  if (hit == HTCLIENT && PrimaryButtonDown()) hit = HTCAPTION;
  const int edge = m_state.edge != kEdgeNone ? m_state.edge : m_dragEdge;
  // From here on the bar is docked and the hit is on a sizing border. Only the side facing the
  // screen's middle may resize it; the others become a plain border. On a left bar a corner right
  // of the client area therefore counts as HTRIGHT.
  if (edge == kEdgeFloating || edge == kEdgeNone || hit < HTLEFT || hit > HTBOTTOMRIGHT) return hit;
  RECT client{};
  GetClientRect(&client);
  POINT topLeft{client.left, client.top}, bottomRight{client.right, client.bottom};
  ::ClientToScreen(m_hWnd, &topLeft);
  ::ClientToScreen(m_hWnd, &bottomRight);
  client = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  switch (edge) {
    case ABE_LEFT: return at.x >= client.right ? HTRIGHT : HTBORDER;
    case ABE_TOP: return at.y >= client.bottom ? HTBOTTOM : HTBORDER;
    case ABE_RIGHT: return at.x < client.left ? HTLEFT : HTBORDER;
    default: return at.y < client.top ? HTTOP : HTBORDER;
  }
}

LRESULT BCAppBarDialog::OnNcPaintBar(WPARAM, LPARAM) {
  LRESULT result = Default();
  // Drawn last, because the default handling paints the caption over it.
  DrawCaptionButton(false);
  return result;
}

LRESULT BCAppBarDialog::OnNcLButtonDown(WPARAM wParam, LPARAM) {
  if (wParam != HTMINBUTTON) return Default();
  m_captionPressed = true;
  DrawCaptionButton(true);
  // The default handling is skipped, as it would start the system's own tracking of a minimize
  // button.
  return 0;
}

LRESULT BCAppBarDialog::OnNcMouseMove(WPARAM wParam, LPARAM) {
  if (m_captionPressed) {
    // Once the pointer leaves the button or the press ends, the pressed look is gone for good;
    // coming back doesn't restore it.
    m_captionPressed = wParam == HTMINBUTTON && PrimaryButtonDown();
    DrawCaptionButton(m_captionPressed);
  }
  return Default();
}

LRESULT BCAppBarDialog::OnNcLButtonUp(WPARAM wParam, LPARAM) {
  m_captionPressed = false;
  DrawCaptionButton(false);
  if (wParam != HTMINBUTTON) return Default();
  // The button hides the bar rather than minimizing it, and OnShowBar then remembers the edge and
  // unregisters.
  ShowWindow(SW_HIDE);
  return 0;
}

LRESULT BCAppBarDialog::OnShowBar(WPARAM show, LPARAM status) {
  if (show)
    StatsWindowOpened(this, 0);
  else
    StatsWindowClosed(this);
  // Status 0 means that ShowWindow was called; other values come from changes to the owner or
  // other windows and leave the registration alone.
  if (status == 0) {
    if (!show) {
      // Saved first, since SetEdge overwrites m_state.edge with kEdgeNone.
      m_hiddenEdge = m_dragEdge != kEdgeNone ? m_dragEdge : m_state.edge;
      SetEdge(kEdgeNone);
    } else if (!Registered()) {
      AppBarMessage(ABM_NEW, 0, 0, nullptr);
      SetEdge(m_hiddenEdge);
    }
  }
  return Default();
}

LRESULT BCAppBarDialog::OnBarTimer(WPARAM id, LPARAM) {
  if (id == kSlideTimer) {
    if (m_slideTimer) SlideStep();
    return 0;
  }
  // The DDE clients hear of a new edge on the fourth tick after it.
  if (m_ddeNoticeTicks && m_ddeNoticeTicks++ > 3) {
    // SetEdge set the count to 1; three ticks raise it to 4, and the next one finds it above 3. A
    // newer edge change starts the count again.
    ZELDDENotify_AppBarStateChange(DockingCode(m_state.edge));
    m_ddeNoticeTicks = 0;
  }
  if (id == kAppBarTickTimer && ::GetActiveWindow() != m_hWnd) {
    const bool visible = IsWindowVisible() != FALSE;
    if (visible && m_state.edge != kEdgeNone && m_state.autoHide) {
      if (!g_CurrentOwner) return 0;
      m_idle += kAppBarTickMs;
      // The owner's time is in seconds: 5 hides the bar once 5000 ms of ticks have added up while
      // it wasn't the active window.
      if (m_idle >= static_cast<DWORD>(g_CurrentOwner->m_autoHideTime) * 1000) {
        ShowWindow(SW_HIDE);
        m_idle = 0;
      }
      return 0;
    }
    if (!visible && (m_hiddenEdge == ABE_LEFT || m_hiddenEdge == ABE_RIGHT) && m_state.autoHide) {
      // A hidden window keeps its rectangle, so the bar comes back when the pointer touches a thin
      // strip along its outer side. For a left bar from 0 to 200 and a strip of 4, that is x 0 to
      // 3.
      POINT at = PointOf(static_cast<LPARAM>(GetMessagePos()));
      RECT strip{};
      GetWindowRect(&strip);
      const int width = GetSystemMetrics(SM_CXDOUBLECLK);
      if (m_hiddenEdge == ABE_LEFT)
        strip.right = strip.left + width;
      else
        strip.left = strip.right - width;
      if (PtInRect(&strip, at)) ShowWindow(SW_SHOW);
    }
  }
  // Reached when the bar is active, hidden or not auto-hiding, so the idle time has to build up
  // afresh.
  m_idle = 0;
  return Default();
}

LRESULT BCAppBarDialog::OnGetMinMaxInfo(WPARAM, LPARAM lParam) {
  if (m_state.edge == ABE_LEFT || m_state.edge == ABE_RIGHT)
    reinterpret_cast<MINMAXINFO*>(lParam)->ptMaxTrackSize.x = ScreenWidth() / 2;
  return Default();
}

LRESULT BCAppBarDialog::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
  if (!CanShowMainWindow() || !m_tray) return 1;
  return m_tray->OnTrayNotify(wParam, lParam);
}

void BCAppBarDialog::SaveState(const char* keyPath, const char* subkey) {
  BCRegKey key;
  if (!key.CreateJoined(HKEY_CURRENT_USER, keyPath, subkey)) return;
  // While the bar is hidden m_state.edge no longer tells where it belongs.
  const int edge = IsWindowVisible() ? m_state.edge : m_hiddenEdge;
  key.WriteBool("AlwaysOnTop", m_state.alwaysOnTop);
  key.WriteDword("LeftBarWidth", static_cast<DWORD>(m_state.dockSize[ABE_LEFT]));
  key.WriteDword("RightBarWidth", static_cast<DWORD>(m_state.dockSize[ABE_RIGHT]));
  key.WriteRect("FloatBar", m_state.floating);
  key.WriteString("State", StateName(edge));
}

int BCAppBarDialog::LoadState(const char* keyPath, const char* subkey) {
  BCRegKey key;
  if (!key.OpenJoined(HKEY_CURRENT_USER, keyPath, subkey)) return 0;
  if (!Registered()) AppBarMessage(ABM_NEW, 0, 0, nullptr);
  m_state.autoHide = g_CurrentOwner && g_CurrentOwner->m_autoHide ? 1 : 0;
  int onTop = 0;
  LONG left = 0, right = 0;
  RECT floating{};
  char name[50] = "";
  // Everything is read into locals first, so that a missing value leaves the stored sizes, edge
  // and on-top setting as they were.
  if (!key.ReadBool("AlwaysOnTop", &onTop) || !key.ReadDword("LeftBarWidth", &left) ||
      !key.ReadDword("RightBarWidth", &right) || !key.ReadRect("FloatBar", &floating) ||
      !key.ReadString("State", name, sizeof name))
    return 0;
  const int edge = EdgeNamed(name);
  if (edge == kEdgeNone) return 0;
  m_state.alwaysOnTop = onTop ? 1 : 0;
  m_state.dockSize[ABE_LEFT] = left;
  m_state.dockSize[ABE_RIGHT] = right;
  m_state.floating = floating;
  m_state.edge = edge;
  // Set as well, so that a bar shown later from the unregistered state takes the loaded edge. The
  // window is not moved here.
  m_hiddenEdge = edge;
  FitToScreen();
  return 1;
}

namespace {

// A stored floating rectangle fits when it is the right way round, no wider
// or taller than the screen, and its right and bottom edges lie on the
// screen's side of both screen edges. Its sizes are taken wide, so that no
// stored edge overflows them; a rectangle that fits has every edge within a
// screen's size of the screen.
bool FloatingFits(const RECT& f, int width, int height) {
  // On 1024 x 768 a rectangle from x 900 to 1100 fails on its right edge, while one from -50 to
  // 150 passes.
  const long long w = static_cast<long long>(f.right) - f.left, h = static_cast<long long>(f.bottom) - f.top;
  return w >= 0 && h >= 0 && w <= width && h <= height && f.right >= 0 && f.right <= width && f.bottom >= 0 &&
         f.bottom <= height;
}

}  // namespace

bool BCAppBarDialog::FitToScreen() {
  const int width = ScreenWidth(), height = ScreenHeight();
  bool changed = false;
  if (!FloatingFits(m_state.floating, width, height)) {
    RECT now{};
    GetWindowRect(&now);
    // The replacement is the window's present rectangle, moved sideways until its right edge is 10
    // pixels short of the screen's: at 1014 on a 1024 wide screen.
    OffsetRect(&now, width - 10 - now.right, 0);
    m_state.floating = now;
    changed = true;
  }
  for (int edge : {ABE_LEFT, ABE_RIGHT}) {
    // A stored width of 700 on a 1024 wide screen becomes 512, and a negative one 0.
    const int bounded = std::clamp(m_state.dockSize[edge], 0, width / 2);
    if (m_state.dockSize[edge] != bounded) {
      m_state.dockSize[edge] = bounded;
      changed = true;
    }
  }
  return changed;
}

LRESULT BCAppBarDialog::OnDisplayChange() {
  // Setting changes arrive here too, so the bar is placed again only if something had to be
  // corrected.
  if (FitToScreen()) ApplyEdge();
  return 1;
}

LRESULT BCAppBarDialog::OnDisplayChanged(WPARAM, LPARAM) { return OnDisplayChange(); }
