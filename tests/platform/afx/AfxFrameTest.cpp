// The frame window with its views and toolbar: layout, drawing, the
// command route, activation and the end of both, through messages and real
// input in the headless desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/AfxFrame.h"
#include "platform/afx/AfxMenu.h"
#include "platform/afx/AfxThread.h"
#include "platform/afx/AfxToolBar.h"
#include "platform/ctl/WinTreeView.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/res/WinResourceLoad.h"
#include "resources/ids.h"

namespace {

// Each id is for a different stage of the command route. The first is in the maps of both the view
// and the frame, which shows who is asked first, and the last is in no map.
constexpr UINT kViewCommand = 40101, kFrameCommand = 40102, kAppCommand = 40103, kNobody = 40104;
constexpr UINT kTipCommand = 61829;  // a program string: "160"

// Points at the running test's log_, since the frame creates the views itself and cannot hand them
// the fixture. While it is null, Log does nothing.
std::vector<std::string>* g_log = nullptr;
int g_live = 0;  // frames and views alive
void Log(const std::string& what) {
  if (g_log) g_log->push_back(what);
}

class PaintedView : public CView {
  DECLARE_DYNCREATE(PaintedView)

 public:
  // Counted here and in TestFrame's constructor; the destructors count down, so a 0 after a test
  // shows that each object deleted itself.
  PaintedView() { ++g_live; }
  ~PaintedView() override { --g_live; }
  void OnDraw(CDC* dc) override {
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, RGB(10, 120, 200));
    Log("draw " + std::to_string(GetDlgCtrlID(m_hWnd)));
  }
  void OnInitialUpdate() override {
    // Logged before the base class runs, so that anything the base call sets off comes later in
    // the log.
    Log("initial update " + std::to_string(GetDlgCtrlID(m_hWnd)));
    CView::OnInitialUpdate();
  }
  void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override {
    Log(std::string(activate ? "activate " : "deactivate ") + std::to_string(GetDlgCtrlID(m_hWnd)));
    CView::OnActivateView(activate, activated, deactivated);
  }

 protected:
  afx_msg void OnViewCommand() { Log("view took " + std::to_string(GetDlgCtrlID(m_hWnd))); }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(PaintedView, CView)

BEGIN_MESSAGE_MAP(PaintedView, CView)
  ON_COMMAND(kViewCommand, OnViewCommand)
END_MESSAGE_MAP()

// A frame with an optional toolbar and a second view beside the first.
class TestFrame : public CFrameWnd {
 public:
  TestFrame() { ++g_live; }
  ~TestFrame() override { --g_live; }
  // Both flags have to be set before Create, because OnCreate and OnCreateClient read them while
  // the window is being made.
  bool withToolBar = false;
  bool twoViews = false;
  CToolBar toolBar;
  HBITMAP strip = nullptr;

 protected:
  int OnCreate(LPCREATESTRUCT cs) {
    // The bar is made before the base class creates the views. Returning -1 makes the creation of
    // the window fail.
    if (withToolBar && !MakeToolBar()) return -1;
    return CFrameWnd::OnCreate(cs);
  }
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override {
    if (!CFrameWnd::OnCreateClient(cs, context)) return FALSE;
    // The base class has made the first view by now; the second comes from the same context and
    // takes the next pane id, 59649.
    if (twoViews && !CreateView(context, AFX_IDW_PANE_FIRST + 1)) return FALSE;
    return TRUE;
  }

