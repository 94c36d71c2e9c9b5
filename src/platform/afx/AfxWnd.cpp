/*
 * Ties window handles to C++ objects and brings window messages to the member handlers named in
 * message maps. AfxWndProc looks up the object in a handle map, records the message and calls
 * WindowProc; OnWndMsg offers it first to the child control it concerns, then to the object's own
 * map, and what nobody takes goes to DefWindowProc. A window enters the handle map through Attach,
 * which creation reaches by way of a hook, and leaves it through Detach, at the latest once
 * WM_NCDESTROY has been handled. The handle map is shared between threads under a mutex, while the
 * current message and the temporary objects belong to one thread.
 */
#include "platform/afx/AfxWnd.h"

#include <algorithm>
#include <atomic>

#include "platform/ctl/WinControls.h"

#include "platform/afx/AfxMenu.h"
#include "platform/afx/AfxThread.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

namespace {

// One entry per attached handle. The map does not own the objects; erasing an entry deletes
// nothing.
struct WindowMap {
  std::mutex mutex;
  std::unordered_map<HWND, CWnd*> permanent;
};

WindowMap& Map() {
  static WindowMap* map = new WindowMap;  // outlives every thread's exit
  return *map;
}

// The raw arguments of the message in progress. Handlers receive them unpacked, so Default needs
// this copy to pass the message on.
struct CurrentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

thread_local CurrentMessage t_current;
std::atomic<CWnd::ListHook> g_listHook{nullptr};
// Owns the objects FromHandle makes up for windows without one. Being per thread, it needs no
// lock.
thread_local std::map<HWND, std::unique_ptr<CWnd>> t_temporaries;

}  // namespace

// Command targets and message maps.

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The root map: the null handler ends the entry loop, and the null base getter below ends the
  // walk in FindMessageEntry.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Walks from the most derived map to the root and returns the first match, so a derived class's
// entry hides a base class's entry for the same message.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
      if (e->nMessage != message) continue;
      switch (message) {
        case WM_COMMAND: {
          // An accelerator arrives with code 1 and a menu choice with 0. An entry with code 0
          // takes both, while one for code 5 takes 5 alone.
          bool codeMatches = e->nCode == code || (e->nCode == 0 && code == 1);
          if (codeMatches && id >= e->nID && id <= e->nLastID) return e;
          break;
        }
        case WM_NOTIFY:
          if (e->nCode == code && id >= e->nID && id <= e->nLastID) return e;
          break;
        // A reflected notification is already at the control it concerns, so no id is compared.
        case WM_REFLECT_BASE + WM_NOTIFY:
        case WM_REFLECT_BASE + WM_COMMAND:
          if (e->nCode == code) return e;
          break;
        default: return e;
      }
    }
  }
  return nullptr;
}

// TRUE says that an entry was found and run, not that the command succeeded.
BOOL CCmdTarget::OnCmdMsg(UINT id, int code) {
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_COMMAND, static_cast<UINT>(code), id);
  if (!entry) return FALSE;
  // The id goes in the low word, where the range handlers read it back: id 100 with code 1 packs
  // to 0x10064.
  entry->pfn(this, MAKEWPARAM(id, code), 0);
  return TRUE;
}

// Windows.

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

// Marked temporary because the marker values are not real windows, and the destructor must not try
// to destroy them.
CWnd::CWnd(HWND marker) : m_hWnd(marker), m_temporary(true) {}

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::~CWnd() {
  HWND hwnd = m_hWnd;
  // An object with a stale handle stays silent; one that has no window, or still has a live one,
  // reports its end.
  if (!hwnd || ::IsWindow(hwnd)) TellLists(true);
  // A temporary object merely refers to a window that belongs to someone else, so the window
  // stays.
  if (!hwnd || m_temporary) return;
  // Detaching comes first: messages sent during the destruction then find no object, and
  // AfxWndProc does not call into one that is half destroyed.
  Detach();
  ::DestroyWindow(hwnd);
}

void CWnd::SetListHook(ListHook hook) { g_listHook = hook; }

void CWnd::TellLists(bool gone) {
  if (!m_listed || m_temporary) return;
  // The hook is read once into a local, so a change by another thread cannot turn it null between
  // the test and the call.
  if (ListHook hook = g_listHook) hook(this, gone);
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  WindowMap& map = Map();
  std::lock_guard<std::mutex> lock(map.mutex);
  auto it = map.permanent.find(hwnd);
  return it == map.permanent.end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  if (CWnd* wnd = FromHandlePermanent(hwnd)) return wnd;
  // Indexing adds an empty slot for an unknown handle, filled just below. Until DeleteTempMap
  // runs, the same handle yields the same object on this thread.
  auto& temp = t_temporaries[hwnd];
  if (!temp) {
    temp = std::make_unique<CWnd>();
    temp->m_hWnd = hwnd;
    temp->m_temporary = true;
  }
  return temp.get();
}

