// Two client cores as processes (zel-driver) against the project's server:
// both log in, and what one sends the other reports as an event.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/DriverProcess.h"
#include "support/TempHome.h"
#include "testserver/TestServer.h"

namespace {

using testserver::ServerReplies;

std::string BinaryDir() {
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  return dir ? dir : ".";
}
std::string DriverPath() { return BinaryDir() + "/tests/driver/zel-driver"; }
std::string SeedOwnerPath() { return BinaryDir() + "/tools/seedowner/zel-seed-owner"; }

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_server.Start()); }

  // An owner in his own home, listing the other as a contact.
  void Seed(const testsupport::TempHome& home, DWORD uin, DWORD contact) {
    testsupport::Child seed({SeedOwnerPath(), std::to_string(uin), "--server",
                             "127.0.0.1:" + std::to_string(m_server.Port()), "--contact",
                             std::to_string(contact) + ":friend"},
                            home.Path());
    seed.Say("secret");
    ASSERT_EQ(seed.Wait(20000), 0);
  }
  // Lines until one that starts with prefix; that line, or "" after 30 s.
  static std::string Await(testsupport::Child& child, const std::string& prefix) {
    return child.LineStarting(prefix, 30000);
  }
  // The status flags of the next "contact UIN online FLAGS" line, without
  // the web-aware and hidden-address bits the server adds; -1 when none.
  static long OnlineFlags(testsupport::Child& child, DWORD uin) {
    std::string prefix = "contact " + std::to_string(uin) + " online ";
    std::string line = Await(child, prefix);
    if (line.empty()) return -1;
    return std::strtol(line.c_str() + prefix.size(), nullptr, 16) & ~0x30000L;
  }

  testsupport::TempHome m_homeA, m_homeB;
  testserver::TestServer m_server;
};

TEST_F(DriverTest, TwoClientsLogInAndTalkThroughTheServer) {
  Seed(m_homeA, 1001, 1002);
  Seed(m_homeB, 1002, 1001);
  testsupport::Child a({DriverPath()}, m_homeA.Path());
  testsupport::Child b({DriverPath()}, m_homeB.Path());
  EXPECT_EQ(Await(a, "ready"), "ready 1001");
  EXPECT_EQ(Await(b, "ready"), "ready 1002");
  ASSERT_EQ(Await(a, "state online"), "state online");
  ASSERT_EQ(Await(b, "state online"), "state online");

  a.Say("message 1002 hello there");
  std::string ok = Await(a, "ok");
  ASSERT_EQ(ok.rfind("ok ", 0), 0u) << ok;
  std::string id = ok.substr(3);
  EXPECT_EQ(Await(b, "event 1001"), "event 1001 1 hello there");
  EXPECT_EQ(Await(a, "result"), "result " + id + " 114") << "the server took it";

  b.Say("url 1001 http://example.invalid/page a page");
  EXPECT_EQ(Await(a, "event 1002"), "event 1002 4 a page\\xfehttp://example.invalid/page");
  b.Say("contacts 1001 1003:Cy 1004");
  EXPECT_EQ(Await(a, "event 1002"), "event 1002 19 2\\xfe1003\\xfeCy\\xfe1004\\xfe\\xfe");
  b.Say("message 1001 two\\nlines");
  EXPECT_EQ(Await(a, "event 1002"), "event 1002 1 two\\\\nlines") << "a backslash is escaped";

  a.Say("bogus");
  EXPECT_EQ(Await(a, "error"), "error unknown command bogus");
  a.Say("message 4242 nobody");
  EXPECT_EQ(Await(a, "error"), "error 4242 is not a listed contact");

  a.Say("quit");
  EXPECT_EQ(Await(a, "bye"), "bye");
  EXPECT_EQ(a.Wait(20000), 0);
  b.Say("quit");
  EXPECT_EQ(b.Wait(20000), 0);
}

