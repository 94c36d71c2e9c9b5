// The main window's contact list: 1,000 and 10,000 contacts in three groups
// (on-line, off-line, awaiting authorization) added to a BCContactListBox
// sorted by name, resorted, fully repainted and scrolled page by page to the
// bottom with each page painted, against the platform's bare sorted LISTBOX
// of the same names (the text kept and drawn by the list itself) doing the
// same in the same run: cleared and refilled for the resort. Prints the time
// of each step, per row or per page, and the ratios.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchDesktop.h"
#include "BenchLine.h"
#include "data/BCContact.h"
#include "data/BCListItem.h"
#include "platform/afx/AfxWnd.h"
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinWindowManager.h"
#include "ui/BCContactListBox.h"
#include "ui/BCSharedGdi.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 300, kHeight = 600;
constexpr int kRepaints = 20;
constexpr UINT kListId = 3001;
constexpr DWORD kContactListStyle =
    WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_SORT | LBS_NOTIFY | LBS_WANTKEYBOARDINPUT;
constexpr DWORD kBareListStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_SORT | LBS_HASSTRINGS | LBS_NOTIFY;
// Every tenth contact awaits authorization, two in ten are on-line.
constexpr int kGroupCycle[] = {KIND_LISTED_ONLINE, KIND_LISTED_OFFLINE, KIND_LISTED_OFFLINE, KIND_AWAITING_AUTH,
                               KIND_LISTED_OFFLINE, KIND_LISTED_ONLINE, KIND_LISTED_OFFLINE, KIND_LISTED_OFFLINE,
                               KIND_LISTED_OFFLINE, KIND_LISTED_OFFLINE};

double NsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// Nanoseconds of one step: per row for adding and resorting, per paint for
// the repaint, per page for the scroll.
struct Steps {
  double add = 0, resort = 0, repaint = 0, page = 0;
  double pagesPerScroll = 0;
};

std::map<std::string, Steps>& Figures() {
  static std::map<std::string, Steps> m;
  return m;
}

std::vector<std::string> Names(int n) {
  std::vector<std::string> names;
  unsigned x = 12345;
  for (int i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    names.push_back("Contact " + std::to_string((x >> 8) % 1000000) + " " + std::to_string(i));
  }
  return names;
}

