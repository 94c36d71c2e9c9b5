// The security dialog of a whole client (zel-driver) against the project's
// server, driven as a user does: a new password and the authorization
// setting reach the server and hold after a restart, while the old password
// no longer logs in; users added to the invisible and visible lists through
// the directory search stop or start seeing the owner on-line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e/MessagingWindowsDriving.h"
#include "support/DriverProcess.h"

namespace {

using msgdriving::ControlText;
using msgdriving::WindowOf;
using msgdriving::Words;
using testsupport::DriverProcess;
using testsupport::LinesStarting;

constexpr int kSecurity = 1566, kOptions = 1567, kTabs = 1020;
constexpr int kAuthorize = 1365, kPassword = 1366, kConfirm = 1367, kMedium = 1008;
constexpr int kSave = 1, kCancel = 2;
constexpr int kPasswordBox = 171, kPasswordEdit = 1159;
constexpr int kInvisiblePage = 1608, kInvisibleAdd = 1484, kVisiblePage = 1617, kVisibleAdd = 1486;
constexpr int kSearch = 106, kEmailPane = 1554, kEmailField = 1147, kSearchButton = 1008, kResults = 1043;
constexpr int kConfirmation = 185;

std::string UsersFile() {
  std::string path = "/tmp/zel-security-users-" + std::to_string(::getpid()) + ".txt";
  std::ofstream(path) << "user\t1001\tsecret\tAl\tAl\tAdams\tal@example.org\t1\n"
                      << "user\t1002\tsecret\tBea\tBea\tBrook\tbea@example.org\t1\n";
  return path;
}

// The handle of a modal dialog's line "modal TEMPLATE HANDLE".
std::string ModalHandle(DriverProcess& client, int templateId) {
  const std::string line = client.Await("modal " + std::to_string(templateId) + " ");
  return line.empty() ? "" : Words(line)[2];
}

class SecurityIntegration : public testsupport::TwoDriverTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SeedBoth(m_server.Port()));
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    ASSERT_NO_FATAL_FAILURE(OpenSecurity());
  }
  void OpenSecurity() {
    ASSERT_EQ(m_al->Ask("open security"), "ok");
    testsupport::PumpUntil([&] { return !(m_window = WindowOf(*m_al, kSecurity)).empty(); }, 10000);
    ASSERT_FALSE(m_window.empty());
  }
  std::string Page(int page) const { return m_window + "/" + std::to_string(page); }
  void Click(const std::string& path, int id) {
    ASSERT_EQ(m_al->Ask("click " + path + " " + std::to_string(id)), "ok");
  }
  void TypeInto(const std::string& path, int id, const std::string& text) {
    ASSERT_NO_FATAL_FAILURE(Click(path, id));
    ASSERT_EQ(m_al->Ask("type " + text), "ok");
  }
  // Save, the owner's password given when it is asked, until "Done".
  void SaveWithPassword(const std::string& password) {
    ASSERT_NO_FATAL_FAILURE(Click(m_window, kSave));
    const std::string box = ModalHandle(*m_al, kPasswordBox);
    ASSERT_FALSE(box.empty()) << "the password is asked";
    ASSERT_NO_FATAL_FAILURE(TypeInto(box, kPasswordEdit, password));
    ASSERT_NO_FATAL_FAILURE(Click(box, 1));
    testsupport::PumpUntil([&] { return ControlText(*m_al, m_window, kCancel) == "Done"; }, 20000);
    ASSERT_EQ(ControlText(*m_al, m_window, kCancel), "Done");
  }
  // The tab of that index chosen with the keys, as a user would.
  void ChooseTab(int index) {
    ASSERT_EQ(m_al->Ask("click " + m_window + " " + std::to_string(kTabs) + " left 12 8"), "ok");
    for (int i = 0; i < index; ++i) ASSERT_EQ(m_al->Ask("key right"), "ok");
  }
  // Bea found by her address in the list-add search of the page and
  // double-clicked; the question about a listed contact answered Yes.
  void AddBeaThroughSearch(int tab, int page, int addButton) {
    ASSERT_NO_FATAL_FAILURE(ChooseTab(tab));
    ASSERT_EQ(m_al->Ask("modal " + std::to_string(kConfirmation) + " 1"), "ok");
    ASSERT_NO_FATAL_FAILURE(Click(Page(page), addButton));
    const std::string search = ModalHandle(*m_al, kSearch);
    ASSERT_FALSE(search.empty()) << "the search opens";
    ASSERT_NO_FATAL_FAILURE(TypeInto(search + "/" + std::to_string(kEmailPane), kEmailField, "bea@example.org"));
    ASSERT_NO_FATAL_FAILURE(Click(search, kSearchButton));
    std::vector<std::string> rows;
    testsupport::PumpUntil([&] {
      std::vector<std::string> lines;
      m_al->Ask("rows? " + search + " " + std::to_string(kResults), &lines);
      return !(rows = LinesStarting(lines, "row ")).empty();
    }, 20000);
    ASSERT_EQ(rows.size(), 1u);
    const std::vector<std::string> r = Words(rows[0]);
    const std::string at = std::to_string((std::stoi(r[3]) + std::stoi(r[5])) / 2) + " " +
                           std::to_string((std::stoi(r[4]) + std::stoi(r[6])) / 2);
    ASSERT_EQ(m_al->Ask("click " + search + " " + std::to_string(kResults) + " double " + at), "ok");
    ASSERT_FALSE(m_al->Await("modal " + std::to_string(kConfirmation)).empty()) << "a listed contact is asked about";
  }

  testsupport::ServerProcess m_server{{"--control", "--users", UsersFile()}};
  std::string m_window;
};

