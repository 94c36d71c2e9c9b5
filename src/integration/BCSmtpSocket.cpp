/*
 * Runs one SMTP dialogue as a state machine: m_dialogue names the step whose reply is awaited.
 * ReadReply appends received bytes to m_buffer, ReadSmtpReply cuts whole replies off it, and
 * OnReply checks each code, queues the next command and moves the state on. SetMail has to come
 * before the connection, since the commands and the body are built from its copies as the replies
 * arrive. Each way out sets kFinished or kSent, and that is what keeps a mail from being reported
 * twice.
 */
#include "integration/BCSmtpSocket.h"

#include <unistd.h>

#include <cctype>
#include <cstdarg>

#include "core/BCResults.h"
#include "integration/BCPop3Socket.h"
#include "platform/system/WinTrace.h"

namespace {

constexpr size_t kLineLimit = 4096;
constexpr int kReadChunk = 4096;
constexpr int kCodeLength = 3;

bool IsCode(const std::string& line) {
  // The casts matter because isdigit is undefined for negative values, which a plain char above
  // 127 can be.
  return line.size() >= kCodeLength && std::isdigit(static_cast<unsigned char>(line[0])) &&
         std::isdigit(static_cast<unsigned char>(line[1])) && std::isdigit(static_cast<unsigned char>(line[2]));
}

std::string HostName() {
  char name[256] = {};
  // One byte is held back because a cut-off name may arrive without its terminator; the zeroed
  // array then still ends it.
  if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
  return name;
}

}  // namespace

// Bytes are erased only once the last line is in, so a partial reply is scanned again from its
// start on the next call. "250-a", "250 b" gives code 250 and removes both lines; "250-a" alone
// gives 0 and stays in the buffer.
int ReadSmtpReply(std::string* buffer, int* code) {
  size_t at = 0;
  for (;;) {
    size_t end = buffer->find('\n', at);
    // The limit counts only the unfinished tail: 4096 bytes still wait for a line end, 4097 are
    // refused.
    if (end == std::string::npos) return buffer->size() - at > kLineLimit ? -1 : 0;
    std::string line = buffer->substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = end + 1;
    if (!IsCode(line)) return -1;
    if (line.size() > kCodeLength && line[kCodeLength] == '-') continue;
    if (line.size() > kCodeLength && line[kCodeLength] != ' ') return -1;
    *code = std::stoi(line.substr(0, kCodeLength));
    buffer->erase(0, at);
    return 1;
  }
}

std::string SmtpData(const std::string& recipient, const std::string& subject, const std::string& body) {
  std::string data = "To: " + recipient + "\r\n";
  if (!subject.empty()) data += "Subject: " + subject + "\r\n";
  data += "\r\n";
  // Starts true so that a dot opening the body is doubled too. The body ".a\nb" becomes "..a", "b"
  // and the lone "." line, each ended by CR LF.
  bool lineStart = true;
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (lineStart && c == '.') data += '.';
    lineStart = false;
    if (c == '\r' || c == '\n') {
      // CR LF counts as one line end; a lone CR or a lone LF is also turned into CR LF.
      if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') ++i;
      data += "\r\n";
      lineStart = true;
      continue;
    }
    data += c;
  }
  // The ending dot must stand on a line of its own, so an unfinished last line is closed first; an
  // empty body needs nothing here.
  if (!lineStart) data += "\r\n";
  return data + ".\r\n";
}

BCSmtpSocket::BCSmtpSocket(UINT message, HWND owner, BCConnectionSettings* settings, BCPeerAddress* server)
    : BCTcpSocket(message, owner, settings, server) {}

void BCSmtpSocket::SetMail(const std::string& sender, const std::string& recipient, const std::string& subject,
                           const std::string& body) {
  m_sender = sender;
  m_recipient = recipient;
  m_subject = subject;
  m_body = body;
}

void BCSmtpSocket::Reset() {
  BCTcpSocket::Reset();
  m_dialogue = kFinished;
  m_buffer.clear();
}

void BCSmtpSocket::Result(int code, int value) { PostMessage(m_window, WM_MAIL_SEND_RESULT, code, value); }

