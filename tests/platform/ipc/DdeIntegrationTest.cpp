// DDE between this test and zelctl, each a real process.
#include "support/ChildProcess.h"
#include "platform/ipc/IpcFolder.h"
#include "platform/ipc/IpcFrame.h"
#include "platform/ipc/IpcHub.h"
#include "platform/ipc/WinDde.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <linux/securebits.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <csignal>
#include <map>
#include <string>
#include <vector>

using testsupport::Child;
using testsupport::PumpUntil;
using testsupport::RunProgram;
using testsupport::Zelctl;
using platform::ipc::FrameWriter;
using platform::ipc::Hub;

namespace {

// The DDE instance of the running test, used by the helpers and the callback. It must be 0 before
// DdeInitialize, which takes another value as an existing instance to change.
DWORD g_inst = 0;

// DDE names have at most 255 characters, so the buffer holds the longest one and its zero.
std::string Text(HSZ hsz) {
  char buffer[256];
  DWORD n = DdeQueryString(g_inst, hsz, buffer, sizeof buffer, CP_WINANSI);
  return std::string(buffer, n);
}

// Copies by size, so zero bytes inside the block survive. Without a pointer from DdeAccessData the
// result is "", and a failed transaction shows as a mismatch instead of a crash.
std::string Bytes(HDDEDATA data) {
  DWORD size = 0;
  LPBYTE p = DdeAccessData(data, &size);
  return p ? std::string(reinterpret_cast<char*>(p), size) : "";
}

// What this process's server saw and answers.
struct Served {
  // Filled by ServerCallback in the order of the calls, such as "poke Note hello". Connects and
  // disconnects are not logged, so tests can compare the whole list with the transactions they
  // expect.
  std::vector<std::string> log;
  std::map<std::string, std::string> values;  // item -> value
  // When false, execute commands are logged but answered with DDE_FNOTPROCESSED.
  bool executeOk = true;
  // Counted apart from the log; tests pump messages until it changes to learn that a conversation
  // has ended.
  int disconnects = 0;
  std::vector<std::string> topics = {"System", "ZEL_ADDUSER", "ZEL_Call"};
  // Set by Serve. The wildcard connect answer puts it in each pair it returns.
  HSZ service = nullptr;
} g_served;

// Handles both ends of a conversation: the connect, execute, request, poke and advise-start cases
// as a server, the advise-data and completion cases as a client. What the return value means
// depends on the type: a yes or no, an acknowledgement flag or a data handle.
HDDEDATA CALLBACK ServerCallback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                 ULONG_PTR data1, ULONG_PTR) {
  switch (type) {
    case XTYP_CONNECT:
      // hsz1 is the topic, compared without regard to case. Returning null refuses the
      // conversation, which the client sees as a failed connect.
      for (auto& t : g_served.topics)
        if (strcasecmp(t.c_str(), Text(hsz1).c_str()) == 0) return reinterpret_cast<HDDEDATA>(TRUE);
      return nullptr;
    case XTYP_WILDCONNECT: {
      // Offers one pair for each topic that matches, or for all of them when the client names no
      // topic. With the three default topics and a null hsz1 the block holds four pairs, the last
      // being the terminator.
      std::vector<HSZPAIR> pairs;
      for (auto& t : g_served.topics)
        if (!hsz1 || strcasecmp(t.c_str(), Text(hsz1).c_str()) == 0)
          pairs.push_back({g_served.service, DdeCreateStringHandle(g_inst, t.c_str(), CP_WINANSI)});
      // A pair of null handles marks the end of the list for the reader of the block.
      pairs.push_back({nullptr, nullptr});
      return DdeCreateDataHandle(g_inst, reinterpret_cast<LPBYTE>(pairs.data()),
                                 static_cast<DWORD>(pairs.size() * sizeof(HSZPAIR)), 0, nullptr, 0, 0);
    }
    case XTYP_EXECUTE:
      g_served.log.push_back("execute " + Text(hsz1) + " " + Bytes(data));
      return reinterpret_cast<HDDEDATA>(g_served.executeOk ? DDE_FACK : DDE_FNOTPROCESSED);
    case XTYP_REQUEST:
    // A request and a hot link's demand for fresh data are answered from the same map and differ
    // just in the log. Item names are matched with case here, unlike topics, and an unknown item
    // returns null, which the client sees as not processed.
    case XTYP_ADVREQ: {
      g_served.log.push_back((type == XTYP_REQUEST ? "request " : "advreq ") + Text(hsz2));
      auto it = g_served.values.find(Text(hsz2));
      if (it == g_served.values.end()) return nullptr;
      return DdeCreateDataHandle(g_inst, reinterpret_cast<LPBYTE>(it->second.data()),
                                 static_cast<DWORD>(it->second.size()), 0, hsz2, format, 0);
    }
    case XTYP_POKE: {
      g_served.log.push_back("poke " + Text(hsz2) + " " + Bytes(data));
      // Stores the value under the item name, so a later request for the item returns what was
      // poked.
      g_served.values[Text(hsz2)] = Bytes(data);
      CONVINFO info{};
      info.cb = sizeof info;
      DdeQueryConvInfo(conv, QID_SYNC, &info);
      // Adds a second entry when client and server are both this process, which lets a test tell
      // such a poke from one by another process.
      if (info.wStatus & ST_ISSELF) g_served.log.push_back("self");
      return reinterpret_cast<HDDEDATA>(DDE_FACK);
    }
    case XTYP_ADVSTART:
      g_served.log.push_back("advstart " + Text(hsz2));
      // TRUE accepts the link; from then on changes to the item may be sent to the client.
      return reinterpret_cast<HDDEDATA>(TRUE);
    case XTYP_DISCONNECT:
      ++g_served.disconnects;
      return nullptr;
    case XTYP_ADVDATA:
      g_served.log.push_back("advdata " + Text(hsz2) + " " + Bytes(data));
      return reinterpret_cast<HDDEDATA>(DDE_FACK);
    // Ends an asynchronous transaction. data1 is the id that DdeClientTransaction stored in its
    // result argument, so a request with id 5 gives "complete 5 Item one". A completion with no
    // bytes to read, as for a poke, is logged as "ack".
    case XTYP_XACT_COMPLETE: {
      std::string bytes = Bytes(data);
      g_served.log.push_back("complete " + std::to_string(data1) + " " + Text(hsz2) + " " +
                             (bytes.empty() ? "ack" : bytes));
      return nullptr;
    }
    default:
      return nullptr;
  }
}

class DdeIntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resets the log, values and topics, which are global and would otherwise carry over between
    // tests.
    g_served = Served{};
    ASSERT_EQ(DdeInitialize(&g_inst, ServerCallback, APPCLASS_STANDARD, 0), static_cast<UINT>(DMLERR_NO_ERROR));
  }
  void TearDown() override {
    DdeUninitialize(g_inst);
    // Back to 0 so that the next SetUp gets a new instance.
    g_inst = 0;
    platform::UseRealClock();
  }

  // Other processes can connect to the service from here on. The string handle is kept because
  // ServerCallback needs it for as long as the service is registered.
  void Serve(const char* service) {
    g_served.service = DdeCreateStringHandle(g_inst, service, CP_WINANSI);
    DdeNameService(g_inst, g_served.service, nullptr, DNS_REGISTER);
  }

  // Returns null when no server accepts. The name handles are needed just for the call, so they
  // are freed whether or not it succeeds.
  HCONV Connect(const char* service, const char* topic) {
    HSZ s = DdeCreateStringHandle(g_inst, service, CP_WINANSI);
    HSZ t = DdeCreateStringHandle(g_inst, topic, CP_WINANSI);
    HCONV conv = DdeConnect(g_inst, s, t, nullptr);
    DdeFreeStringHandle(g_inst, s);
    DdeFreeStringHandle(g_inst, t);
    return conv;
  }

  // Runs one client transaction. An empty item becomes a null handle, as an execute command has no
  // item, and empty data becomes a null pointer. A request returns a data handle that the caller
  // frees; for the other types a non-null result just means success. With TIMEOUT_ASYNC it returns
  // at once and the outcome comes through ServerCallback.
  HDDEDATA Transact(HCONV conv, const std::string& item, UINT type, const std::string& data = "",
                    DWORD timeout = 5000, UINT format = CF_TEXT, DWORD* result = nullptr) {
    HSZ hsz = item.empty() ? nullptr : DdeCreateStringHandle(g_inst, item.c_str(), CP_WINANSI);
    // DdeClientTransaction takes a writable pointer, so the const argument is copied first.
    std::string bytes = data;
    HDDEDATA answer = DdeClientTransaction(bytes.empty() ? nullptr : reinterpret_cast<LPBYTE>(bytes.data()),
                                           static_cast<DWORD>(bytes.size()), conv, hsz, format, type, timeout, result);
    if (hsz) DdeFreeStringHandle(g_inst, hsz);
    return answer;
  }
};

