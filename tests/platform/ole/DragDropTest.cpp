// Drag and drop inside the program on the headless desktop: the press in
// the source window starts DoDragDrop, the scripted moves and release go to
// its loop, and the target registered for the other window is asked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/afx/AfxOle.h"
#include "platform/display/HeadlessDesktop.h"

namespace {

// Screen points: the source window covers 50 to 250 both ways, the target 400 to 600 across and 50
// to 250 down. kNowhere is outside both.
const POINT kSource{100, 100};
const POINT kTarget{450, 120};
const POINT kNowhere{800, 600};

// Copies the text with its terminator into a movable global block. The caller owns the block until
// it hands it on, for example to a data source.
HGLOBAL Block(const std::string& text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  return block;
}

std::string Text(HGLOBAL block) {
  if (!block) return "<none>";
  size_t size = GlobalSize(block);
  const char* p = static_cast<const char*>(GlobalLock(block));
  std::string text(p, strnlen(p, size));
  GlobalUnlock(block);
  GlobalFree(block);
  return text;
}

UINT g_userFormat = 0;

// Offers its files late: the block is made only when a receiver asks for CF_HDROP.
class ContactSource : public COleDataSource {
 public:
  int rendered = 0;
  BOOL OnRenderGlobalData(LPFORMATETC format, HGLOBAL* block) override {
    // Counted before the format check, so a request for another delayed format would show up too.
    ++rendered;
    if (format->cfFormat != CF_HDROP) return FALSE;
    *block = Block("rendered late");
    return TRUE;
  }
};

// Carries settings into the source's window procedure and results out of it; SetUp resets it for
// each test.
struct Drag {
  bool started = false;
  // Starts as a value no test expects, so a result that was never written cannot pass for a real
  // effect.
  DROPEFFECT result = 0xFFFF;
  int rendered = 0;
  DWORD allowed = DROPEFFECT_COPY;
} g_drag;

// The press starts the drag. DoDragDrop loops inside this message until release or cancel, so the
// source can live on the stack, and g_drag is filled in before the injected press returns.
LRESULT CALLBACK SourceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    ContactSource source;
    source.CacheGlobalData(static_cast<CLIPFORMAT>(g_userFormat), Block("1001 Ann"));
    source.DelayRenderData(CF_HDROP);
    g_drag.started = true;
    g_drag.result = source.DoDragDrop(g_drag.allowed);
    g_drag.rendered = source.rendered;
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Notes the order of the calls it gets and accepts only drags that carry the user format, with the
// effect held in answer.
class RecordingTarget : public COleDropTarget {
 public:
  std::vector<std::string> calls;
  DROPEFFECT answer = DROPEFFECT_COPY;
  std::string user, files;
  CPoint dropPoint;

  DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD keyState, CPoint) override {
    calls.push_back(keyState & MK_LBUTTON ? "enter" : "enter without button");
    return data->IsDataAvailable(static_cast<CLIPFORMAT>(g_userFormat)) ? answer : DROPEFFECT_NONE;
  }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint) override {
    // Repeated moves over the target collapse into a single "over", so the expected lists do not
    // depend on how many moves arrive.
    if (calls.empty() || calls.back() != "over") calls.push_back("over");
    return data->IsDataAvailable(static_cast<CLIPFORMAT>(g_userFormat)) ? answer : DROPEFFECT_NONE;
  }
  void OnDragLeave(CWnd*) override { calls.push_back("leave"); }
  BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point) override {
    calls.push_back(effect == DROPEFFECT_COPY ? "drop copy" : "drop other");
    dropPoint = point;
    // Starts the enumeration over; the loop below then counts each offered format once.
    data->BeginEnumFormats();
    FORMATETC f{};
    int formats = 0;
    while (data->GetNextFormat(&f)) ++formats;
    calls.push_back("formats " + std::to_string(formats));
    user = Text(data->GetGlobalData(static_cast<CLIPFORMAT>(g_userFormat)));
    files = Text(data->GetGlobalData(CF_HDROP));
    // A format the source never offered must give no block.
    EXPECT_EQ(data->GetGlobalData(CF_TEXT), nullptr);
    return TRUE;
  }
};

