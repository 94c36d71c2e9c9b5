// The directory search window's result list filled with 1,000 users found
// (each as the server's answer reaches the window: the count in the status
// line, the list shown, the row added) against filling a contact select
// list with the same records directly, in the same run. Prints the time
// per user and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "BenchDesktop.h"
#include "BenchLine.h"
#include "account/BCDirectorySearchDialog.h"
#include "core/BCRequests.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "platform/display/HeadlessDesktop.h"
#include "resources/ids.h"
#include "ui/BCReportListCtrl.h"
#include "ui/BCSharedGdi.h"

namespace {

// Two benchmarks feed equal made-up records to two receivers, one by messages to the whole window,
// the other by direct calls on a list. Each keeps its own clock around the filling alone and
// stores its mean in a shared map, which main reads after the library has run them. A benchmark
// filtered out on the command line leaves its entry at zero, so main tests the divisor before
// taking the ratio.
constexpr int kUsers = 1000;
// As the search window's template makes it: report, one selection shown always, owner-drawn.
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | 0x40D;

std::map<std::string, double>& NsPerUser() {
  static std::map<std::string, double> m;
  return m;
}

platform::HeadlessDesktop& Desktop() { return bench::OwnerDesktop(); }

// Called inside both timed spans, so making the records costs each side the same. Numbers and
// texts follow i, which keeps the records of a round distinct: 7 gives 100007 and "Kite 7".
BCContact* FoundUser(int i) {
  auto* user = new BCContact(KIND_FOUND, 100000 + static_cast<DWORD>(i), ("Kite " + std::to_string(i)).c_str(),
                             "Kara", "Kline", ("kite" + std::to_string(i) + "@example.org").c_str(), 1);
  return user;
}

void FillSearchWindow(benchmark::State& state) {
  platform::HeadlessDesktop& desktop = Desktop();
  auto* window = new BCDirectorySearchDialog(nullptr);
  window->CreateModeless(IDD_DIRECTORY_SEARCH);
  window->ShowWindow(SW_SHOW);
  desktop.Pump();
  double ns = 0;
  long rounds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kUsers; ++i) window->SendMessage(WM_SEARCH_RESULT, 1, reinterpret_cast<LPARAM>(FoundUser(i)));
    // Pumped before the clock is read, so that work the messages leave queued is charged to the
    // users as well.
    desktop.Pump();
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    ++rounds;
    // Sent once the span has been added to ns, so the new search that precedes the next round is
    // not measured.
    window->SendMessage(WM_COMMAND, IDC_DIR_NEW_SEARCH, 0);
    desktop.Pump();
  }
  window->DestroyWindow();
  desktop.Pump();
  // Mean over rounds and users: 6,000,000 ns in 3 rounds gives 2,000 ns a user. The library may
  // call this function several times while settling the iteration count; the totals restart at
  // zero and the last call's mean stays.
  NsPerUser()["window"] = ns / rounds / kUsers;
  state.SetItemsProcessed(rounds * kUsers);
}

void FillSelectList(benchmark::State& state) {
  platform::HeadlessDesktop& desktop = Desktop();
  double ns = 0;
  long rounds = 0;
  for (auto _ : state) {
    CWnd parent;
    parent.CreateEx(0, nullptr, "results", WS_POPUP | WS_VISIBLE, 0, 0, 480, 300, nullptr, nullptr);
    {
      // The inner block ends the list's life before its parent window is destroyed.
      BCContactSelectList list;
      list.Create(kListStyle, RECT{0, 0, 480, 300}, &parent, 1043);
      list.InsertColumns();
      desktop.Pump();
      auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < kUsers; ++i) list.AddContact(FoundUser(i));
      desktop.Pump();
      ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
      ClearListView(&list);
    }
    parent.DestroyWindow();
    desktop.Pump();
    ++rounds;
  }
  NsPerUser()["list"] = ns / rounds / kUsers;
  state.SetItemsProcessed(rounds * kUsers);
}

BENCHMARK(FillSearchWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(FillSelectList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double window = NsPerUser()["window"];
  const double list = NsPerUser()["list"];
  std::printf("%d users found: search window %.0f ns/user, select list directly %.0f ns/user, ratio %.2f\n", kUsers,
              window, list, list > 0 ? window / list : 0.0);
  bench::ReportLine("directory_results_1000", window, list, list > 0 ? window / list : 0.0, "ns/user");
  delete g_CurrentOwner;
  g_CurrentOwner = nullptr;
  return 0;
}