TEST_F(DdeIntegrationTest, AnotherProcessExecutesRequestsAndPokes) {
  Serve("ZEL");
  // The length is given because the value begins with a zero byte and would otherwise be cut to
  // nothing. All four bytes must arrive, printed by --hex as 00000100.
  g_served.values["GetVersion"] = std::string("\x00\x00\x01\x00", 4);
  std::string out;
  EXPECT_EQ(RunProgram({Zelctl(), "execute", "zel", "zel_adduser", "RUN"}, &out), 0);
  EXPECT_EQ(out, "acknowledged\n");
  EXPECT_EQ(RunProgram({Zelctl(), "--hex", "request", "ZEL", "ZEL_Call", "GetVersion"}, &out), 0);
  EXPECT_EQ(out, "data 00000100\n");
  EXPECT_EQ(RunProgram({Zelctl(), "poke", "ZEL", "ZEL_Call", "Note", "hello"}, &out), 0);
  // zelctl's exit code tells the failures apart: 3 when the server answered but did not process
  // the transaction, 2 when no conversation could be opened.
  EXPECT_EQ(RunProgram({Zelctl(), "request", "ZEL", "ZEL_Call", "Missing"}, &out), 3);
  g_served.executeOk = false;
  EXPECT_EQ(RunProgram({Zelctl(), "execute", "ZEL", "ZEL_ADDUSER", "c:\\contacts.uin"}, &out), 3);
  EXPECT_EQ(out, "not processed\n");
  EXPECT_EQ(RunProgram({Zelctl(), "execute", "ZEL", "NoSuchTopic", "RUN"}, &out), 2);
  EXPECT_EQ(RunProgram({Zelctl(), "execute", "Unregistered", "ZEL_ADDUSER", "RUN"}, &out), 2);
  // Commands arrive with their closing zero, so "RUN" is four bytes and the path sixteen. Topics
  // appear as the client spelled them, and the two refused connects leave no entry.
  EXPECT_EQ(g_served.log, (std::vector<std::string>{"execute zel_adduser " + std::string("RUN\0", 4),
                                                     "request GetVersion", "poke Note hello", "request Missing",
                                                     "execute ZEL_ADDUSER " + std::string("c:\\contacts.uin\0", 16)}));
}

TEST_F(DdeIntegrationTest, ZelctlServesThisProcess) {
  Child server({Zelctl(), "serve", "Peer", "Alpha,System", "Alpha|Item=one", "Alpha|Fmt=formatted",
                "Alpha|Exec=x"});
  ASSERT_EQ(server.Line(), "ready");
  HCONV conv = Connect("PEER", "alpha");  // names in other case
  ASSERT_NE(conv, nullptr);
  // The item is also found in other case, although the server was given "Item".
  HDDEDATA data = Transact(conv, "item", XTYP_REQUEST);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Bytes(data), "one");
  DWORD size = 0;
  EXPECT_EQ(DdeAccessData(data, &size)[size], 0) << "a zero byte follows the block";
  DdeFreeDataHandle(data);
  UINT custom = RegisterClipboardFormat("Zel Custom Format");
  // Asks in a registered format instead of CF_TEXT; the bytes must come back unchanged.
  data = Transact(conv, "Fmt", XTYP_REQUEST, "", 5000, custom);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Bytes(data), "formatted");
  DdeFreeDataHandle(data);
  // The next request must return "two", which shows that the server kept the poked value.
  EXPECT_NE(Transact(conv, "Item", XTYP_POKE, "two"), nullptr);
  data = Transact(conv, "Item", XTYP_REQUEST);
  EXPECT_EQ(Bytes(data), "two");
  DdeFreeDataHandle(data);
  EXPECT_EQ(Transact(conv, "Nothing", XTYP_REQUEST), nullptr);
  EXPECT_EQ(DdeGetLastError(g_inst), static_cast<UINT>(DMLERR_NOTPROCESSED));
  EXPECT_NE(Transact(conv, "", XTYP_EXECUTE, std::string("go\0", 3)), nullptr);
  EXPECT_TRUE(DdeDisconnect(conv));
  // The first call ended the conversation, so its handle is no longer valid.
  EXPECT_FALSE(DdeDisconnect(conv));
  EXPECT_EQ(server.LineStarting("connect"), "connect alpha");
  // Line() takes the server's output one line at a time, so an additional or missing callback on
  // its side would break the sequence. The names keep the spelling used in each call: "item"
  // first, "Item" later.
  EXPECT_EQ(server.Line(), "request alpha item");
  EXPECT_EQ(server.Line(), "request alpha Fmt");
  EXPECT_EQ(server.Line(), "poke alpha Item two");
  EXPECT_EQ(server.Line(), "request alpha Item");
  EXPECT_EQ(server.Line(), "request alpha Nothing");
  EXPECT_EQ(server.Line(), "execute alpha go");
  EXPECT_EQ(server.Line(), "disconnect");
}

