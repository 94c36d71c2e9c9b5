// Presence at the project's server with real client sessions: the contact
// list's on-line notices, an added contact, and what watchers are told when
// a user's status, visibility or log-in changes.
#include <functional>

#include "ServerSessionTest.h"

namespace {

using servertest::Body;
using servertest::Bytes;
using servertest::Client;
using servertest::FirstDword;
using servertest::PayloadReader;
using servertest::PayloadWriter;
using servertest::ReceivedOf;
using servertest::ServerSessionTest;

class PresenceTest : public ServerSessionTest {};
using testserver::TestServer;

// Takes the user number at the head of each packet and keeps the order of arrival, so comparing
// the result checks the order as well.
std::vector<DWORD> Firsts(const std::vector<const BCPacket*>& packets) {
  std::vector<DWORD> out;
  for (const BCPacket* p : packets) out.push_back(FirstDword(p));
  return out;
}

// The asker logs in last, so what he learns about the others comes as the answer to his list and
// not from their log-ins.
TEST_F(PresenceTest, TheContactListGetsANoticePerVisibleUserAndAnEndPerPacket) {
  Client& visible = LoggedIn(7202);
  Client& hidden = AddClient(7203);
  BCSessionOwnerValues values = hidden.session.GetOwnerValues();
  // Set before the log-in, so that the server never knows this user as visible.
  values.serverStatus = testserver::STATUS_INVISIBLE;
  hidden.session.SetOwnerValues(values);
  ASSERT_TRUE(hidden.Connect(server->Port()));
  ASSERT_TRUE(hidden.LogIn());
  Client& a = LoggedIn(7201);
  std::vector<DWORD> list = {7202, 7203, 7204};  // 7204 is not logged in
  // With these the list has 153 numbers, too many for one packet: the session splits it in two,
  // and each part gets its own 540. The numbers 80000 to 80149 belong to nobody who is logged in.
  for (DWORD i = 0; i < 150; ++i) list.push_back(80000 + i);
  EXPECT_EQ(a.session.SendContactList(list), 2);
  ASSERT_TRUE(WaitFor(a, 540, 2));
  // Two 540s are already here; the barrier gives a surplus notice, for instance one about the
  // hidden 7203, the time to show up before the count.
  ASSERT_TRUE(ServerBarrier(a));
  // The order matters: the notice for 7202 comes before the 540 that ends its part of the list.
  // 970 is in the filter to show that it stays away without the knob.
  EXPECT_EQ(ReceivedOf(a, {110, 540, 970}), (std::vector<WORD>{110, 540, 540}));
  const Bytes body = Body(a.Packets(110)[0]);
  PayloadReader r(body);
  DWORD uin = 0, ip = 0, port = 0, realIp = 0, status = 0;
  BYTE connection = 0;
  WORD version = 0, second = 0;
  ASSERT_TRUE(r.Dword(uin) && r.Dword(ip) && r.Dword(port) && r.Dword(realIp) && r.Byte(connection) &&
              r.Dword(status) && r.Word(version) && r.Word(second));
  EXPECT_EQ(uin, 7202u);
  EXPECT_EQ(ip, 0x0100007Fu);
  EXPECT_EQ(connection, 4);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(version, 4);
  (void)visible;
}

// Two users are on-line, so the first becomes a 110 and the second, being the last, a 970 that
// also stands for the end; no 540 follows it. A list with nobody on-line has no notice to turn
// into a 970 and ends with 540.
TEST_F(PresenceTest, WithTheKnobAPacketsLastNoticeIs970AndEndsIt) {
  testserver::ServerReplies replies;
  replies.onlineAs970 = true;
  server->SetReplies(replies);
  LoggedIn(7211);
  LoggedIn(7212);
  Client& a = LoggedIn(7210);
  a.session.SendContactList({7211, 7212});
  // The second list waits for the end of the first, so the order compared below is certain.
  ASSERT_TRUE(WaitFor(a, 970));
  a.session.SendContactList({7299});  // nobody on-line: the plain end
  ASSERT_TRUE(WaitFor(a, 540));
  ASSERT_TRUE(ServerBarrier(a));
  EXPECT_EQ(ReceivedOf(a, {110, 540, 970}), (std::vector<WORD>{110, 970, 540}));
}

TEST_F(PresenceTest, AnAddedContactIsAnnouncedOrAsksForAuthorization) {
  server->WithState([](TestServer& s) {
    // Stored before he logs in, with the password his session uses; otherwise the log-in would not
    // find this record with its authorization setting.
    auto strict = testserver::MakeUser(7222, "secret");
    strict.authorization = testserver::AUTH_REQUIRED;
    s.Directory().Add(strict);
  });
  Client& open = LoggedIn(7221);
  Client& strict = LoggedIn(7222);
  Client& a = LoggedIn(7220);
  a.session.AddContact(7221);
  ASSERT_TRUE(WaitFor(a, 110));
  a.session.AddContact(7222);
  ASSERT_TRUE(WaitFor(a, 440));
  EXPECT_EQ(FirstDword(a.Packets(440)[0]), 7222u);
  // He grants it through the server; the next addition shows him.
  strict.session.SendThroughServer(7220, 8, "granted");
  // The grant reaching its addressee shows that the server has handled it, so the second addition
  // cannot overtake it.
  ASSERT_TRUE(WaitFor(a, 270));
  a.session.AddContact(7222);
  // The 110 for 7221 is still counted, so the one for 7222 is the second.
  ASSERT_TRUE(WaitFor(a, 110, 2));
  EXPECT_EQ(Firsts(a.Packets(110)), (std::vector<DWORD>{7221, 7222}));
  // Still the one request from before the grant: the second addition asked for nothing.
  EXPECT_EQ(a.Packets(440).size(), 1u);
  (void)open;
}

// One step of the watched user and what his watcher is told.
struct PresenceStep {
  const char* what;
  // Runs on the watched user's session and should send a single command, since the loop waits for
  // the server's count to grow.
  std::function<void(BCServerSession&)> act;
  WORD command;  // the watcher's one notice: 110, 120 or 420
  DWORD status;  // for 110 and 420
};

// The steps build on each other, so their order cannot change: each starts from the status and
// lists the one before left. For example, "invisible" hides the user with a 120, the visible list
// then brings him back with a 110 that still shows 0x100, and taking the watcher off that list
// hides him again.
TEST_F(PresenceTest, WatchersAreToldWhatTheyMaySee) {
  constexpr DWORD W = 7231, U = 7232, OTHER = 7233;
  Client& w = LoggedIn(W);
  // Sent before the watched user logs in, so this list brings just a 540 and the log-in is what
  // causes the first 110.
  w.session.SendContactList({U});
  ASSERT_TRUE(WaitFor(w, 540));
  Client& u = LoggedIn(U);
  ASSERT_TRUE(WaitFor(w, 110));  // his log-in
  // The visibility changes name the list by their second argument, 2 for the visible and 1 for the
  // invisible one; the third puts the watcher on with 1 and takes him off with 0.
  const PresenceStep steps[] = {
      {"away", [](BCServerSession& s) { s.SendStatus(0x01); }, 420, 0x01},
      {"invisible", [](BCServerSession& s) { s.SendStatus(0x100); }, 120, 0},
      {"visible list with the watcher",
       [&](BCServerSession& s) {
         s.SendVisibleList({OTHER, W});
       },
       110, 0x100},
      {"taken off the visible list", [&](BCServerSession& s) { s.SendVisibilityChange(W, 2, 0); }, 120, 0},
      {"put on it again", [&](BCServerSession& s) { s.SendVisibilityChange(W, 2, 1); }, 110, 0x100},
      {"visible", [](BCServerSession& s) { s.SendStatus(0); }, 420, 0},
      {"invisible list with the watcher", [&](BCServerSession& s) { s.SendInvisibleList({W}); }, 120, 0},
      {"taken off the invisible list", [&](BCServerSession& s) { s.SendVisibilityChange(W, 1, 0); }, 110, 0},
      {"logged out", [](BCServerSession& s) { s.Logout(0); }, 120, 0},
  };
  std::size_t handled = server->Commands().size();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    const auto before = ReceivedOf(w, {110, 120, 420});
    step.act(u.session);
    // The step counts as handled once the server has recorded more commands than before it.
    ASSERT_TRUE(testserver::WaitUntil([&] { return server->Commands().size() > handled; }));
    handled = server->Commands().size();
    // The notice first (a loaded machine can hold it past the barrier's
    // answer), then the barrier shows that no second one follows.
    ASSERT_TRUE(sessiontest::Pump([&] { return ReceivedOf(w, {110, 120, 420}).size() > before.size(); },
                                  std::chrono::seconds(10)));
    ASSERT_TRUE(ServerBarrier(w));
    // Taken again after the barrier, so that commands which came in meanwhile are not mistaken for
    // the next step's.
    handled = server->Commands().size();
    auto after = ReceivedOf(w, {110, 120, 420});
    // One notice exactly: a missing one and a doubled one both fail here.
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), step.command);
    const BCPacket* last = nullptr;
    // The loop does not stop at the first match, so it ends with the newest packet of this
    // command. Earlier steps left 110s, 120s and 420s behind that must not be read instead.
    for (const auto& e : w.ui.events)
      if (e.code == SESSION_EVT_PACKET && e.packet && e.packet->m_command == step.command) last = e.packet.get();
    ASSERT_TRUE(last);
    const Bytes body = Body(last);
    PayloadReader r(body);
    DWORD uin = 0, status = 0, skip = 0;
    BYTE connection = 0;
    ASSERT_TRUE(r.Dword(uin));
    EXPECT_EQ(uin, U);
    if (step.command == 110) {
      // A 110 has three dwords and a byte between the number and the status; a 420 has the status
      // right after the number, and a 120 is not read for one.
      ASSERT_TRUE(r.Dword(skip) && r.Dword(skip) && r.Dword(skip) && r.Byte(connection));
    }
    if (step.command != 120) {
      ASSERT_TRUE(r.Dword(status));
      EXPECT_EQ(status, step.status);
    }
  }
}

// The log-in says that an invisible list is to follow, and the server holds the notice back until
// it has come. The list names 7243 and not the watcher, so he is then told.
TEST_F(PresenceTest, AUserWhoseInvisibleListFollowsIsShownOnceItCame) {
  Client& w = LoggedIn(7241);
  w.session.SendContactList({7242});
  ASSERT_TRUE(WaitFor(w, 540));
  Client& u = AddClient(7242);
  BCSessionOwnerValues values = u.session.GetOwnerValues();
  values.invisibleListNotEmpty = true;
  u.session.SetOwnerValues(values);
  ASSERT_TRUE(u.Connect(server->Port()));
  ASSERT_TRUE(u.LogIn());
  // Without the barrier the empty check could pass merely because a notice was still on its way.
  ASSERT_TRUE(ServerBarrier(w));
  EXPECT_TRUE(w.Packets(110).empty());
  u.session.SendInvisibleList({7243});
  ASSERT_TRUE(WaitFor(w, 110));
  EXPECT_EQ(FirstDword(w.Packets(110)[0]), 7242u);
}

}  // namespace
