// Binding the socket library by name, and the socket root with its window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/BCAsyncSocket.h"
#include "net/BCSocketApi.h"
#include "net/BCSocketWnd.h"
#include "platform/kernel/WinMessages.h"
#include "support/TempHome.h"

namespace {

// The replaced entry points are plain functions with no state of their own, so they count here;
// the fixture's SetUp zeroes both before each test.
int g_startups = 0;
int g_cleanups = 0;

int CountingCleanup() {
  ++g_cleanups;
  return 0;
}

// Succeeds yet reports version 2.0, so a failed load comes from the look at wVersion and not from
// the return value.
int StartupReportingTwo(WORD, LPWSADATA data) {
  ++g_startups;
  data->wVersion = MAKEWORD(2, 0);
  return 0;
}

int StartupRefusing(WORD, LPWSADATA) {
  ++g_startups;
  return WSAVERNOTSUPPORTED;
}

int StartupCounting(WORD version, LPWSADATA data) {
  ++g_startups;
  return platform::wsock::WSAStartup(version, data);
}

template <typename F>
FARPROC Proc(F* f) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

class SocketLibraryBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    g_startups = g_cleanups = 0;
    platform::ResetModules();
  }
  void TearDown() override {
    FreeSocketLibrary();
    platform::ResetModules();
  }
  testsupport::TempHome m_home;
};

TEST_F(SocketLibraryBinding, BindsAllEntryPointsAndStartsVersionOneOne) {
  ASSERT_EQ(LoadSocketLibrary("WSock32.dll"), 1);
  EXPECT_EQ(g_SocketApi.started, 1);
  EXPECT_NE(g_SocketApi.WSAAsyncSelect, nullptr);
  EXPECT_EQ(platform::ModuleLoadCount("WSock32.dll"), 1);
  FreeSocketLibrary();
  EXPECT_EQ(platform::ModuleLoadCount("WSock32.dll"), 0);
  EXPECT_EQ(g_SocketApi.library, nullptr);
  FreeSocketLibrary();  // nothing loaded: nothing happens
}

TEST_F(SocketLibraryBinding, AnUnknownLibraryFails) { EXPECT_EQ(LoadSocketLibrary("C:\\nowhere\\Other.dll"), 0); }

class MissingName : public SocketLibraryBinding, public ::testing::WithParamInterface<int> {};

// The parameter is an index into the export table, and that one name is made to resolve to null.
// The order of the overrides matters: if the index is that of WSAStartup itself, null must replace
// the counter and not the other way round.
TEST_P(MissingName, FreesTheLibraryWithoutStartingIt) {
  int count = 0;
  const platform::wsock::Export* names = platform::wsock::Exports(&count);
  // Ties the table to Range(0, 36) below: an added export fails here until the range grows with
  // it, instead of going untested.
  ASSERT_EQ(count, 36);
  platform::OverrideProcAddress("ZELWSock32.dll", "WSAStartup", Proc(&StartupCounting));
  platform::OverrideProcAddress("ZELWSock32.dll", names[GetParam()].name, nullptr);
  EXPECT_EQ(LoadSocketLibrary("ZELWSock32.dll"), 0);
  EXPECT_EQ(g_startups, 0);
  EXPECT_EQ(platform::ModuleLoadCount("ZELWSock32.dll"), 0);
  EXPECT_EQ(g_SocketApi.library, nullptr);
}

INSTANTIATE_TEST_SUITE_P(EachOfThe36, MissingName, ::testing::Range(0, 36));

// The startup succeeded, so it has to be paired with one cleanup although the load fails. In
// ARefusedStartupFails no startup took effect, and a cleanup would be one too many.
TEST_F(SocketLibraryBinding, AStartupReportingVersionTwoIsCleanedUpAndFreed) {
  platform::OverrideProcAddress("WSock32.dll", "WSAStartup", Proc(&StartupReportingTwo));
  platform::OverrideProcAddress("WSock32.dll", "WSACleanup", Proc(&CountingCleanup));
  EXPECT_EQ(LoadSocketLibrary("WSock32.dll"), 0);
  EXPECT_EQ(g_startups, 1);
  EXPECT_EQ(g_cleanups, 1);
  EXPECT_EQ(platform::ModuleLoadCount("WSock32.dll"), 0);
}