 public:
  void RecalcLayout(BOOL notify = TRUE) override {
    // The base class first gives the whole client pane to the first view, so the halves are
    // computed afresh from the full width at each call.
    CFrameWnd::RecalcLayout(notify);
    // The second view takes the right half of the client pane.
    HWND first = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST), second = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST + 1);
    // With one view, or while the children are still being made, the base layout stands.
    if (!first || !second) return;
    RECT r;
    ::GetWindowRect(first, &r);
    POINT at{r.left, r.top};
    ::ScreenToClient(m_hWnd, &at);
    // The second view gets the remainder, so an odd width leaves no gap: 401 is split into 200 and
    // 201.
    int half = (r.right - r.left) / 2;
    ::MoveWindow(first, at.x, at.y, half, r.bottom - r.top, TRUE);
    ::MoveWindow(second, at.x + half, at.y, r.right - r.left - half, r.bottom - r.top, TRUE);
  }

 protected:
  void PostNcDestroy() override {
    // The base call deletes the frame object, so the bitmap has to be freed before it.
    if (strip) ::DeleteObject(strip);
    CFrameWnd::PostNcDestroy();
  }
  afx_msg void OnFrameCommand() { Log("frame took"); }
  // Runs only when no active view takes the command, as the route asks the view before the frame.
  afx_msg void OnViewCommandToo() { Log("frame took the view's"); }

 private:
  BOOL MakeToolBar() {
    if (!toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS)) return FALSE;
    HDC screen = ::GetDC(nullptr);
    // Room for three pictures of 16 by 15, one for each real button; the separator uses none.
    strip = ::CreateCompatibleBitmap(screen, 48, 15);
    ::ReleaseDC(nullptr, screen);
    toolBar.SetBitmap(strip);
    // The tests address the buttons by their place here: 0 is the view's, 1 the gap, 2 the frame's
    // and 3 the one with a tip.
    const UINT ids[] = {kViewCommand, ID_SEPARATOR, kFrameCommand, kTipCommand};
    return toolBar.SetButtons(ids, 4);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_COMMAND(kFrameCommand, OnFrameCommand)
  ON_COMMAND(kViewCommand, OnViewCommandToo)
END_MESSAGE_MAP()

class RoutingApp : public CWinApp {
 protected:
  afx_msg void OnAppCommand() { Log("app took"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RoutingApp, CWinApp)
  ON_COMMAND(kAppCommand, OnAppCommand)
END_MESSAGE_MAP()

class Frames : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log_;
    desktop_ = std::make_unique<platform::HeadlessDesktop>();
  }
  void TearDown() override {
    // A test may have closed its frame already, so the handle is checked before use.
    if (frame_ && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
    desktop_->Pump();
    EXPECT_EQ(g_live, 0);  // frames and views deleted themselves
    EXPECT_EQ(desktop_->UnexpectedModals(), 0);
    desktop_.reset();
    // log_ goes away with the fixture, and a later Log must not write to it.
    g_log = nullptr;
  }
  TestFrame* Make(bool toolBar = false, bool twoViews = false, LPCSTR menu = nullptr) {
    // Never deleted by the test: the frame deletes itself when its window is destroyed.
    frame_ = new TestFrame;
    frame_->withToolBar = toolBar;
    frame_->twoViews = twoViews;
    CCreateContext context;
    // The frame creates its view from this runtime class, which is why the view classes are
    // declared with DYNCREATE.
    context.m_pNewViewClass = RUNTIME_CLASS(PaintedView);
    bool made = frame_->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, CRect(10, 10, 410, 310), nullptr, menu, 0,
                               &context);
    EXPECT_TRUE(made);
    if (!made) {  // a frame that could not be made is gone already
      frame_ = nullptr;
      return nullptr;
    }
    hwnd_ = frame_->m_hWnd;
    // Sends the views their initial update and makes the first one active; the pump after it lets
    // them paint.
    frame_->InitialUpdateFrame(nullptr, TRUE);
    desktop_->Pump();
    return frame_;
  }
  CView* View(int i = 0) {
    // Gives the C++ object already attached to the window, or null when there is no such pane or
    // it is not a view.
    return dynamic_cast<CView*>(CWnd::FromHandlePermanent(::GetDlgItem(hwnd_, AFX_IDW_PANE_FIRST + i)));
  }
  static CRect ClientOf(HWND hwnd) {
    CRect r;
    ::GetClientRect(hwnd, &r);
    return r;
  }
  CRect ChildRect(HWND child) {
    // Window rectangles are in screen coordinates; the corner is converted to the frame's client
    // area so that the result can be compared with ClientOf.
    CRect r;
    ::GetWindowRect(child, &r);
    POINT at{r.left, r.top};
    ::ScreenToClient(hwnd_, &at);
    return CRect(at.x, at.y, at.x + r.Width(), at.y + r.Height());
  }
  POINT Centre(HWND hwnd) {
    CRect r = ClientOf(hwnd);
    POINT p{r.Width() / 2, r.Height() / 2};
    ::ClientToScreen(hwnd, &p);
    return p;
  }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    // Swapping empties the log, so the next look shows only what has happened since. g_log stays
    // valid, as it points at log_ itself and not at its contents.
    out.swap(log_);
    return out;
  }

  std::unique_ptr<platform::HeadlessDesktop> desktop_;
  std::vector<std::string> log_;
  TestFrame* frame_ = nullptr;
  HWND hwnd_ = nullptr;
};

