#pragma once
// The class library's command targets and windows, with message maps.
//
// A message map binds messages to member handlers by name, as in
//   BEGIN_MESSAGE_MAP(BCSessionWnd, BCSocketWnd)
//     ON_WM_TIMER()
//     ON_MESSAGE(WM_SESSION_REQUEST, OnRequest)
//   END_MESSAGE_MAP()
// Handlers are named without their class. A window that is destroyed inside
// one of its own handlers gets PostNcDestroy only after the outermost of its
// handlers has returned, so "delete this" there is safe.
#include "platform/afx/AfxObject.h"
#include "platform/afx/AfxString.h"
#include "platform/afx/AfxTypes.h"
#include "platform/ctl/WinNotify.h"
#include "platform/kernel/WinMessages.h"
#include "platform/wm/WinScroll.h"

#define afx_msg

class CCmdTarget;
class CMenu;
class CFrameWnd;
class CScrollBar;
// The scroll bar object of a control that sends WM_VSCROLL or WM_HSCROLL
// (null for a window's own bars, or a control without a CScrollBar).
CScrollBar* ScrollBarFromHandle(HWND hwnd);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;
  UINT nCode;  // WM_COMMAND: the notification code (0 also takes accelerators)
  UINT nID;
  UINT nLastID;
  LRESULT (*pfn)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);  // null ends the map
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  // Runs the handler of a command (WM_COMMAND id and notification code);
  // false when the map has none.
  virtual BOOL OnCmdMsg(UINT id, int code);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
  // The first entry of this object's maps (most derived first) that takes
  // the message; for WM_COMMAND, the id and code too.
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;
};

#define DECLARE_MESSAGE_MAP()                          \
 protected:                                            \
  static const AFX_MSGMAP* GetThisMessageMap();        \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }   \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                  \
    using ThisClass [[maybe_unused]] = theClass;                                      \
    using TheBaseClass = baseClass;                                                   \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                  \
  { 0, 0, 0, 0, nullptr }                                                                  \
  }                                                                                        \
  ;                                                                                        \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                      \
  }

#define ZEL_MSG_THUNK(call) [](CCmdTarget* t_, [[maybe_unused]] WPARAM w_, [[maybe_unused]] LPARAM l_) -> LRESULT { call }

// LRESULT fn(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn) \
  {static_cast<UINT>(message), 0, 0, 0, ZEL_MSG_THUNK(return static_cast<ThisClass*>(t_)->memberFxn(w_, l_);)},
// The message number is taken when the map is first used.
#define ON_REGISTERED_MESSAGE(messageVariable, memberFxn) ON_MESSAGE(messageVariable, memberFxn)
// void fn(WPARAM, LPARAM), for messages posted to a thread (CWinThread maps)
#define ON_THREAD_MESSAGE(message, memberFxn)                                                 \
  {static_cast<UINT>(message), 0, 0, 0,                                                       \
   ZEL_MSG_THUNK(static_cast<ThisClass*>(t_)->memberFxn(w_, l_); return 0;)},
// void fn()
#define ON_COMMAND(id, memberFxn)                                                            \
  {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id),                              \
   ZEL_MSG_THUNK(static_cast<ThisClass*>(t_)->memberFxn(); return 0;)},
// void fn(UINT id)
#define ON_COMMAND_RANGE(idFirst, idLast, memberFxn)                                        \
  {WM_COMMAND, 0, static_cast<UINT>(idFirst), static_cast<UINT>(idLast),                    \
   ZEL_MSG_THUNK(static_cast<ThisClass*>(t_)->memberFxn(static_cast<UINT>(LOWORD(w_))); return 0;)},
// void fn(), for a control's notification code
#define ON_CONTROL(code, id, memberFxn)                                                      \
  {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id),        \
   ZEL_MSG_THUNK(static_cast<ThisClass*>(t_)->memberFxn(); return 0;)},