TEST_F(DdeIntegrationTest, ExecuteNotAcknowledgedFails) {
  Child server({Zelctl(), "serve", "Peer", "Alpha", "--execute-fail"});
  ASSERT_EQ(server.Line(), "ready");
  HCONV conv = Connect("Peer", "Alpha");
  ASSERT_NE(conv, nullptr);
  // Starts at 1 so that the 0 checked below must have been written by the failed call.
  DWORD result = 1;
  EXPECT_EQ(Transact(conv, "", XTYP_EXECUTE, std::string("go\0", 3), 5000, CF_TEXT, &result), nullptr);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(DdeGetLastError(g_inst), static_cast<UINT>(DMLERR_NOTPROCESSED));
  DdeDisconnect(conv);
}

// Client and server share one instance and one thread here. The callback has to run inside
// Transact, or the call would wait for an answer that its own thread could not give.
TEST_F(DdeIntegrationTest, PokingItsOwnServiceCompletes) {
  Serve("Own");
  HCONV conv = Connect("Own", "ZEL_Call");
  ASSERT_NE(conv, nullptr);
  CONVINFO info{};
  info.cb = sizeof info;
  ASSERT_NE(DdeQueryConvInfo(conv, QID_SYNC, &info), 0u);
  EXPECT_TRUE(info.wStatus & ST_ISSELF);
  EXPECT_TRUE(info.wStatus & ST_CLIENT);
  EXPECT_NE(Transact(conv, "Value", XTYP_POKE, "v"), nullptr);
  // "self" shows that the server's side of the conversation carries ST_ISSELF too, not just the
  // client's side checked above.
  EXPECT_EQ(g_served.log, (std::vector<std::string>{"poke Value v", "self"}));
  HDDEDATA data = Transact(conv, "Value", XTYP_REQUEST);
  EXPECT_EQ(Bytes(data), "v");
  DdeFreeDataHandle(data);
  EXPECT_TRUE(DdeDisconnect(conv));
}

// The threads of process pid.
int Threads(pid_t pid) {
  int count = 0;
  // With an error code the iterator does not throw when the directory cannot be opened; it equals
  // the end iterator, and the count is 0. Each entry under task is one thread.
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error);
       it != std::filesystem::directory_iterator(); ++it)
    ++count;
  return count;
}

TEST_F(DdeIntegrationTest, CallsAndTheirServingStartNoThreadOnEitherSide) {
  Serve("Own");
  Child server({Zelctl(), "serve", "Peer", "Alpha", "Alpha|Item=one"});
  ASSERT_EQ(server.Line(), "ready");
  // Counted after both services are up, so threads that belong to the start are already in the
  // baseline and a later difference comes from the calls.
  int ours = Threads(getpid()), theirs = Threads(server.Pid());
  HCONV conv = Connect("Peer", "Alpha");
  HCONV own = Connect("Own", "ZEL_Call");
  ASSERT_TRUE(conv && own);
  // Repeats the calls to both the other process and this one, so that a thread started per call
  // would show in the counts.
  for (int i = 0; i < 3; ++i) {
    HDDEDATA data = Transact(conv, "Item", XTYP_REQUEST);
    EXPECT_EQ(Bytes(data), "one");
    DdeFreeDataHandle(data);
    EXPECT_NE(Transact(own, "Value", XTYP_POKE, "v"), nullptr);
  }
  std::string out;
  // Covers the remaining direction, where this process serves a request from outside.
  EXPECT_EQ(RunProgram({Zelctl(), "poke", "Own", "ZEL_Call", "Value", "w"}, &out), 0);
  EXPECT_EQ(Threads(getpid()), ours) << "the calling thread waits for its answers itself";
  EXPECT_EQ(Threads(server.Pid()), theirs) << "the serving thread gets each request from the process's reader";
  DdeDisconnect(conv);
  DdeDisconnect(own);
}

// --- more kinds of exchange ----------------------------------------------

TEST_F(DdeIntegrationTest, WildConnectListsEveryTopicSystemFirst) {
  Serve("ZEL");
  std::string out;
  EXPECT_EQ(RunProgram({Zelctl(), "list"}, &out), 0);
  // The lines follow the order of g_served.topics, in which "System" stands first.
  EXPECT_EQ(out, "ZEL|System\nZEL|ZEL_ADDUSER\nZEL|ZEL_Call\n");
  // The names come back as the client first wrote them.
  EXPECT_EQ(RunProgram({Zelctl(), "list", "zel", "zel_call"}, &out), 0);
  EXPECT_EQ(out, "zel|zel_call\n");
  // No server answers to this service name, so there is no conversation to list and the exit code
  // is 2.
  EXPECT_EQ(RunProgram({Zelctl(), "list", "Other"}, &out), 2);
}