// The main window's part: its class reflects the owner-draw messages to
// the list that sent them.
CWnd& Parent() {
  static CWnd* parent = [] {
    bench::ControlsDesktop("BenchContactListUnused", DefWindowProc);
    CreateSharedGdi();
    auto* made = new CWnd;
    made->CreateEx(0, nullptr, "contacts", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
    return made;
  }();
  return *parent;
}

void Pump() { bench::ControlsDesktop("BenchContactListUnused", DefWindowProc).Pump(); }

// The list's visible rows painted again, kRepaints times: ns a paint.
double TimeRepaints(HWND list) {
  const auto t0 = Clock::now();
  for (int i = 0; i < kRepaints; ++i) {
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
  }
  return NsSince(t0) / kRepaints;
}

// From the top to the bottom a page at a time, each page painted: ns a
// page, and the pages.
double TimePages(HWND list, int* pages) {
  SendMessage(list, LB_SETTOPINDEX, 0, 0);
  UpdateWindow(list);
  *pages = 0;
  const auto t0 = Clock::now();
  for (LRESULT top = 0;;) {
    SendMessage(list, WM_VSCROLL, SB_PAGEDOWN, 0);
    UpdateWindow(list);
    const LRESULT now = SendMessage(list, LB_GETTOPINDEX, 0, 0);
    if (now == top) break;
    top = now;
    ++*pages;
  }
  return *pages ? NsSince(t0) / *pages : 0;
}

void Accumulate(Steps* into, const Steps& round) {
  into->add += round.add;
  into->resort += round.resort;
  into->repaint += round.repaint;
  into->page += round.page;
  into->pagesPerScroll += round.pagesPerScroll;
}

void Average(const std::string& key, Steps total, long rounds) {
  for (double* figure : {&total.add, &total.resort, &total.repaint, &total.page, &total.pagesPerScroll})
    *figure /= static_cast<double>(rounds);
  Figures()[key] = total;
}

void ContactList(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CWnd& parent = Parent();
  std::vector<std::unique_ptr<BCContact>> contacts;
  const std::vector<std::string> names = Names(n);
  for (int i = 0; i < n; ++i)
    contacts.push_back(std::make_unique<BCContact>(kGroupCycle[i % 10], static_cast<DWORD>(100000 + i), names[i].c_str()));
  Steps total;
  long rounds = 0;
  for (auto _ : state) {
    auto list = std::make_unique<BCContactListBox>(kAllListKind);
    list->Create(kContactListStyle, RECT{0, 0, kWidth, kHeight}, &parent, kListId);
    for (int group = 0; group <= 9; ++group) list->AddSeparator(new BCSeparatorItem(group));
    list->SetSorted(1);
    Pump();
    Steps round;
    auto t0 = Clock::now();
    for (auto& contact : contacts) list->AddRecord(contact.get());
    round.add = NsSince(t0) / n;
    UpdateWindow(list->m_hWnd);
    t0 = Clock::now();
    list->Resort();
    UpdateWindow(list->m_hWnd);
    round.resort = NsSince(t0) / n;
    round.repaint = TimeRepaints(list->m_hWnd);
    int pages = 0;
    round.page = TimePages(list->m_hWnd, &pages);
    round.pagesPerScroll = pages;
    Accumulate(&total, round);
    ++rounds;
    list.reset();
    Pump();
  }
  Average("contact/" + std::to_string(n), total, rounds);
  state.SetItemsProcessed(rounds * n);
}

void BareListBox(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CWnd& parent = Parent();
  const std::vector<std::string> names = Names(n);
  auto fill = [&](HWND list) {
    for (const std::string& name : names) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  };
  Steps total;
  long rounds = 0;
  for (auto _ : state) {
    HWND list = CreateWindowEx(0, "ListBox", "", kBareListStyle, 0, 0, kWidth, kHeight, parent.m_hWnd, nullptr,
                               nullptr, nullptr);
    Pump();
    Steps round;
    auto t0 = Clock::now();
    fill(list);
    round.add = NsSince(t0) / n;
    UpdateWindow(list);
    t0 = Clock::now();
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    fill(list);
    UpdateWindow(list);
    round.resort = NsSince(t0) / n;
    round.repaint = TimeRepaints(list);
    int pages = 0;
    round.page = TimePages(list, &pages);
    round.pagesPerScroll = pages;
    Accumulate(&total, round);
    ++rounds;
    DestroyWindow(list);
    Pump();
  }
  Average("bare/" + std::to_string(n), total, rounds);
  state.SetItemsProcessed(rounds * n);
}

BENCHMARK(ContactList)->Arg(1000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BareListBox)->Arg(1000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(ContactList)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BareListBox)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);

double Ratio(double ours, double base) { return base > 0 ? ours / base : 0; }

void Report(int n) {
  const std::string size = std::to_string(n);
  const Steps& ours = Figures()["contact/" + size];
  const Steps& base = Figures()["bare/" + size];
  struct Row {
    const char* step;
    double ours, base;
    const char* unit;
  };
  const Row rows[] = {
      {"add", ours.add, base.add, "ns/row"},
      {"resort", ours.resort, base.resort, "ns/row"},
      {"repaint", ours.repaint, base.repaint, "ns/paint"},
      {"page", ours.page, base.page, "ns/page"},
  };
  for (const Row& row : rows) {
    std::printf("%5d contacts: %-7s contact list %10.0f %-8s bare list box %10.0f, ratio %.2f\n", n, row.step,
                row.ours, row.unit, row.base, Ratio(row.ours, row.base));
    bench::ReportLine(std::string("contact_list_") + row.step + "_" + size, row.ours, row.base,
                      Ratio(row.ours, row.base), row.unit);
  }
  std::printf("%5d contacts: pages to the bottom: contact list %.0f, bare list box %.0f\n", n, ours.pagesPerScroll,
              base.pagesPerScroll);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (int n : {1000, 10000}) Report(n);
  return 0;
}
