/*
 * Plays both the server and the user of a log-in against the real main window. A test queues the
 * user's answers in LoginWindows, starts a connection and then calls Ready, ListenerUp, Accept or
 * one of the failing steps. Those steps hand an event straight to the core with the request number
 * the core keeps in its globals, then pump so that the follow-up messages are handled. The dialogs
 * record that they were asked for and take the next queued answer, and the passwords sent are read
 * back from the sink's recorded commands.
 */
#include "core/LoginFixture.h"

#include <cstring>
#include <thread>

#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCServerConfig.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCUtil.h"
#include "net/BCPeerCodes.h"
#include "net/BCServerSession.h"
#include "net/BCSessionCodes.h"
#include "ui/BCMainWnd.h"

namespace coretest {

std::vector<std::string> LoginWindows::passwordDialogs;
std::vector<int> LoginWindows::passwordAnswers;
std::vector<std::string> LoginWindows::typedPasswords;
std::vector<int> LoginWindows::lostDialogAnswers;
int LoginWindows::lostDialogs = 0;
std::vector<std::pair<int, int>> LoginWindows::linkBoxes;
std::vector<std::string> LoginWindows::links;
std::vector<int> LoginWindows::messageBoxes;
std::vector<int> LoginWindows::preferencePages;
std::vector<int> LoginWindows::lostNotes;
std::vector<int> LoginWindows::statuses;

void LoginWindows::Reset() {
  passwordDialogs.clear();
  passwordAnswers.clear();
  typedPasswords.clear();
  lostDialogAnswers.clear();
  lostDialogs = 0;
  linkBoxes.clear();
  links.clear();
  messageBoxes.clear();
  preferencePages.clear();
  lostNotes.clear();
  statuses.clear();
}

namespace {

// Takes answers in the order they were queued and falls back to a fixed one when none is left.
// With passwordAnswers holding just IDOK, the first dialog gets IDOK and the second IDCANCEL.
template <class T>
T TakeFirst(std::vector<T>& queue, T otherwise) {
  if (queue.empty()) return otherwise;
  T first = queue.front();
  queue.erase(queue.begin());
  return first;
}

// These globals outlive a test, so they are set both before and after each one. The request
// timeout and the reconnect countdown start at values other than zero.
void ResetConnectionGlobals() {
  g_ConnectState = 0;
  g_LoginRequestId = g_ListenerRequestId = g_LoginCommandId = 0;
  g_QuietReconnect = g_WasOnline = g_ReconnectDelay = g_PasswordConfirmed = g_LoginRetries = 0;
  g_UpdateMandatory = g_Redirected = 0;
  g_RequestTimeout = 120;
  g_StayOffline = 0;
  g_ReconnectAttempt = 0;
  g_ReconnectCountdown = -1;
  g_ServerListVersion = g_AnnouncementSerial = g_ServerExternalsVersion = g_ServerTextsVersion =
      g_ServerRandomGroupsVersion = 0;
  ClearHeldExternalApp();
}

}  // namespace

void LoginFixture::SetUp() {
  CoreFixture::SetUp();
  ResetConnectionGlobals();
  LoginWindows::Reset();
  // Starts from the table CoreFixture installed, so its fakes stay in force wherever no entry is
  // replaced below.
  BCUiDialogOps ops = UiDialogOps();
  ops.RunPasswordDialog = [](BCOwner* owner, int, BCPasswordAnswer* answer) {
    LoginWindows::passwordDialogs.push_back(std::to_string(owner ? owner->m_number : 0));
    int choice = TakeFirst(LoginWindows::passwordAnswers, static_cast<int>(IDCANCEL));
    // A typed password is used up only on OK; after a cancel it is still there for the next
    // dialog.
    if (choice == IDOK) {
      std::string typed = TakeFirst(LoginWindows::typedPasswords, std::string("typed"));
      std::snprintf(answer->password, sizeof answer->password, "%s", typed.c_str());
      answer->savePassword = 1;
    }
    return choice;
  };
  ops.RunConnectionLostDialog = [](int*) {
    ++LoginWindows::lostDialogs;
    return TakeFirst(LoginWindows::lostDialogAnswers, 0);
  };
  ops.RunLinkTextDialog = [](int caption, int text, const char* linkCaption, const char* link) {
    LoginWindows::linkBoxes.push_back({caption, text});
    // Null texts count as empty, so the caption "More" without a link is noted as "More|".
    LoginWindows::links.push_back(std::string(linkCaption ? linkCaption : "") + "|" + (link ? link : ""));
    return static_cast<int>(IDCANCEL);
  };
  ops.MessageBoxById = [](int text, int, UINT) {
    LoginWindows::messageBoxes.push_back(text);
    return static_cast<int>(IDOK);
  };
  ops.MakeOneShotNote = [](BCContact*, int notice, int, int, int) {
    LoginWindows::lostNotes.push_back(notice);
    return MadeWindow();
  };
  m_beforeLogin = InstallUiDialogOps(ops);
  BCAccountOps makers = AccountOps();
  // The preferences are seen asked for at their page, not made.
  makers.MakePrefsDialog = [](int page) {
    LoginWindows::preferencePages.push_back(page);
    return static_cast<CWnd*>(nullptr);
  };
  m_beforeLoginMakers = InstallAccountOps(makers);
  m_main = std::make_unique<BCMainWnd>();
  ASSERT_TRUE(m_main->CreateMain());
  g_MainWnd = m_main.get();
  // Every status display code is noted on its way to the main window.
  static void (*s_show)(int) = nullptr;
  BCMainWindowOps mainOps = MainWindowOps();
  // The real function must be saved before the entry is replaced, or the wrapper would end up
  // calling itself. It is kept in a static because the wrapper captures nothing.
  s_show = mainOps.ShowStatus;
  mainOps.ShowStatus = [](int code) {
    LoginWindows::statuses.push_back(code);
    s_show(code);
  };
  InstallMainWindowOps(mainOps);
}

// Undoes SetUp from the top layer down: pending messages first, while the main window can still
// take them, then the window, this fixture's tables and the core. The connection globals come
// last, so that values left by the core's teardown are cleared too.
void LoginFixture::TearDown() {
  Pump();
  g_MainWnd = nullptr;
  if (m_main) m_main->DestroyWindow();
  m_main.reset();
  InstallUiDialogOps(m_beforeLogin);
  InstallAccountOps(m_beforeLoginMakers);
  CoreFixture::TearDown();
  ResetConnectionGlobals();
}

BCOwner* LoginFixture::MakeLoginOwner(DWORD uin, const char* password, std::vector<int> ports) {
  BCOwner* owner = MakeOwner(uin, password);
  // The list is emptied first so that the server indexes count only the test's own entries: ports
  // 4000 and 4001 become entries 0 and 1.
  owner->m_servers.DeleteAll<BCServerEntry>();
  for (int port : ports) owner->m_servers.Add(new BCServerEntry("127.0.0.1", port, -1));
  owner->m_serverIndex = owner->m_attemptStartIndex = 0;
  owner->SetLoginPassword(password);
  g_ConnectionType = CONNECTION_PERMANENT;
  return owner;
}

void LoginFixture::Ready() {
  auto* packet = new BCPacket(SESSION_EVT_READY, 0);
  packet->WriteShort(static_cast<std::int16_t>(g_LoginRequestId));
  packet->WriteInt(0x0100007F);
  OnServerEvent(SESSION_EVT_READY, reinterpret_cast<LPARAM>(packet));
  Pump();
}

void LoginFixture::ConnectFailed() {
  // This event carries the request number itself in lParam, where Ready passes a packet.
  OnServerEvent(SESSION_EVT_CONNECT_FAILED, g_LoginRequestId);
  Pump();
}

void LoginFixture::ListenerUp() {
  // As the sockets thread's report of the listener's port completes it.
  CompleteServerRequest(g_ListenerRequestId, WM_LISTENER_READY, RESULT_DONE);
  Pump();
}

// A negative request number stands for the current log-in's, so a test can pass another one to
// send a reply that does not match. A uin of 0 stands for the current owner's number, and remains
// 0 only when there is no owner.
void LoginFixture::Answer(WORD command, std::vector<BYTE> body, int requestId, DWORD uin) {
  auto* packet = new BCPacket(command, 0);
  if (!body.empty()) packet->WriteBytes(body.data(), static_cast<int>(body.size()));
  packet->m_requestId = static_cast<WORD>(requestId < 0 ? g_LoginCommandId : requestId);
  packet->m_uin = uin ? uin : (g_CurrentOwner ? g_CurrentOwner->m_number : 0);
  OnServerEvent(SESSION_EVT_PACKET, reinterpret_cast<LPARAM>(packet));
  Pump();
}

void LoginFixture::Accept(WORD timeout, short delay) { Answer(90, AcceptBody(0, 0, 0, 0, timeout, delay)); }

// The failure is told by the event code; the packet has no body and serves to name the log-in by
// its request number.
void LoginFixture::FailLogin(WORD code) {
  auto* packet = new BCPacket(CMD_LOGIN, 0);
  packet->m_requestId = g_LoginCommandId;
  OnServerEvent(code, reinterpret_cast<LPARAM>(packet));
  Pump();
}

// The state is checked before each tick, so a connection already under way returns true without
// running any.
bool LoginFixture::TickUntilConnect(int maxTicks) {
  for (int i = 0; i < maxTicks && !IsOnlineOrConnecting(); ++i) {
    CheckMailAndNetwork(kMainTimerMs);
    Pump();
  }
  return IsOnlineOrConnecting() != 0;
}

// Counts the ticks that went from idle to connecting. If four ticks go idle to connecting, stay
// there, fall back to idle and connect again, the result is 2. An attempt that starts and ends
// within one tick is not seen.
int LoginFixture::Ticks(int n) {
  int connects = 0;
  for (int i = 0; i < n; ++i) {
    bool before = IsOnlineOrConnecting();
    CheckMailAndNetwork(kMainTimerMs);
    Pump();
    if (!before && IsOnlineOrConnecting()) ++connects;
  }
  return connects;
}

// The condition is tested after pumping and before the deadline, so even a zero timeout gives it
// one try. The short sleep leaves time for other threads to work.
bool LoginFixture::PumpUntil(const std::function<bool()>& condition, std::chrono::seconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    Pump();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::vector<std::string> LoginFixture::LoginPasswords() {
  std::vector<std::string> out;
  for (const CommandSeen& c : Commands(CMD_LOGIN)) {
    // dword time, dword port, then the password text.
    if (c.data.size() < 10) continue;
    WORD length = c.Word(8);
    // The length word counts the closing zero: "pw" has length 3, needs 13 bytes in all and yields
    // 2 characters. A zero length must be skipped, since length - 1 would turn into a huge size.
    // Commands that are too short add nothing, so the result can be shorter than the list of
    // log-ins.
    if (length == 0 || c.data.size() < 10u + length) continue;
    out.emplace_back(reinterpret_cast<const char*>(c.data.data() + 10), length - 1);
  }
  return out;
}

int LoginFixture::MainStatus() const { return m_main ? m_main->GetStatusCode() : -1; }

Body& Body::Word(WORD w) {
  bytes.push_back(static_cast<BYTE>(w));
  bytes.push_back(static_cast<BYTE>(w >> 8));
  return *this;
}
Body& Body::Dword(DWORD d) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(d >> (8 * i)));
  return *this;
}
Body& Body::Byte(BYTE b) {
  bytes.push_back(b);
  return *this;
}
// Writes the layout LoginPasswords reads: "pw" becomes 03 00 70 77 00, the length including the
// closing zero.
Body& Body::Text(const std::string& text) {
  Word(static_cast<WORD>(text.size() + 1));
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0);
  return *this;
}

// The fixed part is one dword and ten words, 24 bytes. A negative groups or lastByte leaves that
// field out altogether instead of writing a zero, so the body can also end at 24 or 26 bytes.
// Giving lastByte without groups puts it where groups would have begun.
std::vector<BYTE> AcceptBody(WORD servers, WORD announcements, WORD externals, WORD texts, WORD timeout, short delay,
                             int groups, int lastByte) {
  Body b;
  b.Dword(0x0100007F).Word(servers).Word(announcements).Word(externals).Word(texts).Word(timeout);
  b.Word(static_cast<WORD>(delay)).Word(45).Word(5).Word(10).Word(5);
  if (groups >= 0) b.Word(static_cast<WORD>(groups));
  if (lastByte >= 0) b.Byte(static_cast<BYTE>(lastByte));
  return b.bytes;
}

}  // namespace coretest
