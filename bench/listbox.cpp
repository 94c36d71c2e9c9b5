// A contact-list-like list box: 1,000 and 10,000 owner-drawn rows inserted
// sorted (each through WM_COMPAREITEM to the parent) and then scrolled from
// top to bottom a row at a time with each step painted, against inserting
// the same keys into a plain sorted std::vector in the same run. Prints
// the time per row, the rows drawn a scroll step, and the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchDesktop.h"
#include "BenchLine.h"
#include "platform/ctl/WinControls.h"

namespace {

// A window procedure acts as parent of the owner-drawn list box, ordering rows by the keys kept as
// their item data and counting each row it is asked to paint. The list box benchmark turns that
// count into rows per scroll step, while the vector benchmark places the same keys by binary
// search. Both leave their figures in static maps under names ending in the row count. main
// rebuilds those names, so its sizes must match the registered arguments.
std::map<std::string, double>& NsPerRow() {
  static std::map<std::string, double> m;
  return m;
}

// A linear congruential generator with a fixed seed, so both benchmarks get identical keys for the
// same n. The unsigned product wraps modulo 2^32 by definition; the shift drops the low four bits,
// which repeat in short cycles. The first x is 3554416254, giving the key 222151015.
std::vector<ULONG_PTR> Keys(int n) {
  std::vector<ULONG_PTR> keys(static_cast<size_t>(n));
  unsigned x = 12345;
  for (auto& k : keys) {
    x = x * 1103515245u + 12345u;
    k = x >> 4;
  }
  return keys;
}

// Rows the list asked its parent to draw.
long& RowsDrawn() {
  static long drawn = 0;
  return drawn;
}

std::map<std::string, double>& RowsPerStep() {
  static std::map<std::string, double> m;
  return m;
}

LRESULT CALLBACK Parent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMPAREITEM: {
      auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
      // Compared rather than subtracted, since the difference of two unsigned pointer-sized keys
      // can wrap and need not fit the result.
      return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
    }
    // This height must agree with the 33 * 18 pixels the list box is created with, or a step no
    // longer uncovers one whole row.
    case WM_MEASUREITEM: reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 18; return TRUE;
    case WM_DRAWITEM: {
      ++RowsDrawn();
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      // The brush belongs to the system, so it is not deleted here.
      FillRect(d->hDC, &d->rcItem, GetSysColorBrush((d->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      return TRUE;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

platform::HeadlessDesktop& Desktop() { return bench::ControlsDesktop("BenchListParent", Parent); }

void ListBoxInsertAndScroll(benchmark::State& state) {
  platform::HeadlessDesktop& desktop = Desktop();
  const int n = static_cast<int>(state.range(0));
  const std::vector<ULONG_PTR> keys = Keys(n);
  double insertNs = 0, scrollNs = 0;
  long rounds = 0;
  for (auto _ : state) {
    HWND top = CreateWindowEx(0, "BenchListParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 600, nullptr, nullptr,
                              nullptr, nullptr);
    // 33 whole rows of 18 pixels, so that a step uncovers one row exactly.
    HWND lb = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_OWNERDRAWFIXED, 0, 0, 300,
                             33 * 18, top, nullptr, nullptr, nullptr);
    desktop.Pump();
    auto t0 = std::chrono::steady_clock::now();
    // Without LBS_HASSTRINGS the list box keeps lParam itself as the item data, which is what
    // WM_COMPAREITEM hands back to the parent.
    for (ULONG_PTR k : keys) SendMessage(lb, LB_ADDSTRING, 0, static_cast<LPARAM>(k));
    auto t1 = std::chrono::steady_clock::now();
    desktop.Pump();
    // Reset after the pump, so rows painted there stay out of the count; the pump's time, however,
    // falls after t1 and so into the scroll figure.
    RowsDrawn() = 0;
    // With 33 rows in view, 1,000 rows leave 967 positions to move down, so the last 33 steps find
    // the list at its end. One row drawn per real step then averages 0.97.
    for (int i = 0; i < n; ++i) {
      SendMessage(lb, WM_VSCROLL, SB_LINEDOWN, 0);
      // Paints at once; otherwise the invalid areas of successive steps could merge into a single
      // later paint.
      UpdateWindow(lb);
    }
    auto t2 = std::chrono::steady_clock::now();
    RowsPerStep()[std::to_string(n)] = static_cast<double>(RowsDrawn()) / n;
    insertNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    scrollNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    ++rounds;
    // Destroying the parent takes the child list box with it, so the next round starts from an
    // empty list.
    DestroyWindow(top);
    desktop.Pump();
  }
  std::string suffix = std::string("/").append(std::to_string(n));
  NsPerRow()[std::string("insert").append(suffix)] = insertNs / rounds / n;
  NsPerRow()[std::string("scroll").append(suffix)] = scrollNs / rounds / n;
  state.SetItemsProcessed(rounds * n);
}

void VectorInsert(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<ULONG_PTR> keys = Keys(n);
  double ns = 0;
  long rounds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    std::vector<ULONG_PTR> sorted;
    // An equal key goes behind those already present. The search is logarithmic, but each insert
    // also shifts the tail, and growth of the unreserved vector is timed too.
    for (ULONG_PTR k : keys) sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), k), k);
    benchmark::DoNotOptimize(sorted.data());
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    ++rounds;
  }
  NsPerRow()["vector/" + std::to_string(n)] = ns / rounds / n;
  state.SetItemsProcessed(rounds * n);
}

BENCHMARK(ListBoxInsertAndScroll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorInsert)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (int n : {1000, 10000}) {
    std::string s = std::string("/").append(std::to_string(n));
    double insert = NsPerRow()[std::string("insert").append(s)];
    double scroll = NsPerRow()[std::string("scroll").append(s)];
    double vec = NsPerRow()[std::string("vector").append(s)];
    std::printf("%5d rows: list box insert %.0f ns/row, scroll %.0f ns/row (one painted step, %.2f rows drawn a step), "
                "vector insert %.0f ns/row, insert ratio %.1f\n",
                n, insert, scroll, RowsPerStep()[std::to_string(n)], vec, vec > 0 ? insert / vec : 0.0);
    bench::ReportLine("listbox_insert_" + std::to_string(n), insert, vec, vec > 0 ? insert / vec : 0.0, "ns/row");
  }
  return 0;
}
