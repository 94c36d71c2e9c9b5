/*
 * Turns a chat link's incoming byte stream into calls on its participant and messages to the chat
 * window, and writes the outgoing codes. OnReceive and Feed both place bytes behind the m_kept
 * bytes already in m_buffer and call Digest, which lets Parse walk them and keeps an unfinished
 * command for the next round. A null m_participant means that reading is over, so it is tested
 * before he is used or the link's end is reported. The senders write one whole command into m_send
 * and finish with Queue.
 */
#include "peer/BCChatConnection.h"

#include <algorithm>
#include <cstring>

#include "peer/BCChatCodes.h"
#include "peer/BCChatParticipant.h"
#include "platform/kernel/WinMessages.h"
#include "platform/system/WinTrace.h"

namespace {

// Argument bytes of codes 0 to 18; code 16's are its least (a one-byte
// face with its length word, then two bytes), code 13 takes none.
constexpr int kArgumentSize[CHAT_FIRST_TEXT_BYTE] = {4, 4, 4, 0, 0, 4, 4, 0, 0, 6, 0, 0, 0, 0, 2, 6, 4, 4, 4};
constexpr int kFaceHeader = 2;
constexpr int kFaceTrailer = 2;

// Copied byte by byte because arguments follow text of any length and so may lie at an unaligned
// address.
DWORD Dword(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, 4);
  return v;
}

WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

}  // namespace

BCChatConnection::BCChatConnection(BCChatSession* session, BCChatParticipant* participant, UINT message, HWND window,
                                   BCConnectionSettings* settings)
    : BCTcpSocket(settings, participant ? participant->GetAddress() : nullptr, message, window),
      BCChatLink(session, participant, window),
      m_buffer(CHAT_RECEIVE_BUFFER) {
  m_state = SOCKET_STATE_CONNECTED;
  m_keepAlive = 1;
}

// TCP_NODELAY turns off the gathering of small writes, so that a single typed character leaves
// without waiting for more. The connected state is needed here too: OnClose ignores a link that is
// not in it.
void BCChatConnection::AttachSocket(SOCKET handle) {
  Attach(handle, FD_READ | FD_WRITE | FD_CLOSE);
  int on = 1;
  g_SocketApi.setsockopt(m_hSocket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  int size = CHAT_SEND_BUFFER;
  g_SocketApi.setsockopt(m_hSocket, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size), sizeof size);
  m_state = SOCKET_STATE_CONNECTED;
}

// Guards codes 16 to 18 in both directions: Parse skips them from an older peer, and the font
// senders stay silent towards one. A missing participant or address counts as an older peer.
bool BCChatConnection::PeerKnowsFonts() const {
  return m_participant && m_participant->GetAddress() &&
         m_participant->GetAddress()->m_protocolVersion >= CHAT_DETAILS_VERSION;
}

// --- reading -----------------------------------------------------------------------

void BCChatConnection::OnReceive(int error) {
  if (error || m_hSocket == INVALID_SOCKET) return;
  for (;;) {
    // Appends behind the kept bytes. These number 36 at most, one short of the longest command: 1
    // code byte, 2 of length, 32 of face and 2 trailing.
    int r = Receive(m_buffer.data() + m_kept, CHAT_RECEIVE_BUFFER - m_kept, 0);
    if (r <= 0) return;  // would block, or the close event follows
    if (!Digest(r)) return;
  }
}

// Takes bytes that were not read from the socket here through the same path, in pieces that fit
// the space left in m_buffer. The rest is dropped once Digest reports an unreadable stream.
void BCChatConnection::Feed(const BYTE* data, int n) {
  while (n > 0) {
    int take = std::min(n, CHAT_RECEIVE_BUFFER - m_kept);
    std::memcpy(m_buffer.data() + m_kept, data, static_cast<size_t>(take));
    if (!Digest(take)) return;
    data += take;
    n -= take;
  }
}

