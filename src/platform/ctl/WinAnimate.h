#pragma once
// The animation control ("SysAnimate32"): plays an animation resource, a
// strip of square frames side by side (resource type AVI of our resource
// scripts), one frame every kFrameMs of the platform clock.
#include "platform/kernel/WinMessages.h"

#define ANIMATE_CLASS "SysAnimate32"
#define ACS_CENTER 0x0001
#define ACS_TRANSPARENT 0x0002
#define ACS_AUTOPLAY 0x0004
#define ACS_TIMER 0x0008

// wParam the module (unused), lParam the resource (MAKEINTRESOURCE), or 0
// to close. TRUE when the animation was found.
#define ACM_OPEN (WM_USER + 100)
// wParam the repeat count (-1 for ever), lParam MAKELONG(first, last)
// frames (last 0xFFFF: the last frame).
#define ACM_PLAY (WM_USER + 101)
#define ACM_STOP (WM_USER + 102)
#define ACM_ISPLAYING (WM_USER + 104)

// WM_COMMAND notifications to the parent.
#define ACN_START 1
#define ACN_STOP 2

namespace platform::ctl {

void RegisterAnimate();

inline constexpr UINT kFrameMs = 100;

// What a test sees of an animation control.
struct AnimationInfo {
  bool open = false;
  bool playing = false;
  int frame = -1;       // the frame shown, -1 when closed
  int frameCount = 0;
  int frameSize = 0;    // pixels, width and height
  int framesShown = 0;  // frames painted since the last ACM_OPEN
};
AnimationInfo AnimationState(HWND animation);

}  // namespace platform::ctl
