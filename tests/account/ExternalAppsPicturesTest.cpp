// The external applications' page and dialogs on the headless desktop at
// 96 and 192 dpi, each saved as a picture beside the test output for people
// to look at: every shown control lies inside its window (or wholly below
// it, in a part folded away).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "account/BCExternalAppDialog.h"
#include "account/BCExternalAppsPrefsPage.h"
#include "account/BCExternalParamsDialog.h"
#include "account/BCListEditDialog.h"
#include "account/WizardFixture.h"
#include "platform/gdi/WinGdi.h"
#include "platform/system/WinFiles.h"
#include "resources/ids.h"
#include "ui/BCTabDialog.h"

namespace fs = std::filesystem;

namespace {

using accounttest::WizardFixture;

// Lays out the external applications' page and its dialogs at the resolution given as the test
// parameter, checks that their controls fit, and saves a picture of each. The builders make
// definitions whose programs are stub files in a temporary folder. The page is looked at directly;
// a modal dialog is reached through a handler that must be registered before the dialog runs.
class ExternalAppsPicturesTest : public WizardFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    // Set ahead of the fixture's own setup so that whatever it creates already uses this
    // resolution; TearDown puts 96 back last.
    platform::SetDisplayDpi(GetParam());
    WizardFixture::SetUp();
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/zel-extpics-XXXXXX";
    m_root = mkdtemp(pattern);
    for (const char* name : {"chess", "chessd"}) {
      std::ofstream(m_root + "/" + name) << "#!/bin/sh\n";
      chmod((m_root + "/" + name).c_str(), 0755);
    }
  }
  void TearDown() override {
    fs::remove_all(m_root);
    WizardFixture::TearDown();
    platform::SetDisplayDpi(96);
  }
  std::string Program(const char* name) const { return platform::WinPath(m_root + "/" + name); }
  // The caller owns the result: one test hands it to the owner's list, the others hold it in a
  // unique_ptr.
  BCExternalApp* ClientServer() {
    auto* app = new BCExternalApp(4, "Chess", "-connect %i", "-listen", nullptr, Program("chess").c_str(),
                                  Program("chessd").c_str(), nullptr, -1);
    app->m_servers = {"chess.example.org", "10.0.0.7"};
    return app;
  }
  BCExternalApp* WithParams() {
    auto* app =
        new BCExternalApp(8, "Race", "%1 %2 %3", nullptr, nullptr, Program("chess").c_str(), nullptr, nullptr, 5);
    app->m_params = {{"Track", 1, {"Monaco", "Monza"}}, {"Laps", 0, {"3", "5", "10"}}, {"Weather", 1, {"dry", "rain"}}};
    return app;
  }
  // Each shown control inside the window's client area, and the picture.
  void Look(HWND w, const char* name) {
    RECT inside{};
    GetClientRect(w, &inside);
    // Walks direct children only, which is why the page and the window around it are each looked
    // at separately.
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      if (!IsWindowVisible(c)) continue;
      RECT r{};
      GetWindowRect(c, &r);
      // GetWindowRect answers in screen coordinates, so both corners are converted before they are
      // compared with the client area.
      POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
      ScreenToClient(w, &corners[0]);
      ScreenToClient(w, &corners[1]);
      // With a client height of 200, a control whose top is 200 is skipped, while one reaching
      // from 190 to 210 fails the bottom check below.
      if (corners[0].y >= inside.bottom) continue;  // a part folded away
      EXPECT_GE(corners[0].x, 0) << name << " control " << GetDlgCtrlID(c);
      EXPECT_GE(corners[0].y, 0) << name << " control " << GetDlgCtrlID(c);
      EXPECT_LE(corners[1].x, inside.right) << name << " control " << GetDlgCtrlID(c);
      EXPECT_LE(corners[1].y, inside.bottom) << name << " control " << GetDlgCtrlID(c);
    }
    // The resolution in the name, as in external-page-96dpi.png, keeps the two runs from
    // overwriting each other's pictures.
    const std::string file = std::string("external-") + name + "-" + std::to_string(GetParam()) + "dpi.png";
    EXPECT_TRUE(m_desktop->Snapshot(w, SnapshotPath(file.c_str())));
  }
  // Call this before DoModal, which does not return until the dialog closes. The close is posted,
  // not sent, so it is handled after this handler has returned. The name is kept as a bare
  // pointer, so pass a literal.
  void Snap(UINT templateId, const char* name) {
    m_desktop->OnModal(templateId, [this, name](HWND d) {
      m_desktop->Pump();
      Look(d, name);
      PostMessage(d, WM_CLOSE_DIALOG, 0, 0);
    });
  }
  std::string m_root;
};

TEST_P(ExternalAppsPicturesTest, ThePageInThePreferences) {
  m_owner.m_externalApps.Add(ClientServer());
  m_owner.m_externalApps.Add(WithParams());
  // A definition whose program path leads to no stub, so the page is also pictured with such an
  // entry.
  m_owner.m_externalApps.Add(new BCExternalApp(2, "Missing Tool", "", nullptr, nullptr, "\\nowhere\\tool", nullptr,
                                               nullptr, -1));
  auto* tabs = new BCTabDialog(&m_owner, IDD_TEST_PHONE_TABS, nullptr, nullptr, 0);
  HWND w = Show(tabs, IDD_TEST_PHONE_TABS);
  ASSERT_TRUE(w);
  auto* page = new BCExternalAppsPrefsPage(&m_owner);
  ASSERT_TRUE(tabs->AddPage(page, IDD_EXTERNAL_APPS_PAGE, "External Applications"));
  tabs->LayoutPages();
  SendDlgItemMessage(page->m_hWnd, IDC_EXTAPPS_LIST, LB_SETCURSEL, 0, 0);
  m_desktop->Pump();
  Look(page->m_hWnd, "page");
  Look(w, "preferences");
  DestroyWindow(w);
  m_desktop->Pump();
}

TEST_P(ExternalAppsPicturesTest, TheDefinitionBothWays) {
  std::unique_ptr<BCExternalApp> both(ClientServer());
  Snap(IDD_EXTERNAL_APP, "definition-client-server");
  BCExternalAppDialog(&m_owner, both.get()).DoModal();
  BCExternalApp fresh(10);
  Snap(IDD_EXTERNAL_APP, "definition-new");
  BCExternalAppDialog(&m_owner, &fresh).DoModal();
}

TEST_P(ExternalAppsPicturesTest, TheParametersAndAList) {
  std::unique_ptr<BCExternalApp> race(WithParams());
  Snap(IDD_EXTERNAL_PARAMS, "parameters");
  BCExternalParamsDialog(race.get()).DoModal();
  Snap(IDD_LIST_EDIT, "servers-list");
  std::vector<std::string> servers = {"chess.example.org", "10.0.0.7"};
  BCListEditDialog(&servers, "Servers List For Chess", IDS_EXTAPP_SERVERS_LABEL, IDS_EXTAPP_SERVER_CAPTION,
                   IDS_EXTAPP_SERVER_PROMPT, 0)
      .DoModal();
}

// The generator names the cases by resolution, so they end in /96dpi and /192dpi.
INSTANTIATE_TEST_SUITE_P(Dpi, ExternalAppsPicturesTest, ::testing::Values(96, 192),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

}  // namespace
