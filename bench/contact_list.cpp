// The main window's contact list: 1,000 and 10,000 contacts in three groups
// (on-line, off-line, awaiting authorization) added to a BCContactListBox
// sorted by name, resorted, fully repainted and scrolled page by page to the
// bottom with each page painted, against the platform's bare sorted LISTBOX
// of the same names (the text kept and drawn by the list itself) doing the
// same in the same run: cleared and refilled for the resort. Prints the time
// of each step, per row or per page, and the ratios.
//
// Also the first paint after log-in: an owner with 1,000 or 10,000 contacts
// (zel-seed-owner) logs in against the project's server on loopback, in a
// client started as the program starts, headless, in a process of its own
// (this program with --first-paint), headless and on an X server of its
// own (Xvfb, the SDL display); it times from LogInOwner's start to the end
// of the first paint of the main window's list that shows every contact,
// and to the end of the first paint after the server's on-line answer (the
// owner on-line). The baseline for both is the bare sorted LISTBOX made,
// filled with the same names in the rows' font and painted once, headless,
// in a new process of its own as the client's is (--bare-first-paint); the
// same in this process, warm, is shown beside it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchDesktop.h"
#include "BenchLine.h"
#include "BenchSupport.h"
#include "app/BCClientTables.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/seams/BCIntegrationSeam.h"
#include "data/BCContact.h"
#include "data/BCListItem.h"
#include "platform/afx/AfxWnd.h"
#include "platform/display/DisplayChoice.h"
#include "platform/display/XServer.h"
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinWindowManager.h"
#include "support/ChildProcess.h"
#include "testserver/TestServer.h"
#include "ui/BCContactListBox.h"
#include "ui/BCMainWnd.h"
#include "ui/BCMenuItems.h"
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

// --- the first paint after log-in ---------------------------------------------

constexpr DWORD kOwner = 5001;
constexpr int kFirstPaintRuns = 3;

struct FirstPaint {
  double rows = 0, online = 0;  // ms from LogInOwner's start
};
// By contacts and screen (FirstPaintKey).
std::map<int, std::vector<FirstPaint>> g_firstPaints;
int FirstPaintKey(int contacts, int xvfb) { return contacts * 2 + (xvfb ? 1 : 0); }
std::map<int, std::vector<double>> g_bareFirstPaints;  // ms

// The child's side: the client as the program starts it, with the clock
// started by the owner's change at the top of LogInOwner and the main
// list's paints watched.
Clock::time_point g_logInStart;
bool g_loggingIn = false;
int g_expectedRows = 0;
FirstPaint g_measured;
WNDPROC g_listProc = nullptr;
HWND g_list = nullptr;
void (*g_ownerChanged)(DWORD) = nullptr;

double MsSinceLogIn() { return std::chrono::duration<double, std::milli>(Clock::now() - g_logInStart).count(); }

BCContactListBox* g_allList = nullptr;

int ContactRows(HWND list) {
  int rows = 0;
  const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < count; ++i)
    if (dynamic_cast<BCContact*>(g_allList->ItemAt(i))) ++rows;
  return rows;
}

LRESULT CALLBACK WatchedListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallWindowProc(g_listProc, hwnd, message, wParam, lParam);
  if (message != WM_PAINT || !g_loggingIn) return result;
  if (!g_measured.rows && ContactRows(hwnd) >= g_expectedRows) g_measured.rows = MsSinceLogIn();
  if (g_measured.rows && !g_measured.online && g_ConnectState == 1) g_measured.online = MsSinceLogIn();
  return result;
}