void BCSmtpSocket::Fail(int state) {
  Result(RESULT_NETWORK_ERROR, state);
  // Set before Close, so that an OnClosed that follows posts no second result.
  m_dialogue = kFinished;
  Close();
}

void BCSmtpSocket::OnConnected(int code) {
  if (code != CONNECT_OK) {
    // SendMessage runs the window's handler before it returns, so the state is already final by
    // then.
    m_dialogue = kFinished;
    SendMessage(m_window, WM_MAIL_SEND_RESULT, RESULT_NO_NETWORK, 0);
    return;
  }
  m_buffer.clear();
  m_dialogue = kGreeting;
}

void BCSmtpSocket::OnClosed(int) {
  // In kSent the success has been posted, so a server that hangs up without answering QUIT is no
  // failure.
  if (m_dialogue != kSent && m_dialogue != kFinished) Result(RESULT_NETWORK_ERROR, m_dialogue);
  m_dialogue = kFinished;
}

void BCSmtpSocket::OnSent(DWORD, int) {}

void BCSmtpSocket::OnPacket(int) {}

int BCSmtpSocket::SendCommand(const char* format, ...) {
  va_list values;
  va_start(values, format);
  int queued = SendMailCommandV(this, format, values);
  va_end(values);
  return queued;
}

int BCSmtpSocket::ReadReply(int error) {
  if (error) return -1;
  char chunk[kReadChunk];
  int r = ReceiveMailBytes(this, chunk, sizeof chunk);
  if (r <= 0) return r;
  // Bytes that arrive after the end are read and dropped.
  if (m_dialogue == kFinished) return 1;
  m_buffer.append(chunk, static_cast<size_t>(r));
  int code = 0;
  int read;
  // One chunk can hold several replies, and OnReply can end the dialogue between two of them, so
  // the state is tested before each parse.
  while (m_dialogue != kFinished && (read = ReadSmtpReply(&m_buffer, &code)) != 0) {
    if (read < 0) {
      TRACE("mail send: a malformed reply in state %d\n", m_dialogue);
      Fail(m_dialogue);
      break;
    }
    m_code = code;
    OnReply(code);
  }
  return 1;
}

int BCSmtpSocket::SendBody() {
  // Bypasses SendCommand, whose format string would take a percent sign in the mail for a
  // conversion.
  const std::string data = SmtpData(m_recipient, m_subject, m_body);
  m_send.WriteBytes(data.data(), static_cast<int>(data.size()));
  return QueuePacket(0, 0);
}

// A command is queued only when the code fits, and the state advances only when queuing worked.
// Fail therefore reports the step that was being answered: a 550 to RCPT TO posts
// RESULT_NETWORK_ERROR with 4.
void BCSmtpSocket::OnReply(int code) {
  switch (m_dialogue) {
    case kGreeting:
      if (code != 220 || !SendCommand("HELO %s", HostName().c_str())) return Fail(kGreeting);
      m_dialogue = kHelo;
      return;
    case kHelo:
      if (code != 250 || !SendCommand("MAIL FROM:<%s>", m_sender.c_str())) return Fail(kHelo);
      m_dialogue = kMailFrom;
      return;
    case kMailFrom:
      if (code != 250 || !SendCommand("RCPT TO:<%s>", m_recipient.c_str())) return Fail(kMailFrom);
      m_dialogue = kRcptTo;
      return;
    case kRcptTo:
      // 251 also accepts the recipient: the server will forward the mail.
      if ((code != 250 && code != 251) || !SendCommand("DATA")) return Fail(kRcptTo);
      m_dialogue = kData;
      return;
    case kData:
      if (code != 354 || !SendBody()) return Fail(kData);
      m_dialogue = kDataEnd;
      return;
    case kDataEnd:
      if (code != 250) return Fail(kDataEnd);
      Result(RESULT_OK, kSent);
      m_dialogue = kSent;
      // The mail is already accepted, so the outcome of QUIT is ignored; a reply of whatever code
      // then closes the connection.
      SendCommand("QUIT");
      return;
    case kSent:
      m_dialogue = kFinished;
      Close();
      return;
    default:
      return;
  }
}
