// The interfaces for other programs, served by this process as the client
// serves them and driven by zelctl in other processes: every "ZEL_Call"
// item before and after an owner logs in, the notifications to programs
// registered over DDE and over WM_COPYDATA, and malformed input.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCCoreState.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "integration/BCApiDdeServer.h"
#include "integration/BCDdeNotify.h"
#include "integration/BCMsgApiWnd.h"
#include "platform/ipc/IpcWindows.h"
#include "platform/kernel/WinClock.h"
#include "support/ChildProcess.h"
#include "support/PrivateHome.h"

using testsupport::Child;
using testsupport::PumpUntil;
using testsupport::RunProgram;
using testsupport::Zelctl;

namespace {

// Gives two lower-case digits for each byte, high half first, so 0xe9 becomes "e9". Going over
// unsigned char matters: a plain char may be negative from 0x80 up, and the shifted value would
// then index before the digits.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// A text in a reply ends with a zero byte: "Ann" becomes "416e6e00", and an empty text is just
// "00".
std::string HexText(const std::string& text) { return Hex(text) + "00"; }

// Both interfaces are started in the test's own process, while zelctl runs as a child and reaches
// them from outside. A test can therefore send a request and then look directly at the
// registrations and globals it changed.
class ApiInterfacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(StartApiDdeServer(), 1);
    ASSERT_EQ(StartMsgApiWindow(), 1);
  }
  // Registrations, pending pokes and owners live in globals of this process, so they are cleared
  // here; the tests count registrations from zero. The interfaces stop first, in reverse order of
  // their start, before the state they answer from is reset.
  void TearDown() override {
    StopMsgApiWindow();
    StopApiDdeServer();
    FreePendingPokes();
    g_FirewallOn = 0;
    ResetCoreState();
  }
  // The reply of a request as hex, or "declined".
  static std::string Request(const std::string& item) {
    std::string out;
    const int code = RunProgram({Zelctl(), "--hex", "request", "ZEL", "ZEL_Call", item}, &out);
    if (code != 0) return "declined";
    const std::string prefix = "data ";
    // Cuts off "data " and the line's last character, its newline: "data 00000100\n" gives
    // "00000100". Output in another form is returned whole, so that a failed comparison shows it.
    return out.rfind(prefix, 0) == 0 ? out.substr(prefix.size(), out.size() - prefix.size() - 1) : out;
  }
  // Returns zelctl's exit code, 0 when the poke was acknowledged. The arguments stand in the
  // item's name after commas, which is why the data can be the same "x" for each registration.
  static int Poke(const std::string& item, const std::string& data = "x") {
    return RunProgram({Zelctl(), "poke", "ZEL", "ZEL_Call", item, data});
  }
  void LogIn() {
    auto* owner = new BCOwner(1001);
    owner->SetNick("Ann");
    owner->m_showOnlineList = 1;
    g_CurrentOwner = owner;
    g_Owners.Add(owner);
    auto* carol = new BCContact(KIND_LISTED_ONLINE, 4242, "Carol");
    carol->SetNick("Carol");
    carol->SetCity("Springfield");
    carol->m_country = 0;
    carol->m_age = -1;
    carol->m_zip = 12345;
    InsertContact(carol, 0, 0);
  }
};

