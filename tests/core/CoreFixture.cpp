/*
 * Gives each test a client core whose windows and server are fakes. SetUp clears the core state,
 * installs fakes that record their calls in static lists, and opens a session that has the sink
 * window as its target. Session requests reach SessionSink::OnRequest when messages are pumped,
 * and Commands pumps before it filters what was recorded. TearDown frees the core's globals and
 * the session while the sink window still exists, then puts the saved tables back.
 */
#include "core/CoreFixture.h"

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCCoreState.h"
#include "core/BCOutbox.h"
#include "core/BCOwners.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPacket.h"
#include "data/BCUtil.h"
#include "net/BCServerSession.h"
#include "net/BCSessionCodes.h"
#include "platform/kernel/WinMessages.h"
#include "platform/system/WinRegistry.h"

namespace coretest {

std::vector<NoticeSeen> CoreFixture::s_notices;
int CoreFixture::s_noticeAnswer = 0;
int CoreFixture::s_wizardOpened = 0;
int CoreFixture::s_fetchOpened = 0;
std::vector<DWORD> CoreFixture::s_messageWindows;
std::vector<DWORD> CoreFixture::s_chatWindows;
bool CoreFixture::s_connected = false;

// Reads little-endian, so the bytes 7F 00 00 01 give 0x0100007F. The top byte is cast first
// because a BYTE promotes to int, where a value from 0x80 up shifted by 24 would not fit. The
// caller must make sure that at + 3 lies inside data.
DWORD CommandSeen::Dword(size_t at) const {
  return data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (static_cast<DWORD>(data[at + 3]) << 24);
}
WORD CommandSeen::Word(size_t at) const { return static_cast<WORD>(data[at] | (data[at + 1] << 8)); }

// Replays the recorded bytes through a fresh packet, so that BCPacket's own string reader takes
// the text. The dword and the word in front of the text are read only to step over them.
std::vector<std::string> TextsThroughServer(const std::vector<CommandSeen>& commands) {
  std::vector<std::string> out;
  for (const CommandSeen& c : commands) {
    BCPacket p(c.command, 0);
    p.WriteBytes(c.data.data(), static_cast<int>(c.data.size()));
    p.Seek(0);
    p.ReadInt();
    p.ReadShort();
    char text[64] = {};
    p.ReadStringInto(text, sizeof text);
    out.push_back(text);
  }
  return out;
}

BEGIN_MESSAGE_MAP(SessionSink, CWnd)
  ON_MESSAGE(WM_SESSION_REQUEST, OnRequest)
END_MESSAGE_MAP()

bool OpenSinkSession(SessionSink& sink, int loginState) {
  if (!sink.CreateEx(0, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr)) return false;
  g_Session = new BCServerSession;
  g_Session->SetWindows(sink.m_hWnd, sink.m_hWnd);
  g_Session->SetLoginState(loginState);
  return true;
}

// The session was given the window's handle, so it has to go before the window does.
void CloseSinkSession(SessionSink& sink) {
  delete g_Session;
  g_Session = nullptr;
  sink.DestroyWindow();
}

// The code decides what lParam is: a plain value or a packet that this handler must free. The
// value codes have to be sorted out before the cast, or a number would be deleted as if it were a
// pointer. Only SEND and LOGIN packets are recorded and answered with 1.
LRESULT SessionSink::OnRequest(WPARAM code, LPARAM lParam) {
  if (code == SESSION_REQ_DISCONNECT) disconnects.push_back(lParam);
  // These requests carry a value, the others a packet.
  for (WPARAM value : {SESSION_REQ_START, SESSION_REQ_QUIT, SESSION_REQ_DISCONNECT, SESSION_REQ_KEEPALIVE,
                       SESSION_REQ_PERIODIC, SESSION_REQ_SET_UIN})
    if (code == value) return 0;
  auto* packet = reinterpret_cast<BCPacket*>(lParam);
  if (!packet) return 0;
  if (code != SESSION_REQ_SEND && code != SESSION_REQ_LOGIN) {
    delete packet;
    return 0;
  }
  CommandSeen seen{packet->m_command, {}, packet->m_sequence};
  // The packet's current position serves as its length, so bytes beyond it are not recorded.
  seen.data.assign(packet->GetBuffer(), packet->GetBuffer() + packet->Tell());
  commands.push_back(seen);
  delete packet;
  return 1;
}

void CoreFixture::SetUp() {
  // Whatever an earlier test of this process left behind.
  ResetCoreState();
  platform::ReopenRegistry();
  platform::SeedInstallPaths();
  ReadInstallFolders();
  s_notices.clear();
  s_noticeAnswer = 0;
  s_wizardOpened = 0;
  s_fetchOpened = 0;
  s_messageWindows.clear();
  s_chatWindows.clear();
  s_connected = false;

  // Taken before the first fake goes in, so that TearDown can put back what was there.
  m_previousTables = CoreTables();
  BCUiDialogOps windows;
  windows.MessageBoxById = [](int, int, UINT) { return static_cast<int>(IDOK); };
  windows.CreateModeless = [](CWnd*, UINT) { return TRUE; };
  windows.MakeFetchUserDialog = [](BCContact*, int) {
    ++s_fetchOpened;
    return MadeWindow();
  };
  // A notice is seen as it is made; running it modal marks it so.
  BCMessagingOps makers;
  makers.MakeContactNoticeDialog = [](BCContact* c, int code, HWND) {
    s_notices.push_back({c ? c->m_number : 0u, code, 0});
    return MadeWindow();
  };
  // Marks the newest notice, so a notice must have been made before anything is run modal.
  windows.RunModal = [](CWnd*, UINT) {
    s_notices.back().modal = 1;
    return s_noticeAnswer;
  };
  InstallUiDialogOps(windows);
  BCAccountOps account;
  account.MakeRegistrationWizard = [](BCOwner*, int) {
    ++s_wizardOpened;
    return MadeWindow();
  };
  InstallAccountOps(account);
  makers.MakeSendMessageDialog = [](BCContact* c, BCEventRecord*) {
    s_messageWindows.push_back(c->m_number);
    return MadeWindow();
  };
  makers.MakeSendChatDialog = [](BCContact* c, const char*) {
    s_chatWindows.push_back(c->m_number);
    return MadeWindow();
  };
  InstallMessagingOps(makers);
  BCCoreOps core;
  // The flag is read at each call, so SetConnected takes effect without installing the table
  // again.
  core.IsConnected = [] { return s_connected ? 1 : 0; };
  m_previousCore = InstallCoreOps(core);

  ASSERT_TRUE(OpenSinkSession(m_sink, -1));
}

void CoreFixture::TearDown() {
  FreeControllerGlobals();
  delete g_Session;
  g_Session = nullptr;
  // Delivers what is still queued while the sink window exists, so that OnRequest can free the
  // packets.
  Pump();
  m_sink.DestroyWindow();
  m_previousTables.Install();
  InstallCoreOps(m_previousCore);
  platform::ReopenRegistry();
}

CWnd* CoreFixture::MadeWindow() {
  static CWnd made;
  return &made;
}

BCOwner* CoreFixture::MakeOwner(DWORD uin, const char* password, int securityLevel) {
  auto* owner = new BCOwner(uin);
  owner->SetPassword(password);
  owner->m_savePassword = owner->m_savePasswordAsEntered = 1;
  owner->m_registrationState = 3;
  owner->m_securityLevel = static_cast<BYTE>(securityLevel);
  // FinishRegistration takes no argument, so the owner must be current before it runs.
  g_CurrentOwner = owner;
  FinishRegistration();
  return owner;
}

BCContact* CoreFixture::AddListed(DWORD uin, int kind, const char* nick) {
  auto* contact = new BCContact(kind, uin, nick);
  contact->m_authorization = AUTH_ALWAYS_KEPT;
  InsertContact(contact, 0, 1);
  return contact;
}

// The sink's list is not cleared here, so a second call returns the earlier commands again along
// with the new ones.
std::vector<CommandSeen> CoreFixture::Commands(WORD command) {
  Pump();
  std::vector<CommandSeen> out;
  for (const CommandSeen& c : m_sink.commands)
    if (c.command == command) out.push_back(c);
  return out;
}

// Keeps the faked IsConnected and the session's own log-in state in step; setting just one would
// leave the core with two different answers.
void CoreFixture::SetConnected(bool on) {
  s_connected = on;
  g_Session->SetLoginState(on ? 1 : -1);
}

BCEventRecord* CoreFixture::Queue(BCContact* to, int type, const char* text, int mode) {
  auto* event = new BCEventRecord(type, 0, text);
  AddSendLaterEvent(event, to, mode);
  return event;
}

std::vector<std::string> CoreFixture::Outbox() const {
  std::vector<std::string> out;
  for (int i = 0; g_SendLaterEvents && i < g_SendLaterEvents->GetCount(); ++i)
    out.push_back(static_cast<BCEventRecord*>(g_SendLaterEvents->GetAt(i))->m_text);
  return out;
}

// The first event with that text wins when several share it; null means no match or no outbox.
BCEventRecord* CoreFixture::Find(const char* text) {
  for (int i = 0; g_SendLaterEvents && i < g_SendLaterEvents->GetCount(); ++i) {
    auto* e = static_cast<BCEventRecord*>(g_SendLaterEvents->GetAt(i));
    if (std::string(e->m_text) == text) return e;
  }
  return nullptr;
}

// Also handles messages that are posted while it runs, since it stops only at an empty queue. The
// result is the number of messages dispatched.
int CoreFixture::Pump() {
  int n = 0;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    ++n;
  }
  return n;
}

}  // namespace coretest
