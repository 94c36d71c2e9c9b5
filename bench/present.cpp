// Full-window repaints of a 400 x 600 window through the SDL display under
// Xvfb (WM_PAINT fills and draws, the damaged part goes to the desktop's
// window), against a bare SDL window of the same size filled and presented
// in the same run, a round of each in turn. Starts its own Xvfb when DISPLAY is not set. Prints
// repaints per second and the median of the rounds' ratios.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchLine.h"
#include "platform/display/SdlDisplay.h"
#include "platform/display/XServer.h"  // tests/: the display tests' own Xvfb
#include "platform/gdi/WinText.h"
#include "platform/wm/WinPaint.h"

namespace {

constexpr int kWidth = 400, kHeight = 600, kFrames = 400, kRounds = 5;
int g_frame = 0;

LRESULT CALLBACK PaintProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r{0, 0, kWidth, kHeight};
  HBRUSH brush = CreateSolidBrush(RGB(g_frame & 0xFF, 90, 200 - (g_frame & 0x7F)));
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  SetBkMode(dc, TRANSPARENT);
  for (int row = 0; row < kHeight; row += 60) TextOut(dc, 8, row + 20, "Contact", 7);
  EndPaint(hwnd, &ps);
  return 0;
}

// Frames per second of one round of frame.
template <typename Frame>
double RoundRate(Frame&& frame) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) frame();
  return kFrames / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  std::unique_ptr<displaytest::XServer> server;
  if (!std::getenv("DISPLAY")) {
    server = std::make_unique<displaytest::XServer>();
    if (server->Display().empty()) {
      std::fprintf(stderr, "present: no DISPLAY and Xvfb did not start\n");
      return 1;
    }
    setenv("DISPLAY", server->Display().c_str(), 1);
  }
  if (!platform::StartSdlDisplay()) return 1;
  WNDCLASS wc{};
  wc.lpfnWndProc = PaintProc;
  wc.lpszClassName = "PresentBench";
  RegisterClass(&wc);
  HWND hwnd = CreateWindowEx(0, "PresentBench", "bench", WS_POPUP | WS_VISIBLE, 40, 40, kWidth, kHeight, nullptr, nullptr,
                             nullptr, nullptr);
  platform::FlushDisplay();

  SDL_Window* bare = SDL_CreateWindow("bare", 500, 40, kWidth, kHeight, SDL_WINDOW_BORDERLESS);
  SDL_Surface* surface = SDL_GetWindowSurface(bare);
  int n = 0;
  auto oursFrame = [&] {
    ++g_frame;
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    platform::FlushDisplay();
  };
  auto bareFrame = [&] {
    ++n;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, static_cast<Uint8>(n), 90, static_cast<Uint8>(200 - (n & 0x7F))));
    SDL_UpdateWindowSurface(bare);
  };
  // Rounds of the two taken in turn, after one of each unmeasured, so that
  // neither is the one measured while the X server and caches warm up.
  RoundRate(oursFrame);
  RoundRate(bareFrame);
  std::vector<double> oursRates, bareRates, ratios;
  for (int round = 0; round < kRounds; ++round) {
    oursRates.push_back(RoundRate(oursFrame));
    bareRates.push_back(RoundRate(bareFrame));
    ratios.push_back(bareRates.back() / oursRates.back());
  }
  double ours = Median(oursRates), raw = Median(bareRates), ratio = Median(ratios);
  SDL_DestroyWindow(bare);
  DestroyWindow(hwnd);
  platform::StopSdlDisplay();

  std::printf("present %dx%d: ours %.0f repaints/s, bare SDL fill and present %.0f/s, ratio %.2f (bare/ours)\n", kWidth,
              kHeight, ours, raw, ratio);
  bench::ReportLine("present", ours, raw, ratio, "frames/s");
  return 0;
}
