#pragma once
// A whole client (zel-driver) whose preferences' server, connection and
// mail pages are driven as a user drives them: each page alone in its
// tabbed window (`open prefs PAGE`), its buttons clicked, its texts typed,
// the message boxes read and closed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "account/AccountDriving.h"
#include "e2e/MessagingWindowsDriving.h"
#include "support/ChildProcess.h"
#include "support/DriverProcess.h"
#include "support/SocksServers.h"
#include "support/TempHome.h"

namespace netprefsdriving {

using msgdriving::WindowOf;
using msgdriving::Words;
using testsupport::DriverProcess;

constexpr int kHostTemplate = 3930;
constexpr int kServerEntry = 1542;
constexpr int kServerList = 1189;
constexpr int kAdd = 1000;
constexpr int kDelete = 1001;
constexpr int kUp = 1007;

// The project's server with its control on a port below 32768 that is
// free for both TCP and its UDP.
inline std::vector<std::string> LowPortServer() {
  int port = 0;
  for (int attempt = 0; attempt < 50 && port == 0; ++attempt) {
    port = testsupport::FreeLowLoopbackPort();
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) port = 0;
    ::close(fd);
  }
  return testsupport::ServerProcess::OnPort(port, {"--control"});
}

class PrefsClient : public ::testing::Test {
 protected:
  void TearDown() override {
    if (HasFailure() && client) std::printf("the client said:\n%s", client->Transcript().c_str());
    if (client && !client->HasQuit()) {
      EXPECT_EQ(client->Quit(), 0);
    }
  }

  // Seeds owner 1001 for the server's port (with the seeding program's
  // further arguments) and starts him: true once he is on-line.
  bool StartClient(int port, const std::vector<std::string>& extra = {}) {
    if (testsupport::SeedDriverOwner(home.Path(), 1001, port, {}, extra) != 0) return false;
    client = std::make_unique<DriverProcess>(home.Path());
    return client->Await("ready") == "ready 1001" && client->Await("state online") == "state online";
  }
  // The page, opened alone in its window: its path for the window commands.
  std::string OpenPage(const std::string& name) {
    static const std::pair<const char*, int> kPages[] = {
        {"servers", 1537}, {"connection", 1547}, {"email", 1557}, {"mailcheck", 1559}};
    if (client->Ask("open prefs " + name) != "ok") return "";
    host = WindowOf(*client, kHostTemplate);
    for (const auto& [page, id] : kPages)
      if (name == page) return host + "/" + std::to_string(id);
    return "";
  }
  std::string Click(const std::string& window, int id) {
    return client->Ask("click " + window + " " + std::to_string(id));
  }
  std::string Ok() { return Click(host, 1); }
  std::string Cancel() { return Click(host, 2); }
  accountdriving::Control Control(const std::string& window, int id) {
    return accountdriving::ControlOf(*client, window, id);
  }
  // The window made from the template once it is open ("" when it does
  // not come).
  std::string AwaitWindow(int templateId) {
    std::string w;
    testsupport::PumpUntil([&] { return !(w = WindowOf(*client, templateId)).empty(); }, 10000);
    return w;
  }
  void Replace(const std::string& window, int id, const std::string& text) {
    ASSERT_EQ(Click(window, id), "ok");
    ASSERT_EQ(client->Ask("key ctrl+a"), "ok");
    ASSERT_EQ(client->Ask("type " + text), "ok");
  }
  // The add button, the entry dialog filled and confirmed.
  // The dialog's loop ends after the commands that run in it: the add is
  // done when a row came or a box was shown.
  void AddServer(const std::string& page, const std::string& host, int port) {
    const std::size_t rows = RowLines(page).size();
    const std::size_t boxes = client->Seen("modal 0 ").size();
    ASSERT_EQ(Click(page, kAdd), "ok");
    const std::string dialog = AwaitWindow(kServerEntry);
    ASSERT_FALSE(dialog.empty());
    Replace(dialog, 1192, host);
    Replace(dialog, 1193, std::to_string(port));
    ASSERT_EQ(Click(dialog, 1), "ok");
    testsupport::PumpUntil(
        [&] { return RowLines(page).size() != rows || client->Seen("modal 0 ").size() != boxes; }, 5000);
  }
  std::vector<std::string> RowLines(const std::string& page) {
    std::vector<std::string> lines;
    client->Ask("rows? " + page + " " + std::to_string(kServerList), &lines);
    return testsupport::LinesStarting(lines, "row ");
  }
  std::vector<std::string> RowTexts(const std::string& page) {
    std::vector<std::string> texts;
    for (const std::string& line : RowLines(page)) {
      std::size_t at = 0;
      for (int i = 0; i < 7 && at != std::string::npos; ++i) at = line.find(' ', at + 1);
      texts.push_back(at == std::string::npos ? "" : line.substr(at + 1));
    }
    return texts;
  }
  // A click on the row's middle.
  void ChooseRow(const std::string& page, int row) {
    std::vector<std::string> lines = RowLines(page);
    ASSERT_LT(static_cast<std::size_t>(row), lines.size());
    std::vector<std::string> w = Words(lines[static_cast<std::size_t>(row)]);
    const int x = (std::stoi(w[3]) + std::stoi(w[5])) / 2, y = (std::stoi(w[4]) + std::stoi(w[6])) / 2;
    ASSERT_EQ(client->Ask("click " + page + " " + std::to_string(kServerList) + " left " + std::to_string(x) + " " +
                          std::to_string(y)),
              "ok");
  }
  // The text of the message box open now, which is then closed with its
  // first button; "" when none is open.
  std::string LastBoxText() {
    // The newest message box whose loop began and whose window is open.
    std::string box;
    testsupport::PumpUntil([&] {
      std::vector<std::string> windows;
      client->Ask("windows?", &windows);
      std::vector<std::string> begun = client->Seen("modal 0 ");
      if (begun.empty()) return false;
      box = Words(begun.back())[2];
      for (const std::string& line : testsupport::LinesStarting(windows, "window " + box + " "))
        if (Words(line)[3] == "1") return true;
      box.clear();
      return false;
    }, 5000);
    if (box.empty()) return "";
    std::vector<std::string> lines;
    client->Ask("controls? " + box, &lines);
    std::string text;
    int button = 1;
    for (const std::string& line : testsupport::LinesStarting(lines, "control ")) {
      std::vector<std::string> w = Words(line);
      std::size_t at = 0;
      for (int i = 0; i < 9 && at != std::string::npos; ++i) at = line.find(' ', at + 1);
      const std::string t = at == std::string::npos ? "" : line.substr(at + 1);
      if (w[2] == "Button")
        button = button == 1 ? std::stoi(w[1]) : button;
      else if (t.size() > text.size())
        text = t;
    }
    Click(box, button);
    testsupport::PumpUntil([&] {
      std::vector<std::string> windows;
      client->Ask("windows?", &windows);
      for (const std::string& line : testsupport::LinesStarting(windows, "window " + box + " "))
        if (Words(line)[3] == "1") return false;
      return true;
    }, 5000);
    return text;
  }
  void Reconnect() {
    ASSERT_EQ(client->Ask("logout"), "ok");
    ASSERT_EQ(client->AwaitAfterCommand("state offline"), "state offline");
    ASSERT_EQ(client->Ask("login"), "ok");
    ASSERT_EQ(client->AwaitAfterCommand("state online"), "state online");
  }

  testsupport::TempHome home;
  std::unique_ptr<DriverProcess> client;
  std::string host;
};

}  // namespace netprefsdriving