TEST_F(DriverTest, StatusLogoutAndLogIn) {
  Seed(m_homeA, 1001, 1002);
  testsupport::Child a({DriverPath()}, m_homeA.Path());
  ASSERT_EQ(Await(a, "state online"), "state online");
  a.Say("status 1");
  EXPECT_EQ(Await(a, "ok"), "ok");
  a.Say("logout");
  EXPECT_EQ(Await(a, "state offline"), "state offline");
  a.Say("login");
  EXPECT_EQ(Await(a, "state online"), "state online");
  a.Say("quit");
  EXPECT_EQ(a.Wait(20000), 0);
}

TEST_F(DriverTest, PresenceAndStoredEventsThroughTheServer) {
  Seed(m_homeA, 1001, 1002);
  Seed(m_homeB, 1002, 1001);
  testsupport::Child a({DriverPath()}, m_homeA.Path());
  ASSERT_EQ(Await(a, "state online"), "state online");
  a.Say("message 1002 while you were away");
  std::string ok = Await(a, "ok");
  EXPECT_EQ(Await(a, "result"), "result " + ok.substr(3) + " 114");
  ASSERT_TRUE(testserver::WaitUntil([&] { return m_server.StoredEvents(1002) == 1; }, std::chrono::seconds(20)));

  // B logs in: his stored event arrives and is acknowledged; each sees the
  // other on-line.
  testsupport::Child b({DriverPath()}, m_homeB.Path());
  EXPECT_EQ(Await(b, "event 1001"), "event 1001 1 while you were away");
  EXPECT_EQ(OnlineFlags(b, 1001), 0);
  EXPECT_EQ(OnlineFlags(a, 1002), 0);
  EXPECT_TRUE(testserver::WaitUntil([&] { return m_server.CountOf(1090) == 1; }, std::chrono::seconds(20)));
  EXPECT_EQ(m_server.StoredEvents(1002), 0u);

  // Direct: the message goes over a connection between the two clients, and
  // the receiver's answer comes back.
  a.Say("message --direct 1002 straight to you");
  std::string direct = Await(a, "ok");
  ASSERT_EQ(direct.rfind("ok ", 0), 0u) << direct;
  EXPECT_EQ(Await(b, "event 1001"), "event 1001 1 straight to you");
  EXPECT_EQ(Await(a, "reply"), "reply " + direct.substr(3) + " 0 ");

  // Status changes reach the watcher, normalised (occupied travels with away).
  b.Say("status 10");
  EXPECT_EQ(OnlineFlags(a, 1002), 0x10);
  b.Say("status 0");
  EXPECT_EQ(OnlineFlags(a, 1002), 0);
  b.Say("logout");
  EXPECT_EQ(Await(a, "contact 1002"), "contact 1002 offline");

  // A lone stored event in its 980 form, and on-line lists ending in 970.
  ServerReplies replies = m_server.Replies();
  replies.storedEndAs980 = true;
  replies.onlineAs970 = true;
  m_server.SetReplies(replies);
  a.Say("message 1002 once more");
  ASSERT_TRUE(testserver::WaitUntil([&] { return m_server.StoredEvents(1002) == 1; }, std::chrono::seconds(20)));
  b.Say("login");
  EXPECT_EQ(Await(b, "event 1001"), "event 1001 1 once more");
  EXPECT_EQ(OnlineFlags(b, 1001), 0);
  EXPECT_TRUE(testserver::WaitUntil([&] { return m_server.CountOf(1090) == 2; }, std::chrono::seconds(20)));
  b.Say("quit");
  a.Say("quit");
  EXPECT_EQ(b.Wait(20000), 0);
  EXPECT_EQ(a.Wait(20000), 0);
}

