// The DDE object layer serving and calling zelctl in another process.
#include "integration/BCDDEServer.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"
#include "support/ChildProcess.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

using testsupport::Child;
using testsupport::PumpUntil;
using testsupport::RunProgram;
using testsupport::Zelctl;

namespace {

// Runs a DDE server object in this process and has zelctl, started as a separate process, talk to
// it, or the other way round with zelctl as the server. Finished commands are judged by exit code
// and output, while watchers and peers stay alive as children whose printed lines mark when a step
// has happened. The fixture registers the server before a test and shuts it down afterwards.
// Conversation objects are reference counted, so tests that connect hold a reference of their own.
const testsupport::TempHome g_home;  // the process joins one folder

class AddUserTopic : public BCDDETopic {
 public:
  // Keeps the bytes by their given size, so a terminating NUL stays visible to the comparison. The
  // returned answer decides the acknowledgement: with 1 zelctl exits with 0, with 0 it exits with
  // 3.
  int Execute(const BYTE* data, DWORD size) override {
    executed.emplace_back(reinterpret_cast<const char*>(data), size);
    return answer;
  }
  std::vector<std::string> executed;
  int answer = 1;
};

class TestServer : public BCDDEServer {
 public:
  // The order of the AddTopic calls is the order in which the tests expect the topics to be
  // listed, after System. Topics and item are members passed by pointer, so they must live as long
  // as the server uses them.
  int OnCreate() override {
    addUser.m_name = "ZEL_ADDUSER";
    call.m_name = "ZEL_Call";
    AddTopic(&addUser);
    AddTopic(&call);
    value.m_name = "Value";
    call.AddItem(&value);
    return 1;
  }
  void Status(LPCSTR format, ...) override {
    char text[512];
    va_list args;
    va_start(args, format);
    // A status text longer than 511 characters is cut, not overrun.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    status.emplace_back(text);
  }
  AddUserTopic addUser;
  BCDDETopic call;
  BCDDEStringItem value;
  std::vector<std::string> status;
};

class DdeClassesIntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(server.Create("ZEL"), 1); }
  void TearDown() override {
    // After the shutdown test this is the second call, so Shutdown has to bear being repeated.
    server.Shutdown();
    // Pending pokes are kept outside the server object, so entries left by a test that stopped
    // early would spoil the next one's counts.
    FreePendingPokes();
    platform::UseRealClock();
  }
  // Drops the exit code; a refusal shows in the text as "not processed".
  std::string Request(const std::string& topic, const std::string& item) {
    std::string out;
    RunProgram({Zelctl(), "request", "ZEL", topic, item}, &out);
    return out;
  }
  TestServer server;
};

// The NUL is added as a counted string because a plain literal would end at it. Z("") is seven
// bytes: "data ", the NUL and the newline.
std::string Z(const std::string& text) { return "data " + text + std::string(1, '\0') + "\n"; }

TEST_F(DdeClassesIntegrationTest, SystemItemsListTopicsItemsAndFormats) {
  EXPECT_EQ(Request("System", "SysItems"), Z("TopicItemList\tFormats\tTopics\tSysItems"));
  EXPECT_EQ(Request("System", "Topics"), Z("System\tZEL_ADDUSER\tZEL_Call"));
  EXPECT_EQ(Request("ZEL_Call", "TopicItemList"), Z("TopicItemList\tFormats\tValue"));
  EXPECT_EQ(Request("zel_adduser", "topicitemlist"), Z("TopicItemList\tFormats"));
  EXPECT_EQ(Request("ZEL_Call", "Formats"), Z("TEXT"));
  EXPECT_EQ(Request("System", "Formats"), Z(""));
  EXPECT_EQ(Request("ZEL_Call", "Missing"), "not processed\n");
}