TEST_F(ApiInterfacesTest, EveryCallItemBeforeAndAfterTheLogIn) {
  // Numbers are four bytes, lowest first, and texts end with a zero byte, an empty one being "00".
  // The zip 12345 is 0x3039 and so reads "39300000"; the age -1 reads "ffffffff".
  const std::string carolRecord = "00000000" + HexText("Carol") + "00" + "00" + "00" + HexText("Springfield") + "00" +
                                  "00000000" + HexText("N\\A") + "00" + "ffffffff" + "00" + "00" + "39300000";
  struct Row {
    const char* item;
    const char* before;
    std::string after;
  } rows[] = {
      {"GetVersion", "00000100", "00000100"},
      {"getVERSION,anything at all", "00000100", "00000100"},
      {"GetWindowHandle", "00000000", "00000000"},
      {"GetOnlineListHandle", "00000000", "00000000"},
      {"GetDockingState", "00000000", "00000000"},
      {"GetOnlineListDetails", "00000000", "00000000"},
      {"GetOnlinePlacement", "declined", "01000000"},
      {"GetFullOwnerData", "declined", "e9030000" "00000000" + HexText("Ann")},
      {"GetFirewallSettings", "declined", "00"},
      {"GetFullUserData,4242", "declined", carolRecord},
      {"GetFullUserData,999", "declined", "declined"},
      {"GetFullUserData", "declined", "declined"},
      {"GetFullUserData,42x", "declined", "declined"},
      {"NoSuchItem", "declined", "declined"},
      {"TopicItemList", "declined", "declined"},
      {"Formats", "declined", "declined"},
      {"SendFile,4242", "declined", "declined"},
  };
  // The whole table is asked once before the log-in, because LogIn changes the state for the rest
  // of the test.
  for (const Row& row : rows) EXPECT_EQ(Request(row.item), row.before) << row.item;
  LogIn();
  for (const Row& row : rows) {
    const std::string got = Request(row.item);
    if (std::string(row.item) == "GetFullOwnerData") {
      // Only the start of the owner's record is compared: 1001 (0x3e9) as "e9030000", four zero
      // bytes and the nick. A reply shorter than that still fails, since substr then returns less
      // than expected.
      EXPECT_EQ(got.substr(0, row.after.size()), row.after) << row.item;
    } else {
      EXPECT_EQ(got, row.after) << row.item;
    }
  }
  // The firewall with SOCKS 5: version, host and port, and the
  // authentication byte; never the password.
  g_FirewallOn = 1;
  g_SocksOn = 1;
  g_SocksVersion = 5;
  g_SocksPort = 1080;
  g_SocksAuthentication = 1;
  // The version takes two bytes ("0500") and the port four: 1080 is 0x0438, so "38040000". A null
  // host counts as an empty text.
  EXPECT_EQ(Request("GetFirewallSettings"), "01" "01" "0500" + HexText(g_SocksServer ? g_SocksServer : "") + "38040000" "01");
  // TearDown itself names only the firewall switch, so the SOCKS settings are put back here. The
  // check above is an EXPECT, so these lines run even when it fails.
  g_SocksOn = 0;
  g_SocksVersion = 4;
  g_SocksAuthentication = 0;
}

// The numbers after the service name are one value that is not part of the mask, then the mask
// bytes, where kind k is bit k % 8 of byte k / 8. The second "Prog" replaces the first one's mask:
// 2 selects kind 1 and no longer kind 0. For "prog" the bytes 0,1 select kind 8.
TEST_F(ApiInterfacesTest, RegistrationsKeepOneRecordPerServiceAndTheirMasks) {
  EXPECT_EQ(Poke("RegisterNotify,Prog,7,1"), 0);
  EXPECT_EQ(Poke("REGISTERNOTIFY,Prog,7,2"), 0);
  ASSERT_EQ(DdeNotifyClientCount(), 1);
  EXPECT_TRUE(DdeNotifyClientAt(0)->m_mask.Wants(1));
  EXPECT_FALSE(DdeNotifyClientAt(0)->m_mask.Wants(0));
  EXPECT_EQ(Poke("RegisterNotify,prog,0,0,1"), 0) << "service names are exact";
  ASSERT_EQ(DdeNotifyClientCount(), 2);
  EXPECT_TRUE(DdeNotifyClientAt(1)->m_mask.Wants(8));
  EXPECT_FALSE(DdeNotifyClientAt(1)->m_mask.Wants(0));
  EXPECT_EQ(Poke("RegisterNotify,Big,0,257,1,1,1,1,1,1,1,1,1,1,1"), 0);
  EXPECT_EQ(DdeNotifyClientAt(2)->m_mask.bytes[0], 1) << "taken modulo 256";
  EXPECT_EQ(Poke("UnRegisterNotify,Prog"), 0);
  EXPECT_EQ(Poke("UnRegisterNotify,Nobody"), 0) << "acknowledged also when there was none";
  // Of "Prog", "prog" and "Big" only the first is gone, so removal goes by the exact name too.
  EXPECT_EQ(DdeNotifyClientCount(), 2);
  EXPECT_NE(Poke("RegisterNotify"), 0) << "no service name";
  // The poke carries the first 200 characters, a hundred times "9,"; a list that long must still
  // be acknowledged.
  std::string mask(10000 * 2, ',');
  for (std::size_t i = 0; i < mask.size(); i += 2) mask[i] = '9';
  EXPECT_EQ(Poke("RegisterNotify,Long," + mask.substr(0, 200)), 0);
}

