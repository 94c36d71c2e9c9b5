// The painter on a contact-list-like window: 100 owner-drawn rows of 18
// pixels (background, a highlighted row every seventh, a 16 x 16 icon
// from an image list with a mask colour, a name drawn with an end
// ellipsis) painted off-screen into a 300 x 600 bitmap and copied to a
// second surface, against a plain memset of the same surface and a memcpy
// of it in the same run. Prints frames per second and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchLine.h"
#include "platform/gdi/WinImages.h"
#include "platform/gdi/WinText.h"

namespace {

// Times a frame of list drawing against raw memory work on a surface of the same size. Painter
// sets up its surfaces, font, icons and names first, then hands Measure a function that draws one
// frame; Baseline does the same with a fill and a copy. Measure stores the mean time under a name
// in a shared map, from which main computes the rates and the ratio. The rows are 1,800 pixels
// high in total against a bitmap of 600, so rows 34 to 99, from y = 612 on, are issued but fall
// outside it.
constexpr int kWidth = 300, kHeight = 600, kRows = 100, kRowHeight = 18;

std::map<std::string, double>& NsPerFrame() {
  static std::map<std::string, double> m;
  return m;
}

// Times fn alone, once per iteration, and keeps the mean in nanoseconds. A later call under the
// same name replaces the earlier figure.
template <typename Fn>
void Measure(benchmark::State& state, const char* name, Fn&& fn) {
  double total = 0;
  long frames = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    ++frames;
  }
  NsPerFrame()[name] = total / static_cast<double>(frames);
  state.SetItemsProcessed(frames);
}

// Draws eight discs side by side on magenta, which then becomes the transparent colour. The caller
// owns the list and must destroy it.
HIMAGELIST MakeIcons() {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP strip = CreateBitmap(16 * 8, 16, 1, 32, nullptr);
  HBITMAP old = SelectObject(dc, strip);
  RECT all{0, 0, 16 * 8, 16};
  HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(dc, &all, magenta);
  for (int i = 0; i < 8; ++i) {
    // Green runs from 200 down to 60, so no disc matches the mask colour, whose green is 0. Disc 3
    // is RGB(90, 140, 90), in the box from x = 49 to 63.
    HBRUSH b = CreateSolidBrush(RGB(30 * i, 200 - 20 * i, 90));
    HBRUSH ob = SelectObject(dc, b);
    Ellipse(dc, i * 16 + 1, 1, i * 16 + 15, 15);
    SelectObject(dc, ob);
    DeleteObject(b);
  }
  // The strip has to leave the device context before the image list can read it, and the brush
  // before it is deleted below.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(magenta);
  HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR24, 8, 1);
  ImageList_AddMasked(list, strip, RGB(255, 0, 255));
  DeleteObject(strip);
  return list;
}

void Painter(benchmark::State& state) {
  HDC window = CreateCompatibleDC(nullptr);
  HBITMAP windowBits = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
  HBITMAP oldWindow = SelectObject(window, windowBits);
  HDC mem = CreateCompatibleDC(nullptr);
  // Takes its format from the bitmap selected into window, so that selection must come first; a
  // new memory context holds a monochrome one.
  HBITMAP bits = CreateCompatibleBitmap(window, kWidth, kHeight);
  HBITMAP oldBits = SelectObject(mem, bits);
  // A negative height asks for the character height, without the internal leading.
  HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HFONT oldFont = SelectObject(mem, font);
  HIMAGELIST icons = MakeIcons();
  // System brushes belong to the system, so the cleanup below leaves them alone.
  HBRUSH face = GetSysColorBrush(COLOR_WINDOW), highlight = GetSysColorBrush(COLOR_HIGHLIGHT);
  std::vector<std::string> names;
  for (int i = 0; i < kRows; ++i) names.push_back("Contact number " + std::to_string(i) + " with a rather long name");
  // Without this, the text would fill its own background over the row's colour.
  SetBkMode(mem, TRANSPARENT);
  Measure(state, "painter", [&] {
    RECT all{0, 0, kWidth, kHeight};
    FillRect(mem, &all, face);
    for (int i = 0; i < kRows; ++i) {
      RECT row{0, i * kRowHeight, kWidth, (i + 1) * kRowHeight};
      // Rows 3, 10, 17 and so on.
      bool selected = i % 7 == 3;
      FillRect(mem, &row, selected ? highlight : face);
      // One pixel down centres the 16-pixel icon in the 18-pixel row.
      ImageList_Draw(icons, i % 8, mem, 2, row.top + 1, ILD_TRANSPARENT);
      SetTextColor(mem, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      // The icon ends at x = 18, so the name starts 4 pixels after it and has 274 pixels before
      // the ellipsis sets in.
      RECT text{22, row.top, kWidth - 4, row.bottom};
      DrawText(mem, names[static_cast<size_t>(i)].c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    BitBlt(window, 0, 0, kWidth, kHeight, mem, 0, 0, SRCCOPY);
  });
  ImageList_Destroy(icons);
  SelectObject(mem, oldFont);
  DeleteObject(font);
  // The old bitmaps go back in first, since a bitmap still selected into a context cannot be
  // deleted.
  SelectObject(mem, oldBits);
  DeleteObject(bits);
  DeleteDC(mem);
  SelectObject(window, oldWindow);
  DeleteObject(windowBits);
  DeleteDC(window);
}

void Baseline(benchmark::State& state) {
  // 180,000 pixels of 4 bytes, 720,000 bytes for each surface, allocated outside the timed part.
  std::vector<std::uint32_t> surface(static_cast<size_t>(kWidth) * kHeight), screen(surface.size());
  Measure(state, "baseline", [&] {
    std::memset(surface.data(), 0xFF, surface.size() * sizeof(std::uint32_t));
    std::memcpy(screen.data(), surface.data(), surface.size() * sizeof(std::uint32_t));
    // Keeps the compiler from dropping the copy, whose result is otherwise unread.
    benchmark::DoNotOptimize(screen.data());
  });
}

BENCHMARK(Painter);
BENCHMARK(Baseline);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto& m = NsPerFrame();
  // A benchmark that a filter left out has no entry; operator[] then yields 0, which the tests
  // below catch before dividing.
  double ours = m["painter"], base = m["baseline"];
  if (ours > 0 && base > 0)
    std::printf("paint: %.0f frames per second, memset and copy %.0f frames per second, %.1fx slower\n", 1e9 / ours,
                1e9 / base, ours / base);
  bench::ReportLine("paint", ours, base, base > 0 ? ours / base : 0, "ns/frame");
  return 0;
}
