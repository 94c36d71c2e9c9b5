// Three whole clients (zel-driver processes) and the project's server: Al
// asks Bea to chat, she accepts by herself and hosts, Al joins; Al invites
// Cy into that room, Cy joins through Al and connects to Bea himself. Text
// typed in a chat window reaches the other two; a member leaving and then
// the last one end the chat (dialog 134 on the last one's side).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/DriverProcess.h"
#include "support/TempHome.h"

namespace {

using testsupport::DriverProcess;

constexpr unsigned kAl = 1001, kBea = 1002, kCy = 1003;
constexpr int kInputPane = 0xE801;
constexpr int kText = 112;
constexpr int kLastUserDialog = 134;
constexpr int kStyleDialog = 1648;
constexpr int kOkButton = 2;

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

class ChatRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(m_server.Port(), 0);
    ASSERT_EQ(testsupport::SeedDriverOwner(m_homes[0].Path(), kAl, m_server.Port(), {kBea, kCy}, {"--nick", "Al"}), 0);
    ASSERT_EQ(testsupport::SeedDriverOwner(m_homes[1].Path(), kBea, m_server.Port(), {kAl, kCy}, {"--nick", "Bea"}), 0);
    ASSERT_EQ(testsupport::SeedDriverOwner(m_homes[2].Path(), kCy, m_server.Port(), {kAl, kBea}, {"--nick", "Cy"}), 0);
    for (int i = 0; i < 3; ++i) m_clients[i] = std::make_unique<DriverProcess>(m_homes[i].Path());
    ASSERT_EQ(Al().Await("ready"), "ready 1001");
    ASSERT_EQ(Bea().Await("ready"), "ready 1002");
    ASSERT_EQ(Cy().Await("ready"), "ready 1003");
    ASSERT_FALSE(Al().Await("contact 1002 online").empty());
    ASSERT_FALSE(Al().Await("contact 1003 online").empty());
    ASSERT_FALSE(Bea().Await("contact 1001 online").empty());
    ASSERT_FALSE(Cy().Await("contact 1001 online").empty());
  }
  void TearDown() override {
    for (auto& c : m_clients) {
      if (HasFailure() && c) std::printf("--\n%s", c->Transcript().c_str());
      if (c && !c->HasQuit()) c->Quit();
    }
  }
  DriverProcess& Al() { return *m_clients[0]; }
  DriverProcess& Bea() { return *m_clients[1]; }
  DriverProcess& Cy() { return *m_clients[2]; }

  // The only chat of a client: its port and window handle.
  std::pair<int, std::string> Room(DriverProcess& c) {
    std::vector<std::string> lines;
    std::string ok = c.Ask("chats?", &lines);
    if (ok != "ok 1") return {0, ""};
    for (const std::string& line : lines) {
      std::vector<std::string> w = Words(line);
      if (w.size() >= 3 && w[0] == "chat-room") return {std::atoi(w[1].c_str()), w[2]};
    }
    return {0, ""};
  }
  // chat? PORT: the answer's member count, with the lines.
  int Members(DriverProcess& c, int port, std::vector<std::string>* lines = nullptr) {
    std::vector<std::string> got;
    std::string ok = c.Ask("chat? " + std::to_string(port), &got);
    if (lines) *lines = got;
    std::vector<std::string> w = Words(ok);
    return w.size() > 2 && w[0] == "ok" ? std::atoi(w[2].c_str()) : -1;
  }
  void AwaitMembers(DriverProcess& c, int port, int count) {
    for (int i = 0; i < 300 && Members(c, port) != count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(Members(c, port), count);
  }
  bool HasLine(DriverProcess& c, int port, const std::string& line) {
    for (int i = 0; i < 300; ++i) {
      std::vector<std::string> lines;
      Members(c, port, &lines);
      for (const std::string& l : lines)
        if (l == line) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  testsupport::ServerProcess m_server;
  testsupport::TempHome m_homes[3];
  std::unique_ptr<DriverProcess> m_clients[3];
};

TEST_F(ChatRoom, ThreeClientsMeetTalkAndLeave) {
  ASSERT_EQ(Bea().Ask("chat-options 6"), "ok");
  ASSERT_EQ(Cy().Ask("chat-options 6"), "ok");
  // Each first chat offers the layout choice; it is closed without one.
  for (DriverProcess* c : {&Al(), &Bea(), &Cy()}) ASSERT_EQ(c->Ask("modal " + std::to_string(kStyleDialog) + " 2"), "ok");
  ASSERT_EQ(Al().Ask("chat-request 1002 talk?").rfind("ok ", 0), 0u);
  ASSERT_FALSE(Al().Await("chat-joined").empty());
  auto [alPort, alWindow] = Room(Al());
  ASSERT_GT(alPort, 0);
  AwaitMembers(Al(), alPort, 1);
  auto [beaPort, beaWindow] = Room(Bea());
  ASSERT_GT(beaPort, 0);
  AwaitMembers(Bea(), beaPort, 1);

  ASSERT_EQ(Al().Ask("chat-request 1003 " + std::to_string(alPort) + " join us").rfind("ok ", 0), 0u);
  ASSERT_EQ(Al().Await("chat-answer 1003"), "chat-answer 1003 0 0");
  auto cy = Room(Cy());
  for (int i = 0; i < 200 && cy.first == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cy = Room(Cy());
  }
  ASSERT_GT(cy.first, 0);
  AwaitMembers(Cy(), cy.first, 2);
  AwaitMembers(Al(), alPort, 2);
  AwaitMembers(Bea(), beaPort, 2);

  // Al types in his window's input line, as a user does.
  std::string input = alWindow + "/" + std::to_string(kInputPane) + " " + std::to_string(kText);
  ASSERT_EQ(Al().Ask("click " + input), "ok");
  ASSERT_EQ(Al().Ask("type hello all"), "ok");
  ASSERT_EQ(Al().Ask("key backspace"), "ok");
  ASSERT_EQ(Al().Ask("key enter"), "ok");
  EXPECT_TRUE(HasLine(Bea(), beaPort, "chat-line Al hello al"));
  EXPECT_TRUE(HasLine(Cy(), cy.first, "chat-line Al hello al"));
  EXPECT_TRUE(HasLine(Al(), alPort, "chat-line Al hello al"));

  // Cy goes (his windows close with the program: code 11 to both).
  EXPECT_EQ(Cy().Quit(), 0);
  AwaitMembers(Al(), alPort, 1);
  AwaitMembers(Bea(), beaPort, 1);
  // Bea goes: Al is the last one, sees dialog 134 and his window closes.
  ASSERT_EQ(Al().Ask("modal " + std::to_string(kLastUserDialog) + " " + std::to_string(kOkButton)), "ok");
  EXPECT_EQ(Bea().Quit(), 0);
  EXPECT_FALSE(Al().Await("modal 134").empty());
  for (int i = 0; i < 200 && Room(Al()).first != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Al().Ask("chats?"), "ok 0");
}

}  // namespace
