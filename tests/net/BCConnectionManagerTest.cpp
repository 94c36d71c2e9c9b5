// The connection manager's port range, requests and sweep, on one thread
// and the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConnectionHarness.h"
#include "platform/kernel/WinClock.h"
#include "support/TempHome.h"

namespace ws = platform::wsock;
using namespace nettest;

namespace {

constexpr DWORD kOwnUin = 5005;
constexpr DWORD kPeerUin = 77;

DWORD OtherLoopback() { return ws::htonl(0x7F000002); }  // 127.0.0.2: never connected to

// Here the manager shares the test's thread. A sent control message is handled before the call
// returns, but posted reports and socket events need a pump, and time passes for the sweep only
// when a test advances the clock.
class ConnectionManager : public ::testing::Test {
 protected:
  void SetUp() override { platform::UseVirtualClock(1000000000); }
  void TearDown() override {
    // Done while the virtual clock is still in force. A test that closes the manager itself must
    // set m_manager to null, or this would use a deleted object.
    if (m_manager) m_manager->DestroyWindow();  // deletes itself
    platform::UseRealClock();
  }

  // With refusePorts set, the ports are noted in tried but none opens, so a test sees the whole
  // sequence of attempts. It must be set before listening starts.
  TestManager* Make(BCConnectionSettings* settings, bool refusePorts = false) {
    m_manager = new TestManager(WM_TEST_UI, m_ui.Window(), settings);
    m_manager->refusePorts = refusePorts;
    EXPECT_TRUE(m_manager->CreateHidden("Manager"));
    return m_manager;
  }

  LRESULT Control(WPARAM code, LPARAM argument) {
    return SendMessage(m_manager->m_hWnd, WM_CONNECTION_CONTROL, code, argument);
  }

  // The sweep runs inside the send; the pump then delivers what it posted, so the reports can be
  // counted on return.
  void Sweep() {
    Control(B_CONNECT_SWEEP, 0);
    platform::PumpMessages();
  }

  // A request for a peer that can only be reached by a reverse connection.
  void ConnectBehindFirewall(BYTE peerConnection = 1) {
    BCPacket* request = ConnectRequest(kPeerUin, 4000, peerConnection, 4321);
    // Only bytes 4 to 7, the address, are replaced, with one that a direct connection must not
    // use. The position then goes back to the packet's end.
    request->Seek(4);
    request->WriteInt(static_cast<std::int32_t>(OtherLoopback()));
    request->Seek(request->GetSize());
    Control(B_CONNECT_REQUEST, reinterpret_cast<LPARAM>(request));
    platform::PumpMessages();
  }

  testsupport::TempHome m_home;
  SocketLibrary m_library;
  UiWindow m_ui;
  TestManager* m_manager = nullptr;
};

// --- the port range ---------------------------------------------------------------------

struct RangeCase {
  const char* name;
  int from, to;
  UINT preferred;
  std::vector<UINT> expected;  // empty: see the test
};

// Runs the one test below on each row of kRanges, with the manager's fixture around it.
class PortRange : public ConnectionManager, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PortRange, TriesThesePorts) {
  const RangeCase& c = GetParam();
  BCConnectionSettings* s = LoopbackSettings(kOwnUin);
  s->m_firstFirewallPort = c.from;
  s->m_lastFirewallPort = c.to;
  TestManager* m = Make(s, true);
  EXPECT_EQ(m->StartListening(), 0);
  EXPECT_EQ(UiWindow::Count(B_MANAGER_REGISTER), 0) << "no listener, no registration";
  EXPECT_EQ(s->m_address.m_managerPort, 0);
  if (c.preferred) {
    // The attempts made by StartListening are forgotten, so a row with a preferred port checks
    // OpenListener alone.
    m->tried.clear();
    EXPECT_EQ(m->OpenListener(c.preferred), 0);
  }
  EXPECT_EQ(m->tried, c.expected);
}

// The range 5000 to 5004 is walked in two passes, 5000 and 5004, with three tries each, while a
// range of one port gets a single try. A preferred port is tried once, ahead of the passes, if it
// lies inside: 5002 goes first, 6000 is left out.
const RangeCase kRanges[] = {
    {"FourApartTriesEachPassThrice", 5000, 5004, 0, {5000, 5000, 5000, 5004, 5004, 5004}},
    {"OnePortOnce", 5000, 5000, 0, {5000}},
    {"PreferredOutsideIsNotTried", 5000, 5004, 6000, {5000, 5000, 5000, 5004, 5004, 5004}},
    {"PreferredInsideFirst", 5000, 5004, 5002, {5002, 5000, 5000, 5000, 5004, 5004, 5004}},
};