// Expects the new bytes to be in m_buffer at m_kept already. Returns false only after
// ProtocolError has closed the link, so the callers must stop then.
bool BCChatConnection::Digest(int received) {
  if (!m_participant) {
    m_kept = 0;  // after code 11 nothing more is read
    return true;
  }
  int total = m_kept + received;
  int left = Parse(m_buffer.data(), total);
  if (left < 0) {
    ProtocolError();
    return false;
  }
  if (!m_participant) left = 0;
  // Moves the unfinished tail to the front: with total 10 and left 3, bytes 7 to 9 go to 0 to 2.
  // When left equals total the tail is at the front already.
  if (left > 0 && left < total) std::memmove(m_buffer.data(), m_buffer.data() + total - left, static_cast<size_t>(left));
  m_kept = left;
  return true;
}

// Returns the number of unread bytes at the end, 0 when all is done, or -1 for an unreadable
// stream. For the four bytes 65, 0, 1, 2 it puts the character 65, finds that code 0 needs five
// bytes where three remain, and returns 3.
int BCChatConnection::Parse(const BYTE* data, int n) {
  int at = 0;
  while (at < n && m_participant) {
    BYTE b = data[at];
    if (b >= CHAT_FIRST_TEXT_BYTE) {
      m_participant->PutChar(b, 1);
      ++at;
      continue;
    }
    if (b >= CHAT_CODE_FONT_FACE && !PeerKnowsFonts()) {
      ++at;  // an old peer's byte, not a command
      continue;
    }
    int used = ReadCommand(data + at, n - at);
    if (used < 0) return -1;
    if (used == 0) return n - at;
    at += used;
  }
  return 0;
}

// Returns the bytes used, 0 when the command is still incomplete, or -1 when it cannot be valid.
// The code must be below CHAT_FIRST_TEXT_BYTE, since it indexes kArgumentSize.
int BCChatConnection::ReadCommand(const BYTE* data, int n) {
  BYTE code = data[0];
  switch (code) {
    case CHAT_CODE_FOCUS_ON:
      m_participant->SetFocusOn();
      return 1;
    case CHAT_CODE_FOCUS_OFF:
      m_participant->SetFocusOff();
      return 1;
    case CHAT_CODE_BEEP:
      m_participant->Beep();
      return 1;
    case CHAT_CODE_BACKSPACE:
      m_participant->Backspace();
      return 1;
    case CHAT_CODE_NEW_LINE:
      m_participant->NewLine();
      return 1;
    case CHAT_CODE_KEEPALIVE:
      return 1;
    case CHAT_CODE_LEAVE: {
      // The link stops reading for him; the window ends it.
      BCChatParticipant* leaving = m_participant;
      // Cleared before the window is told, which ends the loop in Parse and keeps OnClose from
      // reporting the link as closed as well. The event must therefore carry the pointer itself.
      m_participant = nullptr;
      Tell(CHAT_EVT_PARTICIPANT_LEFT, reinterpret_cast<LPARAM>(leaving));
      return 1;
    }
    case CHAT_CODE_WAIT:
      Tell(CHAT_EVT_PARTICIPANT_WAITING);
      return 1;
    default:
      break;
  }
  int need = 1 + kArgumentSize[code];
  if (code == CHAT_CODE_FONT_FACE) {
    if (n < 1 + kFaceHeader) return 0;
    int length = Word(data + 1);
    // A face that cannot be a face would hold the parser for good.
    if (length < 1 || length > CHAT_FACE_LIMIT) return -1;
    // The length counts the closing NUL: "Arial" has length 6, so the command takes 1 + 2 + 6 + 2
    // = 11 bytes.
    need = 1 + kFaceHeader + length + kFaceTrailer;
  }
  // Nothing has been carried out yet, so the command can be read again from its code byte when
  // more has arrived.
  if (n < need) return 0;
  RunCommand(data);
  return need;
}