// A listener registered for kind 4 (mask byte 16) hears the owner change
// and not the list change; kinds 3 and 5 carry no data.
TEST_F(ApiInterfacesTest, ADdeListenerHearsExactlyTheKindsItsMaskSelects) {
  Child listener({Zelctl(), "--hex", "serve", "ZelListener", "ZEL_NOTIFY"});
  // The service must be up before the first notification, or there would be nobody to connect to.
  ASSERT_EQ(listener.Line(), "ready");
  ASSERT_EQ(Poke("RegisterNotify,ZelListener,0,56"), 0);  // kinds 3, 4 and 5
  // The list change is kind 0, outside the mask 56 (8 + 16 + 32). Were it sent, it would arrive
  // first and upset the ordered comparison below.
  integration::ZELDDENotify_OnlineListChange(1);
  integration::ZELDDENotify_OwnerChange(1001);
  integration::ZELDDENotify_OnlinePlacement_Change();
  integration::ZELDDENotify_OwnerDataChange();
  integration::ZELDDENotify_FileReceived(nullptr);
  std::vector<std::string> pokes;
  PumpUntil([&] {
    // An empty line means that nothing came within this turn's 200 ms; it is not counted, and the
    // next turn tries again.
    std::string line = listener.LineStarting("poke", 200);
    if (!line.empty()) pokes.push_back(line);
    return pokes.size() >= 3;
  });
  EXPECT_EQ(pokes, (std::vector<std::string>{"poke ZEL_NOTIFY 4 e9030000", "poke ZEL_NOTIFY 3 ", "poke ZEL_NOTIFY 5 "}));
  listener.Signal(SIGTERM);
  // Waiting for the end makes sure the service is really gone when the next notification looks for
  // it.
  listener.Wait();
  integration::ZELDDENotify_OwnerChange(1001);
  EXPECT_EQ(DdeNotifyClientCount(), 1) << "a listener that cannot be reached stays registered";
}

// WM_COPYDATA: replies reach the caller while it waits in its send.
TEST_F(ApiInterfacesTest, TheMessageInterfaceAnswersWhileTheCallerWaits) {
  struct Row {
    const char* id;
    const char* data;  // hex
    const char* block; // the reply block, or null for none
  } rows[] = {
      {"1", "", "00000100"},
      {"13", "", nullptr},
      {"5", "9210", nullptr},      // shorter than a number
      {"5", "e7030000", nullptr},  // nobody listed by that number
      {"8", "", nullptr},          // no owner
      {"2", "", "00000000"},
  };
  for (const Row& row : rows) {
    std::string out;
    RunProgram({Zelctl(), "--hex", "copydata", "--title=ZELMsgAPI Window", row.id, row.data}, &out);
    // Even a request that cannot be met returns 1; the caller learns of the failure only from the
    // missing reply block. The data "e7030000" is the number 999.
    EXPECT_NE(out.find("result 1"), std::string::npos) << row.id << ": " << out;
    const std::size_t block = out.find("block ");
    if (!row.block) {
      EXPECT_EQ(block, std::string::npos) << row.id << ": " << out;
    } else {
      ASSERT_NE(block, std::string::npos) << row.id;
      // Takes the block's line without its newline. The id follows "block " and the content is
      // what comes after the last space.
      const std::string line = out.substr(block, out.find('\n', block) - block);
      EXPECT_EQ(line.rfind(std::string("block ") + row.id + " ", 0), 0u) << line;
      EXPECT_EQ(line.substr(line.rfind(' ') + 1), row.block) << line;
    }
  }
}

// The length goes along with the pointer, so zero bytes inside the block are kept. The send
// returns once the window has handled it, so the caller can check the client count right away. A
// block that is too short is answered with 1 as well.
void SendBlock(ULONG_PTR id, const std::string& bytes) {
  COPYDATASTRUCT cds{id, static_cast<DWORD>(bytes.size()), const_cast<char*>(bytes.data())};
  EXPECT_EQ(SendMessage(g_MsgApiWnd->m_hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 1);
}

// Builds the low 32 bits of the handle, lowest byte first, then four zero bytes and the mask. The
// handle 0x00010002 starts the block as 02 00 01 00. With an empty mask the eight bytes serve to
// unregister.
std::string Registration(HWND window, const std::string& mask) {
  const auto handle = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window));
  std::string block;
  for (int shift = 0; shift < 32; shift += 8) block += static_cast<char>((handle >> shift) & 0xFF);
  block += std::string(4, '\0');
  return block + mask;
}

// The handle is hexadecimal and starts at the eighth character. A shorter line makes substr throw,
// so the test fails here and does not go on with a null handle.
HWND HandleFromLine(const std::string& line) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(line.substr(7).c_str(), nullptr, 16)));
}