class DragDrop : public ::testing::Test {
 protected:
  void SetUp() override {
    g_drag = Drag{};
    g_userFormat = RegisterClipboardFormat("Kestrovan ZEL User");
    // Window classes last for the whole process, so they are registered once, by the first test
    // that runs, and the outcome is kept.
    static const bool registered = [] {
      WNDCLASS wc{};
      wc.lpfnWndProc = SourceProc;
      wc.lpszClassName = "ZelDragSource";
      WNDCLASS plain{};
      plain.lpfnWndProc = DefWindowProc;
      plain.lpszClassName = "ZelDropHost";
      return RegisterClass(&wc) && RegisterClass(&plain);
    }();
    ASSERT_TRUE(registered);
    m_source = CreateWindowEx(0, "ZelDragSource", "source", WS_POPUP | WS_VISIBLE, 50, 50, 200, 200, nullptr,
                              nullptr, nullptr, nullptr);
    m_host = CreateWindowEx(0, "ZelDropHost", "target", WS_POPUP | WS_VISIBLE, 400, 50, 200, 200, nullptr, nullptr,
                            nullptr, nullptr);
    m_desktop.Pump();
    ASSERT_TRUE(m_target.Register(CWnd::FromHandle(m_host)));
  }
  void TearDown() override {
    // The target is revoked while its window still exists.
    m_target.Revoke();
    DestroyWindow(m_source);
    DestroyWindow(m_host);
    m_desktop.Pump();
  }

  platform::HeadlessDesktop m_desktop;
  HWND m_source = nullptr;
  HWND m_host = nullptr;
  RecordingTarget m_target;
};

TEST_F(DragDrop, ADropCopiesReadyAndDelayedData) {
  // Thirty pixels are enough to turn the press into a drag while still over the source. The next
  // move enters the target, the third gives the "over", and the release drops.
  m_desktop.Script([] { platform::InjectMouseMove(POINT{kSource.x + 30, kSource.y}); });
  m_desktop.Script([] { platform::InjectMouseMove(POINT{kTarget.x - 20, kTarget.y}); });
  m_desktop.Script([] { platform::InjectMouseMove(kTarget); });
  m_desktop.Script([] { platform::InjectMouseButton(platform::MouseButton::Left, false, kTarget); });
  // Comes last because the press does not return until the drag is over; the queued steps run
  // inside its loop.
  m_desktop.Press(kSource);
  ASSERT_TRUE(g_drag.started);
  EXPECT_EQ(g_drag.result, DROPEFFECT_COPY);
  EXPECT_EQ(m_target.calls, (std::vector<std::string>{"enter", "over", "drop copy", "formats 2"}));
  EXPECT_EQ(m_target.user, "1001 Ann");
  EXPECT_EQ(m_target.files, "rendered late");
  EXPECT_EQ(g_drag.rendered, 1);  // the delayed format only, when asked
  // The target gets client coordinates. Its borderless window starts at 400, 50, so the screen
  // point 450, 120 becomes 50, 70.
  EXPECT_EQ(m_target.dropPoint, CPoint(kTarget.x - 400, kTarget.y - 50));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(m_desktop.UnexpectedModals(), 0);
}

TEST_F(DragDrop, APlainClickReturnsAtOnce) {
  // One pixel is too little to start a drag, so the release ends it without asking any target.
  m_desktop.Drag(kSource, POINT{kSource.x + 1, kSource.y}, 1);
  ASSERT_TRUE(g_drag.started);
  EXPECT_EQ(g_drag.result, DROPEFFECT_NONE);
  EXPECT_TRUE(m_target.calls.empty());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(m_desktop.UnexpectedModals(), 0);
}

TEST_F(DragDrop, TheDragDelayStartsADragThatHasNotMoved) {
  // The clock moves on with the mouse still in place, so it is the delay and not distance that
  // starts the drag.
  m_desktop.Script([&] { m_desktop.Advance(250); });
  m_desktop.Script([] { platform::InjectMouseMove(kTarget); });
  m_desktop.Script([] { platform::InjectMouseButton(platform::MouseButton::Left, false, kTarget); });
  m_desktop.Press(kSource);
  EXPECT_EQ(g_drag.result, DROPEFFECT_COPY);
  EXPECT_EQ(m_desktop.UnexpectedModals(), 0);
}

TEST_F(DragDrop, RefusedAndMissedDropsAnswerNone) {
  // A target that answers none is told the drag left instead of getting a drop.
  m_target.answer = DROPEFFECT_NONE;
  m_desktop.Drag(kSource, kTarget, 4);
  EXPECT_EQ(g_drag.result, DROPEFFECT_NONE);
  EXPECT_EQ(m_target.calls, (std::vector<std::string>{"enter", "leave"}));

  m_target.calls.clear();
  // The source allows only copying, so the target's answer is cut down to none.
  m_target.answer = DROPEFFECT_MOVE;  // not an effect the source allows
  m_desktop.Drag(kSource, kTarget, 4);
  EXPECT_EQ(g_drag.result, DROPEFFECT_NONE);

  // Released over the source itself, which takes no drops.
  m_target.calls.clear();
  m_target.answer = DROPEFFECT_COPY;
  // 140, 140 is still inside the source window, which has no drop target registered.
  m_desktop.Drag(kSource, POINT{kSource.x + 40, kSource.y + 40}, 4);
  EXPECT_EQ(g_drag.result, DROPEFFECT_NONE);
  EXPECT_TRUE(m_target.calls.empty());

  // Passing over the target and on to the desktop: the target is told the
  // drag left, and the desktop takes the files.
  m_desktop.Script([] { platform::InjectMouseMove(POINT{kSource.x + 20, kSource.y}); });
  m_desktop.Script([] { platform::InjectMouseMove(kTarget); });
  m_desktop.Script([] { platform::InjectMouseMove(kNowhere); });
  m_desktop.Script([] { platform::InjectMouseButton(platform::MouseButton::Left, false, kNowhere); });
  m_desktop.Press(kSource);
  // The desktop asks for CF_HDROP, ContactSource renders it, and that counts as a copy.
  EXPECT_EQ(g_drag.result, DROPEFFECT_COPY);
  EXPECT_EQ(m_target.calls, (std::vector<std::string>{"enter", "leave"}));
  EXPECT_EQ(m_desktop.UnexpectedModals(), 0);
}

