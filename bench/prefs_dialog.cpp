// Opening the preferences (the tabbed dialog with its eleven pages made
// from their templates and loaded from the owner) against opening the same
// tabbed dialog with eleven blank pages, in the same run. Prints the time
// per opening and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchLine.h"
#include "account/BCPrefsDialog.h"
#include "account/BCPrefsPages.h"
#include "core/BCSharedIcons.h"
#include "data/BCControllerState.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/system/WinFiles.h"
#include "resources/ids.h"
#include "ui/BCSharedGdi.h"
#include "ui/BCTabDialog.h"

namespace {

constexpr int kRandomGroups = 20;

double g_prefsUs = 0;
double g_blankUs = 0;

platform::HeadlessDesktop& Desktop() {
  static auto* desktop = [] {
    auto* made = new platform::HeadlessDesktop();
    CreateSharedGdi();
    CreateSharedImageList();
    SetOwnerKeyPath(1001);
    auto* owner = new BCOwner(1001);
    owner->SetNick("Bench");
    owner->UpdateDisplayName();
    for (int i = 0; i < kRandomGroups; ++i)
      owner->m_randomGroups.Add(new BCRandomGroup(i + 1, ("Group " + std::to_string(i + 1)).c_str()));
    g_CurrentOwner = owner;
    return made;
  }();
  return *desktop;
}

// The same dialog and template, every tab a blank page.
class BlankTabs : public BCTabDialog {
 public:
  BlankTabs() : BCTabDialog(g_CurrentOwner, IDD_PREFS, nullptr, nullptr, 0) {}
  BOOL OnInitDialog() override {
    BCTabDialog::OnInitDialog();
    for (int tab = 0; tab < kPrefsTabCount; ++tab)
      AddPage(new BCBlankPrefsPage(g_CurrentOwner), IDD_PREFS_BLANK, PrefsTabCaption(tab));
    LayoutPages();
    return TRUE;
  }
};

// Made, created, shown and drawn; the microseconds that took.
template <class Make>
double OpenAndClose(platform::HeadlessDesktop& desktop, Make make) {
  const auto t0 = std::chrono::steady_clock::now();
  BCDialog* dialog = make();
  dialog->CreateModeless(IDD_PREFS);
  desktop.Pump();
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  ::DestroyWindow(dialog->m_hWnd);  // a modeless dialog deletes itself
  desktop.Pump();
  return us;
}

void OpenPreferences(benchmark::State& state) {
  platform::HeadlessDesktop& desktop = Desktop();
  double us = 0;
  long rounds = 0;
  for (auto _ : state) {
    us += OpenAndClose(desktop, [] { return new BCPrefsDialog(0); });
    ++rounds;
  }
  g_prefsUs = us / static_cast<double>(rounds);
}

void OpenBlankTabs(benchmark::State& state) {
  platform::HeadlessDesktop& desktop = Desktop();
  double us = 0;
  long rounds = 0;
  for (auto _ : state) {
    us += OpenAndClose(desktop, [] { return new BlankTabs; });
    ++rounds;
  }
  g_blankUs = us / static_cast<double>(rounds);
}

BENCHMARK(OpenPreferences)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenBlankTabs)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string home = (std::filesystem::temp_directory_path() / "zel-bench-XXXXXX").string();
  if (!mkdtemp(home.data())) return 1;
  platform::SetFileRoots(platform::RootsUnder(home));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double ratio = g_blankUs > 0 ? g_prefsUs / g_blankUs : 0.0;
  std::printf("preferences opened in %.0f us, eleven blank tabs in %.0f us, ratio %.2f\n", g_prefsUs, g_blankUs, ratio);
  bench::ReportLine("prefs_open", g_prefsUs, g_blankUs, ratio, "us");
  delete g_CurrentOwner;
  g_CurrentOwner = nullptr;
  std::filesystem::remove_all(home);
  return 0;
}