int FirstPaintChild(int contacts) {
  g_expectedRows = contacts;
  // On an X server when the parent gave one (the SDL display), else headless.
  const bool onX = platform::StartDisplay() == platform::DisplayKind::Sdl;
  // As BCApp::InitInstance makes the client, without the command line,
  // the single-instance check and DDE.
  InstallClientTables();
  if (!CreateSharedGdi()) return 2;
  InitMenuItems();
  auto* main = new BCMainWnd;
  if (!main->CreateMain() || !main->GetAllList()) return 3;
  g_allList = main->GetAllList();
  g_list = g_allList->m_hWnd;
  g_listProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(g_list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchedListProc)));
  BCIntegrationSeamOps ops = IntegrationSeamOps();
  g_ownerChanged = ops.NotifyOwnerChanged;
  ops.NotifyOwnerChanged = [](DWORD uin) {
    if (!g_loggingIn && uin == kOwner) {
      g_logInStart = Clock::now();
      g_loggingIn = true;
    }
    g_ownerChanged(uin);
  };
  InstallIntegrationSeamOps(ops);
  if (!StartController(main, 0, nullptr, 0)) return 4;
  const auto deadline = Clock::now() + std::chrono::seconds(120);
  while (!(g_measured.rows && g_measured.online) && Clock::now() < deadline) bench::PumpOnce(20);
  std::printf("first-paint %.3f %.3f %s\n", g_measured.rows, g_measured.online, onX ? "sdl" : "headless");
  std::fflush(stdout);
  // The client's ending is not what is measured.
  _exit(g_measured.rows && g_measured.online ? 0 : 5);
}

// One server for every run, as the seeded owners name its port.
testserver::TestServer* Server() {
  static testserver::TestServer* server = [] {
    auto* s = new testserver::TestServer;
    return s->Start() ? s : nullptr;
  }();
  return server;
}

// Where the client shows: headless, or on an X server of the benchmark's
// own (Xvfb) with the SDL display.
enum class Screen { Headless, Xvfb };

// The X server for the runs on Xvfb, started at the first and stopped when
// the benchmark ends; null when Xvfb cannot start.
displaytest::XServer* Xvfb() {
  static displaytest::XServer server;
  return server.Display().empty() ? nullptr : &server;
}

// One log-in in a child on a freshly seeded home; what went wrong, or "".
std::string FirstPaintOnce(int contacts, Screen screen, FirstPaint* run) {
  bench::ScratchDir home;
  if (!Server()) return "no server";
  testsupport::Child seed({bench::BuiltProgram("tools/seedowner/zel-seed-owner"), std::to_string(kOwner), "--server",
                           "127.0.0.1:" + std::to_string(Server()->Port()), "--contacts", std::to_string(contacts)},
                          home.Path());
  seed.Say("bench");
  if (seed.Wait(60000) != 0) return "zel-seed-owner failed (is it built?)";
  char self[4096] = "";
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "no path to this program";
  self[n] = 0;
  if (screen == Screen::Xvfb) {
    if (!Xvfb()) return "no Xvfb";
    setenv("DISPLAY", Xvfb()->Display().c_str(), 1);
    setenv("ZEL_DISPLAY", "sdl", 1);
  } else {
    setenv("ZEL_DISPLAY", "headless", 1);
  }
  testsupport::Child client({self, "--first-paint", std::to_string(contacts)}, home.Path());
  char shown[16] = "";
  for (std::string line = client.Line(120000); !line.empty(); line = client.Line(120000))
    if (std::sscanf(line.c_str(), "first-paint %lf %lf %15s", &run->rows, &run->online, shown) == 3) break;
  const int code = client.Wait(20000);
  if (code != 0) return "the client ended with " + std::to_string(code);
  if ((screen == Screen::Xvfb) != (std::strcmp(shown, "sdl") == 0)) return std::string("the client showed ") + shown;
  return "";
}

void FirstPaintAfterLogIn(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Screen screen = state.range(1) ? Screen::Xvfb : Screen::Headless;
  for (auto _ : state) {
    FirstPaint run;
    const std::string failure = FirstPaintOnce(n, screen, &run);
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      return;
    }
    g_firstPaints[FirstPaintKey(n, screen == Screen::Xvfb)].push_back(run);
  }
}

