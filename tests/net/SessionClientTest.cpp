// The session client's request numbering and command payloads, with a
// recording window in place of the Session Window.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPacket.h"
#include "net/BCServerSession.h"
#include "net/BCSessionCodes.h"
#include "platform/afx/AfxWnd.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"
#include "support/TempHome.h"

namespace {

// One message as the recorder took it. The packet is owned here and is null when the code carried
// a plain value.
struct Posted {
  WPARAM code;
  std::unique_ptr<BCPacket> packet;
};

// Serves as either window of a session. It has to be a real window, because the session reaches it
// only through posted messages, and it keeps what arrives until it is destroyed.
class RecordingWindow : public CWnd {
 public:
  RecordingWindow() { CreateEx(0, nullptr, "Recorder", 0, 0, 0, 0, 0, nullptr, nullptr); }
  ~RecordingWindow() override { DestroyWindow(); }
  LRESULT OnMessage(WPARAM code, LPARAM value) {
    // Only these codes carry a heap packet in LPARAM, and the recorder takes ownership of it. A
    // packet code left out here would leak its packet and hide it from Sent; a plain value added
    // here would be deleted as if it were a pointer.
    const bool packet = code == SESSION_REQ_SEND || code == SESSION_REQ_LOGIN || code == SESSION_REQ_CONNECT ||
                        code == SESSION_EVT_NOT_CONNECTED;
    posted.push_back({code, packet ? std::unique_ptr<BCPacket>(reinterpret_cast<BCPacket*>(value)) : nullptr});
    return 0;
  }
  std::vector<Posted> posted;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RecordingWindow, CWnd)
  ON_MESSAGE(WM_SESSION_REQUEST, OnMessage)
END_MESSAGE_MAP()

class SessionClientTest : public ::testing::Test {
 protected:
  // UIN 4242 is what a command carries while g_CurrentOwner is null, as the login test shows. The
  // login state is left unset, so tests that need a session set it to 1 themselves.
  SessionClientTest() {
    session.SetWindows(ui.GetSafeHwnd(), sessionWindow.GetSafeHwnd());
    BCSessionOwnerValues owner;
    owner.uin = 4242;
    session.SetOwnerValues(owner);
  }
  // Messages still queued are dispatched first, so that the recorders take over and free their
  // packets. The handles are cleared while both windows still exist.
  ~SessionClientTest() override {
    Serve();
    session.SetWindows(nullptr, nullptr);
  }

  // Dispatches until the thread's queue is empty and does not wait. That is enough because the
  // session posts from this same thread.
  void Serve() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }
  // The pointers are borrowed from the recorder and stay valid as long as it lives. Nothing is
  // removed, so a later call returns the earlier packets of that command again and a size check
  // covers the whole test so far.
  std::vector<const BCPacket*> Sent(WORD command) {
    Serve();
    std::vector<const BCPacket*> out;
    for (const auto& p : sessionWindow.posted)
      if (p.packet && p.packet->m_command == command) out.push_back(p.packet.get());
    return out;
  }

  testsupport::TempHome home;
  RecordingWindow ui, sessionWindow;
  // Declared after the windows so that it is destroyed before them.
  BCServerSession session;
};

// Reads from a copy, since reading moves the packet's position and the recorded one is const.
// ReadString hands over an allocated text that the caller frees; a null one is shown as "<null>",
// as a std::string cannot be built from null.
std::vector<std::string> Texts(const BCPacket* sent, int count) {
  BCPacket p(*sent);
  p.Seek(0);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    char* text = p.ReadString();
    out.push_back(text ? text : "<null>");
    std::free(text);
  }
  return out;
}

class SessionOwnerCommandTest : public SessionClientTest {
 protected:
  SessionOwnerCommandTest() {
    owner.SetNumber(5150);
    owner.m_firstName = strdup("Ann");
    owner.m_email = strdup("ann@example.org");
    g_CurrentOwner = &owner;
    // Without this the commands would go to the UI window as not connected instead of to the
    // session window.
    session.SetLoginState(1);
  }
  // Runs before the owner member is destroyed, so the global never points at a dead owner.
  ~SessionOwnerCommandTest() override { g_CurrentOwner = nullptr; }
  BCOwner owner;
};

// Both numbers are set here: the current owner's 5150 wins over the 4242 given through
// SetOwnerValues.
TEST_F(SessionOwnerCommandTest, RequestsCarryTheCurrentOwnersNumber) {
  session.SendStatus(0);
  ASSERT_EQ(Sent(CMD_SET_STATUS).size(), 1u);
  EXPECT_EQ(Sent(CMD_SET_STATUS)[0]->m_uin, 5150u);
}

