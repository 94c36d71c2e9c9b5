/*
 * Checks a POP3 mailbox as a chain of one command and one reply at a time. ReadLines receives
 * bytes and feeds them to the reply collector; each complete reply goes to OnReply, which picks
 * the next command from m_checkState and moves the state on once that command is queued. The
 * account and the result of the last scan sit in g_box, shared by every checker object, so OnStat
 * can skip a mailbox that has not changed. A check ends in Finish or Fail, which both notify the
 * owner window and close the connection.
 */
#include "integration/BCPop3Socket.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/BCMailHeaders.h"
#include "data/BCUtil.h"
#include "net/BCMailHeader.h"
#include "net/BCPeerCodes.h"
#include "platform/kernel/WinMessages.h"
#include "platform/system/WinTrace.h"

namespace {

constexpr int kReadChunk = 4096;
constexpr size_t kFieldLimit = 511;
constexpr size_t kIdLimit = 199;
// A mailbox whose size grew by at most this much, with the same count,
// is taken as unchanged (a server may add a status line to a message).
constexpr int kUnchangedGrowth = 11;

// What every check of the program shares: the account, and the mailbox as
// the last check left it. Reached on the sockets thread only; the headers
// themselves live in the core's list, under its lock.
struct Mailbox {
  char* user = nullptr;
  char* password = nullptr;
  // The total from the last STAT answer, kept for comparison with the next one.
  int size = 0;
  int current = 0;  // the message being read, from 1
  // Set once the last message's header is stored, cleared when a scan starts and by Quit. OnStat
  // takes the mailbox as unchanged only while this is set.
  int fullScan = 0;
};
Mailbox g_box;

// The old copy is freed before text is duplicated, so text must not be the slot's own string.
void Keep(char** slot, const char* text) {
  std::free(*slot);
  *slot = StrDupOrNull(text);
}

BCMailChecker* CreatePop3Socket(const char* user, const char* password, UINT message, HWND window,
                                BCConnectionSettings* settings, BCPeerAddress* server, int option) {
  return new BCPop3Socket(user, password, message, window, settings, server, option);
}

// Counts the blank after the verb and the CR LF. "USER" costs 4 + 1 + 2 = 7 bytes, so a name of 93
// characters just fits the limit of 100.
bool FitsCommand(const char* verb, const char* text) {
  return std::strlen(verb) + 1 + std::strlen(text ? text : "") + 2 <= kMailCommandLimit;
}

}  // namespace

void InstallMailChecker() {
  BCMailCheckOps ops;
  ops.create = &CreatePop3Socket;
  InstallMailCheckOps(ops);
}

void ResetMailboxState() {
  // Both strings are freed first; overwriting the struct alone would leak them.
  Keep(&g_box.user, nullptr);
  Keep(&g_box.password, nullptr);
  g_box = Mailbox{};
  ResetMailHeaders();
}

int SendMailCommandV(BCPacketSocket* socket, const char* format, va_list values) {
  char line[kMailCommandLimit + 1];
  int length = std::vsnprintf(line, sizeof line - 2, format, values);
  // vsnprintf returns the length the whole text would have had, so a line that was cut short is
  // refused here, not sent truncated.
  if (length < 0 || length + 2 > kMailCommandLimit) return 0;
  if (std::strncmp(line, "PASS ", 5) == 0) {
    TRACE("mail > PASS ****\n");
  } else {
    TRACE("mail > %s\n", line);
  }
  // CR LF replaces the terminating null. From here on line is no C string, which is why it is
  // traced before this.
  std::memcpy(line + length, "\r\n", 2);
  socket->GetSendStream()->WriteBytes(line, length + 2);
  return socket->QueuePacket(0, 0);
}

int ReceiveMailBytes(BCAsyncSocket* socket, char* buffer, int size) {
  int r = socket->Receive(buffer, size, 0);
  // A receive of 0 means the peer closed the connection, while an empty queue shows up as
  // WSAEWOULDBLOCK; the two are mapped to -1 and 0 for the caller.
  if (r == 0) return -1;
  if (r < 0) return g_SocketApi.WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
  return r;
}

bool UpdateSeenList(std::vector<std::unique_ptr<BCMailHeader>>& list, int number,
                    std::unique_ptr<BCMailHeader> header) {
  const char* id = header->GetUidl() ? header->GetUidl() : "";
  size_t place = static_cast<size_t>(number - 1);
  for (size_t j = 0; j < list.size(); ++j) {
    const char* known = list[j]->GetUidl() ? list[j]->GetUidl() : "";
    if (std::strcmp(known, id) != 0) continue;
    // With ids A, B, C, D and message 2 carrying C, place is 1 and j is 2: B is erased and C
    // becomes the second entry. An id found at or before its place leaves the list as it is.
    if (j > place) list.erase(list.begin() + static_cast<std::ptrdiff_t>(place), list.begin() + static_cast<std::ptrdiff_t>(j));
    return false;
  }
  if (list.size() > place) list.resize(place);
  list.push_back(std::move(header));
  return true;
}

