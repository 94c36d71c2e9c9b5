// The status commands on the real session and sockets threads against the
// project's server: what the server holds as the owner's status afterwards.
#include <gtest/gtest.h>

#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCPresence.h"
#include "core/PresenceFixture.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCSeams.h"
#include "testserver/TestServer.h"

namespace coretest {
namespace {

constexpr DWORD kUin = 7400;

class PresenceOnServer : public PresenceFixture {
 protected:
  void SetUp() override {
    PresenceFixture::SetUp();
    // Connected is what the real session says (the fixture restores its own).
    BCCoreOps core;
    core.IsConnected = [] { return SessionIsConnected(); };
    InstallCoreOps(core);
    ASSERT_TRUE(m_server.Start());
    m_server.AddUser(testserver::MakeUser(kUin, "secret"));
    m_owner = MakeLoginOwner(kUin, "secret", {m_server.Port()});
    ASSERT_TRUE(StartNetworking(0, 0));
    m_main->StartTimer();
  }
  void TearDown() override {
    StopNetworking(1);
    DiscardNetworkMessages();
    PresenceFixture::TearDown();
    m_server.Stop();
  }
  bool Online() const { return g_ConnectState == 1 && m_server.IsLoggedIn(kUin); }
  // The owner's status as the server holds it (-1: not logged in there).
  long long ServerStatus() {
    long long status = -1;
    m_server.WithState([&](testserver::TestServer& server) {
      if (testserver::Session* s = server.FindLoggedIn(kUin)) status = s->presence.status;
    });
    return status;
  }

  testserver::TestServer m_server;
  BCOwner* m_owner = nullptr;
};

TEST_F(PresenceOnServer, AStatusChosenOnLineReachesTheServer) {
  GoOnline(g_MainWnd, 1, 0);
  ASSERT_TRUE(PumpUntil([&] { return Online(); }));
  for (void (*command)() : {SetOccupiedStatus, SetDndStatus, SetNaStatus, SetFreeForChatStatus, SetAwayStatus}) {
    const size_t before = m_server.CountOf(testserver::CLI_SET_STATUS);
    command();
    ASSERT_TRUE(PumpUntil([&] { return m_server.CountOf(testserver::CLI_SET_STATUS) > before; }));
    EXPECT_TRUE(PumpUntil([&] { return ServerStatus() == m_owner->GetServerStatus(); }))
        << std::hex << ServerStatus() << " " << m_owner->GetServerStatus();
  }
  EXPECT_EQ(m_owner->m_statusFlags, STATUS_AWAY);
}

TEST_F(PresenceOnServer, AwayChosenOffLineLogsInAsAway) {
  SetAwayStatus();
  ASSERT_TRUE(PumpUntil([&] { return Online(); }));
  EXPECT_TRUE(PumpUntil([&] { return (ServerStatus() & 0xFF) == STATUS_AWAY; })) << std::hex << ServerStatus();
  EXPECT_EQ(m_server.CountOf(testserver::CLI_SET_STATUS), 0u) << "the log-in carried it";
  EXPECT_NE(g_AwaySince, 0);
}

}  // namespace
}  // namespace coretest