// Relies on ReadCommand having checked that every argument byte is present. In votes and kick
// requests only the target comes from the stream; the sender is the UIN of this link's
// participant.
void BCChatConnection::RunCommand(const BYTE* data) {
  const BYTE* args = data + 1;
  DWORD sender = m_participant->GetUin();
  switch (data[0]) {
    case CHAT_CODE_TEXT_COLOUR:
      m_participant->SetTextColour(Dword(args));
      break;
    case CHAT_CODE_BACK_COLOUR:
      m_participant->SetBackColour(Dword(args));
      break;
    case CHAT_CODE_KICK_REQUEST:
      Post(WM_CHAT_KICK_VOTE_REQUEST, sender, static_cast<LPARAM>(Dword(args)));
      break;
    case CHAT_CODE_VOTE_FOR:
      Post(WM_CHAT_KICK_VOTE_FOR, sender, static_cast<LPARAM>(Dword(args)));
      break;
    case CHAT_CODE_VOTE_AGAINST:
      Post(WM_CHAT_KICK_VOTE_AGAINST, sender, static_cast<LPARAM>(Dword(args)));
      break;
    case CHAT_CODE_USER_KICKED:
      PostResult(CHAT_EVT_USER_KICKED, args);
      break;
    case CHAT_CODE_YOU_WERE_KICKED:
      // Packs both counts into one value, votes for in the low byte: 3 for and 2 against give
      // 0x0203.
      Post(WM_CHAT_LINK_EVENT, CHAT_EVT_YOU_WERE_KICKED, static_cast<LPARAM>(args[1] << 16 | args[0]));
      break;
    case CHAT_CODE_NOT_KICKED:
      PostResult(CHAT_EVT_NOT_KICKED, args);
      break;
    case CHAT_CODE_FONT_FACE: {
      int length = Word(args);
      char face[CHAT_FACE_LIMIT + 1] = {};
      std::memcpy(face, args + kFaceHeader, static_cast<size_t>(length));
      // Ends the string whatever the peer sent as its last byte; a length of at least 1 keeps the
      // index valid.
      face[length - 1] = '\0';
      const BYTE* tail = args + kFaceHeader + length;
      m_participant->SetFont(face, tail[0], tail[1], 1);
      break;
    }
    case CHAT_CODE_FONT_EFFECTS:
      m_participant->SetEffects(Dword(args), 1);
      break;
    case CHAT_CODE_FONT_HEIGHT:
      m_participant->SetFontHeight(static_cast<int>(Dword(args)), 1);
      break;
    default:
      break;
  }
}

// The arguments are the target's UIN in four bytes, then votes for and votes against. A posted
// result belongs to the window, so it is freed here only when posting fails.
void BCChatConnection::PostResult(WPARAM event, const BYTE* args) {
  auto* result = new BCChatVoteResult{m_participant->GetUin(), Dword(args), args[4], args[5]};
  if (!::PostMessage(m_chatWindow, WM_CHAT_LINK_EVENT, event, reinterpret_cast<LPARAM>(result))) delete result;
}

void BCChatConnection::ProtocolError() {
  TRACE("Chat stream of %u unreadable: link ended\n", static_cast<unsigned>(GetPeerUin()));
  m_kept = 0;
  Close();
  // Makes a later OnClose return at once.
  m_state = SOCKET_STATE_IDLE;
  if (m_participant) Tell(CHAT_EVT_LINK_CLOSED);
}

void BCChatConnection::OnClose(int) {
  if (m_state != SOCKET_STATE_CONNECTED) return;
  // Must come before the report: a leave code among these last bytes clears m_participant, and the
  // window then gets that event without a closed link on top.
  OnReceive(0);  // what the peer sent before it closed
  m_state = SOCKET_STATE_IDLE;
  if (m_participant) Tell(CHAT_EVT_LINK_CLOSED);
}

// Finishes what SendCode12 and SendYouAreKicked start: their last bytes have to be out before the
// window hears that the participant left.
void BCChatConnection::OnSent(DWORD tag, int error) {
  if (tag == CHAT_TAG_LAST && !error && m_participant) Tell(CHAT_EVT_PARTICIPANT_LEFT);
}

// --- writing -----------------------------------------------------------------------

void BCChatConnection::Queue(DWORD tag) {
  if (m_hSocket == INVALID_SOCKET) {
    // Without a socket the command just written is taken back, so that it does not stay in front
    // of the next one.
    m_send.Seek(m_queuedMark);
    return;
  }
  QueuePacket(tag, 0);
}

// Writes five bytes, the code and a four-byte value. The value need not be a UIN: colours, effects
// and font heights go the same way.
void BCChatConnection::SendCodeWithUin(BYTE code, DWORD uin) {
  m_send.WriteByte(code);
  m_send.WriteInt(static_cast<std::int32_t>(uin));
  Queue();
}