TEST_F(ApiInterfacesTest, MessageListenersHearTheirKindsAndAGoneOneIsDropped) {
  Child selected({Zelctl(), "--hex", "listen", "ZelSelected"});
  Child other({Zelctl(), "--hex", "listen", "ZelOther"});
  const HWND selectedWindow = HandleFromLine(selected.Line());
  const HWND otherWindow = HandleFromLine(other.Line());
  SendBlock(10, Registration(selectedWindow, std::string(1, '\x10')));  // 9 bytes: kind 4
  // The length 2 is given because the text would otherwise end at its zero byte and the mask would
  // be one byte long.
  SendBlock(10, Registration(otherWindow, std::string("\x01\x00", 2)));  // kind 0
  SendBlock(10, std::string(7, '\0'));                                    // too short: dropped
  ASSERT_EQ(MsgApiClientCount(), 2);
  auto endsWith = [](const std::string& line, const std::string& tail) {
    // The size is compared first, since the subtraction would wrap around for a line shorter than
    // the tail.
    return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
  };
  integration::MsgAPINotify_OwnerChange(1001);
  const std::string heard = selected.LineStarting("block");
  EXPECT_EQ(heard.rfind("block 4 ", 0), 0u) << heard;
  EXPECT_TRUE(endsWith(heard, " e9030000")) << heard;
  // Gone: dropped at the next notification it selects; the other stays.
  selected.Signal(SIGKILL);
  selected.Wait();
  integration::MsgAPINotify_OwnerChange(1002);
  ASSERT_EQ(MsgApiClientCount(), 1);
  EXPECT_EQ(MsgApiClientAt(0)->window, otherWindow);
  // The remaining listener selects kind 0 only. That its first block is of kind 0 also shows that
  // neither owner change was sent to it.
  integration::MsgAPINotify_OnlineListChange(3);
  const std::string told = other.LineStarting("block");
  EXPECT_EQ(told.rfind("block 0 ", 0), 0u) << told;
  EXPECT_TRUE(endsWith(told, " 03000000")) << told;
  SendBlock(12, Registration(otherWindow, ""));
  EXPECT_EQ(MsgApiClientCount(), 0);
}

// A stopped listener holds the client at most the platform's time-out
// per notification (on the virtual clock), and a message listener that
// never answered is dropped.
TEST_F(ApiInterfacesTest, AStoppedListenerHoldsTheClientAtMostOneTimeOutPerNotification) {
  Child window({Zelctl(), "--hex", "listen", "ZelStopped"});
  const HWND stopped = HandleFromLine(window.Line());
  Child service({Zelctl(), "serve", "ZelStoppedDde", "ZEL_NOTIFY"});
  ASSERT_EQ(service.Line(), "ready");
  SendBlock(10, Registration(stopped, std::string(1, '\x10')));
  ASSERT_EQ(Poke("RegisterNotify,ZelStoppedDde,0,16"), 0);
  // Stopped processes still exist and keep their window and service, but answer nothing, so a
  // notification has to run into its time-out.
  window.Signal(SIGSTOP);
  service.Signal(SIGSTOP);
  platform::UseVirtualClock(1700000000);
  std::atomic<bool> done{false};
  // The virtual clock moves only when advanced, and the main thread is blocked in the
  // notification, so a second thread drives it: 500 ms for every 20 ms or so of real time.
  std::thread clock([&] {
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      platform::AdvanceClock(500);
    }
  });
  const std::int64_t start = platform::ClockMillis();
  integration::MsgAPINotify_OwnerChange(1001);
  const std::int64_t afterWindow = platform::ClockMillis();
  // A connection asks every process of the user for the service: only the
  // stopped service should hold this one.
  window.Signal(SIGCONT);
  integration::ZELDDENotify_OwnerChange(1001);
  const std::int64_t afterService = platform::ClockMillis();
  done = true;
  // The thread must have ended before the real clock returns, or it could still advance the clock
  // after the switch.
  clock.join();
  platform::UseRealClock();
  // Twice the time-out leaves room for the clock's 500 ms steps, yet two time-outs in a row would
  // already fail the strict comparison.
  const std::int64_t limit = 2 * static_cast<std::int64_t>(platform::ipc::kCopyDataTimeoutMs);
  EXPECT_LT(afterWindow - start, limit);
  EXPECT_LT(afterService - afterWindow, limit);
  EXPECT_EQ(MsgApiClientCount(), 0) << "the silent window is dropped";
  EXPECT_EQ(DdeNotifyClientCount(), 1) << "the unreachable service stays";
  // A stopped process does not act on a signal such as SIGTERM until it is continued.
  service.Signal(SIGCONT);
}

}  // namespace