// The window commands on one client: windows listed, read, driven through
// the desktop's input and saved, modal dialogs waiting for the commands.
class DriverWindowTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    Seed(m_homeA, 1001, 1002);
    m_driver = std::make_unique<testsupport::DriverProcess>(m_homeA.Path());
    ASSERT_EQ(m_driver->Await("ready"), "ready 1001");
  }
  void TearDown() override {
    if (m_driver && !m_driver->HasQuit()) {
      EXPECT_EQ(m_driver->Quit(), 0) << m_driver->Transcript();
    }
  }

  // The answer to a command, with its listing lines.
  std::string Ask(const std::string& command, std::vector<std::string>* lines = nullptr) {
    return m_driver->Ask(command, lines);
  }
  // The window lines of "windows?".
  std::vector<std::string> Windows() {
    std::vector<std::string> lines;
    EXPECT_EQ(Ask("windows?", &lines).rfind("ok ", 0), 0u);
    return testsupport::LinesStarting(lines, "window ");
  }
  // The fields of the listed top-level window with that template:
  // handle, template, visible, left, top, right, bottom (empty: none).
  std::vector<std::string> Window(UINT templateId) {
    for (const std::string& line : Windows()) {
      std::vector<std::string> f = Fields(line, 8);
      if (f.size() >= 3 && f[2] == std::to_string(templateId)) return std::vector<std::string>(f.begin() + 1, f.end());
    }
    return {};
  }
  // The first n space-separated fields of a line; the rest as the last one.
  static std::vector<std::string> Fields(const std::string& line, size_t n) {
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string f; fields.size() < n && in >> f;) fields.push_back(f);
    std::string rest;
    std::getline(in >> std::ws, rest);
    fields.push_back(rest);
    return fields;
  }
  // The fields of a window's control line: "control", id, class, visible,
  // enabled, left, top, right, bottom, text (empty: none).
  std::vector<std::string> Control(const std::string& handle, int id) {
    std::vector<std::string> lines;
    EXPECT_EQ(Ask("controls? " + handle, &lines).rfind("ok ", 0), 0u);
    for (const std::string& line : testsupport::LinesStarting(lines, "control " + std::to_string(id) + " "))
      return Fields(line, 9);
    return {};
  }

  std::unique_ptr<testsupport::DriverProcess> m_driver;
};

TEST_F(DriverWindowTest, TheAboutBoxIsListedReadSavedMovedAndClosedWithItsButton) {
  ASSERT_EQ(Ask("open about"), "ok");
  std::vector<std::string> about = Window(100);
  ASSERT_EQ(about.size(), 8u) << m_driver->Transcript();
  const std::string handle = about[0];
  EXPECT_EQ(about[2], "1") << "visible";
  EXPECT_EQ(about[7], "About ZEL");

  std::vector<std::string> ok = Control(handle, IDOK);
  ASSERT_EQ(ok.size(), 10u);
  EXPECT_EQ(ok[2], "Button");
  EXPECT_EQ(ok[3] + ok[4], "11") << "visible and enabled";
  EXPECT_EQ(ok[9], "OK");
  std::vector<std::string> web = Control(handle, 1023);  // the web button
  ASSERT_EQ(web.size(), 10u);
  EXPECT_EQ(web[9], "https://zel.example.org/");

  // The PNG has the window's size.
  const std::string png = m_homeA.Path() + "/about.png";
  ASSERT_EQ(Ask("png " + handle + " " + png), "ok");
  std::ifstream file(png, std::ios::binary);
  unsigned char head[24] = {};
  file.read(reinterpret_cast<char*>(head), sizeof head);
  ASSERT_EQ(std::string(reinterpret_cast<char*>(head + 1), 3), "PNG");
  auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
  EXPECT_EQ(be32(16), std::stol(about[5]) - std::stol(about[3]));
  EXPECT_EQ(be32(20), std::stol(about[6]) - std::stol(about[4]));

  // Dragged by its caption, it moves by as much.
  const long left = std::stol(about[3]), top = std::stol(about[4]);
  ASSERT_EQ(Ask("drag " + std::to_string(left + 40) + " " + std::to_string(top + 10) + " " +
                std::to_string(left + 90) + " " + std::to_string(top + 40)),
            "ok");
  std::vector<std::string> moved = Window(100);
  ASSERT_EQ(moved.size(), 8u);
  EXPECT_EQ(std::stol(moved[3]), left + 50);
  EXPECT_EQ(std::stol(moved[4]), top + 30);

  ASSERT_EQ(Ask("click " + handle + " " + std::to_string(IDOK)), "ok");
  EXPECT_TRUE(Window(100).empty()) << "closed by its button";
}

