// Opening a send window's recipient panel with 1,000 and 10,000 contacts
// (each listed contact becomes a row with its mark, sorted under its
// group's heading) against filling the main window's contact list with the
// same contacts, in the same run. Prints the time per contact and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "BenchDesktop.h"
#include "BenchLine.h"
#include "core/BCContactList.h"
#include "data/BCWindowRegistry.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "messaging/BCEventSendDialogs.h"
#include "platform/display/HeadlessDesktop.h"
#include "resources/ids.h"
#include "ui/BCContactListBox.h"
#include "ui/BCSharedGdi.h"

namespace {

constexpr DWORD kMainListStyle =
    WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;

// Results keyed by "panel/" or "main/" and the contact count. The library may run a benchmark
// function several times while it settles the iteration count; each run overwrites its key, so
// main prints the last one.
std::map<std::string, double>& NsPerContact() {
  static std::map<std::string, double> m;
  return m;
}

platform::HeadlessDesktop& Desktop() { return bench::OwnerDesktop(); }

// The owner's contacts, half on-line and half off-line, sorted by number
// as the contact list keeps them.
void FillContacts(int n) {
  while (g_Contacts.GetCount() > 0) delete static_cast<BCContact*>(g_Contacts.RemoveAt(g_Contacts.GetCount() - 1));
  for (int i = 0; i < n; ++i) {
    const DWORD uin = 100000 + static_cast<DWORD>(i);
    auto* c = new BCContact(i % 2 ? KIND_LISTED_OFFLINE : KIND_LISTED_ONLINE, uin);
    // 7919 is a prime that divides neither 1,000 nor 10,000, so the products modulo n visit each
    // value below n once, in scattered order: with n = 1000, the contacts 0, 1 and 2 get 0, 919
    // and 838. The nicknames are thus distinct and do not follow the order of the numbers.
    c->SetNick(("Contact " + std::to_string((i * 7919) % n)).c_str());
    g_Contacts.Add(c);
  }
}

void OpenRecipientPanel(benchmark::State& state) {
  platform::HeadlessDesktop& desktop = Desktop();
  const int n = static_cast<int>(state.range(0));
  FillContacts(n);
  auto* first = static_cast<BCContact*>(g_Contacts.GetAt(0));
  double ns = 0;
  long rounds = 0;
  for (auto _ : state) {
    auto* window = new BCSendMessageDialog(first, static_cast<BCEventRecord*>(nullptr));
    first->m_windows.Add(window, WK_MESSAGE_SEND, KEY_NONE, 0);
    window->CreateModeless(IDD_SEND_MESSAGE);
    window->ShowWindow(SW_SHOW);
    // Whatever showing the window has queued is handled here, before the clock starts, so that
    // only the opening of the panel is timed.
    desktop.Pump();
    HWND hwnd = window->m_hWnd;
    auto t0 = std::chrono::steady_clock::now();
    // Setting the check mark by CheckDlgButton sends no click notification, so the WM_COMMAND a
    // real click would cause is sent by hand.
    CheckDlgButton(hwnd, IDC_ALL_RECIPIENTS, BST_CHECKED);
    SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDC_ALL_RECIPIENTS, BN_CLICKED), 0);
    // Pumped inside the timing, so messages the panel leaves in the queue count towards its cost.
    desktop.Pump();
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    ++rounds;
    // Torn down after the clock has stopped; the next round builds a new window and opens its
    // panel from nothing.
    g_CurrentOwner->m_windows.DestroyAll();
    first->m_windows.DestroyAll();
    desktop.Pump();
  }
  // Time per round, then per contact: 50 ms over 5 rounds of 1,000 contacts gives 10,000 ns.
  NsPerContact()["panel/" + std::to_string(n)] = ns / rounds / n;
  state.SetItemsProcessed(rounds * n);
}

void FillMainList(benchmark::State& state) {
  platform::HeadlessDesktop& desktop = Desktop();
  const int n = static_cast<int>(state.range(0));
  FillContacts(n);
  double ns = 0;
  long rounds = 0;
  for (auto _ : state) {
    CWnd parent;
    parent.CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, 0, 0, 300, 600, nullptr, nullptr);
    {
      // The inner block ends the list's life before its parent window is destroyed, and both
      // happen outside the timed span.
      BCContactListBox list(KIND_LISTED_ONLINE);
      list.Create(kMainListStyle, RECT{0, 0, 300, 600}, &parent, 100);
      desktop.Pump();
      auto t0 = std::chrono::steady_clock::now();
      // The two headings go in ahead of the contacts and are timed with them, though the division
      // below is by the contacts alone.
      list.AddSeparator(new BCSeparatorItem(KIND_LISTED_ONLINE));
      list.AddSeparator(new BCSeparatorItem(KIND_LISTED_OFFLINE));
      for (int i = 0; i < g_Contacts.GetCount(); ++i) list.AddRecord(static_cast<BCContact*>(g_Contacts.GetAt(i)));
      desktop.Pump();
      ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
    parent.DestroyWindow();
    desktop.Pump();
    ++rounds;
  }
  NsPerContact()["main/" + std::to_string(n)] = ns / rounds / n;
  state.SetItemsProcessed(rounds * n);
}

BENCHMARK(OpenRecipientPanel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(FillMainList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // These counts must match the Arg values registered above, since they form the keys looked up
  // here.
  for (int n : {1000, 10000}) {
    // Appended rather than "/" + ...: GCC 12 warns wrongly about the latter.
    std::string s = "/";
    s += std::to_string(n);
    // A benchmark left out by a command-line filter has no entry; the lookup then creates one
    // holding 0, and the ratio is printed as 0 instead of dividing by it.
    const double panel = NsPerContact()["panel" + s];
    const double main = NsPerContact()["main" + s];
    std::printf("%5d contacts: recipient panel %.0f ns/contact, main list %.0f ns/contact, ratio %.2f\n", n, panel,
                main, main > 0 ? panel / main : 0.0);
    bench::ReportLine("recipients_" + std::to_string(n), panel, main, main > 0 ? panel / main : 0.0, "ns/contact");
  }
  // With a count of zero this only deletes the contacts still in the global list.
  FillContacts(0);
  delete g_CurrentOwner;
  g_CurrentOwner = nullptr;
  return 0;
}
