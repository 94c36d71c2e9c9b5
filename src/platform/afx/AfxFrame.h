#pragma once
// The class library's frame window and views.
//
// A CFrameWnd is a top-level window whose client area is filled by its
// views (the child with id AFX_IDW_PANE_FIRST, a view or a splitter of
// views) below and above its control bars (CToolBar). Commands reach it
// from its menu, its bars and its children and go on, until one takes
// them, to the active view, the frame's own map, and the application:
//
//   class BCPhoneFrame : public CFrameWnd {
//     BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
//     ...
//   };
//   auto* frame = new BCPhoneFrame;
//   frame->Create(nullptr, "Address Book", WS_OVERLAPPEDWINDOW, CRect(10, 10, 635, 370), nullptr,
//                 MAKEINTRESOURCE(238));
//
// Frames and views own themselves: they are made with new and delete
// themselves when their window is gone (PostNcDestroy), also when their
// creation fails after the window was made (OnCreate answering -1). A view is drawn by
// its OnDraw on each WM_PAINT; a control view (CTreeView) is the control.
#include "platform/afx/AfxGdi.h"
#include "platform/afx/AfxObject.h"
#include "platform/afx/AfxWnd.h"
#include "platform/afx/AfxCommonControls.h"

#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_PANE_LAST 0xE9FF
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)
// Sent to a frame's descendants by InitialUpdateFrame.
#define WM_INITIALUPDATE 0x0364

class CView;
class CFrameWnd;

// What a frame's creation passes to its views: the class of the view to
// make in the client area (dynamic creation, DECLARE_DYNCREATE).
struct CCreateContext {
  const CRuntimeClass* m_pNewViewClass = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

class CFrameWnd : public CWnd {
  DECLARE_DYNAMIC(CFrameWnd)

 public:
  CFrameWnd();
  ~CFrameWnd() override;

  static const CRect rectDefault;

  using CWnd::Create;
  // A null class takes the class library's frame class. menuName names a
  // menu resource (MAKEINTRESOURCE), the frame's menu bar.
  BOOL Create(LPCSTR className, LPCSTR title, DWORD style = WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
              CWnd* parent = nullptr, LPCSTR menuName = nullptr, DWORD exStyle = 0,
              CCreateContext* context = nullptr);
  // The menu of that resource id, the title of the string of that id (up
  // to its first '\n') when there is one.
  virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW, CWnd* parent = nullptr,
                         CCreateContext* context = nullptr);

  CView* GetActiveView() const { return m_pViewActive; }
  // The view the frame's commands and focus go to; the views hear of it
  // through OnActivateView when notify is set.
  void SetActiveView(CView* view, BOOL notify = TRUE);
  // Places the control bars across the top and bottom and the client pane
  // in the rest.
  virtual void RecalcLayout(BOOL notify = TRUE);
  // Makes a view of the context's class as a child of id (a pane).
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
  // WM_INITIALUPDATE to every descendant (views run OnInitialUpdate), the
  // first pane made active when none is, and the frame shown when asked.
  void InitialUpdateFrame(void* document, BOOL makeVisible);
  virtual void ActivateFrame(int cmdShow = -1);

  // The active view first, then this frame's map, then the application.
  BOOL OnCmdMsg(UINT id, int code) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  // The client area's views: by default one view of the context's class.
  virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
  // A tooltip of a control bar asks for its command's text.
  virtual BOOL OnToolTipText(NMHDR* header);
  void PostNcDestroy() override;

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnDestroy();

  CView* m_pViewActive = nullptr;
  HMENU m_hMenuDefault = nullptr;

 private:
  DECLARE_MESSAGE_MAP()
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

 public:
  CView();
  ~CView() override;

  // A null class takes the class library's view class.
  BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;

  virtual void OnDraw(CDC* dc) = 0;
  virtual void OnPrepareDC(CDC*) {}
  // At InitialUpdateFrame: OnUpdate, which repaints the whole view.
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
  // The frame made this view active (it takes the focus when the frame is
  // active) or another one.
  virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);

 protected:
  void PostNcDestroy() override;

  afx_msg void OnPaint();
  // A click on a view makes it the frame's active view.
  afx_msg int OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

 private:
  DECLARE_MESSAGE_MAP()
};

// A view that is a control of a given class: the control draws itself.
class CCtrlView : public CView {
  DECLARE_DYNAMIC(CCtrlView)

 public:
  CCtrlView(LPCSTR className, DWORD style);
  BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  void OnDraw(CDC*) override {}

 protected:
  afx_msg void OnPaint();
  LPCSTR m_strClass;
  DWORD m_dwDefaultStyle;

 private:
  DECLARE_MESSAGE_MAP()
};

// A view that is a tree view; GetTreeCtrl gives the tree's calls.
class CTreeView : public CCtrlView {
  DECLARE_DYNAMIC(CTreeView)

 public:
  CTreeView();
  ~CTreeView() override;
  CTreeCtrl& GetTreeCtrl() const;

 private:
  mutable CTreeCtrl m_tree;  // the same window, not attached to it
};
