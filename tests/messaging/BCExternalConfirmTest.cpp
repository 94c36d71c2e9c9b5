/*
 * Checks the question put to the owner before an external application is started. A message-box
 * handler takes the place of the box: it keeps the last text, caption and type in g_box and
 * returns g_answer, which therefore has to be set before the call. One test calls the confirming
 * window function directly with three answers; the other goes through ConfirmExternalApp after
 * InstallMessagingWindows and expects the same box.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/seams/BCMessagingSeam.h"
#include "data/BCContact.h"
#include "data/BCExternalApp.h"
#include "messaging/BCExternalConfirm.h"
#include "messaging/BCMessagingInstall.h"
#include "platform/dlg/WinMessageBox.h"
#include "support/ScopedOps.h"

namespace {

struct Box {
  std::string text, caption;
  UINT type = 0;
};
Box g_box;
int g_answer = IDNO;

class ExternalConfirm : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda captures nothing, so the box and the answer travel through the two globals.
    platform::SetMessageBoxHandler([](const char* text, const char* caption, UINT type) {
      g_box = {text, caption, type};
      return g_answer;
    });
  }
  void TearDown() override { platform::SetMessageBoxHandler(nullptr); }
  BCContact contact_{KIND_LISTED_ONLINE, 4711, "Ann"};
};

TEST_F(ExternalConfirm, TheOwnerSeesWhatWouldRunAndOnlyYesStartsIt) {
  BCExternalApp app(4, "Pair", "-c %i", "-s", nullptr, "/opt/pair/client", "/opt/pair/server", nullptr, 1);
  struct Case {
    int answer;
    int confirmed;
  };
  for (const Case c : {Case{IDYES, 1}, Case{IDNO, 0}, Case{IDCANCEL, 0}}) {
    g_answer = c.answer;
    EXPECT_EQ(ConfirmExternalAppWindow(&app, &contact_), c.confirmed);
  }
  // g_box now holds the last of the three boxes, the cancelled one.
  EXPECT_EQ(g_box.caption, "Start External Application");
  for (const char* shown : {"Ann asks", "Program: /opt/pair/client\n", "Command line: -c %i\n",
                            "Server program: /opt/pair/server\n", "Server command line: -s\n", "Start \"Pair\""})
    EXPECT_NE(g_box.text.find(shown), std::string::npos) << shown;
  EXPECT_EQ(platform::DefaultMessageBoxAnswer(g_box.type), IDNO) << "an unattended box starts nothing";
  EXPECT_EQ(ConfirmExternalAppWindow(nullptr, &contact_), 0);
}

TEST_F(ExternalConfirm, TheMessagingWindowsInstallTheConfirmation) {
  ScopedOps<BCMessagingOps, InstallMessagingOps> keep(MessagingOps());
  InstallMessagingWindows();
  BCExternalApp app(2, "Game", "", nullptr, nullptr, "/opt/game", nullptr, nullptr, 1);
  g_answer = IDYES;
  EXPECT_EQ(ConfirmExternalApp(&app, &contact_), 1);
  EXPECT_NE(g_box.text.find("Program: /opt/game"), std::string::npos);
}

}  // namespace
