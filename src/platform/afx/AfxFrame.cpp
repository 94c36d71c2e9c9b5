/*
 * Implements frame windows and the views inside them. Creating a frame reaches OnCreate, which
 * makes the view named in the creation context and lays out tool bars around it;
 * InitialUpdateFrame then picks the active view, sends the first update down the window tree and
 * shows the frame. Afterwards the frame passes commands and focus to its active view first, while
 * views report back when clicked or destroyed. Frames and views delete themselves in
 * PostNcDestroy, so they must be allocated with new and not used after their window is gone.
 */
#include "platform/afx/AfxFrame.h"

#include <algorithm>
#include <string>

#include "platform/afx/AfxThread.h"
#include "platform/afx/AfxToolBar.h"
#include "platform/ctl/WinControls.h"
#include "platform/menu/WinMenus.h"
#include "platform/res/WinResourceLoad.h"
#include "platform/res/WinResources.h"

IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CCtrlView, CView)
IMPLEMENT_DYNAMIC(CTreeView, CCtrlView)

namespace {

LPCSTR FrameClass() {
  return AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_3DFACE));
}

LPCSTR ViewClass() {
  return AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                             GetSysColorBrush(COLOR_WINDOW));
}

// The string of an id up to its first '\n' (its title part), or the part
// after it (its tip part).
std::string StringPart(UINT id, bool tip) {
  char buffer[512] = {};
  if (::LoadString(nullptr, id, buffer, sizeof buffer) <= 0) return {};
  std::string text = buffer;
  size_t newline = text.find('\n');
  if (newline == std::string::npos) return text;
  return tip ? text.substr(newline + 1) : text.substr(0, newline);
}

void SendToDescendants(HWND parent, UINT message, WPARAM wParam, LPARAM lParam) {
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    ::SendMessage(child, message, wParam, lParam);
    // The handler may have destroyed the child, so it is checked again before going down into it.
    if (::IsWindow(child)) SendToDescendants(child, message, wParam, lParam);
  }
}

}  // namespace

// Starts at the parent, so a frame never answers itself. Windows without a permanent object are
// passed over on the way up.
CFrameWnd* CWnd::GetParentFrame() const {
  if (!m_hWnd) return nullptr;
  for (HWND hwnd = ::GetParent(m_hWnd); hwnd; hwnd = ::GetParent(hwnd))
    if (auto* frame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(hwnd))) return frame;
  return nullptr;
}

// Frames.

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

// Frees the menu that OnDestroy took off the window; a menu still attached would already have gone
// with it.
CFrameWnd::~CFrameWnd() {
  if (m_hMenuDefault) ::DestroyMenu(m_hMenuDefault);
}

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent,
                       LPCSTR menuName, DWORD exStyle, CCreateContext* context) {
  HMENU menu = nullptr;
  // Loading the menu first lets a missing one fail the call before any window exists.
  if (menuName && !(menu = ::LoadMenu(nullptr, menuName))) return FALSE;
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // A left edge of CW_USEDEFAULT, as in rectDefault, hands the size to the system along with the
  // position.
  if (rect.left == CW_USEDEFAULT) width = height = CW_USEDEFAULT;
  if (!CreateEx(exStyle, className ? className : FrameClass(), title, style, rect.left, rect.top, width, height,
                parent ? parent->m_hWnd : nullptr, nullptr, context)) {
    // The menu is not yet attached to a window here, so it has to be freed by hand. Just the local
    // is touched, as a failed creation may already have run PostNcDestroy.
    if (menu) ::DestroyMenu(menu);
    return FALSE;
  }
  if (menu) {
    m_hMenuDefault = menu;
    ::SetMenu(m_hWnd, menu);
  }
  return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
  std::string title = StringPart(resourceId, false);
  // Loads the menu merely to learn whether the resource has one: Create treats a named but missing
  // menu as failure, whereas a frame without a menu is fine here. The handle is afterwards used
  // just as a yes or no.
  HMENU probe = ::LoadMenu(nullptr, MAKEINTRESOURCE(resourceId));
  if (probe) ::DestroyMenu(probe);
  return Create(nullptr, title.c_str(), style, rectDefault, parent, probe ? MAKEINTRESOURCE(resourceId) : nullptr, 0,
                context);
}