TEST_F(DriverWindowTest, AModalDialogWaitsForTheNextCommands) {
  ASSERT_EQ(Ask("open netmonitor"), "ok");
  std::string modal = m_driver->Await("modal 1649 ");
  ASSERT_FALSE(modal.empty()) << m_driver->Transcript();
  const std::string handle = modal.substr(std::string("modal 1649 ").size());
  std::vector<std::string> dialog = Window(1649);
  ASSERT_EQ(dialog.size(), 8u);
  EXPECT_EQ(dialog[0], handle);
  EXPECT_EQ(dialog[7], "Network Detection");
  std::vector<std::string> no = Control(handle, IDCANCEL);
  ASSERT_EQ(no.size(), 10u);
  EXPECT_EQ(no[9], "No");
  ASSERT_EQ(Ask("click " + handle + " " + std::to_string(IDCANCEL)), "ok");
  EXPECT_EQ(m_driver->Await("closed"), "closed 2");

  // Answered beforehand: the dialog closes as it opens.
  ASSERT_EQ(Ask("modal 1649 2"), "ok");
  ASSERT_EQ(Ask("open netmonitor"), "ok");
  EXPECT_EQ(m_driver->Await("closed"), "closed 2");
  EXPECT_TRUE(Window(1649).empty());
}

TEST_F(DriverWindowTest, TextAndKeysGoToTheFocusedEdit) {
  struct Case {
    std::string typed, key, closed;
  } cases[] = {
      {"h\u00e9llo", "enter", "closed 1 h\u00e9llo"},
      {"Ωμέγα world", "enter", "closed 1 Ωμέγα world"},
      {"away", "esc", "closed 0 "},  // the dialog closes itself without a choice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_EQ(Ask("open input"), "ok");
    ASSERT_FALSE(m_driver->Await("modal 184 ").empty());
    ASSERT_EQ(Ask("type " + c.typed), "ok");
    ASSERT_EQ(Ask("key " + c.key), "ok");
    EXPECT_EQ(m_driver->Await("closed"), c.closed);
  }
}

TEST_F(DriverWindowTest, AListBoxGivesItsRowsAndADoubleClickedRowOpens) {
  const std::string folder = m_homeA.Path() + "/choose";
  std::filesystem::create_directories(folder + "/alpha/inner");
  std::filesystem::create_directories(folder + "/beta");
  ASSERT_EQ(Ask("open folder " + folder), "ok");
  std::string modal = m_driver->Await("modal 1536 ");
  ASSERT_FALSE(modal.empty()) << m_driver->Transcript();
  const std::string handle = modal.substr(std::string("modal 1536 ").size());
  // Text and rectangle of each row of the folder list.
  auto rows = [&] {
    std::vector<std::string> lines, texts;
    EXPECT_EQ(Ask("rows? " + handle + " 1121", &lines).rfind("ok ", 0), 0u);
    for (const std::string& row : testsupport::LinesStarting(lines, "row ")) {
      std::vector<std::string> f = Fields(row, 7);
      texts.push_back(f[7] + " " + f[3] + " " + f[4] + " " + f[5] + " " + f[6]);
    }
    return texts;
  };
  std::vector<std::string> before = rows();
  ASSERT_EQ(before.size(), 3u) << m_driver->Transcript();
  EXPECT_EQ(before[0].substr(0, 3), ".. ");
  EXPECT_EQ(before[1].substr(0, 6), "alpha ");
  EXPECT_EQ(before[2].substr(0, 5), "beta ");

  // A double click in alpha's row goes into it.
  std::istringstream alpha(before[1].substr(6));
  long left = 0, top = 0, right = 0, bottom = 0;
  alpha >> left >> top >> right >> bottom;
  ASSERT_GT(bottom, top);
  ASSERT_EQ(Ask("click " + handle + " 1121 double " + std::to_string((left + right) / 2) + " " +
                std::to_string((top + bottom) / 2)),
            "ok");
  std::vector<std::string> inside = rows();
  ASSERT_EQ(inside.size(), 2u) << m_driver->Transcript();
  EXPECT_EQ(inside[1].substr(0, 6), "inner ");

  EXPECT_EQ(Ask("rows? " + handle + " 1"), "error 1 is not a list box");
  ASSERT_EQ(Ask("click " + handle + " " + std::to_string(IDCANCEL)), "ok");
  EXPECT_EQ(m_driver->Await("closed"), "closed 2 ");
}

