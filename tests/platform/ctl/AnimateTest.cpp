/*
 * Drives the animation control with window messages and checks it three ways: its internal state
 * read through AnimationState, the pixels it leaves on the headless desktop, and the notifications
 * the parent collects in commands_. Time moves by desktop_->Advance in multiples and halves of
 * kFrameMs, so the expected frame after each step is exact. An animation has to be open before
 * ACM_PLAY is accepted, and commands_ is cleared just before the step whose notifications are
 * compared.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ctl/WinAnimate.h"
#include "platform/gdi/WinGdi.h"
#include "platform/res/WinResourceLoad.h"
#include "ControlFixture.h"
#include "resources/ids.h"

namespace {

using platform::ctl::AnimationState;
using platform::ctl::kFrameMs;

class Animations : public ControlFixture {
 protected:
  void SetUp() override { StartRecording("AnimateTestParent"); }
  // The default 60 pixels differ from the 32 pixel frame, so a window that was fitted to a frame
  // can be told from one that kept its size.
  HWND Make(DWORD style = 0, int size = 60) {
    return CreateWindowEx(0, ANIMATE_CLASS, "", WS_CHILD | WS_VISIBLE | style, 20, 20, size, size, top_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(1155)), nullptr, nullptr);
  }
  // The screen pixels of the control, to tell frames apart.
  std::vector<COLORREF> Pixels(HWND hwnd) {
    // Waiting repaints have to run first, or the pixels would still show the previous frame.
    desktop_->Pump();
    RECT r;
    GetWindowRect(hwnd, &r);
    std::vector<COLORREF> out;
    // Right and bottom are exclusive, so a 32 by 32 window gives 1024 colours, row by row. Two
    // results compare meaningfully only while the window keeps its size and place.
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) out.push_back(desktop_->Pixel(x, y));
    }
    return out;
  }
};

TEST_F(Animations, OpenCutsTheStripAndFitsTheWindowToAFrame) {
  HWND a = Make();
  EXPECT_TRUE(SendMessage(a, ACM_OPEN, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCE(IDA_WAITING))));
  auto info = AnimationState(a);
  EXPECT_TRUE(info.open);
  EXPECT_FALSE(info.playing);
  EXPECT_EQ(info.frameCount, 8);
  EXPECT_EQ(info.frameSize, 32);
  EXPECT_EQ(info.frame, 0);
  RECT r;
  GetClientRect(a, &r);
  EXPECT_EQ(r.right, 32);
  EXPECT_EQ(r.bottom, 32);
  // Neither a missing animation nor a bitmap of the same id opens.
  EXPECT_FALSE(SendMessage(a, ACM_OPEN, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCE(999))));
  // A failed open also drops the animation that was open before, which is why the ACM_PLAY further
  // down has nothing to play and is refused.
  EXPECT_FALSE(AnimationState(a).open);
  EXPECT_FALSE(SendMessage(a, ACM_OPEN, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCE(IDB_SEARCHING))));
  EXPECT_FALSE(SendMessage(a, ACM_OPEN, 0, reinterpret_cast<LPARAM>("waiting.avi")));
  EXPECT_FALSE(SendMessage(a, ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, 0xFFFF)));
  EXPECT_TRUE(SendMessage(a, ACM_OPEN, 0, 0));  // closing
}

// Frames grow with the screen's resolution: the window fits a frame shown
// at 64 pixels at 192 dpi.
TEST_F(Animations, FramesGrowWithTheScreensResolution) {
  platform::SetDisplayDpi(192);
  HWND a = Make(0, 100);
  EXPECT_TRUE(SendMessage(a, ACM_OPEN, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCE(IDA_WAITING))));
  // The frame size stays in the strip's own pixels; only the window is scaled, 32 * 192 / 96 = 64.
  EXPECT_EQ(AnimationState(a).frameSize, 32);
  RECT r;
  GetClientRect(a, &r);
  EXPECT_EQ(r.right, 64);
  EXPECT_EQ(r.bottom, 64);
  DestroyWindow(a);
  // The checks above are EXPECTs, which carry on after a failure, so this reset is reached. An
  // ASSERT would return early and leave 192 dpi to the tests that follow.
  platform::SetDisplayDpi(96);
}

// Playing for ever steps one frame per period of the platform clock and
// wraps; the parent hears the start and the stop; frames show on screen.
TEST_F(Animations, PlaysOnThePlatformClockAndTellsTheParent) {
  HWND a = Make();
  ASSERT_TRUE(SendMessage(a, ACM_OPEN, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCE(IDA_WAITING))));
  auto first = Pixels(a);
  commands_.clear();
  // A repeat count of -1 plays for ever, and 0xFFFF as the last frame means the end of the strip.
  ASSERT_TRUE(SendMessage(a, ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, 0xFFFF)));
  EXPECT_EQ(commands_, (std::vector<int>{ACN_START}));
  EXPECT_TRUE(SendMessage(a, ACM_ISPLAYING, 0, 0));
  struct Step {
    DWORD advance;
    int frame;
  } steps[] = {{kFrameMs, 1}, {kFrameMs, 2}, {5 * kFrameMs, 7}, {kFrameMs, 0}, {kFrameMs / 2, 0}, {kFrameMs / 2, 1}};
  int shown = AnimationState(a).framesShown;
  // The strip has 8 frames: 1, 2, then 2 + 5 = 7, then 8 wraps to 0. The two half periods show
  // that elapsed time adds up: the first leaves frame 0, the second completes the period and shows
  // frame 1.
  for (const Step& s : steps) {
    desktop_->Advance(s.advance);
    EXPECT_EQ(AnimationState(a).frame, s.frame);
  }
  EXPECT_GT(AnimationState(a).framesShown, shown);
  auto second = Pixels(a);
  EXPECT_NE(first, second);  // frame 1 looks unlike frame 0
  // From frame 1, seven more periods make 8, which wraps to frame 0 and must give the very pixels
  // taken before playing.
  desktop_->Advance(7 * kFrameMs);
  EXPECT_EQ(AnimationState(a).frame, 0);
  EXPECT_EQ(Pixels(a), first);
  commands_.clear();
  EXPECT_TRUE(SendMessage(a, ACM_STOP, 0, 0));
  EXPECT_EQ(commands_, (std::vector<int>{ACN_STOP}));
  desktop_->Advance(3 * kFrameMs);
  EXPECT_EQ(AnimationState(a).frame, 0);
  EXPECT_FALSE(AnimationState(a).playing);
}

TEST_F(Animations, ARangePlayedARepeatCountStopsByItself) {
  HWND a = Make(ACS_CENTER);
  ASSERT_TRUE(SendMessage(a, ACM_OPEN, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCE(IDA_FETCHING))));
  RECT r;
  GetClientRect(a, &r);
  EXPECT_EQ(r.right, 60);  // centred: the window keeps its size
  commands_.clear();
  // wParam is the number of passes, the low word the first frame and the high word the last:
  // frames 2 to 4, twice.
  ASSERT_TRUE(SendMessage(a, ACM_PLAY, 2, MAKELONG(2, 4)));
  std::vector<int> frames;
  for (int i = 0; i < 8; ++i) {
    // The frame is read before the clock moves, so the list begins with frame 2. Two passes fill
    // six entries, and the last two show it resting on frame 4.
    frames.push_back(AnimationState(a).frame);
    desktop_->Advance(kFrameMs);
  }
  EXPECT_EQ(frames, (std::vector<int>{2, 3, 4, 2, 3, 4, 4, 4}));
  EXPECT_EQ(commands_, (std::vector<int>{ACN_START, ACN_STOP}));
  // A range of one frame is a seek: shown, not played.
  commands_.clear();
  ASSERT_TRUE(SendMessage(a, ACM_PLAY, 1, MAKELONG(5, 5)));
  EXPECT_EQ(AnimationState(a).frame, 5);
  EXPECT_FALSE(AnimationState(a).playing);
  EXPECT_TRUE(commands_.empty());
  // Frames out of range are refused.
  EXPECT_FALSE(SendMessage(a, ACM_PLAY, 1, MAKELONG(6, 0xFFFF)));
  // Both frames exist, but the first lies after the last.
  EXPECT_FALSE(SendMessage(a, ACM_PLAY, 1, MAKELONG(4, 2)));
}

TEST_F(Animations, AutoplayStartsAtOpenAndDestroyingStopsTheTimer) {
  HWND a = Make(ACS_AUTOPLAY | ACS_TRANSPARENT);
  ASSERT_TRUE(SendMessage(a, ACM_OPEN, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCE(IDA_WAITING))));
  EXPECT_TRUE(AnimationState(a).playing);
  desktop_->Advance(3 * kFrameMs);
  EXPECT_EQ(AnimationState(a).frame, 3);
  DestroyWindow(a);
  // A timer that outlived the window would fire within these three periods.
  desktop_->Advance(3 * kFrameMs);
  EXPECT_FALSE(AnimationState(a).open);
}

}  // namespace