TEST_F(DdeClassesIntegrationTest, ExecuteIsAcknowledgedOnlyWhenTheTopicTakesIt) {
  std::string out;
  EXPECT_EQ(RunProgram({Zelctl(), "execute", "zel", "zel_adduser", "RUN"}, &out), 0);
  server.addUser.answer = 0;
  EXPECT_EQ(RunProgram({Zelctl(), "execute", "ZEL", "ZEL_ADDUSER", "run"}, &out), 3);
  // Both commands reached the topic, the refused one too. Names match in either case, but the
  // command text keeps its own.
  EXPECT_EQ(server.addUser.executed, (std::vector<std::string>{std::string("RUN\0", 4), std::string("run\0", 4)}));
  EXPECT_EQ(RunProgram({Zelctl(), "execute", "ZEL", "ZEL_Call", "RUN"}, &out), 3) << "the base topic takes none";
  EXPECT_NE(std::find(server.status.begin(), server.status.end(), "Exec failed"), server.status.end());
}

TEST_F(DdeClassesIntegrationTest, AWildConnectListsEveryTopicSystemFirst) {
  std::string out;
  EXPECT_EQ(RunProgram({Zelctl(), "list"}, &out), 0);
  EXPECT_EQ(out, "ZEL|System\nZEL|ZEL_ADDUSER\nZEL|ZEL_Call\n");
  EXPECT_EQ(RunProgram({Zelctl(), "list", "", "Nothing"}, &out), 2);
  EXPECT_NE(std::find(server.status.begin(), server.status.end(), "Wild connect to Nothing refused"),
            server.status.end());
}

TEST_F(DdeClassesIntegrationTest, HotLinksFollowSetDataAndOtherPokesButNotSelfPokes) {
  Child watcher({Zelctl(), "advise", "ZEL", "ZEL_Call", "Value", "--count=2"});
  // The link must stand before the value changes, or the first change would go unseen.
  EXPECT_EQ(watcher.Line(), "advising");
  server.value.SetData("a");
  EXPECT_EQ(watcher.Line(), "advdata Value a" + std::string(1, '\0'));
  auto* own = new BCDDEConv(&server);
  own->AddRef();
  ASSERT_EQ(own->ConnectTo("ZEL", "ZEL_Call"), 1);
  // Size 2 counts the letter and its NUL. Had this poke been announced, the watcher's next line
  // would show c instead of b.
  EXPECT_EQ(own->Poke(CF_TEXT, "Value", reinterpret_cast<const BYTE*>("c"), 2), 1);
  EXPECT_EQ(server.value.GetData(), CString("c"));
  std::string out;
  EXPECT_EQ(RunProgram({Zelctl(), "poke", "ZEL", "ZEL_Call", "value", "b"}, &out), 0);
  EXPECT_EQ(watcher.Line(), "advdata Value b" + std::string(1, '\0')) << "the self-poke posted nothing";
  EXPECT_EQ(own->Disconnect(), 1);
  EXPECT_EQ(own->Release(), 0);
}

TEST_F(DdeClassesIntegrationTest, APartnerThatDisconnectsFirstIsReleasedOnce) {
  Child peer({Zelctl(), "serve", "Peer", "Alpha"});
  ASSERT_EQ(peer.Line(), "ready");
  auto* conv = new BCDDEConv(&server);
  conv->AddRef();
  ASSERT_EQ(conv->ConnectTo("Peer", "Alpha"), 1);
  // One reference is the test's, the other belongs to the open connection.
  EXPECT_EQ(conv->GetRefCount(), 2);
  // A killed process cannot say goodbye itself, so the loss has to arrive through the message
  // pump.
  peer.Signal(SIGKILL);
  ASSERT_TRUE(PumpUntil([&] { return conv->m_hConv == nullptr; }));
  EXPECT_EQ(conv->GetRefCount(), 1);
  EXPECT_EQ(server.m_convs.GetCount(), 0);
  // The lost connection has already given its reference back; a second release here would free the
  // object under the test.
  EXPECT_EQ(conv->Disconnect(), 0);
  EXPECT_EQ(conv->Release(), 0);
}

TEST_F(DdeClassesIntegrationTest, AFailedConnectIsReported) {
  BCDDEConv conv(&server);
  EXPECT_EQ(conv.ConnectTo("Nobody", "Nothing"), 0);
  EXPECT_EQ(server.status.back(), "Failed to connect to Nobody|Nothing. Error 16394");
}

