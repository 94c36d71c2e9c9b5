#include "integration/BCPop3Socket.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/BCMailHeaders.h"
#include "data/BCUtil.h"
#include "net/BCPeerCodes.h"
#include "platform/kernel/WinMessages.h"
#include "platform/system/WinTrace.h"

namespace {

constexpr int kReadChunk = 4096;

// One user name and password for every check of the program.
char* g_mailUser = nullptr;
char* g_mailPassword = nullptr;

void Keep(char** slot, const char* text) {
  std::free(*slot);
  *slot = StrDupOrNull(text);
}

BCMailChecker* CreatePop3Socket(const char* user, const char* password, UINT message, HWND window,
                                BCConnectionSettings* settings, BCPeerAddress* server, int option) {
  return new BCPop3Socket(user, password, message, window, settings, server, option);
}

}  // namespace

void InstallMailChecker() {
  BCMailCheckOps ops;
  ops.create = &CreatePop3Socket;
  InstallMailCheckOps(ops);
}

BCPop3Socket::BCPop3Socket(const char* user, const char* password, UINT message, HWND owner,
                           BCConnectionSettings* settings, BCPeerAddress* server, int option)
    : BCMailChecker(message, owner, settings, server), m_option(option) {
  Keep(&g_mailUser, user);
  Keep(&g_mailPassword, password);
}

void BCPop3Socket::SetUser(const char* text) { Keep(&g_mailUser, text); }
void BCPop3Socket::SetPassword(const char* text) { Keep(&g_mailPassword, text); }
const char* BCPop3Socket::GetUser() const { return g_mailUser; }
const char* BCPop3Socket::GetPassword() const { return g_mailPassword; }

void BCPop3Socket::Reset() {
  BCTcpSocket::Reset();
  m_checkState = kGreeting;
}

void BCPop3Socket::OnConnected(int code) {
  if (code != CONNECT_OK) {
    m_checkState = kFailed;
    SendMessage(m_window, WM_MAIL_CHECK, RESULT_NO_NETWORK, 0);
    return;
  }
  // Connected: the server speaks first, with its greeting. The headers of
  // the check before go; this check's are kept through AddMailHeader, under
  // the list's lock, for the mail waiting pane on the other thread.
  ClearMailHeaders();
  SetMailCount(0);
}

void BCPop3Socket::OnClosed(int) {
  if (m_checkState == kDone || m_checkState == kFailed) return;
  PostMessage(m_window, WM_MAIL_CHECK, RESULT_NETWORK_ERROR, m_checkState);
  m_checkState = kFailed;
}

void BCPop3Socket::OnSent(DWORD, int) {}

void BCPop3Socket::OnPacket(int) {}

int BCPop3Socket::ReadFrames(int error) {
  if (error) return -1;
  // Lines are taken off the socket so that it does not report them again;
  // the mailbox dialogue reads them from the receive stream.
  char chunk[kReadChunk];
  int r = Receive(chunk, sizeof chunk, 0);
  if (r == 0) return -1;
  if (r < 0) return g_SocketApi.WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
  return 0;
}

void BCPop3Socket::Quit() {
  static const char kQuit[] = "QUIT\r\n";
  if (m_hSocket != INVALID_SOCKET) {
    m_send.WriteBytes(kQuit, static_cast<int>(std::strlen(kQuit)));
    QueuePacket(0, 0);
  }
  Close();
  m_checkState = kDone;
}