// m_lastMode starts as the opposite of option, so a new object's first check, if its option is
// left alone, is not taken as unchanged even though g_box still holds an earlier scan.
BCPop3Socket::BCPop3Socket(const char* user, const char* password, UINT message, HWND owner,
                           BCConnectionSettings* settings, BCPeerAddress* server, int option)
    : BCMailChecker(message, owner, settings, server), m_option(option), m_lastMode(!option) {
  Keep(&g_box.user, user);
  Keep(&g_box.password, password);
}

void BCPop3Socket::SetUser(const char* text) { Keep(&g_box.user, text); }
void BCPop3Socket::SetPassword(const char* text) { Keep(&g_box.password, text); }
const char* BCPop3Socket::GetUser() const { return g_box.user; }
const char* BCPop3Socket::GetPassword() const { return g_box.password; }

// Clears only the dialogue. m_option, m_lastMode and g_box stay, since the next check compares
// against them.
void BCPop3Socket::Reset() {
  BCTcpSocket::Reset();
  m_checkState = kGreeting;
  m_reply.Start(false);
  m_setAside.clear();
  m_uidlFlag = 0;
}

int BCPop3Socket::ConnectTo(int keepAlive) {
  // Checked before connecting, so an account that cannot be sent opens no connection. The caller
  // learns of it from the return value; no message is posted.
  if (!FitsCommand("USER", g_box.user) || !FitsCommand("PASS", g_box.password)) {
    TRACE("mail check refused: the user name or password is too long\n");
    m_checkState = kFailed;
    return CONNECT_FAILED;
  }
  return BCMailChecker::ConnectTo(keepAlive);
}

int BCPop3Socket::SendCommand(const char* format, ...) {
  va_list values;
  va_start(values, format);
  int queued = SendMailCommandV(this, format, values);
  va_end(values);
  return queued;
}

void BCPop3Socket::Notify(int code, int value) { PostMessage(m_window, WM_MAIL_CHECK, code, value); }

void BCPop3Socket::OnConnected(int code) {
  if (code != CONNECT_OK) {
    m_checkState = kFailed;
    SendMessage(m_window, WM_MAIL_CHECK, RESULT_NO_NETWORK, 0);
    return;
  }
  // The server speaks first, with its greeting.
  m_checkState = kGreeting;
  m_reply.Start(false);
}

void BCPop3Socket::OnClosed(int) {
  // A close after the check has ended is expected. In other states it broke the dialogue, and the
  // state is reported before it is overwritten.
  if (m_checkState == kDone || m_checkState == kFailed) return;
  Notify(RESULT_NETWORK_ERROR, m_checkState);
  m_checkState = kFailed;
}

void BCPop3Socket::OnSent(DWORD, int) {}

void BCPop3Socket::OnPacket(int) {}

int BCPop3Socket::ReadLines(int error) {
  if (error) return -1;
  char chunk[kReadChunk];
  int r = ReceiveMailBytes(this, chunk, sizeof chunk);
  if (r <= 0) return r;
  if (m_checkState == kFailed) return 1;
  BCPop3Reply::Result result = ReadMultiLine(chunk, r);
  if (result == BCPop3Reply::kMore) return 1;
  OnReply(result == BCPop3Reply::kGood ? 0 : kFailed);
  // OnReply must run first: it reads the collected text and sets the state that tells which reply
  // comes next. Only the answer to TOP spans several lines.
  if (m_checkState != kFailed) m_reply.Start(m_checkState == kTop);
  return 1;
}

BCPop3Reply::Result BCPop3Socket::ReadMultiLine(const char* data, int length) { return m_reply.Feed(data, length); }

void BCPop3Socket::Fail(int value) {
  Notify(RESULT_NETWORK_ERROR, value);
  // Set before Close, so that OnClosed finds a failed check and does not report it a second time.
  m_checkState = kFailed;
  // The server's session goes too; the next check starts afresh.
  Close();
}

// The answer to QUIT is not awaited.
void BCPop3Socket::Finish(int value) {
  Notify(RESULT_MAIL_CHECKED, value);
  SendCommand("QUIT");
  Close();
  m_checkState = kDone;
}