// Notifications a control sends about itself come back to its own object
// as the message plus WM_REFLECT_BASE (below), before the parent's map.
#define WM_REFLECT_BASE 0xBC00
// void fn(NMHDR*, LRESULT*), for a control's WM_NOTIFY code
#define ON_NOTIFY(code, id, memberFxn)                                                      \
  {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id),        \
   ZEL_MSG_THUNK(LRESULT r_ = 0; static_cast<ThisClass*>(t_)->memberFxn(reinterpret_cast<NMHDR*>(l_), &r_); \
                 return r_;)},
// void fn(NMHDR*, LRESULT*), in the control's own map
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                  \
  {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, 0,                              \
   ZEL_MSG_THUNK(LRESULT r_ = 0; static_cast<ThisClass*>(t_)->memberFxn(reinterpret_cast<NMHDR*>(l_), &r_); \
                 return r_;)},
// void fn(), in the control's own map, for a WM_COMMAND notification code
#define ON_CONTROL_REFLECT(code, memberFxn)                                                 \
  {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code), 0, 0,                             \
   ZEL_MSG_THUNK(static_cast<ThisClass*>(t_)->memberFxn(); return 0;)},
// HBRUSH CtlColor(CDC* dc, UINT ctlColor), in the control's own map: the
// parent's WM_CTLCOLOR* about the control, CTLCOLOR_* telling which; a
// null brush leaves the request to the parent.
#define WM_CTLCOLOR 0x0019
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
#define ON_WM_CTLCOLOR_REFLECT()                                                                     \
  {WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0,                                                           \
   ZEL_MSG_THUNK(return reinterpret_cast<LRESULT>(static_cast<ThisClass*>(t_)->CtlColor(             \
                     CDC::FromHandle(reinterpret_cast<HDC>(w_)), static_cast<UINT>(l_)));)},
// void OnTimer(UINT_PTR)
#define ON_WM_TIMER() \
  {WM_TIMER, 0, 0, 0, ZEL_MSG_THUNK(static_cast<ThisClass*>(t_)->OnTimer(static_cast<UINT_PTR>(w_)); return 0;)},
// int OnCreate(LPCREATESTRUCT)
#define ON_WM_CREATE() \
  {WM_CREATE, 0, 0, 0, ZEL_MSG_THUNK(return static_cast<ThisClass*>(t_)->OnCreate(reinterpret_cast<LPCREATESTRUCT>(l_));)},
// void OnDestroy()
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, ZEL_MSG_THUNK(static_cast<ThisClass*>(t_)->OnDestroy(); return 0;)},
// void OnClose()
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, ZEL_MSG_THUNK(static_cast<ThisClass*>(t_)->OnClose(); return 0;)},
// void OnActivate(UINT state, CWnd* other, BOOL minimized)
#define ON_WM_ACTIVATE()                                                                                \
  {WM_ACTIVATE, 0, 0, 0,                                                                                \
   ZEL_MSG_THUNK(static_cast<ThisClass*>(t_)->OnActivate(LOWORD(w_), CWnd::FromHandle(reinterpret_cast<HWND>(l_)), \
                                                         HIWORD(w_) != 0);                              \
                 return 0;)},
// void OnSize(UINT type, int cx, int cy)
#define ON_WM_SIZE()                                                                                    \
  {WM_SIZE, 0, 0, 0,                                                                                    \
   ZEL_MSG_THUNK(static_cast<ThisClass*>(t_)->OnSize(static_cast<UINT>(w_), static_cast<SHORT>(LOWORD(l_)), \
                                                     static_cast<SHORT>(HIWORD(l_)));                   \
                 return 0;)},
// void OnMove(int x, int y)
#define ON_WM_MOVE()                                                                                    \
  {WM_MOVE, 0, 0, 0,                                                                                    \
   ZEL_MSG_THUNK(static_cast<ThisClass*>(t_)->OnMove(static_cast<SHORT>(LOWORD(l_)), static_cast<SHORT>(HIWORD(l_))); \
                 return 0;)},