// Whether the source offers files and whether it delivers them when asked, with the effect and
// number of requests that should follow.
struct DesktopCase {
  const char* what;
  bool offerFiles, renderFiles;
  DROPEFFECT result;
  int rendered;
};

class DesktopSource : public COleDataSource {
 public:
  bool give = true;
  int asked = 0;
  BOOL OnRenderGlobalData(LPFORMATETC format, HGLOBAL* block) override {
    if (format->cfFormat != CF_HDROP) return FALSE;
    // Requests are counted before a refusal, so a file that was asked for but not given still
    // counts as one.
    ++asked;
    if (!give) return FALSE;  // as a contact's row does: it opens a window instead
    *block = Block("files");
    return TRUE;
  }
};

// The window procedure takes its case from here and leaves the request count in g_desktopAsked,
// because the source itself is gone when the message ends.
DesktopCase g_desktopCase;
int g_desktopAsked = 0;

LRESULT CALLBACK DesktopSourceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    DesktopSource source;
    source.give = g_desktopCase.renderFiles;
    source.CacheGlobalData(static_cast<CLIPFORMAT>(g_userFormat), Block("1001 Ann"));
    if (g_desktopCase.offerFiles) source.DelayRenderData(CF_HDROP);
    // Moving is allowed too, yet files given to the desktop still come out as a copy.
    g_drag.result = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    g_desktopAsked = source.asked;
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(DragDrop, TheDesktopAsksForTheFilesOfADropOutsideEveryWindow) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DesktopSourceProc;
  wc.lpszClassName = "ZelDesktopDragSource";
  RegisterClass(&wc);
  // This window covers 50 to 150 across and 300 to 400 down. The press at 100, 350 hits it, and
  // the way to kNowhere runs below the drop target.
  HWND source = CreateWindowEx(0, "ZelDesktopDragSource", "", WS_POPUP | WS_VISIBLE, 50, 300, 100, 100, nullptr,
                               nullptr, nullptr, nullptr);
  m_desktop.Pump();
  const DesktopCase cases[] = {
      {"files given", true, true, DROPEFFECT_COPY, 1},
      {"files asked for, not given", true, false, DROPEFFECT_NONE, 1},
      {"no files offered", false, false, DROPEFFECT_NONE, 0},
  };
  for (const DesktopCase& c : cases) {
    g_desktopCase = c;
    g_desktopAsked = 0;
    m_target.calls.clear();
    m_desktop.Drag(POINT{100, 350}, kNowhere, 4);
    EXPECT_EQ(g_drag.result, c.result) << c.what;
    EXPECT_EQ(g_desktopAsked, c.rendered) << c.what;
    EXPECT_TRUE(m_target.calls.empty()) << c.what;
  }
  DestroyWindow(source);
}

TEST_F(DragDrop, EscapeCancels) {
  m_desktop.Script([] { platform::InjectMouseMove(kTarget); });
  m_desktop.Script([] {
    platform::InjectKey(VK_ESCAPE, true);
    platform::InjectKey(VK_ESCAPE, false);
  });
  // Returns once Escape has ended the drag; the button is still down then, so the release is given
  // separately.
  m_desktop.Press(kSource);
  m_desktop.Release(kTarget);
  EXPECT_EQ(g_drag.result, DROPEFFECT_NONE);
  EXPECT_EQ(m_target.calls, (std::vector<std::string>{"enter", "leave"}));
  EXPECT_EQ(GetCapture(), nullptr);
}

// No mouse button is held here, so the drag ends before it begins instead of waiting for a release
// that would never come.
TEST(DragDropWithoutButton, DoDragDropReturnsAtOnce) {
  COleDataSource source;
  source.CacheGlobalData(CF_TEXT, Block("text"));
  EXPECT_EQ(source.DoDragDrop(), DROPEFFECT_NONE);
  // Emptying the source drops its cached formats, so CF_TEXT is no longer offered.
  source.Empty();
  EXPECT_FALSE(source.Offers(CF_TEXT));
}

}  // namespace