TEST_F(DdeIntegrationTest, HotLinksGetDataUntilAdviseStops) {
  Child server({Zelctl(), "serve", "Peer", "Alpha", "Alpha|Item=one"});
  ASSERT_EQ(server.Line(), "ready");
  HCONV conv = Connect("Peer", "Alpha");
  ASSERT_NE(conv, nullptr);
  g_served.log.clear();
  // Starts the link on the existing conversation; the new value itself is sent with each change,
  // and ServerCallback logs it as "advdata".
  ASSERT_NE(Transact(conv, "Item", XTYP_ADVSTART), nullptr);
  server.Say("set Alpha Item two");
  ASSERT_EQ(server.LineStarting("set"), "set");
  // The server's "set" line says that it has changed the value, not that the data has been handled
  // here, so messages are pumped until the callback has run.
  PumpUntil([] { return !g_served.log.empty(); });
  EXPECT_EQ(g_served.log, (std::vector<std::string>{"advdata Item two"}));
  // Another conversation's poke reaches the hot link too.
  std::string out;
  EXPECT_EQ(RunProgram({Zelctl(), "poke", "Peer", "Alpha", "Item", "three"}, &out), 0);
  PumpUntil([] { return g_served.log.size() >= 2; });
  EXPECT_EQ(g_served.log.back(), "advdata Item three");
  ASSERT_NE(Transact(conv, "Item", XTYP_ADVSTOP), nullptr);
  server.Say("set Alpha Item four");
  ASSERT_EQ(server.LineStarting("set"), "set");
  // Request answers and advise data share one connection and arrive in order. Once this answer is
  // here, data for "four" would have been logged already, so the count of 2 can be checked without
  // waiting some length of time.
  EXPECT_NE(Transact(conv, "Item", XTYP_REQUEST), nullptr) << "the request follows any advise on the wire";
  EXPECT_EQ(g_served.log.size(), 2u);
  DdeDisconnect(conv);
}

TEST_F(DdeIntegrationTest, AsynchronousRequestAndPokeComplete) {
  Child server({Zelctl(), "serve", "Peer", "Alpha", "Alpha|Item=one"});
  ASSERT_EQ(server.Line(), "ready");
  HCONV conv = Connect("Peer", "Alpha");
  ASSERT_NE(conv, nullptr);
  g_served.log.clear();
  DWORD request = 0, poke = 0;
  // Returns before the server has answered and stores a transaction id in request. The result
  // itself comes later through XTYP_XACT_COMPLETE.
  ASSERT_NE(Transact(conv, "Item", XTYP_REQUEST, "", TIMEOUT_ASYNC, CF_TEXT, &request), nullptr);
  ASSERT_NE(Transact(conv, "Item", XTYP_POKE, "two", TIMEOUT_ASYNC, CF_TEXT, &poke), nullptr);
  EXPECT_NE(request, poke);
  PumpUntil([] { return g_served.log.size() >= 2; });
  // The completions keep the order of the calls: the request still sees "one", although the poke
  // of "two" was started before its answer was handled.
  EXPECT_EQ(g_served.log, (std::vector<std::string>{"complete " + std::to_string(request) + " Item one",
                                                     "complete " + std::to_string(poke) + " Item ack"}));
  DdeDisconnect(conv);
}

TEST_F(DdeIntegrationTest, AnAsynchronousPokeThenADisconnectStillArrives) {
  Serve("ZEL");
  Child client({Zelctl(), "poke", "ZEL", "ZEL_Call", "Note", "late", "--async"});
  EXPECT_EQ(client.Line(), "started");
  EXPECT_EQ(client.Wait(), 0);
  // The disconnect follows the poke on the same connection, so once it has been counted the poke
  // must be in the log.
  PumpUntil([] { return g_served.disconnects > 0; });
  EXPECT_EQ(g_served.log, (std::vector<std::string>{"poke Note late"}));
}

// Reads the child's lines on a thread of its own and signals it at a line.
void SignalAtLine(Child& child, const std::string& line, int sig, std::thread* thread) {
  *thread = std::thread([&child, line, sig] {
    // Waiting for the line makes the signal hit while the child is in the state it reports, and
    // without that line no signal is sent. The thread uses the child by reference, so the caller
    // must join it before the child goes out of scope.
    if (child.LineStarting(line) == line) child.Signal(sig);
  });
}