// Runs default creation first, then the client, then the layout, which needs the pane to exist.
// Answering -1 makes window creation fail.
int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
  if (Default() == -1) return -1;
  auto* context = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
  if (!OnCreateClient(cs, context)) return -1;
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  if (context && context->m_pNewViewClass) return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
  return TRUE;
}

// The class must be creatable at run time and derive from CWnd; an object of another kind is
// deleted again. m_pLastView becomes null if the window is no CView.
CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  if (!context || !context->m_pNewViewClass) return nullptr;
  CObject* made = context->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CWnd*>(made);
  if (!view) {
    delete made;
    return nullptr;
  }
  if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, id)) {
    delete view;  // a view that was never a window does not delete itself
    return nullptr;
  }
  context->m_pLastView = dynamic_cast<CView*>(view);
  return view;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
  CView* old = m_pViewActive;
  if (view == old) return;
  // Stored before the notices go out, so a handler that asks for the active view gets the new one.
  // The old view is told before the new.
  m_pViewActive = view;
  if (!notify) return;
  if (old) old->OnActivateView(FALSE, view, old);
  if (view) view->OnActivateView(TRUE, view, old);
}

// Bars take their strips in child order, from the top or the bottom edge, and the pane gets the
// rest. In a client area 600 high, a top bar of 28 and a bottom bar of 20 leave the pane at 28
// with height 552. Hidden bars take no room.
void CFrameWnd::RecalcLayout(BOOL) {
  if (!m_hWnd) return;
  CRect area;
  GetClientRect(&area);
  int top = area.top, bottom = area.bottom;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    auto* bar = dynamic_cast<CToolBar*>(FromHandlePermanent(child));
    // The bar's own visibility: the frame itself may be hidden still.
    if (!bar || !(::GetWindowLong(child, GWL_STYLE) & WS_VISIBLE)) continue;
    CSize size = bar->CalcFixedLayout(TRUE, TRUE);
    if (bar->GetBarStyle() & CBRS_ALIGN_BOTTOM) {
      bottom -= size.cy;
      ::SetWindowPos(child, nullptr, area.left, bottom, area.Width(), size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      ::SetWindowPos(child, nullptr, area.left, top, area.Width(), size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
      top += size.cy;
    }
  }
  // The clamp to 0 covers a frame too small for its bars.
  if (HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
    ::SetWindowPos(pane, nullptr, area.left, top, area.Width(), std::max(0, bottom - top),
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// A view already made active is kept; otherwise the first pane becomes active silently. Updates go
// out before the frame is shown, so views have their content ready. The activation notice comes
// after ActivateFrame because the view takes the focus only if its frame is the active window.
void CFrameWnd::InitialUpdateFrame(void*, BOOL makeVisible) {
  if (!m_pViewActive)
    if (auto* pane = dynamic_cast<CView*>(FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))))
      SetActiveView(pane, FALSE);
  SendToDescendants(m_hWnd, WM_INITIALUPDATE, 0, 0);
  if (!makeVisible) return;
  ActivateFrame();
  if (m_pViewActive) m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
}

void CFrameWnd::ActivateFrame(int cmdShow) {
  // -1 means no particular wish: a minimized frame is restored, another one simply shown.
  if (cmdShow == -1) cmdShow = IsIconic() ? SW_RESTORE : SW_SHOW;
  ShowWindow(cmdShow);
  ::SetForegroundWindow(m_hWnd);
  ::SetActiveWindow(m_hWnd);
}

// The first to handle the command ends the search: active view, then frame, then application. A
// view can thus override a frame command of the same id.
BOOL CFrameWnd::OnCmdMsg(UINT id, int code) {
  if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code)) return TRUE;
  if (CWnd::OnCmdMsg(id, code)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(id, code);
}

// Message maps come first, so a derived frame's own handler for tooltip texts wins over the
// built-in one.
BOOL CFrameWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (CWnd::OnWndMsg(message, wParam, lParam, result)) return TRUE;
  if (message == WM_NOTIFY && lParam && reinterpret_cast<NMHDR*>(lParam)->code == TTN_NEEDTEXT &&
      OnToolTipText(reinterpret_cast<NMHDR*>(lParam))) {
    *result = 0;
    return TRUE;
  }
  return FALSE;
}

