// User events through the project's server while it drops, duplicates and
// reorders datagrams in both directions (seeded, so a run repeats).
#include <map>

#include "SessionHarness.h"

namespace {

using sessiontest::Client;
using sessiontest::EventText;
using sessiontest::Pump;
using sessiontest::SessionTest;

constexpr int kEvents = 1000;
const testserver::FaultRates kFaults{0.20, 0.05, 0.05};

std::string Text(int i) { return "event " + std::to_string(i); }

class SessionReliabilityTest : public SessionTest {
 protected:
  // Both clients log in on a clean line; then the faults start.
  void SetUpPair(WORD tries) {
    StartServer({1, 1, 1, tries});
    a = &LoggedIn(7201);
    b = &LoggedIn(7202);
    server->SetFaults(kFaults, kFaults, 20261218);
    for (int i = 0; i < kEvents; ++i) a->session.SendUserEvent(7202, 1, Text(i).c_str());
  }

  std::vector<std::string> Received() const {
    std::vector<std::string> texts;
    for (const BCPacket* p : b->Packets(270)) texts.push_back(EventText(p));
    return texts;
  }

  Client* a = nullptr;
  Client* b = nullptr;
};

TEST_F(SessionReliabilityTest, EveryEventArrivesOnceAndInOrderWithRaisedTries) {
  SetUpPair(200);
  ASSERT_TRUE(Pump([&] { return b->Packets(270).size() >= static_cast<size_t>(kEvents); },
                   std::chrono::seconds(240)))
      << b->Packets(270).size() << " arrived";
  // Anything still in flight would show up now as a second copy.
  Pump([] { return false; }, std::chrono::milliseconds(1500));
  std::vector<std::string> expected;
  for (int i = 0; i < kEvents; ++i) expected.push_back(Text(i));
  EXPECT_EQ(Received(), expected);
  EXPECT_GT(server->CountOf(1110, true), static_cast<size_t>(kEvents));  // the faults did bite
  EXPECT_EQ(a->Count(SESSION_EVT_CONNECTION_LOST), 0);
  EXPECT_TRUE(a->Sent(SESSION_EVT_COMMAND_FAILED, 1110).empty());
}

TEST_F(SessionReliabilityTest, WithDefaultTriesEveryEventIsDeliveredOnceOrReportedFailed) {
  SetUpPair(5);
  auto answered = [&] {
    return static_cast<int>(a->Sent(SESSION_EVT_COMMAND_ACKED, 1110).size() +
                            a->Sent(SESSION_EVT_COMMAND_FAILED, 1110).size());
  };
  ASSERT_TRUE(Pump([&] { return answered() >= kEvents || a->Count(SESSION_EVT_CONNECTION_LOST) > 0; },
                   std::chrono::seconds(240)));
  // Whatever the session still holds comes back as failed: every event is
  // answered once, acknowledged or failed.
  a->session.Logout(0);
  ASSERT_TRUE(Pump([&] { return answered() >= kEvents; }, std::chrono::seconds(60))) << answered();
  Pump([] { return false; }, std::chrono::milliseconds(500));  // a late second copy would show now
  EXPECT_EQ(answered(), kEvents);
  std::map<std::string, int> delivered, failed;
  for (const std::string& t : Received()) ++delivered[t];
  for (const BCPacket* p : a->Sent(SESSION_EVT_COMMAND_FAILED, 1110)) {
    BCPacket copy(*p);
    copy.Seek(0);
    copy.ReadInt();
    copy.ReadShort();
    char* text = copy.ReadString();
    ++failed[text ? text : ""];
    std::free(text);
  }
  for (int i = 0; i < kEvents; ++i) {
    EXPECT_LE(delivered[Text(i)], 1) << Text(i);
    EXPECT_GE(delivered[Text(i)] + failed[Text(i)], 1) << Text(i) << " lost in silence";
  }
}

}  // namespace