TEST_F(SessionOwnerCommandTest, MailRequestSplitsTheAddressAtTheAtSign) {
  session.SendMailRequest(CMD_EMAIL_INVITATION, "bob@example.net", "hi");
  session.SendMailRequest(CMD_PAGER_ADDRESS_MAIL, "nobody", "hello");
  ASSERT_EQ(Sent(CMD_EMAIL_INVITATION).size(), 1u);
  EXPECT_EQ(Texts(Sent(CMD_EMAIL_INVITATION)[0], 6),
            (std::vector<std::string>{"Ann", "Unknown", "ann@example.org", "bob", "example.net", "hi"}));
  EXPECT_EQ(Texts(Sent(CMD_PAGER_ADDRESS_MAIL)[0], 6),
            (std::vector<std::string>{"Ann", "Unknown", "ann@example.org", "nobody", "", "hello"}));
}

TEST_F(SessionOwnerCommandTest, OwnerNoticeCarriesLongDetailsWhole) {
  // Four stored texts of 511 bytes each: more than any fixed buffer of 1,024.
  const std::string nick(511, 'n'), first(511, 'f'), last(511, 'l'), email(511, 'e');
  owner.SetNick(nick.c_str());
  owner.SetFirstName(first.c_str());
  owner.SetLastName(last.c_str());
  owner.SetEmail(email.c_str());
  session.SendOwnerNotice("x@example.org");
  auto sent = Sent(CMD_OWNER_NOTICE);
  ASSERT_EQ(sent.size(), 1u);
  BCPacket p(*sent[0]);
  p.Seek(0);
  std::vector<std::string> texts;
  for (int i = 0; i < 2; ++i) {
    char* text = p.ReadString(-1);
    texts.push_back(text ? text : "<null>");
    std::free(text);
  }
  // The separator follows each of the five fields, the last included. The second text is thus 4 *
  // 511 + 5 = 2,049 bytes plus the digits of the authorization.
  const std::string sep(1, '\xFE');
  EXPECT_EQ(texts, (std::vector<std::string>{"x@example.org", nick + sep + first + sep + last + sep + email + sep +
                                                                  std::to_string(owner.m_authorization) + sep}));
}

// With country 0 the byte after the country is 156, which is -100 read as a signed byte.
TEST_F(SessionOwnerCommandTest, DetailsWithoutACountryCarryNoTimeZone) {
  session.SendDetails("Town", 0, "State", 30, 1, "555", "http://h", "about", 12345);
  auto sent = Sent(CMD_OWNER_DETAILS);
  ASSERT_EQ(sent.size(), 1u);
  BCPacket p(*sent[0]);
  p.Seek(0);
  free(p.ReadString());
  EXPECT_EQ(p.ReadShort(), 0);
  EXPECT_EQ(p.ReadByte(), 156);
}

TEST_F(SessionOwnerCommandTest, ContactListTakesTheListedKindsInListOrder) {
  BCContact online(0, 301, "a"), other(1, 302, "b"), offline(2, 303, "c");
  // The list receives addresses of stack objects, so it is emptied before the first ASSERT, which
  // could leave the test early. Kinds 0 and 2 are sent; kind 1 is passed over.
  for (BCContact* c : {&online, &other, &offline}) g_Contacts.Add(c);
  EXPECT_EQ(session.SendContactList(), 1);
  while (g_Contacts.GetCount() > 0) g_Contacts.RemoveAt(g_Contacts.GetCount() - 1);
  auto sent = Sent(CMD_CONTACT_LIST);
  ASSERT_EQ(sent.size(), 1u);
  BCPacket p(*sent[0]);
  p.Seek(0);
  EXPECT_EQ(p.ReadByte(), 2);
  EXPECT_EQ(p.ReadInt(), 301);
  EXPECT_EQ(p.ReadInt(), 303);
}

// The session is logged in and still holds 4242, yet owner data needs a current owner: the call
// returns 0 and posts nothing.
TEST_F(SessionOwnerCommandTest, NoOwnerNoCommand) {
  g_CurrentOwner = nullptr;
  EXPECT_EQ(session.SendOwnerBasicInfo(), 0);
  EXPECT_TRUE(Sent(CMD_OWNER_BASIC_INFO).empty());
}

// The 32,766th request gets 32766 and the next one gets 1, so neither 0 nor 32767 is given out.
TEST_F(SessionClientTest, RequestIdsRunToTheLastAndStartAgainAtOne) {
  session.SetLoginState(1);
  std::vector<WORD> ids;
  for (int i = 0; i < 32768; ++i) ids.push_back(session.RequestUserInfo(1));
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[32765], 32766);
  EXPECT_EQ(ids[32766], 1);
  EXPECT_EQ(ids[32767], 2);
}