TEST_F(SecurityIntegration, ANewPasswordAndTheSettingsHoldAndTheOldPasswordNoLongerLogsIn) {
  const std::string options = Page(kOptions);
  ASSERT_NO_FATAL_FAILURE(Click(options, kAuthorize));
  ASSERT_NO_FATAL_FAILURE(Click(options, kMedium));
  ASSERT_NO_FATAL_FAILURE(TypeInto(options, kPassword, "newpw"));
  ASSERT_NO_FATAL_FAILURE(TypeInto(options, kConfirm, "newpw"));
  ASSERT_NO_FATAL_FAILURE(SaveWithPassword("secret"));
  // Level 20, password saved, authorization required, web-aware, public.
  const std::string stored = m_al->Ask("security?");
  EXPECT_EQ(stored, "ok 20 1 0 1 1");
  // Restarted, the owner logs in with his new password and keeps it all.
  ASSERT_EQ(m_al->Quit(), 0);
  m_al = std::make_unique<DriverProcess>(m_homeAl.Path());
  ASSERT_EQ(m_al->Await("ready"), "ready 1001");
  ASSERT_FALSE(m_bea->AwaitAfterCommand("contact 1001 online").empty()) << "Al logged in again";
  EXPECT_EQ(m_al->Ask("security?"), stored);
  ASSERT_EQ(m_al->Quit(), 0);
  // A copy of the owner that still has the old password is refused.
  testsupport::TempHome oldHome;
  ASSERT_EQ(testsupport::SeedDriverOwner(oldHome.Path(), kAl, m_server.Port(), {kBea}), 0);
  ASSERT_EQ(m_server.Ask("logins 1001"), "ok 2");
  auto old = std::make_unique<DriverProcess>(oldHome.Path());
  ASSERT_EQ(old->Await("ready"), "ready 1001");
  testsupport::PumpUntil([&] { return m_server.Ask("logins 1001") == "ok 3"; }, 20000);
  ASSERT_EQ(m_server.Ask("logins 1001"), "ok 3");
  EXPECT_EQ(m_server.Ask("online 1001"), "ok 0");
  EXPECT_EQ(old->Quit(), 0);
}

TEST_F(SecurityIntegration, AVisibleListMemberSeesTheOwnerWhileHeIsInvisible) {
  ASSERT_EQ(m_al->Ask("status 100"), "ok");
  ASSERT_FALSE(m_bea->Await("contact 1001 offline").empty());
  ASSERT_NO_FATAL_FAILURE(AddBeaThroughSearch(3, kVisiblePage, kVisibleAdd));
  ASSERT_FALSE(m_bea->AwaitAfterCommand("contact 1001 online").empty()) << "the visible list lets her see him";
}

TEST_F(SecurityIntegration, AnInvisibleListMemberNoLongerSeesTheOwner) {
  ASSERT_NO_FATAL_FAILURE(AddBeaThroughSearch(2, kInvisiblePage, kInvisibleAdd));
  ASSERT_FALSE(m_bea->Await("contact 1001 offline").empty()) << "the invisible list hides him from her";
}

}  // namespace
