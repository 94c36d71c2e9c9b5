// The animation control: the frames of a strip cut into an image list,
// stepped by a timer on the platform clock, painted centred or at the
// top-left corner over the parent's static background.
#include <algorithm>

#include "platform/ctl/ControlState.h"
#include "platform/ctl/WinAnimate.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinImages.h"
#include "platform/res/ResourceTables.h"
#include "platform/res/WinResourceLoad.h"

namespace platform::ctl {
namespace {

// Keeps one playback record per window in a table and drives it by messages. Opening cuts a bitmap
// strip into square frames, playing sets a frame range and starts a timer, and each tick moves the
// frame index and invalidates the window so that the next paint draws it. A strip has to be open
// before playing succeeds, and opening or playing again first stops the running playback without
// telling the parent. The record is made at WM_NCCREATE and released at WM_NCDESTROY; messages
// that find no record go to DefWindowProc.
constexpr UINT_PTR kTimer = 1;
constexpr COLORREF kMaskColour = RGB(255, 0, 255);

struct Animation {
  HIMAGELIST frames = nullptr;
  int count = 0;
  int size = 0;
  // -1 means that there is no frame to draw, so Paint fills the background and stops there.
  int frame = -1;
  int first = 0, last = 0;
  int repeats = 0;  // runs left after this one; -1 for ever
  bool playing = false;
  // Counts the paints that drew a frame, not the timer ticks: several ticks before one paint add
  // one.
  int shown = 0;
};

// Allocated on first use and never freed, so no static destructor can remove the table while a
// window still needs it.
StateTable<Animation>& Table() {
  static auto* t = new StateTable<Animation>;
  return *t;
}

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

// Does nothing when idle, so a second stop sends no second ACN_STOP. The flag and the timer are
// cleared before the parent is told, so a handler that asks finds the control stopped.
void Stop(HWND hwnd, Animation& a, bool notify) {
  if (!a.playing) return;
  a.playing = false;
  KillTimer(hwnd, kTimer);
  if (notify) NotifyParent(hwnd, ACN_STOP);
}

void Close(HWND hwnd, Animation& a) {
  Stop(hwnd, a, false);
  if (a.frames) ImageList_Destroy(a.frames);
  a = Animation{};
  InvalidateRect(hwnd, nullptr, TRUE);
}

BOOL Play(HWND hwnd, Animation& a, int repeat, int first, int last) {
  if (!a.frames) return FALSE;
  // 0xFFFF is the message's way to say the last frame, and a larger index is cut to it: with 8
  // frames both give 7. An empty list gives -1, which the next test rejects.
  if (last == 0xFFFF || last >= a.count) last = a.count - 1;
  if (first < 0 || first >= a.count || first > last) return FALSE;
  Stop(hwnd, a, false);
  a.first = first;
  a.last = last;
  a.frame = first;
  // The run about to start is not counted: a repeat of 3 stores 2, while 1 and 0 both store 0.
  a.repeats = repeat < 0 ? -1 : std::max(0, repeat - 1);
  InvalidateRect(hwnd, nullptr, TRUE);
  if (first == last && repeat >= 0) return TRUE;  // a seek shows one frame
  a.playing = true;
  SetTimer(hwnd, kTimer, kFrameMs, nullptr);
  NotifyParent(hwnd, ACN_START);
  return TRUE;
}

// A frame's side on the screen: frames grow with its resolution as the text does.
int ShownSize(const Animation& a) { return ScaleToDpiStep(a.size); }

BOOL Open(HWND hwnd, Animation& a, LPARAM name) {
  Close(hwnd, a);
  // A null name only closes the open strip, and that counts as success.
  if (!name) return TRUE;
  int id = ResourceId(reinterpret_cast<LPCSTR>(name));
  const res::BinaryResource* strip = id < 0 ? nullptr : res::FindBinary(res::BinaryKind::Animation, static_cast<UINT>(id));
  HBITMAP bitmap = strip ? CreateBitmapFromDib(strip->data, strip->size, false) : nullptr;
  if (!bitmap) return FALSE;
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  // The strip's height is also the frame's width, so a strip must be at least as wide as it is
  // high: 64 by 16 gives four frames. The test also keeps the division below from dividing by
  // zero.
  if (info.bmHeight <= 0 || info.bmWidth < info.bmHeight) {
    DeleteObject(bitmap);
    return FALSE;
  }
  a.size = info.bmHeight;
  a.frames = ImageList_Create(a.size, a.size, ILC_COLOR24 | ILC_MASK, info.bmWidth / a.size, 1);
  ImageList_AddMasked(a.frames, bitmap, kMaskColour);
  // The image list holds its own copy of the pixels, so the strip is no longer needed.
  DeleteObject(bitmap);
  a.count = ImageList_GetImageCount(a.frames);
  a.frame = 0;
  const int shown = ShownSize(a);
  if (!(Style(hwnd) & ACS_CENTER)) SetWindowPos(hwnd, nullptr, 0, 0, shown, shown, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd, nullptr, TRUE);
  if (Style(hwnd) & ACS_AUTOPLAY) Play(hwnd, a, -1, 0, 0xFFFF);
  return a.count > 0;
}

// With first 2, last 4 and repeats 1 the frames run 2, 3, 4, 2, 3, 4, and the next tick stops with
// a notice, leaving frame 4 in view. Repeats of -1 is never counted down, so it loops until
// stopped.
void Step(HWND hwnd, Animation& a) {
  if (!a.playing) return;
  if (a.frame < a.last) {
    ++a.frame;
  } else if (a.repeats != 0) {
    if (a.repeats > 0) --a.repeats;
    a.frame = a.first;
  } else {
    Stop(hwnd, a, true);
    return;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

void Paint(HWND hwnd, Animation& a) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  auto back = reinterpret_cast<HBRUSH>(
      SendMessage(GetParent(hwnd), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
  FillRect(dc, &client, back ? back : GetSysColorBrush(COLOR_3DFACE));
  if (a.frames && a.frame >= 0) {
    int x = 0, y = 0;
    if (Style(hwnd) & ACS_CENTER) {
      x = (client.right - ShownSize(a)) / 2;
      y = (client.bottom - ShownSize(a)) / 2;
    }
    DrawImageAtDpi(a.frames, a.frame, dc, x, y, ILD_TRANSPARENT);
    ++a.shown;
  }
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK AnimateProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The record has to exist before the lookup below, or WM_NCCREATE itself would not find it.
  if (message == WM_NCCREATE) Table().Create(hwnd);
  Animation* a = Table().Find(hwnd);
  if (!a) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case ACM_OPEN: return Open(hwnd, *a, lParam);
    case ACM_PLAY:
      // The casts keep the sign of wParam, so -1 still means for ever; lParam carries the first
      // frame in its low word and the last in its high word.
      return Play(hwnd, *a, static_cast<int>(static_cast<INT_PTR>(wParam)), LOWORD(lParam), HIWORD(lParam));
    case ACM_STOP: Stop(hwnd, *a, true); return TRUE;
    case ACM_ISPLAYING: return a->playing;
    case WM_TIMER:
      if (wParam == kTimer) Step(hwnd, *a);
      return 0;
    case WM_PAINT: Paint(hwnd, *a); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_NCDESTROY:
      // The timer and the image list are released while the record that names them still exists.
      Close(hwnd, *a);
      Table().Erase(hwnd);
      return DefWindowProc(hwnd, message, wParam, lParam);
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterAnimate() { RegisterControlClass(ANIMATE_CLASS, AnimateProc, COLOR_3DFACE); }

AnimationInfo AnimationState(HWND animation) {
  AnimationInfo info;
  Animation* a = Table().Find(animation);
  if (!a) return info;
  info.open = a->frames != nullptr;
  info.playing = a->playing;
  info.frame = a->frame;
  info.frameCount = a->count;
  info.frameSize = a->size;
  info.framesShown = a->shown;
  return info;
}

}  // namespace platform::ctl
