// Local system messages: posted to the main window's relay window as a
// received server packet, they take the session-event road into the owner's
// unread queue with the sender's fields the server would have sent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/BCController.h"
#include "core/BCSystemMessages.h"
#include "core/CoreFixture.h"
#include "core/seams/BCMainWindowSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCEventTexts.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPacket.h"
#include "platform/res/WinResources.h"
#include "support/ScopedOps.h"
#include "ui/BCMainWnd.h"

namespace {

using coretest::CoreFixture;

// Follows a local system message from the building of its text, through its packet, to the owner's
// unread queue. The plain tests check text and packet alone. The fixture tests create a real relay
// window, offer it to the code under test through g_relay, post a message and run the message loop
// with Pump before they look. A new owner gets a welcome of the same event type, so most tests
// pump it through first and compare counts before and after.
constexpr DWORD kOwner = 5100;

// The replaced GetRelayWindow captures nothing and so reads its answer from here. Setting it to
// null plays a program without a relay window.
HWND g_relay = nullptr;

BCMainWindowOps RelayOnly() {
  BCMainWindowOps ops = MainWindowOps();
  ops.GetRelayWindow = [] { return g_relay; };
  return ops;
}

using ScopedMainWindow = ScopedOps<BCMainWindowOps, InstallMainWindowOps>;

class SystemMessagesTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    ASSERT_TRUE(m_relay.CreateEx(0, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr));
    g_relay = m_relay.m_hWnd;
  }
  void TearDown() override {
    // Delivers what is still posted while the window exists; once it is destroyed those packets
    // would reach nobody.
    Pump();
    // A test may have destroyed the window itself, in which case the handle is already null.
    if (m_relay.m_hWnd) m_relay.DestroyWindow();
    g_relay = nullptr;
    CoreFixture::TearDown();
  }

  // The owner's waiting events of that type.
  static std::vector<BCEventRecord*> OwnerEvents(int type) {
    std::vector<BCEventRecord*> out;
    // Either the owner or his queue may be missing; both count as no events.
    BCPtrVector* queue = g_CurrentOwner ? g_CurrentOwner->m_unreadEvents : nullptr;
    for (int i = 0; queue && i < queue->GetCount(); ++i) {
      auto* event = static_cast<BCEventRecord*>(queue->GetAt(i));
      if (event->m_kind == type) out.push_back(event);
    }
    return out;
  }
  static bool Saved(const BCEventRecord* event) {
    // Compares addresses, so it finds this very record and not another with the same text.
    for (int i = 0; g_SavedUnreadEvents && i < g_SavedUnreadEvents->GetCount(); ++i)
      if (g_SavedUnreadEvents->GetAt(i) == event) return true;
    return false;
  }

  BCMainRelayWnd m_relay;
  ScopedMainWindow m_mainWindow{RelayOnly()};
};

// Steps past five 0xFE separators and returns the rest. With fewer than five the result is empty.
// The byte 0xFE does not occur in UTF-8, so a name or message cannot be mistaken for a separator.
std::string MessagePartOf(const char* text) {
  // Nick, first, last, e-mail, authorization, then the message.
  const char* p = text;
  for (int fields = 0; fields < 5 && p; ++fields) {
    p = std::strchr(p, '\xFE');
    if (p) ++p;
  }
  return p ? p : "";
}

TEST(SystemMessageText, IsTheSendersBasicInfoThenTheMessage) {
  // The literal is split after \xFE because a hexadecimal escape takes every hex digit that
  // follows, and the 3 would become part of it.
  EXPECT_EQ(FormatSystemMessageText("2", "Mailer", "me@example.org"),
            "Mailer\xFE\xFE\xFEme@example.org\xFE"
            "3\xFE"
            "2");
  // Null arguments become empty fields, but all five separators stay, so the message can still be
  // found by counting.
  EXPECT_EQ(FormatSystemMessageText(nullptr, nullptr, nullptr), "\xFE\xFE\xFE\xFE"
                                                                "3\xFE");
}

TEST(SystemMessageText, IsCutToAnEventTextOnACharacterBoundary) {
  std::string longText;
  for (int i = 0; i < 400; ++i) longText += "\xC3\xA9";  // 800 bytes of two-byte characters
  std::string text = FormatSystemMessageText(longText.c_str(), "ZEL Server", "a@b");
  // Name, address, the 3 and five separators take 10 + 3 + 1 + 5 = 19 bytes, which leaves 492 for
  // the message, or 246 whole characters. The lower bound allows for one byte lost when the room
  // is odd.
  EXPECT_LE(text.size(), 511u);
  EXPECT_GE(text.size(), 510u);
  std::string message = MessagePartOf(text.c_str());
  EXPECT_EQ(message.size() % 2, 0u) << "no character is cut in two";
  EXPECT_EQ(longText.compare(0, message.size(), message), 0);
}

TEST(SystemMessagePacket, HoldsCommand270SenderOneTypeAndText) {
  // This packet is not posted, so the test owns it and has to free it.
  std::unique_ptr<BCPacket> packet(MakeSystemMessagePacket(15, "4", "Mailer", "me@example.org"));
  EXPECT_EQ(packet->m_command, 270);
  BCEventRecord event;
  event.LoadFromPacket(packet.get(), 0);
  EXPECT_EQ(event.m_number, 1u);
  EXPECT_EQ(event.m_kind, 15);
  EXPECT_STREQ(event.m_text, FormatSystemMessageText("4", "Mailer", "me@example.org").c_str());
}

struct PostedCase {
  const char* name;
  int type;
  const char* text;
  const char* sender;
  const char* email;
  bool savedForNextRun;  // a system message is, a mail notice is not
};