// The bare list box made, filled with the same names and painted once, in
// the font of the contact list's rows: ms.
double BareFirstPaintOnce(const std::vector<std::string>& names) {
  CWnd& parent = Parent();
  const auto t0 = Clock::now();
  HWND list = CreateWindowEx(0, "ListBox", "", kBareListStyle, 0, 0, kWidth, kHeight, parent.m_hWnd, nullptr, nullptr,
                             nullptr);
  SendMessage(list, WM_SETFONT, reinterpret_cast<WPARAM>(GetNormalFont()->GetSafeHandle()), FALSE);
  for (const std::string& name : names) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  UpdateWindow(list);
  const double ms = NsSince(t0) / 1e6;
  DestroyWindow(list);
  Pump();
  return ms;
}

// The baseline's child: its first list box, in a process as new as the
// client's, whose first paint also draws its rows' glyphs for the first
// time and touches its memory for the first time.
int BareFirstPaintChild(int contacts) {
  std::printf("bare-first-paint %.3f\n", BareFirstPaintOnce(Names(contacts)));
  std::fflush(stdout);
  _exit(0);
}

std::map<int, std::vector<double>> g_warmBareFirstPaints;  // ms, in this process

// The baseline of the first paint, cold: each run in a process of its own,
// as the client's first paint is. The same in this process, warm, is shown
// beside it.
void BareFirstPaint(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  char self[4096] = "";
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) {
    state.SkipWithError("no path to this program");
    return;
  }
  self[length] = 0;
  const std::vector<std::string> names = Names(n);
  for (auto _ : state) {
    bench::ScratchDir home;
    setenv("ZEL_DISPLAY", "headless", 1);
    testsupport::Child bare({self, "--bare-first-paint", std::to_string(n)}, home.Path());
    double ms = 0;
    for (std::string line = bare.Line(60000); !line.empty(); line = bare.Line(60000))
      if (std::sscanf(line.c_str(), "bare-first-paint %lf", &ms) == 1) break;
    if (bare.Wait(20000) != 0 || ms <= 0) {
      state.SkipWithError("the bare list box's process failed");
      return;
    }
    g_bareFirstPaints[n].push_back(ms);
    g_warmBareFirstPaints[n].push_back(BareFirstPaintOnce(names));
  }
}

BENCHMARK(ContactList)->Arg(1000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BareListBox)->Arg(1000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(ContactList)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BareListBox)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstPaintAfterLogIn)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Iterations(kFirstPaintRuns)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BareFirstPaint)->Arg(1000)->Arg(10000)->Iterations(kFirstPaintRuns)->Unit(benchmark::kMillisecond);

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

void ReportFirstPaint(int n, int xvfb) {
  std::vector<double> rows, online;
  for (const FirstPaint& run : g_firstPaints[FirstPaintKey(n, xvfb)]) {
    rows.push_back(run.rows);
    online.push_back(run.online);
  }
  if (rows.empty()) return;
  const double base = bench::Median(g_bareFirstPaints[n]);
  const double toRows = bench::Median(rows), toOnline = bench::Median(online);
  const char* screen = xvfb ? "xvfb" : "headless";
  std::printf("%5d contacts, %-8s: first paint after log-in %8.1f ms, after the on-line answer %8.1f ms; "
              "bare list box filled and painted %8.1f ms in a new process (%.1f ms warm); ratios %.1f, %.1f\n",
              n, screen, toRows, toOnline, base, bench::Median(g_warmBareFirstPaints[n]), Ratio(toRows, base),
              Ratio(toOnline, base));
  const std::string suffix = std::to_string(n) + (xvfb ? "_xvfb" : "");
  bench::ReportLine("contact_list_first_paint_" + suffix, toRows, base, Ratio(toRows, base), "ms");
  bench::ReportLine("contact_list_online_paint_" + suffix, toOnline, base, Ratio(toOnline, base), "ms");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--first-paint") == 0) return FirstPaintChild(std::atoi(argv[2]));
  if (argc == 3 && std::strcmp(argv[1], "--bare-first-paint") == 0) return BareFirstPaintChild(std::atoi(argv[2]));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (int n : {1000, 10000}) Report(n);
  for (int xvfb : {0, 1})
    for (int n : {1000, 10000}) ReportFirstPaint(n, xvfb);
  return 0;
}