// Pointers to temporary objects that FromHandle returned on this thread are invalid after this;
// attached objects are not touched.
void CWnd::DeleteTempMap() {
  t_temporaries.clear();
  CMenu::DeleteTempMap();
}

// Keeps handle and object one to one: it refuses a null handle, an object that already has a
// window and a handle that already has an object.
BOOL CWnd::Attach(HWND hwnd) {
  if (!hwnd || m_hWnd) return FALSE;
  {
    WindowMap& map = Map();
    std::lock_guard<std::mutex> lock(map.mutex);
    if (map.permanent.count(hwnd)) return FALSE;
    map.permanent[hwnd] = this;
    m_hWnd = hwnd;
  }
  // Called with the lock released, because a hook that looks up a window takes the same mutex,
  // which is not recursive.
  TellLists(false);
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  if (hwnd) {
    WindowMap& map = Map();
    std::lock_guard<std::mutex> lock(map.mutex);
    auto it = map.permanent.find(hwnd);
    // The entry goes only if it is this object's own. A temporary object may carry the same handle
    // and must not remove the attached one.
    if (it != map.permanent.end() && it->second == this) map.permanent.erase(it);
  }
  m_hWnd = nullptr;
  return hwnd;
}

void CWnd::AttachOnCreate(HWND hwnd, void* self) { static_cast<CWnd*>(self)->SubclassWindow(hwnd); }

BOOL CWnd::SubclassWindow(HWND hwnd) {
  // Attached before the procedure is replaced, so the first message through AfxWndProc already
  // finds its object.
  if (!::IsWindow(hwnd) || !Attach(hwnd)) return FALSE;
  auto proc = reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hwnd, GWLP_WNDPROC));
  // Windows of the library's own classes have AfxWndProc from the start. Saving it as m_pfnSuper
  // would make DefWindowProc call back into it without end.
  if (proc != &CWnd::AfxWndProc) {
    m_pfnSuper = proc;
    ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::AfxWndProc));
  }
  return TRUE;
}

// A missing child gives a null handle, which SubclassWindow refuses.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  return parent ? SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id))) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  // With nothing saved, the procedure was not replaced and there is nothing to put back.
  if (m_pfnSuper) ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

// Returns with the hook still set, since the creating call is made elsewhere; CreateEx sets and
// clears the hook itself.
void CWnd::AttachNextWindow() { platform::SetCreateHook(&CWnd::AttachOnCreate, this); }

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param) {
  if (m_hWnd) return FALSE;
  if (!className) className = AfxRegisterWndClass(0);
  // The structure lists height before width and y before x, the reverse of this method's
  // parameters.
  CREATESTRUCT cs{param, nullptr, idOrMenu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                  className, exStyle};
  // From here on the values come from cs, so that changes made by PreCreateWindow take effect.
  if (!PreCreateWindow(cs)) return FALSE;
  // The hook attaches the object while the window is being created. Waiting for the returned
  // handle would lose messages sent before then, such as WM_CREATE.
  platform::SetCreateHook(&CWnd::AttachOnCreate, this);
  HWND hwnd = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                               cs.cx, cs.cy, cs.hwndParent, cs.hMenu, nullptr, cs.lpCreateParams);
  // Cleared even after a failure; otherwise the next window made on this thread could be attached
  // to this object.
  platform::SetCreateHook(nullptr, nullptr);
  return hwnd ? TRUE : FALSE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
  // Turns edges into a size: (10, 20, 110, 70) becomes 100 by 50 at (10, 20). The id travels in
  // the menu argument, which for a child window holds its id.
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) { return ::SetTimer(m_hWnd, id, elapse, proc); }
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

void CWnd::SetWindowText(LPCSTR text) { ::SetWindowText(m_hWnd, text); }
int CWnd::GetWindowText(LPSTR buffer, int size) const { return ::GetWindowText(m_hWnd, buffer, size); }

void CWnd::GetWindowText(CString& text) const {
  // The length leaves out the terminator, hence the extra one in the copy: a title of 3 characters
  // needs room for 4.
  int length = ::GetWindowTextLength(m_hWnd);
  ::GetWindowText(m_hWnd, text.GetBuffer(length), length + 1);
  text.ReleaseBuffer();
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }

void CWnd::GetWindowRect(LPRECT rect) const {
  // After a failure the caller gets an empty rectangle instead of whatever the variable held
  // before.
  if (!::GetWindowRect(m_hWnd, rect) && rect) *rect = RECT{0, 0, 0, 0};
}