void BCPop3Socket::OnReply(int error) {
  if (error) {
    TRACE("mail check: refused in state %d\n", m_checkState);
    Fail(m_checkState);
    return;
  }
  // The state names the command whose reply has just arrived: in kUser the server has accepted
  // USER, so PASS goes out.
  switch (m_checkState) {
    case kGreeting:
      if (!SendCommand("USER %s", g_box.user ? g_box.user : "")) return Fail(kGreeting);
      m_checkState = kUser;
      break;
    case kUser:
      if (!SendCommand("PASS %s", g_box.password ? g_box.password : "")) return Fail(kFailed);
      m_checkState = kPass;
      break;
    case kPass:
      g_box.current = 0;
      m_newMail = 0;
      if (!SendCommand("STAT")) return Fail(kPass);
      m_checkState = kStat;
      break;
    case kStat:
      OnStat();
      break;
    case kTop:
      OnTop();
      break;
    case kUidl:
      OnUidl();
      break;
    case kDone:
      SendCommand("QUIT");
      Close();
      break;
    default:
      break;
  }
}

void BCPop3Socket::OnStat() {
  int count = 0;
  int size = 0;
  if (!ParsePop3Stat(m_reply.Text(), &count, &size)) {
    TRACE("mail check: a STAT answer without its numbers\n");
    return Fail(kStat);
  }
  // The old count and size are read before the new ones replace them; the comparison below needs
  // both.
  m_previousCount = GetMailCount();
  int oldSize = g_box.size;
  SetMailCount(count);
  g_box.size = size;
  if (count == 0) return Finish(0);
  // After a size of 5000, the same count with 5000 to 5011 is unchanged; 5012, or any smaller
  // size, is not.
  bool unchanged = size >= oldSize && size <= oldSize + kUnchangedGrowth && count == m_previousCount &&
                   g_box.fullScan && m_option == m_lastMode;
  if (unchanged) return Finish(0);
  m_lastMode = m_option;
  Notify(RESULT_PROGRESS, count);
  // This mode reports the bare count, reads no headers and leaves fullScan as it was.
  if (m_option == 0) return Finish(count);
  // Until this scan ends the list is not the whole mailbox: a check that
  // fails half-way must not let the next one take the box as unchanged.
  g_box.fullScan = 0;
  g_box.current = 1;
  RequestHeader();
}

void BCPop3Socket::RequestHeader() {
  if (!SendCommand("TOP %d 0", g_box.current)) return Fail(kFailed);
  m_checkState = kTop;
}

// The TOP text is set aside because ReadLines restarts the collector before the UIDL answer comes.
// If UIDL cannot be queued, the id is taken from the message's own X-UIDL field.
void BCPop3Socket::OnTop() {
  if (SendCommand("UIDL %d", g_box.current)) {
    m_uidlFlag = 1;
    m_setAside = m_reply.Text();
    m_checkState = kUidl;
    return;
  }
  m_uidlFlag = 0;
  AddHeader(FindHeaderField(m_reply.Text(), "X-UIDL:", kIdLimit));
}

// A server that refuses UIDL does not get here: OnReply has already failed the check.
void BCPop3Socket::OnUidl() {
  std::string id;
  if (!ParsePop3Uidl(m_reply.Text(), &id)) {
    TRACE("mail check: a UIDL answer without an id\n");
    return Fail(kUidl);
  }
  m_checkState = kTop;
  AddHeader(id.substr(0, kIdLimit));
}

void BCPop3Socket::AddHeader(const std::string& id) {
  // A reference, not a copy, so the fields must be taken before m_setAside is cleared below.
  const std::string& top = m_uidlFlag ? m_setAside : m_reply.Text();
  auto header = std::make_unique<BCMailHeader>();
  header->SetFrom(FindHeaderField(top, "From:", kFieldLimit).c_str());
  header->SetSubject(FindHeaderField(top, "Subject:", kFieldLimit).c_str());
  header->SetDate(FindHeaderField(top, "Date:", kFieldLimit).c_str());
  header->SetUidl(id.c_str());
  m_setAside.clear();
  m_uidlFlag = 0;
  const int number = g_box.current;
  bool fresh = false;
  EditMailHeaders([&](std::vector<std::unique_ptr<BCMailHeader>>& list) {
    fresh = UpdateSeenList(list, number, std::move(header));
  });
  // Stays set for the rest of the scan. One new message among five makes the final result 5, the
  // whole count, not 1.
  if (fresh) m_newMail = 1;
  const int count = GetMailCount();
  if (number >= count) {
    g_box.fullScan = 1;
    return Finish(m_newMail ? count : 0);
  }
  Notify(RESULT_PROGRESS, count - number);
  ++g_box.current;
  RequestHeader();
}

void BCPop3Socket::Quit() {
  if (m_hSocket != INVALID_SOCKET) SendCommand("QUIT");
  Close();
  // Makes the next check unable to take the mailbox as unchanged.
  g_box.fullScan = 0;
  m_checkState = kDone;
}
