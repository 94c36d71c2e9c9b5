// A chat pane's append: a red name and a line of text added at the end of a
// rich edit, as the chat and message panes add them, into an empty control
// and into one already holding 32,000 characters, with a plain multi-line
// edit taking the same lines beside it. Each appended line is taken away
// again outside the timing, so the control holds the same text for every
// sample. Prints the time per append (median of three runs) and the ratio
// of the full control's cost to the empty one's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchDesktop.h"
#include "BenchLine.h"
#include "BenchSupport.h"
#include "platform/ctl/WinControls.h"
#include "platform/ctl/WinRichEdit.h"

namespace {

constexpr int kHeld = 32000;

std::map<std::string, std::vector<double>>& MicrosPerAppend() {
  static std::map<std::string, std::vector<double>> m;
  return m;
}

platform::HeadlessDesktop& Desktop() { return bench::ControlsDesktop("BenchRichParent", DefWindowProc); }

std::string ChatLine(int n) {
  return "line " + std::to_string(n) + ": the quick brown fox jumps over the lazy dog, again\r\n";
}

LONG Length(HWND edit) { return static_cast<LONG>(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0)); }

// The end of the text as a selection, in either control.
void SelectEnd(HWND edit, bool rich) {
  LONG end = Length(edit);
  if (rich) {
    CHARRANGE at{end, end};
    SendMessage(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&at));
  } else {
    SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
  }
}

void AppendLine(HWND edit, bool rich, int n) {
  static CHARFORMAT red = [] {
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR | CFM_BOLD;
    cf.dwEffects = CFE_BOLD;
    cf.crTextColor = RGB(200, 0, 0);
    return cf;
  }();
  static CHARFORMAT black = [] {
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR | CFM_BOLD;
    cf.crTextColor = RGB(0, 0, 0);
    return cf;
  }();
  SelectEnd(edit, rich);
  if (rich) SendMessage(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&red));
  SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("<Ann> "));
  SelectEnd(edit, rich);
  if (rich) SendMessage(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&black));
  std::string line = ChatLine(n);
  SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

void Append(benchmark::State& state) {
  platform::HeadlessDesktop& desktop = Desktop();
  const bool rich = state.range(0) != 0;
  const int held = static_cast<int>(state.range(1));
  HWND top = CreateWindowEx(0, "BenchRichParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 420, 320, nullptr, nullptr,
                            nullptr, nullptr);
  HWND edit = CreateWindowEx(0, rich ? RICHEDIT_CLASS : "Edit", "",
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 400, 300, top,
                             nullptr, nullptr, nullptr);
  if (rich) SendMessage(edit, EM_EXLIMITTEXT, 0, 4 * kHeld);
  else SendMessage(edit, EM_LIMITTEXT, 0, 0);
  for (int n = 0; Length(edit) < held; ++n) AppendLine(edit, rich, n);
  desktop.Pump();
  const LONG base = Length(edit);
  double micros = 0;
  long appends = 0;
  for (auto _ : state) {
    auto start = bench::Clock::now();
    AppendLine(edit, rich, appends);
    micros += bench::MicrosSince(start);
    ++appends;
    if (rich) {
      CHARRANGE added{base, Length(edit)};
      SendMessage(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&added));
    } else {
      SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(base), Length(edit));
    }
    SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(""));
  }
  desktop.Pump();
  DestroyWindow(top);
  desktop.Pump();
  std::string key = std::string(rich ? "rich/" : "edit/").append(std::to_string(held));
  MicrosPerAppend()[key].push_back(micros / static_cast<double>(appends));
  state.SetItemsProcessed(appends);
}

BENCHMARK(Append)
    ->ArgNames({"rich", "held"})
    ->Args({1, 0})
    ->Args({1, kHeld})
    ->Args({0, 0})
    ->Args({0, kHeld})
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto median = [](const char* key) { return bench::Median(MicrosPerAppend()[key]); };
  for (const char* kind : {"rich", "edit"}) {
    std::string empty = std::string(kind).append("/0"), full = std::string(kind).append("/").append(std::to_string(kHeld));
    double a = median(empty.c_str()), b = median(full.c_str());
    std::printf("%s edit: append %.1f us into an empty control, %.1f us into one holding %d characters, ratio %.2f\n",
                kind == std::string("rich") ? "rich " : "plain", a, b, kHeld, a > 0 ? b / a : 0.0);
    bench::ReportLine(std::string(kind == std::string("rich") ? "richedit" : "edit") + "_append_full", b, a,
                      a > 0 ? b / a : 0.0, "us");
  }
  return 0;
}
