#pragma once
// BCChatConnection: an established chat link. It reads the peer's unframed
// character stream (text bytes and control codes with fixed arguments) and
// acts on the participant at its end, and it writes the local user's.
#include <vector>

#include "net/BCTcpSocket.h"
#include "peer/BCChatCodes.h"
#include "peer/BCChatLink.h"

// Room for the bytes of one read; a command waiting for its arguments is
// kept at the front (the longest, code 16, is far shorter).
constexpr int CHAT_RECEIVE_BUFFER = 4096;
constexpr int CHAT_SEND_BUFFER = 200;

class BCChatConnection : public BCTcpSocket, public BCChatLink {
 public:
  // Connected from the start; it takes over a handshake's socket with
  // AttachSocket. The address stays the participant's.
  BCChatConnection(BCChatSession* session, BCChatParticipant* participant, UINT message, HWND window,
                   BCConnectionSettings* settings);

  void OnReceive(int error) override;
  void OnClose(int error) override;
  void OnSent(DWORD tag, int error) override;
  void SendKeepAlive() override;
  void OnClosed(int) override {}
  void OnConnected(int) override {}
  void OnPacket(int) override {}

  // Takes the socket handle: reads, writes and closes are selected, Nagle's
  // wait is off and the send buffer small, so that keys go out at once.
  void AttachSocket(SOCKET handle);

  // Reads one command whose code is at data[0] of n bytes: the bytes it
  // took, 0 when it waits for more, -1 when it cannot be read.
  int ReadCommand(const BYTE* data, int n);
  // Takes n bytes as if they had been received.
  void Feed(const BYTE* data, int n);
  // Parses n bytes (the stream parser without the socket): how many bytes
  // are left unparsed at the end, -1 when the link must end.
  int Parse(const BYTE* data, int n);

  void SendTextColour(COLORREF colour);
  void SendBackColour(COLORREF colour);
  void SendKickRequest(DWORD uin);
  void SendFocusOn();
  void SendFocusOff();
  void SendVoteFor(DWORD uin);
  void SendVoteAgainst(DWORD uin);
  void SendBeep();
  void SendKicked(DWORD uin, BYTE votesFor, BYTE votesAgainst);
  void SendLeave();
  void SendCode12();
  void SendYouAreKicked(BYTE votesFor, BYTE votesAgainst);
  void SendNotKicked(DWORD uin, BYTE votesFor, BYTE votesAgainst);
  void SendFont(const char* face, BYTE charset, BYTE pitch);
  void SendEffects(DWORD effects);
  void SendFontHeight(DWORD points);
  void SendText(const char* text);
  void SendKey(BYTE key, int count);

  bool PeerKnowsFonts() const;

 private:
  // Parses the kept bytes and the received ones behind them; false when
  // the link ended.
  bool Digest(int received);
  void RunCommand(const BYTE* data);
  void PostResult(WPARAM event, const BYTE* args);
  void Queue(DWORD tag = CHAT_TAG_PLAIN);
  void SendCodeWithUin(BYTE code, DWORD uin);
  // Drops the participant and ends the link as a protocol error.
  void ProtocolError();

  std::vector<BYTE> m_buffer;
  int m_kept = 0;
};