// Two requests have already used numbers, yet the login is 1 again. It also takes the login state
// from 1 back to 0.
TEST_F(SessionClientTest, LoginAlwaysHasRequestIdOne) {
  session.SetLoginState(1);
  session.RequestUserInfo(1);
  session.RequestUserInfo(2);
  EXPECT_EQ(session.Login(1), 1);
  auto login = Sent(CMD_LOGIN);
  ASSERT_EQ(login.size(), 1u);
  EXPECT_EQ(login[0]->m_sequence, 1);  // the keep-commands value rides in the sequence field
  EXPECT_EQ(login[0]->m_uin, 4242u);
  EXPECT_EQ(session.GetLoginState(), 0);
}

// The refused packet itself goes to the UI window, which then owns it and can tell from its
// command what was not sent.
TEST_F(SessionClientTest, WithoutASessionTheRequestComesBackAsNotConnected) {
  session.SendUserEvent(7, 1, "nobody");
  Serve();
  EXPECT_TRUE(sessionWindow.posted.empty());
  ASSERT_EQ(ui.posted.size(), 1u);
  EXPECT_EQ(ui.posted[0].code, SESSION_EVT_NOT_CONNECTED);
  EXPECT_EQ(ui.posted[0].packet->m_command, CMD_USER_EVENT);
}

// Unlike a user event, the probe passes while the login state is -1, and it leaves that state
// alone.
TEST_F(SessionClientTest, ServerProbeGoesOutWithoutASession) {
  session.SendServerProbe();
  EXPECT_EQ(Sent(CMD_SERVER_PROBE).size(), 1u);
  EXPECT_EQ(session.GetLoginState(), -1);
}

struct ListCase {
  int contacts;
  // The entry count expected in each packet, in sending order.
  std::vector<int> counts;
};

class ContactListTest : public SessionClientTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ContactListTest, SendsInPacketsOfAHundredAndALastOne) {
  session.SetLoginState(1);
  std::vector<DWORD> uins;
  for (int i = 0; i < GetParam().contacts; ++i) uins.push_back(10000 + i);
  EXPECT_EQ(session.SendContactList(uins), static_cast<int>(GetParam().counts.size()));
  auto packets = Sent(CMD_CONTACT_LIST);
  ASSERT_EQ(packets.size(), GetParam().counts.size());
  // Runs on across the packets, so an entry lost, repeated or out of order at a packet boundary
  // shows up.
  DWORD next = 10000;
  for (size_t i = 0; i < packets.size(); ++i) {
    BCPacket p(*packets[i]);
    p.Seek(0);
    const int count = p.ReadByte();
    EXPECT_EQ(count, GetParam().counts[i]);
    for (int k = 0; k < count; ++k) EXPECT_EQ(static_cast<DWORD>(p.ReadInt()), next++);
  }
}

// The list ends with a packet of fewer than 100 entries. An exact multiple such as 200 therefore
// gets an extra empty packet, and an empty list is one packet with count 0.
INSTANTIATE_TEST_SUITE_P(Lists, ContactListTest,
                         ::testing::Values(ListCase{250, {100, 100, 50}}, ListCase{200, {100, 100, 0}},
                                           ListCase{0, {0}}));

// The contact list continues in further packets, but here the 30 entries past the hundredth are
// dropped.
TEST_F(SessionClientTest, InvisibleListIsCutToAHundred) {
  session.SetLoginState(1);
  std::vector<DWORD> uins(130, 5);
  session.SendInvisibleList(uins);
  auto packets = Sent(CMD_INVISIBLE_LIST);
  ASSERT_EQ(packets.size(), 1u);
  BCPacket p(*packets[0]);
  p.Seek(0);
  EXPECT_EQ(p.ReadByte(), 100);
  EXPECT_EQ(p.Tell(), 1);
  EXPECT_EQ(session.SendVisibleList({}), 0);  // an empty list sends nothing
  EXPECT_TRUE(Sent(CMD_VISIBLE_LIST).empty());
}

TEST_F(SessionOwnerCommandTest, UsageStatisticsCountTheConnectedTimeUpToNow) {
  platform::UseVirtualClock(1700000000);
  owner.AccountStatusChange(4, 0);  // logged in, on-line
  // The clock advances in milliseconds: 100,000 gives the 100 seconds read below. The real clock
  // is restored before the first ASSERT, so a failure cannot leave later tests on the virtual one.
  platform::AdvanceClock(100000);
  session.SendUsageStatistics();
  auto packets = Sent(CMD_USAGE_STATISTICS);
  platform::UseRealClock();
  ASSERT_EQ(packets.size(), 1u);
  BCPacket p(*packets[0]);
  p.Seek(0);
  ASSERT_EQ(p.ReadShort(), STATS_BLOCK_SIZE);
  constexpr int kConnectedSeconds = STATS_BLOCK_SIZE - 18;  // in the block
  // The 2 skips the block length, a short, that precedes the block.
  p.Seek(2 + kConnectedSeconds);
  EXPECT_EQ(p.ReadInt(), 100);
  EXPECT_EQ(owner.m_statusClass, 0);  // still on-line afterwards
}