void CWnd::GetClientRect(LPRECT rect) const {
  if (!::GetClientRect(m_hWnd, rect) && rect) *rect = RECT{0, 0, 0, 0};
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // A null insertAfter has the same effect as &wndTop, as HWND_TOP is itself the null handle.
  return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
  MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A subclassed control keeps its built-in behaviour this way: what the object does not handle
  // goes to the procedure it had before.
  if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// The control's own map takes the reflected form of a notification.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const AFX_MSGMAP_ENTRY* entry = nullptr;
  if (message == WM_NOTIFY && lParam) {
    entry = FindMessageEntry(WM_REFLECT_BASE + WM_NOTIFY, reinterpret_cast<const NMHDR*>(lParam)->code, 0);
  } else if (message == WM_COMMAND) {
    entry = FindMessageEntry(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0);
  } else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC && message != WM_CTLCOLORDLG) {
    // All the colour messages share one entry, and the handler learns the kind from the offset:
    // WM_CTLCOLOREDIT is one above WM_CTLCOLORMSGBOX, giving CTLCOLOR_EDIT, 1.
    entry = FindMessageEntry(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0);
    if (!entry) return FALSE;
    LRESULT brush = entry->pfn(this, wParam, static_cast<LPARAM>(message - WM_CTLCOLORMSGBOX));
    if (!brush) return FALSE;
    *result = brush;
    return TRUE;
  }
  // Owner-draw, measure, compare, delete and list key messages also end here with no entry; a
  // control takes those by overriding this method.
  if (!entry) return FALSE;
  *result = entry->pfn(this, wParam, lParam);
  return TRUE;
}

// The control a parent's message is about, as each message names it.
BOOL CWnd::ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  HWND child = nullptr;
  switch (message) {
    // Menu and accelerator commands carry a null lParam, so they have no child and stay with this
    // window.
    case WM_COMMAND: child = reinterpret_cast<HWND>(lParam); break;
    case WM_NOTIFY:  // the header's first member is the sender
      if (lParam) child = *reinterpret_cast<const HWND*>(lParam);
      break;
    case WM_DRAWITEM:
      // For a menu item hwndItem holds a menu, not a window.
      if (lParam && reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->CtlType != ODT_MENU)
        child = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
      break;
    case WM_MEASUREITEM:
      // This structure carries no window handle, so the control is found by its id.
      if (lParam && reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->CtlType != ODT_MENU)
        child = ::GetDlgItem(m_hWnd, static_cast<int>(reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->CtlID));
      break;
    case WM_COMPAREITEM:
      if (lParam) child = reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam)->hwndItem;
      break;
    case WM_DELETEITEM:
      if (lParam) child = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)->hwndItem;
      break;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      child = reinterpret_cast<HWND>(lParam);
      break;
    default:
      // WM_CTLCOLORMSGBOX .. WM_CTLCOLORSTATIC, but not the dialog's own.
      if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC && message != WM_CTLCOLORDLG)
        child = reinterpret_cast<HWND>(lParam);
      break;
  }
  // A window that names itself as the sender is not its own child; the message goes on to its
  // ordinary map.
  if (!child || child == m_hWnd) return FALSE;
  // Looks for attached objects alone, since a temporary one is a bare CWnd with no handlers of its
  // own.
  CWnd* wnd = FromHandlePermanent(child);
  return wnd && wnd->OnChildNotify(message, wParam, lParam, result);
}

// TRUE means that *result is the answer; FALSE makes WindowProc fall back to the default handling.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (ReflectToChild(message, wParam, lParam, result)) return TRUE;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *result = 0;
    return TRUE;
  }
  const AFX_MSGMAP_ENTRY* entry = nullptr;
  if (message == WM_NOTIFY) {
    if (!lParam) return FALSE;
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    entry = FindMessageEntry(message, header->code, static_cast<UINT>(header->idFrom));
  } else {
    // Code and id are zero because ordinary messages are matched by number alone.
    entry = FindMessageEntry(message, 0, 0);
  }
  if (!entry) return FALSE;
  *result = entry->pfn(this, wParam, lParam);
  return TRUE;
}

// Commands that the window's map does not take go on to its thread (the
// application) when this is the thread's main window.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
  UINT id = LOWORD(wParam);
  int code = HIWORD(wParam);
  if (OnCmdMsg(id, code)) return TRUE;
  CWinThread* thread = AfxGetThread();
  return (thread && thread->m_pMainWnd == this) ? thread->OnCmdMsg(id, code) : FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PostNcDestroy() {}

// Sends the recorded arguments, so a handler that alters its own parameters does not change what
// the default handling sees. It has meaning only while a message is being handled.
LRESULT CWnd::Default() {
  return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam);
}