TEST_F(DdeIntegrationTest, AServerKilledMidRequestFailsTheCallAtOnce) {
  platform::UseVirtualClock(1700000000);
  Child server({Zelctl(), "serve", "Peer", "Alpha", "Alpha|Slow=x", "--stall=Slow"});
  ASSERT_EQ(server.Line(), "ready");
  // A second server, to show that the death of one ends just its own conversation.
  Child other({Zelctl(), "serve", "Other", "Beta", "Beta|Item=fine"});
  ASSERT_EQ(other.Line(), "ready");
  HCONV conv = Connect("Peer", "Alpha");
  HCONV second = Connect("Other", "Beta");
  ASSERT_TRUE(conv && second);
  std::thread killer;
  SignalAtLine(server, "stalling", SIGKILL, &killer);
  // The virtual clock stands still: only the death can end the wait.
  EXPECT_EQ(Transact(conv, "Slow", XTYP_REQUEST), nullptr);
  killer.join();
  // The error tells a dead server from a timeout, which would give DMLERR_DATAACKTIMEOUT.
  EXPECT_EQ(DdeGetLastError(g_inst), static_cast<UINT>(DMLERR_SERVER_DIED));
  // The client's callback also gets a disconnect for the conversation that was lost, and it may
  // arrive after the failed call has returned.
  PumpUntil([] { return g_served.disconnects == 1; });
  EXPECT_EQ(g_served.disconnects, 1);
  EXPECT_FALSE(DdeDisconnect(conv)) << "the conversation is gone";
  HDDEDATA data = Transact(second, "Item", XTYP_REQUEST);
  EXPECT_EQ(Bytes(data), "fine");
  DdeFreeDataHandle(data);
  DdeDisconnect(second);
}

TEST_F(DdeIntegrationTest, AStoppedServerTimesOutOnThePlatformClockAndItsLateReplyIsDropped) {
  Child server({Zelctl(), "serve", "Peer", "Alpha", "Alpha|Item=one", "Alpha|Other=two"});
  ASSERT_EQ(server.Line(), "ready");
  HCONV conv = Connect("Peer", "Alpha");
  ASSERT_NE(conv, nullptr);
  platform::UseVirtualClock(1700000000);
  // Stopped after the connect, which needs an answer from the server; from here on its socket
  // stays open but silent.
  server.Signal(SIGSTOP);
  std::atomic<bool> done{false};
  std::thread clock([&] {
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // Each 50 ms of real time adds 500 ms to the platform clock, so Transact's default timeout
      // of 5000 ms passes in about ten steps.
      platform::AdvanceClock(500);
    }
  });
  std::int64_t start = platform::ClockMillis();
  EXPECT_EQ(Transact(conv, "Item", XTYP_REQUEST), nullptr);
  EXPECT_GE(platform::ClockMillis() - start, 5000) << "the wait ends on the platform clock";
  done = true;
  clock.join();
  EXPECT_EQ(DdeGetLastError(g_inst), static_cast<UINT>(DMLERR_DATAACKTIMEOUT));
  // The server now wakes up and answers the request that was given up. The two items hold
  // different values, so if that late answer were taken for the new request, "one" would come back
  // instead of "two".
  server.Signal(SIGCONT);
  HDDEDATA data = Transact(conv, "Other", XTYP_REQUEST);
  EXPECT_EQ(Bytes(data), "two") << "the late reply to the first request is not taken for this one";
  DdeFreeDataHandle(data);
  DdeDisconnect(conv);
}

TEST_F(DdeIntegrationTest, AKilledClientLeavesTheServerServing) {
  Serve("ZEL");
  g_served.values["Item"] = "v";
  // The client holds an open link when it is killed, so the server has to drop a conversation that
  // was never closed by a disconnect.
  Child client({Zelctl(), "advise", "ZEL", "ZEL_Call", "Item", "--count=5"});
  EXPECT_EQ(client.Line(), "advising");
  client.Signal(SIGKILL);
  client.Wait();
  // The end of the client's process reaches this server as an ordinary XTYP_DISCONNECT.
  PumpUntil([] { return g_served.disconnects == 1; });
  EXPECT_EQ(g_served.disconnects, 1);
  std::string out;
  EXPECT_EQ(RunProgram({Zelctl(), "request", "ZEL", "ZEL_Call", "Item"}, &out), 0);
  EXPECT_EQ(out, "data v\n");
}