// void OnVScroll(UINT code, UINT pos, CScrollBar* bar), OnHScroll alike
#define ZEL_ON_SCROLL(message, memberFxn)                                                                   \
  {message, 0, 0, 0,                                                                                        \
   ZEL_MSG_THUNK(static_cast<ThisClass*>(t_)->memberFxn(LOWORD(w_), HIWORD(w_),                             \
                                                        ScrollBarFromHandle(reinterpret_cast<HWND>(l_))); \
                 return 0;)},
#define ON_WM_VSCROLL() ZEL_ON_SCROLL(WM_VSCROLL, OnVScroll)
#define ON_WM_HSCROLL() ZEL_ON_SCROLL(WM_HSCROLL, OnHScroll)
// BOOL OnMouseWheel(UINT flags, short delta, CPoint point)
#define ON_WM_MOUSEWHEEL()                                                                                   \
  {WM_MOUSEWHEEL, 0, 0, 0,                                                                                   \
   ZEL_MSG_THUNK(return static_cast<ThisClass*>(t_)->OnMouseWheel(LOWORD(w_), GET_WHEEL_DELTA_WPARAM(w_), CPoint(l_));)},

// void OnPaint()
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, ZEL_MSG_THUNK(static_cast<ThisClass*>(t_)->OnPaint(); return 0;)},
// void OnLButtonDown(UINT flags, CPoint point), and the other buttons alike
#define ZEL_ON_MOUSE(message, memberFxn)                                                                  \
  {message, 0, 0, 0,                                                                                      \
   ZEL_MSG_THUNK(static_cast<ThisClass*>(t_)->memberFxn(static_cast<UINT>(w_), CPoint(l_)); return 0;)},
#define ON_WM_LBUTTONDOWN() ZEL_ON_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() ZEL_ON_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() ZEL_ON_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() ZEL_ON_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() ZEL_ON_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MOUSEMOVE() ZEL_ON_MOUSE(WM_MOUSEMOVE, OnMouseMove)
// void OnSetFocus(CWnd* old), void OnKillFocus(CWnd* next)
#define ON_WM_SETFOCUS()                                                                                       \
  {WM_SETFOCUS, 0, 0, 0,                                                                                       \
   ZEL_MSG_THUNK(static_cast<ThisClass*>(t_)->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(w_))); return 0;)},
#define ON_WM_KILLFOCUS()                                                                                      \
  {WM_KILLFOCUS, 0, 0, 0,                                                                                      \
   ZEL_MSG_THUNK(static_cast<ThisClass*>(t_)->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(w_))); return 0;)},
// int OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message)
#define ON_WM_MOUSEACTIVATE()                                                                                   \
  {WM_MOUSEACTIVATE, 0, 0, 0,                                                                                   \
   ZEL_MSG_THUNK(return static_cast<ThisClass*>(t_)->OnMouseActivate(CWnd::FromHandle(reinterpret_cast<HWND>(w_)), \
                                                                     LOWORD(l_), HIWORD(l_));)},

class CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)

 public:
  CWnd();
  ~CWnd() override;

  HWND m_hWnd = nullptr;

  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  // The object attached to a handle, or null.
  static CWnd* FromHandlePermanent(HWND hwnd);
  // As above, or a temporary object of the calling thread for a window that
  // has none (it lives while its window does); null for a null handle.
  static CWnd* FromHandle(HWND hwnd);
  // Deletes the calling thread's temporary objects; the message loop does it
  // when the queue is idle, so a temporary handed to a handler lives as long
  // as the handler runs.
  static void DeleteTempMap();
  BOOL Attach(HWND hwnd);
  HWND Detach();
  // Attaches an existing window and routes its messages through this
  // object first (the class's procedure stays the default handling);
  // FALSE when the window has an object already.
  BOOL SubclassWindow(HWND hwnd);
  // The same for the parent's child of that id.
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  // Gives the window its own procedure back and detaches it.
  HWND UnsubclassWindow();

  // A null class makes a window of the class library's own class.
  virtual BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                        int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
  BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, LPVOID param = nullptr);
  virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  virtual BOOL DestroyWindow();

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr);
  BOOL KillTimer(UINT_PTR id);

  void SetWindowText(LPCSTR text);
  int GetWindowText(LPSTR buffer, int size) const;
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const;
  BOOL ShowWindow(int command);
  BOOL IsWindowVisible() const;
  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  CWnd* GetParent() const;
  // The nearest frame window (CFrameWnd) among the parents, or null.
  CFrameWnd* GetParentFrame() const;

  void GetWindowRect(LPRECT rect) const;
  void GetClientRect(LPRECT rect) const;

  // The window's own scroll bars (SB_HORZ, SB_VERT).
  BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE);
  BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL);
  int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
  int GetScrollPos(int bar) const;
  void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
  void GetScrollRange(int bar, LPINT minPos, LPINT maxPos) const;
  // The highest position the thumb reaches (the range less the page).
  int GetScrollLimit(int bar);
  void ShowScrollBar(UINT bar, BOOL show = TRUE);
  BOOL EnableScrollBar(int bar, UINT arrows = ESB_ENABLE_BOTH);
  // insertAfter: null or &wndTop, &wndBottom, &wndTopMost, &wndNoTopMost,
  // or a sibling.
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
  void BringWindowToTop();
  CWnd* SetActiveWindow();
  static CWnd* GetActiveWindow();

  static const CWnd wndTop;
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  static const CWnd wndNoTopMost;

  // May change the creation's class, styles, place and size (CreateEx asks
  // it first); FALSE stops the creation.
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Messages a control sends its parent about itself (command and
  // WM_NOTIFY notifications, owner drawing, measuring, comparing and
  // deleting items, list keys, colours) are offered to the control's own
  // object first; true: handled there, with *result the answer.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // After the window is gone (its last message handled); the place for
  // "delete this" in windows that own themselves.
  virtual void PostNcDestroy();

  // The default handling of the message being handled.
  LRESULT Default();

  afx_msg void OnTimer(UINT_PTR id);
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg int OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  // The menu messages (their map entries are in AfxMenu.h).
  afx_msg void OnInitMenu(CMenu* menu);
  afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg LRESULT OnMenuChar(UINT ch, UINT flags, CMenu* menu);

  static LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // A list that holds windows it does not own (an open-window registry)
  // marks each window it adds; the list hook then hears of a marked window
  // when it gets its handle (gone false) and when its window is destroyed,
  // or the object is deleted before it had one (gone true). An object left
  // holding the handle of a window destroyed behind its back tells nothing
  // at its deletion: a list resolves its entries through their handles, and
  // that handle reaches nothing.
  typedef void (*ListHook)(CWnd* window, bool gone);
  static void SetListHook(ListHook hook);
  void MarkListed() { m_listed = true; }

 protected:
  WNDPROC m_pfnSuper = nullptr;
  // The next window this thread creates becomes this object's (dialogs
  // made by the dialog manager are attached so).
  void AttachNextWindow();

 private:
  // The insert-after markers: a handle and nothing else.
  explicit CWnd(HWND marker);
  static void AttachOnCreate(HWND hwnd, void* self);
  BOOL ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  void AfterNcDestroy();
  void TellLists(bool gone);

  int m_dispatchDepth = 0;
  bool m_postNcDestroyDue = false;
  bool m_temporary = false;
  bool m_listed = false;

  DECLARE_MESSAGE_MAP()
};

// A class of the class library's own, registered on first use; the answer
// stays valid for the life of the process.
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                           HICON icon = nullptr);