TEST_F(SocketLibraryBinding, ARefusedStartupFails) {
  platform::OverrideProcAddress("WSock32.dll", "WSAStartup", Proc(&StartupRefusing));
  platform::OverrideProcAddress("WSock32.dll", "WSACleanup", Proc(&CountingCleanup));
  EXPECT_EQ(LoadSocketLibrary("WSock32.dll"), 0);
  EXPECT_EQ(g_cleanups, 0);
  EXPECT_EQ(platform::ModuleLoadCount("WSock32.dll"), 0);
}

// --- the socket root and its window -----------------------------------------------

class Recorder : public BCAsyncSocket {
 public:
  using BCAsyncSocket::BCAsyncSocket;
  void OnReceive(int) override { ++reads; }
  void OnSend(int) override { ++writes; }
  int Receive(void* buffer, int length, int flags) override {
    ++receives;
    lastLength = length;
    return BCAsyncSocket::Receive(buffer, length, flags);
  }
  int reads = 0, writes = 0, receives = 0, lastLength = -1;
};

class AsyncSocketRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(LoadSocketLibrary("WSock32.dll"), 1);
    ASSERT_TRUE(m_wnd.CreateHidden("Socket Test Window"));
  }
  void TearDown() override {
    m_wnd.DestroyWindow();
    FreeSocketLibrary();
  }
  testsupport::TempHome m_home;
  BCSocketWnd m_wnd;
};

// CreateHandle with events enters the socket in the window's table, AsyncSelect(0) takes it out,
// and a later non-zero mask puts it back, so Detach has an entry to remove. After Detach the test
// itself has to close the handle.
TEST_F(AsyncSocketRoot, AsyncSelectRegistersAndZeroUnregisters) {
  Recorder s(m_wnd.m_hWnd);
  ASSERT_EQ(s.CreateHandle(SOCK_STREAM, FD_READ | FD_CLOSE, 0, AF_INET), 1);
  EXPECT_EQ(m_wnd.FindSocket(s.GetHandle()), &s);
  ASSERT_EQ(s.AsyncSelect(0), 1);
  EXPECT_EQ(m_wnd.FindSocket(s.GetHandle()), nullptr);
  SOCKET h = s.GetHandle();
  s.AsyncSelect(FD_READ);
  EXPECT_EQ(s.Detach(), h);
  EXPECT_EQ(s.GetHandle(), INVALID_SOCKET);
  EXPECT_EQ(m_wnd.SocketCount(), 0);
  g_SocketApi.closesocket(h);
}

int FailingSelect(SOCKET, HWND, UINT, LONG) {
  platform::wsock::WSASetLastError(WSAEINVAL);
  return SOCKET_ERROR;
}

// Detach has to cancel the selection first, so while the select fails it returns INVALID_SOCKET
// instead of the handle. The real entry goes back before Close, so that closing and unregistering
// run against the working library.
TEST_F(AsyncSocketRoot, AFailedSelectKeepsTheRegistrationAsItWas) {
  Recorder s(m_wnd.m_hWnd);
  ASSERT_EQ(s.CreateHandle(SOCK_STREAM, FD_READ, 0, AF_INET), 1);
  auto real = g_SocketApi.WSAAsyncSelect;
  g_SocketApi.WSAAsyncSelect = &FailingSelect;
  EXPECT_EQ(s.AsyncSelect(0), 0);
  EXPECT_EQ(m_wnd.FindSocket(s.GetHandle()), &s) << "still registered";
  EXPECT_EQ(s.Detach(), INVALID_SOCKET);
  g_SocketApi.WSAAsyncSelect = real;
  s.Close();
  EXPECT_EQ(m_wnd.SocketCount(), 0);
}