// The press on a contact's row offers the contact for dragging, and that
// offer's loop ends at the button-up: the second press of a double click
// still comes to the list as a double click and opens his message window.
TEST_F(DriverWindowTest, ADoubleClickOnAContactRowOpensHisMessageWindow) {
  constexpr UINT kMainTemplate = 111, kMessageTemplate = 143;
  std::vector<std::string> main = Window(kMainTemplate);
  ASSERT_EQ(main.size(), 8u) << m_driver->Transcript();
  const std::string list = main[0] + "/107 12345";
  std::vector<std::string> lines;
  ASSERT_EQ(Ask("rows? " + list, &lines).rfind("ok ", 0), 0u);
  std::vector<std::string> rows = testsupport::LinesStarting(lines, "row ");
  std::vector<std::string> looks = testsupport::LinesStarting(lines, "look ");
  std::string at;
  for (size_t i = 0; i < rows.size() && i < looks.size() && at.empty(); ++i) {
    if (looks[i].find(" contact ") == std::string::npos) continue;
    std::vector<std::string> r = Fields(rows[i], 7);  // row INDEX DATA LEFT TOP RIGHT BOTTOM
    at = std::to_string((std::stol(r[3]) + std::stol(r[5])) / 2) + " " +
         std::to_string((std::stol(r[4]) + std::stol(r[6])) / 2);
  }
  ASSERT_FALSE(at.empty()) << "a contact's row\n" << m_driver->Transcript();
  ASSERT_TRUE(Window(kMessageTemplate).empty());
  ASSERT_EQ(Ask("click " + list + " double " + at), "ok");
  // The next command runs once the click has been handled.
  std::vector<std::string> message = Window(kMessageTemplate);
  ASSERT_EQ(message.size(), 8u) << "his message window opens\n" << m_driver->Transcript();
  EXPECT_EQ(message[2], "1") << "visible";
}

TEST_F(DriverWindowTest, BadWindowCommandsAreRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"controls? 0", "error controls? needs a window"},
      {"controls? zz", "error controls? needs a window"},
      {"rows? 1", "error rows? needs a window and a control id"},
      {"click 0 1", "error click needs a window and a control id"},
      {"click-at 1 2 middle", "error unknown button middle"},
      {"click 1 2 left 3", "error click needs a place"},
      {"click-at x 2", "error click-at needs X Y"},
      {"key ctrl+nokey", "error unknown key nokey"},
      {"key meta+a", "error unknown modifier meta"},
      {"drag 1 2 3", "error drag needs X1 Y1 X2 Y2"},
      {"menu x", "error menu needs a command id"},
      {"modal 100", "error modal needs a template and a button id"},
      {"png 0 /tmp/x.png", "error png needs a window and a path"},
      {"open nothing", "error open needs about, netmonitor, input or folder PATH"},
  };
  for (const auto& [command, answer] : cases) EXPECT_EQ(Ask(command), answer) << command;
}

}  // namespace