TEST_F(DdeIntegrationTest, AnotherUserIsRefusedBeforeAnyCallback) {
  Serve("ZEL");
  Hub* hub = Hub::Joined();
  ASSERT_NE(hub, nullptr);
  std::string frame = platform::ipc::FrameHeader(platform::ipc::kFrameConnect, 1, 0);
  // A complete, well-formed connect request, so a refusal cannot be put down to a malformed frame.
  std::string body = FrameWriter().Str("ZEL").Str("ZEL_Call").U8(9).U32(9).U8(0).Take();
  frame = platform::ipc::FrameHeader(platform::ipc::kFrameConnect, 1, static_cast<std::uint32_t>(body.size())) + body;
  // Root can really become another user, so it forks a child that talks to the socket directly.
  // Without root the hub is given a different user id to work with instead.
  if (geteuid() == 0) {
    std::string path = hub->Folder() + "/" + platform::ipc::SocketName(hub->Number());
    pid_t child = fork();
    if (child == 0) {
      // Keeps the capabilities that pass the private folder, then turns nobody.
      prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP | SECBIT_NO_SETUID_FIXUP_LOCKED);
      // The child leaves through _exit, so that it does not run the test program's own exit code.
      // Its status names the step that ended it: 3 for the change of user, 4 for the connect, 5
      // for an answer where none should come.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
      int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(4);
      // The server may close the connection before the frame is written, which counts as a refusal
      // too.
      if (send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) < 0) _exit(0);  // already closed
      char byte;
      // End of file or a reset is the expected result; a single byte read would mean that the
      // server had replied.
      _exit(read(fd, &byte, 1) == 0 || errno == ECONNRESET ? 0 : 5);
    }
    // The wait uses WNOHANG so that the parent can keep handling messages while the child waits
    // for the server.
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) platform::PumpMessages();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the connection is closed without an answer";
  } else {
    // Uses an id that differs from the user's own, so ordinary zelctl processes count as foreign
    // in both directions.
    platform::ipc::SetPeerUidForTest(static_cast<long>(geteuid()) + 1);
    std::string out;
    EXPECT_EQ(RunProgram({Zelctl(), "execute", "ZEL", "ZEL_Call", "RUN"}, &out), 2);
    Child server({Zelctl(), "serve", "Peer", "Alpha"});
    EXPECT_EQ(server.Line(), "ready");
    EXPECT_EQ(Connect("Peer", "Alpha"), nullptr) << "a client refuses a server of another user too";
    // Puts the real check back; the last call of the test depends on it to be accepted.
    platform::ipc::SetPeerUidForTest(-1);
  }
  EXPECT_TRUE(g_served.log.empty());
  std::string out;
  EXPECT_EQ(RunProgram({Zelctl(), "execute", "ZEL", "ZEL_Call", "RUN"}, &out), 0) << "the user's own still pass";
}

TEST_F(DdeIntegrationTest, AnotherProcessNamingThisInstanceIsNotTakenForIt) {
  Serve("ZEL");
  Hub* hub = Hub::Joined();
  ASSERT_NE(hub, nullptr);
  // The client's word: it is this process and this instance.
  std::string body = FrameWriter().Str("ZEL").Str("ZEL_Call").U8(hub->Number()).U32(g_inst).U8(0).Take();
  std::string frame =
      platform::ipc::FrameHeader(platform::ipc::kFrameConnect, 1, static_cast<std::uint32_t>(body.size())) + body;
  std::string path = hub->Folder() + "/" + platform::ipc::SocketName(hub->Number());
  pid_t child = fork();
  if (child == 0) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(2);
    if (send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) < 0) _exit(3);
    // Room for the frame header and the first two bytes of the answer: whether the connect was
    // accepted, and whether the server took the client for itself.
    char reply[platform::ipc::kFrameHeader + 2];
    std::size_t got = 0;
    // A stream socket may deliver the answer in pieces, so the child reads until it has all the
    // bytes it looks at.
    while (got < sizeof reply) {
      ssize_t n = read(fd, reply + got, sizeof reply - got);
      if (n <= 0) _exit(4);
      got += static_cast<std::size_t>(n);
    }
    // Accepted: 10, and 1 more when the server took the client for itself.
    _exit(reply[platform::ipc::kFrameHeader] == 1 ? 10 + reply[platform::ipc::kFrameHeader + 1] : 5);
  }
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) platform::PumpMessages();
  // The exit status below has a meaning only if the child ended by itself and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 10) << "accepted, as another process";
}

// --- malformed frames -----------------------------------------------------

std::string Header(std::uint8_t type, std::uint32_t length) { return platform::ipc::FrameHeader(type, 1, length); }

struct HostileCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  std::string bytes;
  bool closed;  // the process ends that connection
};

// Takes the DDE set-up from the fixture above and runs its test once for each HostileCase.
class HostileFrameTest : public DdeIntegrationTest, public ::testing::WithParamInterface<HostileCase> {};