// Create makes the handle before it binds, so a failed bind has to close it again without
// disturbing the error code, which is still WSAEINVAL afterwards. The last line shows that the
// same object can be created anew.
TEST_F(AsyncSocketRoot, BindingToATextThatIsNoAddressFailsAndCreateCloses) {
  Recorder s(m_wnd.m_hWnd);
  EXPECT_EQ(s.Create(0, SOCK_STREAM, FD_READ, "localhost:80"), 0);
  EXPECT_EQ(g_SocketApi.WSAGetLastError(), WSAEINVAL);
  EXPECT_EQ(s.GetHandle(), INVALID_SOCKET);
  EXPECT_EQ(m_wnd.SocketCount(), 0);
  EXPECT_EQ(s.Create(0, SOCK_STREAM, FD_READ, "127.0.0.1"), 1);
}

// No datagram was sent to this socket, so the notice is made by hand. The window finds nothing to
// read and makes a receive of length 0 in place of calling OnReceive; the result 1 still means the
// notice was taken. lastLength starts at -1, so 0 proves a real call.
TEST_F(AsyncSocketRoot, AReadNoticeWithNothingWaitingReceivesZeroBytesAndCallsNoHandler) {
  Recorder s(m_wnd.m_hWnd);
  ASSERT_EQ(s.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"), 1);
  EXPECT_EQ(SendMessage(m_wnd.m_hWnd, WM_SOCKET_SELECT, s.GetHandle(), FD_READ), 1);
  EXPECT_EQ(s.reads, 0);
  EXPECT_EQ(s.receives, 1);
  EXPECT_EQ(s.lastLength, 0);
}

// wParam carries the handle and the low word of lParam the event. Event 0 and a handle 1000 above
// the real one, which is not in the table, both answer 0; the proper pair answers 1 and reaches
// OnSend once.
TEST_F(AsyncSocketRoot, ANoticeWithoutAnEventWordOrForAnUnknownHandleIsIgnored) {
  Recorder s(m_wnd.m_hWnd);
  ASSERT_EQ(s.Create(0, SOCK_DGRAM, FD_WRITE, "127.0.0.1"), 1);
  platform::PumpMessages();  // the datagram socket's first FD_WRITE
  s.writes = 0;
  EXPECT_EQ(SendMessage(m_wnd.m_hWnd, WM_SOCKET_SELECT, s.GetHandle(), 0), 0);
  EXPECT_EQ(SendMessage(m_wnd.m_hWnd, WM_SOCKET_SELECT, s.GetHandle() + 1000, FD_WRITE), 0);
  EXPECT_EQ(s.writes, 0);
  EXPECT_EQ(SendMessage(m_wnd.m_hWnd, WM_SOCKET_SELECT, s.GetHandle(), FD_WRITE), 1);
  EXPECT_EQ(s.writes, 1);
}

// A window that records the re-posted lookup replies.
class RelayWnd : public BCSocketWnd {
 public:
  using BCSocketWnd::CancelLookup;
  using BCSocketWnd::StartLookup;
  LRESULT OnReply(WPARAM w, LPARAM l) {
    wParam = w;
    lParam = l;
    ++replies;
    return 0;
  }
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  int replies = 0;
  DECLARE_MESSAGE_MAP()
};

constexpr UINT WM_TEST_RESOLVED = WM_USER + 40;

BEGIN_MESSAGE_MAP(RelayWnd, BCSocketWnd)
  ON_MESSAGE(WM_TEST_RESOLVED, OnReply)
END_MESSAGE_MAP()

// A relay window with a lookup of its own pending (held, so that only the
// relay answers it).
class RelayedLookup : public AsyncSocketRoot {
 protected:
  // The base comes first because the lookup needs the loaded library. Holding must be on before
  // StartLookup, or the real answer could arrive and end the lookup before the relay does.
  void SetUp() override {
    AsyncSocketRoot::SetUp();
    platform::wsock::HoldLookups(true);
    ASSERT_TRUE(w.CreateHidden("Relay"));
    ASSERT_TRUE(w.StartLookup(WM_TEST_RESOLVED, "localhost"));
  }
  void TearDown() override {
    w.CancelLookup();  // the held request never writes into the window
    w.DestroyWindow();
    platform::wsock::HoldLookups(false);
    AsyncSocketRoot::TearDown();
  }
  // Sends the block as WM_COPYDATA with the reply message in dwData and returns the window's
  // verdict: 1 for taken, 0 for dropped. A taken reply is posted, not sent, so the pump is needed
  // before the caller looks at replies.
  LRESULT Relay(UINT_PTR message, BCRelayedLookup* block) {
    COPYDATASTRUCT copy{message, sizeof *block, block};
    LRESULT answer = SendMessage(w.m_hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
    platform::PumpMessages();
    return answer;
  }
  RelayWnd w;
};

// Pointers in a relayed entry are offsets from the start of data. With 8-byte pointers the HOSTENT
// fills 0 to 31, the address list 32 to 47, the empty alias list 48 to 55 (zeroed), the address 56
// to 59, and the name starts at 64. The window turns these into addresses in its own buffer.
TEST_F(RelayedLookup, ArrivesAsAReplyIntoTheOwnBuffer) {
  BCRelayedLookup block{};
  block.wParam = 0xFFFE;  // sign-extended on the way
  block.lParam = 0;
  HOSTENT h{reinterpret_cast<char*>(64), reinterpret_cast<char**>(48), AF_INET, 4, reinterpret_cast<char**>(32)};
  std::memcpy(block.data, &h, sizeof h);
  char* list[2] = {reinterpret_cast<char*>(56), nullptr};
  std::memcpy(block.data + 32, list, sizeof list);
  const BYTE ip[4] = {127, 0, 0, 1};
  std::memcpy(block.data + 56, ip, 4);
  std::strcpy(block.data + 64, "localhost");
  EXPECT_EQ(Relay(WM_TEST_RESOLVED, &block), 1);
  ASSERT_EQ(w.replies, 1);
  // The low 16 bits 0xFFFE read as a signed value are -2, and widening keeps the sign.
  EXPECT_EQ(static_cast<INT_PTR>(w.wParam), -2);
  auto* entry = reinterpret_cast<const HOSTENT*>(w.LookupBuffer());
  EXPECT_STREQ(entry->h_name, "localhost");
  EXPECT_EQ(std::memcmp(entry->h_addr_list[0], ip, 4), 0);
  EXPECT_EQ(entry->h_addr_list[1], nullptr);
}

TEST_F(RelayedLookup, WithAnErrorIsPostedUnchanged) {
  BCRelayedLookup block{};
  block.wParam = 7;
  // The error sits in the high word: WSAHOST_NOT_FOUND is 11001, or 0x2AF9, so lParam is
  // 0x2AF90000. With an error there the data is copied but not checked as a host entry, which
  // offsets made of 0x77 bytes would fail.
  block.lParam = static_cast<DWORD>(WSAMAKEASYNCREPLY(0, WSAHOST_NOT_FOUND));
  std::memset(block.data, 0x77, sizeof block.data);  // not a host entry: untouched
  Relay(WM_TEST_RESOLVED, &block);
  ASSERT_EQ(w.replies, 1);
  EXPECT_EQ(w.wParam, 7u);
  EXPECT_EQ(WSAGETASYNCERROR(w.lParam), WSAHOST_NOT_FOUND);
  EXPECT_EQ(static_cast<unsigned char>(w.LookupBuffer()[0]), 0x77);
}

// What the sender chose is no reply to take: a message of the socket table
// (which would append the sender's pointer to it), another message than the
// pending lookup's, a second reply to an answered lookup, or a relay with no
// lookup pending.
struct StrayRelayCase {
  const char* name;
  UINT message;
  bool answerFirst;  // a proper reply has answered the lookup already
  bool cancelFirst;  // the lookup was cancelled
};

class StrayRelay : public RelayedLookup, public ::testing::WithParamInterface<StrayRelayCase> {};

TEST_P(StrayRelay, IsDroppedAndLeavesTheSocketTableAlone) {
  const StrayRelayCase& c = GetParam();
  BCRelayedLookup block{};
  block.lParam = static_cast<DWORD>(WSAMAKEASYNCREPLY(0, WSAHOST_NOT_FOUND));
  if (c.answerFirst) {
    ASSERT_EQ(Relay(WM_TEST_RESOLVED, &block), 1);
  }
  if (c.cancelFirst) w.CancelLookup();
  // A proper first reply has already counted one, so the stray one is judged against this figure
  // and not against zero.
  int replies = w.replies;
  block.wParam = 0x4141;          // as a socket object
  block.lParam = 0x00010000 | 7;  // as a socket handle, with an error word: no host entry to check
  std::memset(block.data, 0x55, sizeof block.data);
  EXPECT_EQ(Relay(c.message, &block), 0);
  EXPECT_EQ(w.SocketCount(), 0);
  EXPECT_EQ(w.replies, replies);
  EXPECT_NE(static_cast<unsigned char>(w.LookupBuffer()[0]), 0x55) << "the buffer is not written";
}

const StrayRelayCase kStrayRelays[] = {
    {"ASocketAttach", WM_SOCKET_ATTACH, false, false},
    {"ASocketSelect", WM_SOCKET_SELECT, false, false},
    {"AnotherMessage", WM_TEST_RESOLVED + 1, false, false},
    {"ASecondReply", WM_TEST_RESOLVED, true, false},
    {"NoLookupPending", WM_TEST_RESOLVED, false, true},
};

INSTANTIATE_TEST_SUITE_P(Relay, StrayRelay, ::testing::ValuesIn(kStrayRelays),
                         [](const auto& info) { return std::string(info.param.name); });

// A host entry whose pointers or texts do not lie inside the 1024 bytes.
struct BadEntryCase {
  const char* name;
  UINT_PTR nameAt, listAt, addressAt;
  bool nameEnds;  // the name's NUL lies inside the block
};

class BadRelayedEntry : public RelayedLookup, public ::testing::WithParamInterface<BadEntryCase> {};

TEST_P(BadRelayedEntry, IsDropped) {
  const BadEntryCase& c = GetParam();
  BCRelayedLookup block{};
  HOSTENT h{reinterpret_cast<char*>(c.nameAt), reinterpret_cast<char**>(48), AF_INET, 4,
            reinterpret_cast<char**>(c.listAt)};
  std::memcpy(block.data, &h, sizeof h);
  // Writes the list only if both its slots fit, or the test itself would write past the block: at
  // 1020 the list would end at 1036, beyond 1024.
  if (c.listAt + 2 * sizeof(char*) <= sizeof block.data) {
    char* list[2] = {reinterpret_cast<char*>(c.addressAt), nullptr};
    std::memcpy(block.data + c.listAt, list, sizeof list);
  }
  if (!c.nameEnds) std::memset(block.data + c.nameAt, 'x', sizeof block.data - c.nameAt);
  EXPECT_EQ(Relay(WM_TEST_RESOLVED, &block), 0);
  EXPECT_EQ(w.replies, 0);
}

// Each row breaks one rule and keeps the others. A name at 64 is an empty text in the zeroed block
// and so passes; with 'x' from 1000 to 1023 there is no NUL to find; an address at 1022 needs 4
// bytes and would end at 1026.
const BadEntryCase kBadEntries[] = {
    {"NameOutside", 5000, 32, 56, true},
    {"NameWithoutItsEnd", 1000, 32, 56, false},
    {"AddressListOutside", 64, 1024, 56, true},
    {"AddressListWithoutItsEnd", 64, 1020, 56, true},
    {"AddressCrossingTheEnd", 64, 32, 1022, true},
};

INSTANTIATE_TEST_SUITE_P(Relay, BadRelayedEntry, ::testing::ValuesIn(kBadEntries),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