// These base handlers ignore their unpacked parameters and let Default repeat the original
// message, so an override can call its base version to get the standard behaviour.
void CWnd::OnTimer(UINT_PTR) { Default(); }
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }

BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw) {
  if (!info || !::IsWindow(m_hWnd)) return FALSE;
  ::SetScrollInfo(m_hWnd, bar, info, redraw);
  // The API call returns the thumb position, where 0 is a valid value, so it cannot serve as the
  // success flag.
  return TRUE;
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) {
  if (!info) return FALSE;
  // Overwrites the caller's mask; cbSize is passed on as the caller left it.
  info->fMask = mask;
  return ::GetScrollInfo(m_hWnd, bar, info);
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) { return ::SetScrollPos(m_hWnd, bar, pos, redraw); }
int CWnd::GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }
void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw) {
  ::SetScrollRange(m_hWnd, bar, minPos, maxPos, redraw);
}
void CWnd::GetScrollRange(int bar, LPINT minPos, LPINT maxPos) const { ::GetScrollRange(m_hWnd, bar, minPos, maxPos); }

int CWnd::GetScrollLimit(int bar) {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
  if (!::GetScrollInfo(m_hWnd, bar, &info)) return 0;
  // The page takes up the end of the range: 0 to 99 with a page of 10 stops at 90. A page larger
  // than the range gives nMin, and without a page the limit is nMax.
  return info.nPage > 0 ? std::max(info.nMin, info.nMax - static_cast<int>(info.nPage) + 1) : info.nMax;
}

void CWnd::ShowScrollBar(UINT bar, BOOL show) { ::ShowScrollBar(m_hWnd, static_cast<int>(bar), show); }
BOOL CWnd::EnableScrollBar(int bar, UINT arrows) { return ::EnableScrollBar(m_hWnd, static_cast<UINT>(bar), arrows); }

// The window is gone: forget the handle; a thread whose main window this
// was ends its message loop.
void CWnd::AfterNcDestroy() {
  // Detached before the lists hear of it, so the hook sees an object without a handle. The object
  // may then be given a new window.
  Detach();
  TellLists(true);
  m_pfnSuper = nullptr;
  CWinThread* thread = AfxGetThread();
  if (thread && thread->m_pMainWnd == this) {
    thread->m_pMainWnd = nullptr;
    ::PostQuitMessage(0);
  }
  // Only noted here, because handlers of this object may still be running; AfxWndProc makes the
  // call when the last one has returned.
  m_postNcDestroyDue = true;
}

LRESULT CALLBACK CWnd::AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = FromHandlePermanent(hwnd);
  // Reached by messages that arrive before the object is attached or after it is detached.
  if (!wnd) return ::DefWindowProc(hwnd, message, wParam, lParam);
  // A handler may send further messages on this thread. Restoring the outer one afterwards lets a
  // later Default call in that handler pass on the right message.
  CurrentMessage saved = t_current;
  t_current = CurrentMessage{hwnd, message, wParam, lParam};
  ++wnd->m_dispatchDepth;
  LRESULT result = wnd->WindowProc(message, wParam, lParam);
  // Runs after WindowProc, so that the handlers and the default handling of WM_NCDESTROY still
  // have the handle.
  if (message == WM_NCDESTROY) wnd->AfterNcDestroy();
  t_current = saved;
  // If a WM_CLOSE handler at depth 1 destroys the window, WM_NCDESTROY runs at depth 2 and leaves
  // the count at 1. PostNcDestroy waits until the close handler returns and the count reaches 0.
  if (--wnd->m_dispatchDepth == 0 && wnd->m_postNcDestroyDue) {
    // Cleared before the call, as the object may no longer exist after it.
    wnd->m_postNcDestroyDue = false;
    wnd->PostNcDestroy();  // may delete wnd
  }
  return result;
}

LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
  static std::mutex mutex;
  static std::set<std::string>* names = new std::set<std::string>;
  char name[128];
  // The name is built from the arguments, so equal arguments share one class and different ones
  // get their own.
  std::snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                static_cast<void*>(background), static_cast<void*>(icon));
  std::lock_guard<std::mutex> lock(mutex);
  // Set elements stay in place when others are added and none is removed here, so the returned
  // name pointer remains valid.
  auto [it, added] = names->insert(name);
  if (added) {
    WNDCLASS wc{};
    wc.style = classStyle;
    // Windows of this class come to AfxWndProc directly, which is why SubclassWindow has no
    // procedure to replace for them.
    wc.lpfnWndProc = &CWnd::AfxWndProc;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = it->c_str();
    ::RegisterClass(&wc);
  }
  return it->c_str();
}