TEST_F(Frames, TheViewFillsTheClientAreaIsUpdatedActiveAndDrawn) {
  ASSERT_NE(Make(), nullptr);
  CView* view = View();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(frame_->GetActiveView(), view);
  EXPECT_EQ(view->GetParentFrame(), frame_);
  EXPECT_EQ(ChildRect(view->m_hWnd), ClientOf(hwnd_));
  std::vector<std::string> log = Take();
  ASSERT_GE(log.size(), 3u);
  // 59648 is the id of the first pane, AFX_IDW_PANE_FIRST.
  EXPECT_EQ(log[0], "initial update 59648");
  EXPECT_EQ(log[1], "activate 59648");
  EXPECT_EQ(log.back(), "draw 59648");  // through WM_PAINT
  EXPECT_EQ(::GetFocus(), view->m_hWnd);
  POINT inside = Centre(view->m_hWnd);
  EXPECT_EQ(desktop_->Pixel(inside.x, inside.y), RGB(10, 120, 200));
  // A new size: the view follows and is drawn again.
  ::MoveWindow(hwnd_, 10, 10, 300, 200, TRUE);
  desktop_->Pump();
  EXPECT_EQ(ChildRect(view->m_hWnd), ClientOf(hwnd_));
  EXPECT_EQ(Take(), (std::vector<std::string>{"draw 59648"}));
}