// Writes raw bytes to the process's own socket, watches whether the connection is closed, then
// checks that an ordinary client is still served.
TEST_P(HostileFrameTest, EndsOnlyThatConnectionAndServesTheNextClient) {
  Serve("ZEL");
  g_served.values["Item"] = "v";
  Hub* hub = Hub::Joined();
  std::string path = hub->Folder() + "/" + platform::ipc::SocketName(hub->Number());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(send(fd, GetParam().bytes.data(), GetParam().bytes.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(GetParam().bytes.size()));
  bool closed = false;
  // A case that must close gets up to five seconds and stops as soon as it does. A case that must
  // stay open is watched for the full 300 ms.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(GetParam().closed ? 5000 : 300);
  while (std::chrono::steady_clock::now() < until && !closed) {
    platform::PumpMessages();
    pollfd p{fd, POLLIN, 0};
    // The wait is kept to 5 ms so that the loop soon gets back to handling messages.
    if (poll(&p, 1, 5) > 0) {
      char buffer[64];
      // End of file or an error counts as closed; bytes that arrive do not.
      closed = read(fd, buffer, sizeof buffer) <= 0;
    }
  }
  EXPECT_EQ(closed, GetParam().closed);
  std::string out;
  EXPECT_EQ(RunProgram({Zelctl(), "request", "ZEL", "ZEL_Call", "Item"}, &out), 0);
  EXPECT_EQ(out, "data v\n");
  // The one entry comes from zelctl's request, so the hostile bytes led to no logged transaction.
  EXPECT_TRUE(g_served.log == std::vector<std::string>{"request Item"});
  // Held open until now, so where the connection was not closed, zelctl is served while that
  // connection still exists.
  close(fd);
}

// Builds a connect frame whose header gives the true body length, so that the fields after the two
// names are the sole thing wrong. An empty tail leaves out the three fields that follow; the other
// use supplies all three and one byte too many.
std::string Connect4(const std::string& tail) {
  std::string body = FrameWriter().Str("ZEL").Str("ZEL_Call").Take() + tail;
  return Header(platform::ipc::kFrameConnect, static_cast<std::uint32_t>(body.size())) + body;
}

// JustOverTheLimit sends no body, so it must be refused from the length in its header alone.
// FieldLongerThanTheFrame has a correct body length of 8, but its field claims far more than the
// four bytes behind it. The last two cases are not errors that end a connection: a reply with no
// matching call is ignored, and a frame with 10 of its 100 bytes is still waiting for the rest.
INSTANTIATE_TEST_SUITE_P(
    Frames, HostileFrameTest,
    ::testing::Values(HostileCase{"WrongStart", "XI\x01\x01" + std::string(8, '\0'), true},
                      HostileCase{"WrongVersion", "ZI\x02\x01" + std::string(8, '\0'), true},
                      HostileCase{"FourGigabytesWithNothingBehind", "ZI\x01\x01" + std::string(4, '\0') + "\xff\xff\xff\xff", true},
                      HostileCase{"JustOverTheLimit", Header(1, platform::ipc::kMaxFrameBody + 1), true},
                      HostileCase{"FieldLongerThanTheFrame", Header(1, 8) + std::string("\xff\xff\xff\x7f", 4) + "abcd", true},
                      HostileCase{"FieldsMissing", Connect4(""), true},
                      HostileCase{"BytesLeftOver", Connect4(FrameWriter().U8(1).U32(1).U8(0).U8(7).Take()), true},
                      HostileCase{"UnknownType", Header(0x7f, 0), true},
                      HostileCase{"TransactionWithoutConversation", Header(platform::ipc::kFrameTransact, 0), true},
                      HostileCase{"ReplyNobodyAwaits", Header(0x81, 0), false},
                      HostileCase{"StalledMidFrame", Header(1, 100) + "0123456789", false}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// --- stale sockets --------------------------------------------------------

TEST_F(DdeIntegrationTest, AStaleSocketIsRemovedAndALiveOneNeverIs) {
  Hub* hub = Hub::Joined();
  std::string stale = hub->Folder() + "/p250.sock";
  // Binding creates the socket file, and closing the descriptor does not remove it, which leaves
  // the state a killed process would leave.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, stale.c_str(), stale.size() + 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);  // as if its process had been killed: the file stays, nobody holds p250.lock
  std::string live = hub->Folder() + "/" + platform::ipc::SocketName(hub->Number());
  std::vector<std::unique_ptr<Child>> cleaners;
  // All six are started before the first is waited for, so that their clean-ups can overlap.
  for (int i = 0; i < 6; ++i) cleaners.push_back(std::make_unique<Child>(std::vector<std::string>{Zelctl(), "list"}));
  for (auto& c : cleaners) c->Wait();
  EXPECT_NE(access(live.c_str(), F_OK), -1) << "two cleaners at once remove no live socket";
  EXPECT_EQ(access(stale.c_str(), F_OK), -1);
  // The zelctl processes have ended and the removed socket does not count, so this process is the
  // one peer left.
  EXPECT_EQ(hub->Peers(), std::vector<std::uint8_t>{hub->Number()});
}

}  // namespace