INSTANTIATE_TEST_SUITE_P(Ranges, PortRange, ::testing::ValuesIn(kRanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionManager, WithoutARangeOneRandomPortFrom1024ThenOneTheSystemPicks) {
  TestManager* m = Make(LoopbackSettings(kOwnUin), true);
  m->StartListening();
  ASSERT_EQ(m->tried.size(), 2u);
  // The random port lies between 1024 and 32023. The closing 0 asks the system for any free port.
  EXPECT_GE(m->tried[0], 1024u);
  EXPECT_LT(m->tried[0], 32024u);
  EXPECT_EQ(m->tried[1], 0u);
  m->tried.clear();
  // A preferred port comes first here, as there is no range it could fall outside of; the random
  // one and 0 follow.
  m->OpenListener(7000);
  ASSERT_EQ(m->tried.size(), 3u);
  EXPECT_EQ(m->tried[0], 7000u);
  EXPECT_EQ(m->tried[2], 0u);
}

TEST_F(ConnectionManager, AWideRangeTriesThreePortsThriceEachInside) {
  BCConnectionSettings* s = LoopbackSettings(kOwnUin);
  s->m_firstFirewallPort = 5000;
  s->m_lastFirewallPort = 5100;
  TestManager* m = Make(s, true);
  m->StartListening();
  ASSERT_EQ(m->tried.size(), 9u);
  // The ports are random, so only their pattern is checked: tries 0 to 2 share one port, 3 to 5
  // the next and 6 to 8 the last, and the three ports may coincide.
  for (size_t pass = 0; pass < 3; ++pass) {
    EXPECT_EQ(m->tried[pass * 3], m->tried[pass * 3 + 1]);
    EXPECT_EQ(m->tried[pass * 3], m->tried[pass * 3 + 2]);
    EXPECT_GE(m->tried[pass * 3], 5000u);
    EXPECT_LE(m->tried[pass * 3], 5100u);
  }
}

TEST_F(ConnectionManager, ListeningRegistersThePort) {
  BCConnectionSettings* s = LoopbackSettings(kOwnUin);
  TestManager* m = Make(s);
  int port = m->StartListening();
  ASSERT_GT(port, 0);
  // The return value is in network order, the settings and the report in host order.
  EXPECT_EQ(s->m_address.m_managerPort, ws::ntohs(static_cast<USHORT>(port)));
  EXPECT_EQ(s->m_address.m_port, s->m_address.m_managerPort);
  ASSERT_EQ(UiWindow::Count(B_MANAGER_REGISTER), 1);
  EXPECT_EQ(static_cast<int>(Dword(UiWindow::Reports()[0].packet, 0)), s->m_address.m_managerPort);
}

TEST_F(ConnectionManager, NoListenerWhenTheSettingsSaySo) {
  BCConnectionSettings* s = LoopbackSettings(kOwnUin);
  // With this value the manager opens no listener. It returns -1, unlike the 0 for ports that were
  // refused, and still registers, with port 0.
  s->m_address.m_connection = 5;
  TestManager* m = Make(s);
  EXPECT_EQ(m->StartListening(), -1);
  EXPECT_TRUE(m->tried.empty());
  EXPECT_EQ(s->m_address.m_port, -1);
  ASSERT_EQ(UiWindow::Count(B_MANAGER_REGISTER), 1);
  EXPECT_EQ(Dword(UiWindow::Reports()[0].packet, 0), 0u);
}

// --- requests and the sweep ---------------------------------------------------------------

TEST_F(ConnectionManager, AReverseRequestGoesToTheUserInterface) {
  BCConnectionSettings* s = LoopbackSettings(kOwnUin);
  Make(s)->StartListening();
  // The own side accepts connections and the peer does not, so the peer is asked, through the user
  // interface, to connect back.
  ConnectBehindFirewall();
  ASSERT_EQ(UiWindow::Count(B_SOCKET_REVERSE), 1);
  // The count asserted above guarantees that the loop finds a report, so p is not null below.
  const std::vector<BYTE>* p = nullptr;
  for (const UiReport& r : UiWindow::Reports())
    if (r.code == B_SOCKET_REVERSE) p = &r.packet;
  // The sum is 23 bytes, the fields lying at offsets 0, 4, 8, 12, 13, 17 and 21. The last is a
  // two-byte value with its low byte first.
  ASSERT_EQ(p->size(), 4u + 4 + 4 + 1 + 4 + 4 + 2);
  EXPECT_EQ(Dword(*p, 0), kPeerUin);
  EXPECT_EQ(Dword(*p, 4), s->m_address.m_ip);
  EXPECT_EQ(static_cast<int>(Dword(*p, 8)), s->m_address.m_port);
  EXPECT_EQ((*p)[12], 4);
  EXPECT_EQ(Dword(*p, 13), 4321u);
  EXPECT_EQ(static_cast<int>(Dword(*p, 17)), s->m_address.m_managerPort);
  EXPECT_EQ((*p)[21] | ((*p)[22] << 8), 4);
}

TEST_F(ConnectionManager, AWaitingAttemptFailsAfter240SecondsOnTheClock) {
  Make(LoopbackSettings(kOwnUin))->StartListening();
  ConnectBehindFirewall();
  Sweep();
  // The limit itself still passes: at 240000 ms the attempt lives on, and at 240001 the next sweep
  // fails it.
  platform::AdvanceClock(240000);
  Sweep();
  EXPECT_EQ(UiWindow::Count(B_SOCKET_FAILED), 0);
  platform::AdvanceClock(1);
  Sweep();
  ASSERT_EQ(UiWindow::Count(B_SOCKET_FAILED), 1);
  EXPECT_EQ(Dword(UiWindow::Reports().back().packet, 0), kPeerUin);
  Sweep();
  EXPECT_EQ(UiWindow::Count(B_SOCKET_FAILED), 1) << "reported once";
  EXPECT_EQ(m_manager->Active().Count(), 0);
}

TEST_F(ConnectionManager, AMarkedAttemptFailsAtTheFirstSweep) {
  Make(LoopbackSettings(kOwnUin))->StartListening();
  ConnectBehindFirewall(2);  // own byte 4, peer behind a proxy: waits in state 12
  // Marking reports nothing by itself; the sweep does, with no time having passed. A second sweep
  // finds nothing left to report.
  Control(B_CONNECT_MARK_GIVE_UP, kPeerUin);
  EXPECT_EQ(UiWindow::Count(B_SOCKET_FAILED), 0);
  Sweep();
  EXPECT_EQ(UiWindow::Count(B_SOCKET_FAILED), 1);
  Sweep();
  EXPECT_EQ(UiWindow::Count(B_SOCKET_FAILED), 1);
}

TEST_F(ConnectionManager, GivingUpFailsTheAttemptAtOnce) {
  Make(LoopbackSettings(kOwnUin))->StartListening();
  ConnectBehindFirewall();
  // Unlike the mark, this needs no sweep: the failure arrives with the next pump.
  Control(B_CONNECT_GIVE_UP, kPeerUin);
  platform::PumpMessages();
  EXPECT_EQ(UiWindow::Count(B_SOCKET_FAILED), 1);
}

TEST_F(ConnectionManager, BothBehindFirewallsFailsTheRequestWithItsAddresses) {
  BCConnectionSettings* s = LoopbackSettings(kOwnUin);
  // Own byte 1 against peer byte 1 means that neither end can accept, so the request fails at once
  // instead of waiting for the sweep.
  s->m_address.m_connection = 1;
  Make(s)->StartListening();
  ConnectBehindFirewall(1);
  ASSERT_EQ(UiWindow::Count(B_SOCKET_FAILED), 1);
  EXPECT_EQ(UiWindow::Count(B_SOCKET_REVERSE), 0) << "nothing was sent";
  const std::vector<BYTE>& p = UiWindow::Reports().back().packet;
  EXPECT_EQ(Dword(p, 0), kPeerUin);
  // The failure report carries the request's 4321 at offset 4 and the own manager port at 8.
  EXPECT_EQ(Dword(p, 4), 4321u);
  EXPECT_EQ(static_cast<int>(Dword(p, 8)), s->m_address.m_managerPort);
  EXPECT_EQ(m_manager->Active().Count(), 0);
}

TEST_F(ConnectionManager, AnAttemptWaitingForTheAddressIsPointedThereByTheNextRequest) {
  BCConnectionSettings* s = LoopbackSettings(kOwnUin);
  s->m_address.m_connection = 1;  // behind a firewall; the peer is behind a proxy
  Make(s)->StartListening();
  // Own byte 1 with peer byte 2 is a pair that can still work: a reverse request goes out and the
  // attempt stays in the active list until an address is known.
  ConnectBehindFirewall(2);
  ASSERT_EQ(UiWindow::Count(B_SOCKET_REVERSE), 1);
  ASSERT_EQ(m_manager->Active().Count(), 1);
  EXPECT_EQ(m_manager->Active().At(0)->GetState(), SOCKET_STATE_AWAITING_ADDRESS);

  SOCKET listener = ws::socket(AF_INET, SOCK_STREAM, 0);
  SOCKADDR_IN a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = ws::htonl(INADDR_LOOPBACK);
  // The port is left at 0, so the system picks one, and getsockname below reads it back for the
  // request.
  ASSERT_EQ(ws::bind(listener, reinterpret_cast<SOCKADDR*>(&a), sizeof a), 0);
  ASSERT_EQ(ws::listen(listener, 1), 0);
  int len = sizeof a;
  ws::getsockname(listener, reinterpret_cast<SOCKADDR*>(&a), &len);
  // It bears the same UIN as the waiting attempt, which is therefore reused: the list still holds
  // one entry at the end.
  Control(B_CONNECT_REQUEST, reinterpret_cast<LPARAM>(ConnectRequest(kPeerUin, ws::ntohs(a.sin_port), 4, 4321)));
  // The manager shares this thread, so nothing is pumped while accept blocks. That works because
  // the connect was begun inside Control and the system completes it from the listen queue.
  SOCKET peer = ws::accept(listener, nullptr, nullptr);
  ASSERT_NE(peer, INVALID_SOCKET);
  m_ui.PumpUntil([] { return Journal::Get().Count(Event::Connected) >= 1; });
  char hello[28];
  // Two length bytes and the 26 of the hello body.
  EXPECT_EQ(ws::recv(peer, hello, sizeof hello, 0), 28) << "the retargeted attempt sends its hello";
  EXPECT_EQ(UiWindow::Count(B_SOCKET_REVERSE), 1) << "no second reverse request";
  EXPECT_EQ(UiWindow::Count(B_SOCKET_FAILED), 0);
  ASSERT_EQ(m_manager->Active().Count(), 1);
  EXPECT_EQ(m_manager->Active().At(0)->GetPeerUin(), kPeerUin);
  ws::closesocket(peer);
  ws::closesocket(listener);
}

TEST_F(ConnectionManager, AnAttemptPointedAtAnAddressItCannotReachFailsOnce) {
  BCConnectionSettings* s = LoopbackSettings(kOwnUin);
  s->m_address.m_connection = 1;
  Make(s)->StartListening();
  ConnectBehindFirewall(2);
  ASSERT_EQ(m_manager->Active().Count(), 1);
  // The pair is now 1 and 1, which cannot connect. The waiting attempt must leave the list, or a
  // later sweep would report it a second time.
  ConnectBehindFirewall(1);  // now the peer says it is behind a firewall too
  ASSERT_EQ(UiWindow::Count(B_SOCKET_FAILED), 1);
  EXPECT_EQ(Dword(UiWindow::Reports().back().packet, 0), kPeerUin);
  EXPECT_EQ(m_manager->Active().Count(), 0) << "the attempt is gone, not left waiting";
  Sweep();
  EXPECT_EQ(UiWindow::Count(B_SOCKET_FAILED), 1);
}

TEST_F(ConnectionManager, TheStartPacketNamesTheWindowWithAllThirtyTwoBits) {
  Make(LoopbackSettings(kOwnUin));
  // The top bit is set, so the value is negative as a 32-bit integer. If it were sign-extended to
  // a 64-bit handle it would become 0xFFFFFFFF80010002 and name another window.
  const DWORD window = 0x80010002u;  // a late generation of its slot
  auto* start = new BCPacket;
  start->WriteInt(static_cast<std::int32_t>(WM_TEST_UI));
  start->WriteInt(static_cast<std::int32_t>(window));
  void* none = nullptr;
  // The third field is as wide as a pointer, so the packet's length depends on the platform.
  start->WriteBytes(&none, sizeof none);
  Control(B_CONNECT_START, reinterpret_cast<LPARAM>(start));
  EXPECT_EQ(reinterpret_cast<UINT_PTR>(m_manager->GetUiWindow()), window);
}

TEST_F(ConnectionManager, AShortStartPacketChangesNothing) {
  Make(LoopbackSettings(kOwnUin));
  auto* start = new BCPacket;
  // Only the first of the three fields is present. The manager must check the length before it
  // takes over any of them, so the window given at construction stays and no listener starts.
  start->WriteInt(static_cast<std::int32_t>(WM_TEST_UI));
  EXPECT_EQ(Control(B_CONNECT_START, reinterpret_cast<LPARAM>(start)), 0);
  EXPECT_EQ(m_manager->GetUiWindow(), m_ui.Window());
  EXPECT_EQ(m_manager->GetListener(), nullptr);
}

TEST_F(ConnectionManager, AConnectionTheListenerGivesUpOnIsDeletedOnlyByIt) {
  Make(LoopbackSettings(kOwnUin))->StartListening();
  SOCKADDR_IN a{};
  int len = sizeof a;
  ws::getsockname(m_manager->GetListener()->GetHandle(), reinterpret_cast<SOCKADDR*>(&a), &len);
  a.sin_addr.s_addr = ws::htonl(INADDR_LOOPBACK);
  // The flag is static, so it is cleared again below; left set, it would make listeners of later
  // tests drop their connections too.
  TestListener::dropAccepted = true;
  SOCKET client = ws::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(ws::connect(client, reinterpret_cast<SOCKADDR*>(&a), sizeof a), 0);
  // Reading the count after connecting misses nothing: the accept is handled on this thread, and
  // only once messages are pumped.
  int before = TestListener::accepts;
  m_ui.PumpUntil([&] { return TestListener::accepts > before; });
  TestListener::dropAccepted = false;
  platform::PumpMessages();
  // The connection must be in neither list. If the manager still held it, it would later delete an
  // object the listener had already deleted.
  EXPECT_EQ(m_manager->PendingCount(), 0);
  EXPECT_EQ(m_manager->Active().Count(), 0);
  ws::closesocket(client);
}

TEST_F(ConnectionManager, AShortRequestIsDropped) {
  Make(LoopbackSettings(kOwnUin))->StartListening();
  auto* request = new BCPacket;
  // Only the UIN is there, without address or ports. The request is dropped silently: no attempt
  // begins and no failure is reported.
  request->WriteInt(static_cast<std::int32_t>(kPeerUin));
  Control(B_CONNECT_REQUEST, reinterpret_cast<LPARAM>(request));
  platform::PumpMessages();
  EXPECT_EQ(m_manager->Active().Count(), 0);
  EXPECT_EQ(UiWindow::Count(B_SOCKET_FAILED), 0);
}

TEST_F(ConnectionManager, KeepAlivesGoOutEveryHalfFirewallTimeout) {
  BCConnectionSettings* s = LoopbackSettings(kOwnUin);
  s->m_firewallTimeout = 60;
  Make(s)->StartListening();
  // Starts the interval at the present virtual time; otherwise the first sweep might already find
  // a keep-alive due.
  m_manager->SetLastKeepAlive(PlatformTime());
  auto* peer = new BCPeerAddress;
  peer->m_number = kPeerUin;
  auto* c = new TestConnection(WM_SOCKET_NOTIFY, m_manager->m_hWnd, s, peer);  // joins the active list
  c->SetKeepAlive(1);
  ASSERT_EQ(m_manager->Active().Count(), 1);
  Sweep();
  // Half of 60 is 30 seconds, and exactly 30 is not yet enough. One second more sends a
  // keep-alive, and the sweep after it sends none, as the interval has started anew.
  platform::AdvanceClock(30000);
  Sweep();
  EXPECT_EQ(Journal::Get().Count(Event::KeepAlive), 0) << "not more than half the time-out yet";
  platform::AdvanceClock(1000);
  Sweep();
  EXPECT_EQ(Journal::Get().Count(Event::KeepAlive), 1);
  Sweep();
  EXPECT_EQ(Journal::Get().Count(Event::KeepAlive), 1);
  // Deleting the connection takes it out of the manager's list, so TearDown does not meet it
  // again.
  delete c;
  EXPECT_EQ(m_manager->Active().Count(), 0);
}

TEST_F(ConnectionManager, CloseTellsTheUserInterfaceThePortIsGone) {
  BCConnectionSettings* s = LoopbackSettings(kOwnUin);
  Make(s)->StartListening();
  // Kept before the close, so that the report can be compared without touching the settings
  // afterwards.
  int port = s->m_address.m_managerPort;
  SendMessage(m_manager->m_hWnd, WM_CLOSE, 0, 0);
  m_manager = nullptr;  // destroyed and deleted itself
  platform::PumpMessages();
  ASSERT_EQ(UiWindow::Count(B_MANAGER_CLOSED), 1);
  EXPECT_EQ(UiWindow::Reports().back().value, port);
}

}  // namespace