TEST_F(DdeClassesIntegrationTest, ClientCallsReachAnotherServer) {
  Child peer({Zelctl(), "serve", "Peer", "Alpha", "Alpha|Item=one"});
  ASSERT_EQ(peer.Line(), "ready");
  auto* conv = new BCDDEConv(&server);
  conv->AddRef();
  ASSERT_EQ(conv->ConnectTo("Peer", "Alpha"), 1);
  BYTE* data = nullptr;
  DWORD size = 0;
  ASSERT_EQ(conv->Request("Item", &data, &size), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "one");
  delete[] data;
  EXPECT_EQ(conv->Request("Nothing", &data, &size), 0);
  // The pointer still held the buffer deleted above, so null shows that a failed request clears
  // both outputs.
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(conv->Exec("go"), 1);
  EXPECT_EQ(conv->Advise("Item"), 1);
  EXPECT_EQ(conv->Advise("Nothing"), 0);
  EXPECT_EQ(peer.LineStarting("execute"), "execute Alpha go");
  EXPECT_EQ(conv->Disconnect(), 1);
  EXPECT_EQ(conv->Disconnect(), 0);
  EXPECT_EQ(conv->Release(), 0);
}

TEST_F(DdeClassesIntegrationTest, AsynchronousPokesKeepOneLiveHandleAndFreeOldOnes) {
  Child peer({Zelctl(), "serve", "Peer", "Alpha", "Alpha|3=x", "Alpha|4=x"});
  ASSERT_EQ(peer.Line(), "ready");
  // Set before the first poke, so the entries' ages come from the steps below and not from real
  // time.
  platform::UseVirtualClock(1700000000);
  auto* conv = new BCDDEConv(&server);
  conv->AddRef();
  ASSERT_EQ(conv->ConnectTo("Peer", "Alpha"), 1);
  const BYTE one[] = {1, 0, 0, 0};
  EXPECT_EQ(conv->PokeAsync(CF_TEXT, "3", one, 4), 1);
  platform::AdvanceClock(2000);
  EXPECT_EQ(conv->PokeAsync(CF_TEXT, "3", one, 4), 1);
  ASSERT_EQ(PendingPokeCount(), 2);
  EXPECT_EQ(PendingPokeAt(0)->m_hsz, nullptr) << "the older entry gave its handle up";
  EXPECT_NE(PendingPokeAt(1)->m_hsz, nullptr);
  // The first entry is now 8000 ms old and the second 6000 ms, so the next poke drops both and
  // leaves just its own.
  platform::AdvanceClock(6000);
  EXPECT_EQ(conv->PokeAsync(CF_TEXT, "4", one, 4), 1);
  EXPECT_EQ(PendingPokeCount(), 1) << "entries older than five seconds go";
  // The notification pattern: an asynchronous poke, then a disconnect at once.
  EXPECT_EQ(conv->Disconnect(), 1);
  EXPECT_EQ(conv->Release(), 0);
  // The poke must arrive although the disconnect followed at once. The explicit length keeps the
  // three NUL bytes.
  EXPECT_EQ(peer.LineStarting("poke Alpha 4"), "poke Alpha 4 " + std::string("\x01\0\0\0", 4));
  FreePendingPokes();
  EXPECT_EQ(PendingPokeCount(), 0);
}

TEST_F(DdeClassesIntegrationTest, ShutdownDisconnectsEveryConversation) {
  // No value is set, so the count is not reached and the watcher is still connected when the
  // server shuts down.
  Child watcher({Zelctl(), "advise", "ZEL", "ZEL_Call", "Value", "--count=1"});
  EXPECT_EQ(watcher.Line(), "advising");
  EXPECT_EQ(server.m_convs.GetCount(), 1);
  server.Shutdown();
  EXPECT_EQ(server.m_convs.GetCount(), 0);
  EXPECT_EQ(watcher.Line(), "disconnect");
}

}  // namespace