void BCChatConnection::SendTextColour(COLORREF colour) { SendCodeWithUin(CHAT_CODE_TEXT_COLOUR, colour); }
void BCChatConnection::SendBackColour(COLORREF colour) { SendCodeWithUin(CHAT_CODE_BACK_COLOUR, colour); }
void BCChatConnection::SendKickRequest(DWORD uin) { SendCodeWithUin(CHAT_CODE_KICK_REQUEST, uin); }
void BCChatConnection::SendVoteFor(DWORD uin) { SendCodeWithUin(CHAT_CODE_VOTE_FOR, uin); }
void BCChatConnection::SendVoteAgainst(DWORD uin) { SendCodeWithUin(CHAT_CODE_VOTE_AGAINST, uin); }

void BCChatConnection::SendFocusOn() { SendKey(CHAT_CODE_FOCUS_ON, 1); }
void BCChatConnection::SendFocusOff() { SendKey(CHAT_CODE_FOCUS_OFF, 1); }
void BCChatConnection::SendBeep() { SendKey(CHAT_CODE_BEEP, 1); }
void BCChatConnection::SendKeepAlive() { SendKey(CHAT_CODE_KEEPALIVE, 1); }
void BCChatConnection::SendLeave() { SendKey(CHAT_CODE_LEAVE, 1); }

void BCChatConnection::SendCode12() {
  m_send.WriteByte(CHAT_CODE_WAIT);
  Queue(CHAT_TAG_LAST);
}

void BCChatConnection::SendKicked(DWORD uin, BYTE votesFor, BYTE votesAgainst) {
  m_send.WriteByte(CHAT_CODE_USER_KICKED);
  m_send.WriteInt(static_cast<std::int32_t>(uin));
  m_send.WriteByte(votesFor);
  m_send.WriteByte(votesAgainst);
  Queue();
}

void BCChatConnection::SendYouAreKicked(BYTE votesFor, BYTE votesAgainst) {
  m_send.WriteByte(CHAT_CODE_YOU_WERE_KICKED);
  m_send.WriteByte(votesFor);
  m_send.WriteByte(votesAgainst);
  Queue(CHAT_TAG_LAST);
}

void BCChatConnection::SendNotKicked(DWORD uin, BYTE votesFor, BYTE votesAgainst) {
  m_send.WriteByte(CHAT_CODE_NOT_KICKED);
  m_send.WriteInt(static_cast<std::int32_t>(uin));
  m_send.WriteByte(votesFor);
  m_send.WriteByte(votesAgainst);
  Queue();
}

// An older peer gets nothing, as it does not know the code. The fields must keep the order that
// ReadCommand measures and RunCommand reads: face with its length, charset, pitch.
void BCChatConnection::SendFont(const char* face, BYTE charset, BYTE pitch) {
  if (!PeerKnowsFonts()) return;
  BCChatStyle style;
  style.SetFace(face);
  m_send.WriteByte(CHAT_CODE_FONT_FACE);
  m_send.WriteString(style.face);
  m_send.WriteByte(charset);
  m_send.WriteByte(pitch);
  Queue();
}

void BCChatConnection::SendEffects(DWORD effects) {
  if (PeerKnowsFonts()) SendCodeWithUin(CHAT_CODE_FONT_EFFECTS, effects);
}

void BCChatConnection::SendFontHeight(DWORD points) {
  if (PeerKnowsFonts()) SendCodeWithUin(CHAT_CODE_FONT_HEIGHT, points);
}

// Text travels with no code or length in front; the receiver knows it by byte values from
// CHAT_FIRST_TEXT_BYTE on.
void BCChatConnection::SendText(const char* text) {
  if (!text || !*text) return;
  m_send.WriteBytes(text, static_cast<int>(std::strlen(text)));
  Queue();
}

// Also sends the codes that have no arguments, as a key pressed once. A count of 3 puts the byte
// into the stream three times but queues it as one packet; Escape is never sent.
void BCChatConnection::SendKey(BYTE key, int count) {
  if (key == CHAT_KEY_ESCAPE || count <= 0) return;
  for (int i = 0; i < count; ++i) m_send.WriteByte(key);
  Queue();
}