// Commands to the frame go to the active view, the frame and the
// application, the first that takes them.
TEST_F(Frames, CommandsGoTheViewThenTheFrameThenTheApplication) {
  // The application object has to exist while the commands are sent, as it is the last stop of the
  // route.
  RoutingApp app;
  ASSERT_NE(Make(false, true), nullptr);
  Take();
  struct Case {
    UINT id;
    std::vector<std::string> took;
  } cases[] = {{kViewCommand, {"view took 59648"}},
               {kFrameCommand, {"frame took"}},
               {kAppCommand, {"app took"}},
               {kNobody, {}}};
  for (const Case& c : cases) {
    ::SendMessage(hwnd_, WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
    // The whole list is compared, so a command taken twice fails as well: the frame also maps the
    // view's command but must not see it here.
    EXPECT_EQ(Take(), c.took) << c.id;
  }
  // With no active view the frame's own map takes the view's command.
  frame_->SetActiveView(nullptr, FALSE);
  ::SendMessage(hwnd_, WM_COMMAND, MAKEWPARAM(kViewCommand, 0), 0);
  EXPECT_EQ(Take(), (std::vector<std::string>{"frame took the view's"}));
  // The other view, made active, takes it.
  frame_->SetActiveView(View(1));
  // No view was active before, so there is an activation without a deactivation.
  EXPECT_EQ(Take(), (std::vector<std::string>{"activate 59649"}));
  ::SendMessage(hwnd_, WM_COMMAND, MAKEWPARAM(kViewCommand, 0), 0);
  EXPECT_EQ(Take(), (std::vector<std::string>{"view took 59649"}));
}

TEST_F(Frames, AClickOnAViewMakesItTheActiveOne) {
  ASSERT_NE(Make(false, true), nullptr);
  ASSERT_NE(View(1), nullptr);
  EXPECT_EQ(frame_->GetActiveView(), View(0));
  Take();
  desktop_->Click(Centre(View(1)->m_hWnd));
  EXPECT_EQ(frame_->GetActiveView(), View(1));
  EXPECT_EQ(::GetFocus(), View(1)->m_hWnd);
  // The old view is told before the new one.
  EXPECT_EQ(Take(), (std::vector<std::string>{"deactivate 59648", "activate 59649"}));
  desktop_->Click(Centre(View(1)->m_hWnd));  // already active: nothing
  EXPECT_TRUE(Take().empty());
  // The frame's focus goes to its active view.
  ::SetFocus(hwnd_);
  EXPECT_EQ(::GetFocus(), View(1)->m_hWnd);
}

TEST_F(Frames, TheToolBarTakesTheTopAndItsClicksGoTheCommandRoute) {
  ASSERT_NE(Make(true), nullptr);
  CToolBar& bar = frame_->toolBar;
  CView* view = View();
  CRect barRect = ChildRect(bar.m_hWnd), viewRect = ChildRect(view->m_hWnd), client = ClientOf(hwnd_);
  EXPECT_EQ(barRect, CRect(0, 0, client.Width(), 26));  // 22 high and its margins
  // The view begins where the bar ends, so the two share the client area without overlap.
  EXPECT_EQ(viewRect, CRect(0, 26, client.Width(), client.Height()));
  Take();
  // A click on the first button: the frame hears it and the view takes it.
  RECT button{};
  // The button's rectangle is relative to the bar, so its middle is converted to the screen before
  // the click.
  ASSERT_TRUE(bar.GetItemRect(0, &button));
  POINT at{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
  ::ClientToScreen(bar.m_hWnd, &at);
  desktop_->Click(at);
  EXPECT_EQ(Take(), (std::vector<std::string>{"view took 59648"}));
  ASSERT_TRUE(bar.GetItemRect(2, &button));
  at = POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
  ::ClientToScreen(bar.m_hWnd, &at);
  desktop_->Click(at);
  EXPECT_EQ(Take(), (std::vector<std::string>{"frame took"}));
  // Hidden, the bar gives its room back.
  bar.ShowWindow(SW_HIDE);
  // Hiding the bar does not move the view by itself; the layout has to be computed again.
  frame_->RecalcLayout();
  EXPECT_EQ(ChildRect(view->m_hWnd), client);
  // At the bottom.
  bar.SetBarStyle(CBRS_BOTTOM);
  bar.ShowWindow(SW_SHOW);
  frame_->RecalcLayout();
  EXPECT_EQ(ChildRect(bar.m_hWnd), CRect(0, client.Height() - 26, client.Width(), client.Height()));
  EXPECT_EQ(ChildRect(view->m_hWnd), CRect(0, 0, client.Width(), client.Height() - 26));
}

TEST_F(Frames, ToolBarTipsAreTheCommandsStrings) {
  ASSERT_NE(Make(true), nullptr);
  CToolBar& bar = frame_->toolBar;
  CWnd* tips = bar.GetToolTips();
  ASSERT_NE(tips, nullptr);
  RECT button{};
  ASSERT_TRUE(bar.GetItemRect(3, &button));
  POINT at{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
  ::ClientToScreen(bar.m_hWnd, &at);
  desktop_->Move(at);
  // Tips appear only after the mouse has rested for a while, so the desktop's clock is moved on
  // instead of waiting.
  desktop_->Advance(600);
  desktop_->Pump();
  EXPECT_TRUE(platform::ctl::ToolTipState(tips->m_hWnd).shown);
  EXPECT_EQ(platform::ctl::ToolTipState(tips->m_hWnd).text, "160");
  // A command without a string shows no tip.
  ASSERT_TRUE(bar.GetItemRect(2, &button));
  at = POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
  ::ClientToScreen(bar.m_hWnd, &at);
  desktop_->Move(at);
  desktop_->Advance(600);
  desktop_->Pump();
  // The tip of the button visited before has to be gone too, not merely left without a new text.
  EXPECT_FALSE(platform::ctl::ToolTipState(tips->m_hWnd).shown);
}

TEST_F(Frames, TheMenuResourceIsTheFramesMenuAndClosingDeletesFrameAndViews) {
  ASSERT_NE(Make(false, true, MAKEINTRESOURCE(IDR_CONTACT_MENU)), nullptr);
  HMENU menu = ::GetMenu(hwnd_);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(::GetMenuItemID(::GetSubMenu(menu, 0), 0), 32926u);
  // One frame and two views.
  EXPECT_EQ(g_live, 3);
  ::SendMessage(hwnd_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(hwnd_));
  EXPECT_EQ(g_live, 0);
  EXPECT_EQ(::GetMenuItemCount(menu), -1);  // the frame's menu went with it
  // The frame has deleted itself, so the pointer is cleared and TearDown leaves it alone.
  frame_ = nullptr;
}

TEST_F(Frames, LoadFrameTakesTheMenuAndTitleOfItsResource) {
  auto* frame = new TestFrame;
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(PaintedView);
  ASSERT_TRUE(frame->LoadFrame(IDR_CONTACT_MENU, WS_OVERLAPPEDWINDOW, nullptr, &context));
  // Only a frame that was made is handed to the fixture, which then destroys it in TearDown.
  frame_ = frame;
  hwnd_ = frame->m_hWnd;
  EXPECT_NE(::GetMenu(hwnd_), nullptr);
  EXPECT_NE(View(), nullptr);
}

// Not a window at all: the frame cannot make its view and goes.
class NotAView : public CObject {
  // The class can be created by name of its runtime class like a view, so the failure comes from
  // its not being a window.
  DECLARE_DYNCREATE(NotAView)
};
IMPLEMENT_DYNCREATE(NotAView, CObject)

TEST_F(Frames, AFrameWhoseViewCannotBeMadeIsNotMadeAndDeletesItself) {
  // Kept out of frame_ on purpose: after the failed Create the pointer is dangling and TearDown
  // must not touch it.
  auto* frame = new TestFrame;
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(NotAView);
  EXPECT_FALSE(frame->Create(nullptr, "None", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, nullptr, 0,
                             &context));
  EXPECT_EQ(g_live, 0);  // the frame went with its window
}

// A tree view: the view is the tree control, with the styles its class
// adds before creation and its own reflected notifications.
class FolderTree : public CTreeView {
  DECLARE_DYNCREATE(FolderTree)

 public:
  FolderTree() { ++g_live; }
  ~FolderTree() override { --g_live; }
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    // The styles have to be set before the window is created, and the base call then gets the
    // changed structure.
    cs.style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS;
    return CTreeView::PreCreateWindow(cs);
  }

 protected:
  // The control sends this to its parent, which hands it back to the view's own map; the header is
  // the start of a larger NMTREEVIEW.
  afx_msg void OnSelChanged(NMHDR* header, LRESULT*) {
    auto* tv = reinterpret_cast<NMTREEVIEW*>(header);
    Log("selected " + std::string(GetTreeCtrl().GetItemText(tv->itemNew.hItem)));
  }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(FolderTree, CTreeView)

BEGIN_MESSAGE_MAP(FolderTree, CTreeView)
  ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
END_MESSAGE_MAP()

TEST_F(Frames, ATreeViewIsTheControlAndHearsItsOwnNotifications) {
  // Written out instead of calling Make, which creates a PaintedView.
  frame_ = new TestFrame;
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(FolderTree);
  ASSERT_TRUE(frame_->Create(nullptr, "Tree", WS_OVERLAPPEDWINDOW, CRect(10, 10, 310, 310), nullptr, nullptr, 0,
                             &context));
  hwnd_ = frame_->m_hWnd;
  frame_->InitialUpdateFrame(nullptr, TRUE);
  desktop_->Pump();
  auto* tree = dynamic_cast<FolderTree*>(View());
  ASSERT_NE(tree, nullptr);
  char name[32] = {};
  ::GetClassName(tree->m_hWnd, name, sizeof name);
  EXPECT_STREQ(name, WC_TREEVIEW);
  EXPECT_TRUE(::GetWindowLong(tree->m_hWnd, GWL_STYLE) & TVS_HASBUTTONS);
  CTreeCtrl& ctrl = tree->GetTreeCtrl();
  HTREEITEM root = ctrl.InsertItem("Friends");
  HTREEITEM other = ctrl.InsertItem("Work");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(ctrl.GetCount(), 2u);
  desktop_->Pump();
  // Drops whatever the creation and the inserted items have logged, so that "selected Work" can
  // only come from the click.
  Take();
  RECT r{};
  // TRUE asks for the rectangle of the label alone, so the middle of it is sure to hit the item.
  ASSERT_TRUE(ctrl.GetItemRect(other, &r, TRUE));
  POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ClientToScreen(tree->m_hWnd, &at);
  desktop_->Click(at);
  EXPECT_EQ(ctrl.GetSelectedItem(), other);
  std::vector<std::string> log = Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "selected Work"), log.end());
}

// The toolbar object's own calls.
TEST_F(Frames, ToolBarButtonsByIndexAndTheirStyles) {
  ASSERT_NE(Make(true), nullptr);
  CToolBar& bar = frame_->toolBar;
  EXPECT_EQ(bar.GetToolBarCtrl().GetButtonCount(), 4);
  EXPECT_EQ(bar.GetItemID(0), kViewCommand);
  EXPECT_EQ(bar.GetItemID(1), static_cast<UINT>(ID_SEPARATOR));
  EXPECT_EQ(bar.CommandToIndex(kTipCommand), 3);
  // An index beyond the last button gives 0 and not an error.
  EXPECT_EQ(bar.GetItemID(9), 0u);
  UINT id = 0, style = 0;
  int image = -1;
  bar.GetButtonInfo(2, id, style, image);
  EXPECT_EQ(id, kFrameCommand);
  EXPECT_EQ(style, static_cast<UINT>(TBBS_BUTTON));
  EXPECT_EQ(image, 1);  // the gap takes no picture
  bar.SetButtonStyle(2, TBBS_CHECKBOX | TBBS_CHECKED);
  EXPECT_EQ(bar.GetButtonStyle(2), static_cast<UINT>(TBBS_CHECKBOX | TBBS_CHECKED));
  EXPECT_TRUE(bar.IsButtonChecked(kFrameCommand));
  bar.SetButtonStyle(2, TBBS_BUTTON | TBBS_DISABLED);
  EXPECT_FALSE(bar.IsButtonEnabled(kFrameCommand));
  ASSERT_TRUE(bar.SetButtonText(0, "Open"));
  EXPECT_EQ(std::string(bar.GetButtonText(0)), "Open");
  bar.SetButtonInfo(0, kAppCommand, TBBS_BUTTON, 2);  // the text stays
  EXPECT_EQ(bar.GetItemID(0), kAppCommand);
  EXPECT_EQ(std::string(bar.GetButtonText(0)), "Open");
  // A separator takes no text.
  EXPECT_FALSE(bar.SetButtonText(1, "gap"));
  // A text from the string table.
  TBBUTTON extra{};
  extra.iBitmap = 0;
  extra.idCommand = static_cast<int>(kNobody);
  extra.fsState = TBSTATE_ENABLED;
  extra.iString = bar.AddString(kTipCommand);
  ASSERT_TRUE(bar.InsertButton(4, &extra));
  CString text;
  // The base class finds a button by command id, while CToolBar's function of the same name takes
  // an index, hence the qualified call.
  ASSERT_TRUE(bar.CToolBarCtrl::GetButtonText(static_cast<int>(kNobody), text));
  EXPECT_EQ(std::string(text), "160");
  EXPECT_FALSE(bar.CToolBarCtrl::GetButtonText(999, text));
  // The extra button goes again so that index 3 is the last one and its right edge is the width
  // wanted below.
  ASSERT_TRUE(bar.DeleteButton(4));
  CSize wanted = bar.CalcFixedLayout(FALSE, TRUE);
  RECT last{};
  bar.GetItemRect(3, &last);
  EXPECT_EQ(wanted.cx, last.right);
  // With the stretch flag the bar asks for the full width of the frame and not just that of its
  // buttons.
  EXPECT_EQ(bar.CalcFixedLayout(TRUE, TRUE).cx, ClientOf(hwnd_).Width());
}

}  // namespace