class PostedMessageTest : public SystemMessagesTest, public ::testing::WithParamInterface<PostedCase> {};

TEST_P(PostedMessageTest, ReachesTheOwnersQueueThroughTheRelayWindow) {
  const PostedCase& c = GetParam();
  MakeOwner(kOwner);
  Pump();
  // Counted first because the welcome of the new owner may already be among the events of this
  // type.
  const size_t before = OwnerEvents(c.type).size();
  const int pending = g_PendingEvents.GetCount();

  ASSERT_EQ(PostSystemMessage(c.type, c.text, c.sender, c.email), 1);
  EXPECT_EQ(OwnerEvents(c.type).size(), before) << "it arrives through the message loop, not at once";
  Pump();

  std::vector<BCEventRecord*> events = OwnerEvents(c.type);
  ASSERT_EQ(events.size(), before + 1);
  BCEventRecord* event = nullptr;
  for (BCEventRecord* e : events)
    if (MessagePartOf(e->m_text) == c.text) event = e;
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->m_number, 1u);
  EXPECT_EQ(event->m_result, -1);
  EXPECT_EQ(event->m_direction, EVENT_DIR_RECEIVED);
  // Reads the text back into a blank contact, which shows that the fields stand in the order the
  // basic-information parser expects.
  BCContact sender(KIND_NOT_IN_LIST, event->m_number);
  sender.ParseBasicInfo(event->m_text);
  EXPECT_STREQ(sender.GetDisplayName(), c.sender);
  EXPECT_STREQ(sender.m_email, c.email);
  EXPECT_EQ(MessagePartOf(event->m_text), c.text);
  char name[64];
  EXPECT_STREQ(event->GetSenderName(name, sizeof name), c.sender);
  EXPECT_EQ(g_PendingEvents.GetCount(), pending + 1) << "the tray and the list learn of it";
  EXPECT_EQ(Saved(event), c.savedForNextRun);
}

// The last case breaks its literal before the e, which is a hex digit and would otherwise be drawn
// into the escape.
INSTANTIATE_TEST_SUITE_P(
    Types, PostedMessageTest,
    ::testing::Values(PostedCase{"SystemMessage", EVT_SYSTEM_MESSAGE, "Hello there", "ZEL Server", "server@localhost", true},
                      PostedCase{"MailNotice", EVT_EMAIL_NOTICE, "3", "Mailer", "owner@example.org", false},
                      PostedCase{"Utf8Texts", EVT_SYSTEM_MESSAGE, "Gr\xC3\xBC\xC3\x9F" "e", "S\xC3\xA9rveur", "x@y", true}),
    [](const ::testing::TestParamInfo<PostedCase>& info) { return std::string(info.param.name); });

TEST_F(SystemMessagesTest, WithoutARelayWindowNothingIsPostedOrLeft) {
  MakeOwner(kOwner);
  Pump();
  const size_t before = OwnerEvents(EVT_SYSTEM_MESSAGE).size();
  g_relay = nullptr;
  EXPECT_EQ(PostSystemMessage(EVT_SYSTEM_MESSAGE, "lost", "ZEL Server", "a@b"), 0);
  // The handle is copied before the window is destroyed, so g_relay is then not null but names a
  // window that no longer exists.
  g_relay = m_relay.m_hWnd;
  m_relay.DestroyWindow();
  EXPECT_EQ(PostSystemMessage(EVT_SYSTEM_MESSAGE, "lost", "ZEL Server", "a@b"), 0) << "a destroyed relay window";
  // Nothing was left in the message queue by either failed post.
  EXPECT_EQ(Pump(), 0);
  EXPECT_EQ(OwnerEvents(EVT_SYSTEM_MESSAGE).size(), before);
}

TEST_F(SystemMessagesTest, AFinishedRegistrationWelcomesTheNewOwner) {
  MakeOwner(kOwner);
  // Making the owner has only posted the welcome; it is in his queue after Pump.
  EXPECT_TRUE(OwnerEvents(EVT_SYSTEM_MESSAGE).empty());
  Pump();
  std::vector<BCEventRecord*> welcome = OwnerEvents(EVT_SYSTEM_MESSAGE);
  ASSERT_EQ(welcome.size(), 1u);
  char name[64];
  EXPECT_STREQ(welcome[0]->GetSenderName(name, sizeof name), "ZEL Server");
  const char* expected = platform::FindString(61347);
  // A missing resource gives null, which must stop the test before it is compared or appended as a
  // string.
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(MessagePartOf(welcome[0]->m_text), expected);
  char history[kEventHistoryTextSize];
  welcome[0]->GetHistoryText(history, sizeof history);
  EXPECT_EQ(std::string(history), std::string("You have received a message!\r\n") + expected);
}

TEST_F(SystemMessagesTest, AMessageOverTheTextLimitStillArrivesCut) {
  MakeOwner(kOwner);
  Pump();
  const size_t before = OwnerEvents(EVT_SYSTEM_MESSAGE).size();
  std::string huge(4000, 'x');
  ASSERT_EQ(PostSystemMessage(EVT_SYSTEM_MESSAGE, huge.c_str(), "ZEL Server", "a@b"), 1);
  Pump();
  std::vector<BCEventRecord*> events = OwnerEvents(EVT_SYSTEM_MESSAGE);
  ASSERT_EQ(events.size(), before + 1);
  int cut = 0;
  // Adds 1 for an event that fills all 511 bytes and whose message starts with x, so the welcome
  // is not counted. The 19 bytes of the other fields leave 492 of the 4000 letters.
  for (BCEventRecord* event : events) cut += std::strlen(event->m_text) == 511 && MessagePartOf(event->m_text)[0] == 'x';
  EXPECT_EQ(cut, 1);
}

}  // namespace