BOOL CFrameWnd::OnToolTipText(NMHDR* header) {
  auto* info = reinterpret_cast<NMTTDISPINFO*>(header);
  // Tools that are windows have no command of their own.
  if (info->uFlags & TTF_IDISHWND) return FALSE;
  // For such a tool idFrom is its id, taken here as a command id whose string resource holds the
  // tip. The text is copied into szText, inside the notification itself, since the local string
  // ends with this call.
  std::string tip = StringPart(static_cast<UINT>(header->idFrom), true);
  platform::ctl::CopyBounded(tip, info->szText, static_cast<int>(sizeof info->szText));
  info->lpszText = info->szText;
  return TRUE;
}

void CFrameWnd::OnSize(UINT type, int, int) {
  Default();
  // A minimized frame has no useful client area, so the layout is kept until it is restored.
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd*) {
  // Keyboard input belongs to the view, so the frame hands the focus on as soon as it receives it.
  if (m_pViewActive && m_pViewActive->m_hWnd) ::SetFocus(m_pViewActive->m_hWnd);
  else Default();
}

void CFrameWnd::OnDestroy() {
  // Windows destroys a menu still attached to a window being destroyed. Detaching the default menu
  // leaves it to the destructor and avoids freeing it twice; a different menu set meanwhile goes
  // with the window.
  if (m_hMenuDefault && ::GetMenu(m_hWnd) == m_hMenuDefault) ::SetMenu(m_hWnd, nullptr);
  Default();
}

void CFrameWnd::PostNcDestroy() { delete this; }

// Views.

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_PAINT()
  ON_WM_MOUSEACTIVATE()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::CView() = default;
CView::~CView() = default;

BOOL CView::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::CreateEx(0, className ? className : ViewClass(), windowName, style | WS_CHILD, rect, parent, id);
}

// By default the first update is an ordinary one without sender or hint, which invalidates the
// whole view.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) {
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CView::OnActivateView(BOOL activate, CView*, CView*) {
  if (!activate || !m_hWnd) return;
  CFrameWnd* frame = GetParentFrame();
  // Taking the focus while another window is active would pull the user away from it, so the view
  // waits for its frame.
  if (frame && ::GetActiveWindow() == frame->m_hWnd) ::SetFocus(m_hWnd);
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

// OnPrepareDC runs before OnDraw so that a derived view can set up the device context for its
// drawing.
void CView::OnPaint() {
  CPaintDC dc(this);
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message) {
  int answer = CWnd::OnMouseActivate(topLevel, hitTest, message);
  // If the click is not to activate the window, the active view stays as it is too.
  if (answer == MA_NOACTIVATE || answer == MA_NOACTIVATEANDEAT) return answer;
  if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(this);
  return answer;
}

void CView::OnDestroy() {
  CFrameWnd* frame = GetParentFrame();
  // Without this the frame would keep a pointer to a view about to be deleted. No notice is sent,
  // as the view is on its way out.
  if (frame && frame->GetActiveView() == this) frame->SetActiveView(nullptr, FALSE);
  Default();
}

void CView::PostNcDestroy() { delete this; }

// Control views.

BEGIN_MESSAGE_MAP(CCtrlView, CView)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CCtrlView::CCtrlView(LPCSTR className, DWORD style) : m_strClass(className), m_dwDefaultStyle(style) {}

// The class name passed in is ignored in favour of m_strClass, since the view is the control
// itself. The default style is added to the caller's.
BOOL CCtrlView::Create(LPCSTR, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  InitCommonControls();
  return CWnd::CreateEx(0, m_strClass, windowName, style | m_dwDefaultStyle | WS_CHILD, rect, parent, id);
}

// Leaves painting to the control's own procedure; the inherited handler would call OnDraw instead.
void CCtrlView::OnPaint() { Default(); }

CTreeView::CTreeView() : CCtrlView(WC_TREEVIEW, AFX_WS_DEFAULT_VIEW) {}

// m_tree merely borrows the view's handle. Clearing it first keeps the member's destructor from
// acting on a window that belongs to the view.
CTreeView::~CTreeView() { m_tree.m_hWnd = nullptr; }

// Copies the handle on each call, so the answer follows the view's window; before creation it
// holds a null handle. The reference lives no longer than the view.
CTreeCtrl& CTreeView::GetTreeCtrl() const {
  m_tree.m_hWnd = m_hWnd;
  return m_tree;
}
