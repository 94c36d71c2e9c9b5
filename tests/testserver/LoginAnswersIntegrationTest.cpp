// The log-in and registration answers of the project's server to a real
// client session: the user directory decides 90 or 100, knobs give 250, and
// the 90 carries the configuration's serials.
#include "ServerSessionTest.h"

namespace {

using servertest::Body;
using servertest::Bytes;
using servertest::Client;
using servertest::PayloadReader;
using servertest::PayloadWriter;
using servertest::ServerSessionTest;
using testserver::LoginAnswer;
using testserver::TestServer;
using testserver::UserRecord;

// A suite of its own for the tests without a table: they call no GetParam, while LoginAnswerTest
// below must carry a LoginCase.
class LoginTest : public ServerSessionTest {};

// One row sets the directory and the knob before the log-in and names the packet that must answer
// it. The client's own password does not vary: it is "secret", as the adoption test below finds it
// in the directory.
struct LoginCase {
  const char* name;
  DWORD uin;
  const char* storedPassword;  // null: not in the directory
  // Matters when the number is not stored. KnownWrongPassword sets it too, to show that adoption
  // does not let a wrong password past a stored user.
  bool adopt;
  // The rows with Busy and Refuse store the right password, so the refusal can come from nothing
  // but the knob.
  LoginAnswer answer;
  WORD expected;
};

class LoginAnswerTest : public ServerSessionTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginAnswerTest, TheDirectoryAndTheKnobsChooseTheAnswer) {
  const LoginCase& k = GetParam();
  server->WithState([&](TestServer& s) {
    // Set in both directions by the table, so no row leans on the directory's default.
    s.Directory().adoptUnknown = k.adopt;
    if (k.storedPassword) s.Directory().Add(testserver::MakeUser(k.uin, k.storedPassword));
  });
  server->SetLoginAnswerFor(k.uin, k.answer);
  Client& c = AddClient(k.uin);
  ASSERT_TRUE(c.Connect(server->Port()));
  ASSERT_TRUE(c.LogIn(k.expected));
  EXPECT_EQ(c.Packets(k.expected)[0]->m_requestId, 1);
  // A 90 alone leaves the user logged in; after 100 or 250 the server must hold no log-in for him.
  EXPECT_EQ(server->IsLoggedIn(k.uin), k.expected == 90);
}