// The owner's list stores, opened in the test's home.
class SessionStoredListTest : public SessionOwnerCommandTest {
 protected:
  // Both stores are globals, opened on files such as "5150inv" in the temporary home, and the
  // index is loaded before a test saves or lists anything.
  SessionStoredListTest() {
    for (auto [store, suffix] : {std::pair{&g_InvisibleStore, "inv"}, std::pair{&g_VisibleStore, "vis"}}) {
      store->Open((home.Path() + "/5150" + suffix).c_str(), 5150, 1, 5);
      store->LoadIndex();
    }
  }
  // Closes the stores while the home still exists, since the base class's members are destroyed
  // after this body.
  ~SessionStoredListTest() override {
    g_InvisibleStore.Close();
    g_VisibleStore.Close();
  }

  static std::vector<DWORD> Uins(const BCPacket* sent) {
    BCPacket p(*sent);
    p.Seek(0);
    std::vector<DWORD> out(p.ReadByte());
    for (DWORD& uin : out) uin = static_cast<DWORD>(p.ReadInt());
    return out;
  }
};

// Entries 20001 to 20130 are saved in rising order; 20001 to 20100 are sent and the last 30 are
// left out.
TEST_F(SessionStoredListTest, InvisibleListOfTheStoreIsCutToAHundredInIndexOrder) {
  for (DWORD uin = 1; uin <= 130; ++uin) {
    BCContact entry(KIND_INVISIBLE_COPY, 20000 + uin);
    ASSERT_NE(g_InvisibleStore.Save(1, static_cast<std::int32_t>(entry.m_number), &entry), nullptr);
  }
  EXPECT_NE(session.SendInvisibleList(), 0);
  auto packets = Sent(CMD_INVISIBLE_LIST);
  ASSERT_EQ(packets.size(), 1u);
  std::vector<DWORD> expected;
  for (DWORD uin = 1; uin <= 100; ++uin) expected.push_back(20000 + uin);
  EXPECT_EQ(Uins(packets[0]), expected);
}

TEST_F(SessionStoredListTest, RemovedEntriesAreLeftOutAndAnEmptyListSendsNothing) {
  EXPECT_EQ(session.SendVisibleList(), 0);
  for (DWORD uin : {31u, 32u, 33u}) {
    BCContact entry(KIND_VISIBLE_COPY, uin);
    ASSERT_NE(g_VisibleStore.Save(1, static_cast<std::int32_t>(uin), &entry), nullptr);
  }
  g_VisibleStore.RemoveKey(32);
  EXPECT_NE(session.SendVisibleList(), 0);
  auto packets = Sent(CMD_VISIBLE_LIST);
  // Recorded packets accumulate, so a single one also proves that the first call, on the empty
  // store, posted nothing.
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(Uins(packets[0]), (std::vector<DWORD>{31, 33}));
}

// The packet's order is not the argument order: the 30 is written before the 2, and the 2 as a
// single byte.
TEST_F(SessionClientTest, ConnectPacketCarriesEveryField) {
  const WORD id = session.Connect(1, "server.example", 4000, 2, 30, 1080, "proxy", 5, 1, "user", "pass");
  auto connects = Sent(SESSION_REQ_CONNECT);
  ASSERT_EQ(connects.size(), 1u);
  BCPacket p(*connects[0]);
  p.Seek(0);
  // Reused for each text, so every read is compared before the next one overwrites it.
  char text[260];
  EXPECT_EQ(p.ReadInt(), 1);
  EXPECT_STREQ(p.ReadStringInto(text, sizeof text), "server.example");
  EXPECT_EQ(p.ReadInt(), 4000);
  EXPECT_EQ(p.ReadInt(), 30);
  EXPECT_EQ(p.ReadByte(), 2);
  EXPECT_EQ(p.ReadInt(), 1080);
  EXPECT_STREQ(p.ReadStringInto(text, sizeof text), "proxy");
  EXPECT_EQ(p.ReadByte(), 5);
  EXPECT_EQ(p.ReadByte(), 1);
  EXPECT_STREQ(p.ReadStringInto(text, sizeof text), "user");
  EXPECT_STREQ(p.ReadStringInto(text, sizeof text), "pass");
  EXPECT_EQ(connects[0]->m_requestId, id);
  EXPECT_EQ(session.GetConnectRequestId(), id);
  EXPECT_TRUE(session.IsQuietAttempt());
  EXPECT_EQ(session.GetLoginState(), -1);
}

}  // namespace