// A row's name becomes part of the test's name, so it must be unique and made of letters and
// digits. The rows use different numbers, which tells their users apart in a log.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginAnswerTest,
    ::testing::Values(LoginCase{"KnownRightPassword", 7101, "secret", false, LoginAnswer::Accept, 90},
                      LoginCase{"KnownWrongPassword", 7102, "other", true, LoginAnswer::Accept, 100},
                      LoginCase{"UnknownAdopted", 7103, nullptr, true, LoginAnswer::Accept, 90},
                      LoginCase{"UnknownRefused", 7104, nullptr, false, LoginAnswer::Accept, 100},
                      LoginCase{"Busy", 7105, "secret", false, LoginAnswer::Busy, 250},
                      LoginCase{"RefusedByKnob", 7106, "secret", false, LoginAnswer::Refuse, 100}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing stores 7110 beforehand, so the first log-in goes through adoption and leaves its
// password behind. The second client uses the same number with another password and must be
// measured against the stored one, not adopted anew.
TEST_F(LoginTest, AnAdoptedNumberKeepsThePasswordOfItsFirstLogIn) {
  LoggedIn(7110);
  ASSERT_TRUE(server->User(7110));
  EXPECT_EQ(server->User(7110)->password, "secret");
  Client& other = AddClient(7110);
  // Read, change one field and write back, so the other values stay as AddClient prepared them. It
  // has to happen before the log-in that sends the password.
  BCSessionOwnerValues values = other.session.GetOwnerValues();
  values.loginPassword = "guessed";
  other.session.SetOwnerValues(values);
  ASSERT_TRUE(other.Connect(server->Port()));
  EXPECT_TRUE(other.LogIn(100));
}

// The lists get different amounts of content, so that most mix-ups of the counters in the reply
// show: 2 servers, 4 announcements, 2 externals, 3 tips and 1 group.
TEST_F(LoginTest, TheLogInReplyCarriesSerialsTimeOutDelayAndTheLastByte) {
  server->WithState([](TestServer& s) {
    auto& config = s.Config();
    config.AddServer("127.0.0.1", 4000);
    config.AddServer("127.0.0.2", 4001);
    // One call, but two changes: the pair raises the externals' serial by 2, which is what the
    // reply is expected to say below.
    config.AddExternalPair({4, "Board", "brd", "board.exe", "first", "-a"}, {5, "", "", "", "list", "-b"});
    config.AddTip("one");
    config.AddTip("two");
    config.AddTip("three");
    config.AddRandomGroup(12, "Friends");
    for (int i = 0; i < 4; ++i) config.AddAnnouncement({0, "news", "", "", std::nullopt});
  });
  testserver::ServerReplies replies;
  replies.reconnectDelay = -30;
  replies.loginLastByte = 200;
  server->SetReplies(replies);
  // The log-in comes after the configuration and the replies are set, because the 90 is the packet
  // that reports them.
  Client& c = LoggedIn(7111);
  ASSERT_EQ(c.Packets(90).size(), 1u);
  const Bytes body = Body(c.Packets(90)[0]);
  PayloadReader r(body);
  DWORD ip = 0;
  WORD servers, announcements, externals, tips, timeout, delay, t1, t2, t3, t4, groups;
  BYTE last = 0;
  // The reads run left to right, so their order is the order of the fields in the body, and the
  // first one that fails stops the chain. The words t1 to t4 are read to get past them; no value
  // is expected of them.
  ASSERT_TRUE(r.Dword(ip) && r.Word(servers) && r.Word(announcements) && r.Word(externals) && r.Word(tips) &&
              r.Word(timeout) && r.Word(delay) && r.Word(t1) && r.Word(t2) && r.Word(t3) && r.Word(t4) &&
              r.Word(groups) && r.Byte(last));
  EXPECT_EQ(ip, 0x0100007Fu);  // 127.0.0.1 in network order
  EXPECT_EQ(servers, 2);
  EXPECT_EQ(announcements, 4);
  EXPECT_EQ(externals, 2);
  EXPECT_EQ(tips, 3);
  EXPECT_EQ(timeout, 120);
  // The delay travels in an unsigned word: -30 arrives as 65506, and the cast turns it back.
  EXPECT_EQ(static_cast<std::int16_t>(delay), -30);
  EXPECT_EQ(groups, 1);
  EXPECT_EQ(last, 200);
  // Nothing may follow the last byte: 4 bytes of address, 11 words and 1 byte make 27.
  EXPECT_EQ(r.Remaining(), 0u);
}

// The check needs no log-in: the client just connects and asks. The right password gives 50, while
// a wrong one and an unknown number both give 60. Adoption is off so that 7121 stays unknown.
TEST_F(LoginTest, ExistingUserIsVerifiedByThePassword) {
  server->WithState([](TestServer& s) {
    s.Directory().adoptUnknown = false;
    s.Directory().Add(testserver::MakeUser(7120, "right"));
  });
  Client& c = AddClient(7120);
  ASSERT_TRUE(c.Connect(server->Port()));
  const WORD good = c.session.SendExistingUser(7120, "right");
  ASSERT_TRUE(WaitFor(c, 50));
  EXPECT_EQ(c.Packets(50)[0]->m_requestId, good);
  const WORD bad = c.session.SendExistingUser(7120, "wrong");
  ASSERT_TRUE(WaitFor(c, 60));
  EXPECT_EQ(c.Packets(60)[0]->m_requestId, bad);
  c.session.SendExistingUser(7121, "right");  // unknown
  // The wait counts packets since the start, and the 60 for the wrong password is still among
  // them. Without the 2 it would succeed at once.
  ASSERT_TRUE(WaitFor(c, 60, 2));
}

// The first number is fixed in advance so that the reply can be compared. The resend repeats both
// the value 4242 and the request number, and must bring the same 300000 again instead of using up
// another number.
TEST_F(LoginTest, ANewUserGetsANumberThatAResendKeeps) {
  server->WithState([](TestServer& s) { s.Directory().nextNewUin = 300000; });
  Client& c = AddClient(0);
  BCSessionOwnerValues values = c.session.GetOwnerValues();
  // Registration takes its password from storedPassword, not from loginPassword; the last check
  // finds it in the directory.
  values.storedPassword = "fresh";
  c.session.SetOwnerValues(values);
  ASSERT_TRUE(c.Connect(server->Port()));
  const WORD id = c.session.SendNewUser(4242);
  ASSERT_TRUE(WaitFor(c, 70));
  EXPECT_EQ(c.Packets(70)[0]->m_requestId, id);
  EXPECT_EQ(c.Packets(70)[0]->m_uin, 300000u);
  c.session.ResendNewUser(4242, id);
  ASSERT_TRUE(WaitFor(c, 70, 2));
  EXPECT_EQ(c.Packets(70)[1]->m_uin, 300000u);
  ASSERT_TRUE(server->User(300000));
  EXPECT_EQ(server->User(300000)->password, "fresh");
}

TEST_F(LoginTest, ANewUserRefusedByTheKnobGets80) {
  testserver::ServerReplies replies;
  // The knob is a set of command numbers; a command in it gets its refusal, here 80 in place of
  // 70.
  replies.refuse = {testserver::CLI_NEW_USER};
  server->SetReplies(replies);
  Client& c = AddClient(0);
  BCSessionOwnerValues values = c.session.GetOwnerValues();
  values.storedPassword = "fresh";
  c.session.SetOwnerValues(values);
  ASSERT_TRUE(c.Connect(server->Port()));
  c.session.SendNewUser(1);
  ASSERT_TRUE(WaitFor(c, 80));
  EXPECT_TRUE(c.Packets(70).empty());
}

}  // namespace
