#pragma once
// BCChatHandshake: the framed exchange that brings a link into a chat. A
// joiner connects to a host or to a listed member and says hello; the host
// answers with its details and its members, to whom the joiner then
// connects itself; an accepting side reads the joiner's hello and details.
#include <cstdint>
#include <vector>

#include "net/BCTcpSocket.h"
#include "peer/BCChatLink.h"

class BCChatHandshake : public BCTcpSocket, public BCChatLink {
 public:
  // Outgoing, in CHAT_HS_TO_HOST or CHAT_HS_TO_MEMBER; the address stays
  // the participant's.
  BCChatHandshake(BCChatSession* session, BCChatParticipant* participant, int state, UINT message, HWND window,
                  BCConnectionSettings* settings);
  // Accepted, in CHAT_HS_ACCEPTED; takes the peer record until
  // AcceptParticipant gives it to the participant.
  BCChatHandshake(BCConnectionSettings* settings, BCPeerAddress* peer, UINT message, HWND window);

  void OnClosed(int error) override;
  void OnConnected(int code) override;
  void OnSent(DWORD tag, int error) override;
  void OnPacket(int error) override;
  void SendKeepAlive() override {}
  using BCTcpSocket::OnReceive;

  // The accepted link's participant, over its peer record, linked both ways.
  BCChatParticipant* AcceptParticipant(BCChatSession* session);
  // Gives up the socket handle for the connection that follows.
  SOCKET GiveUpSocket();

  int GetHandshakeState() const { return m_handshakeState; }

  // The frame in the receive stream, by state.
  void OnReceive();
  void SendHello(int code);
  void OnHello();
  void OnHostReply();
  void OnJoinerDetails();
  void OnPeerDetails();
  void ReadReply();
  void ReadDetails();
  // The entries, each as a new participant (the caller owns them).
  std::vector<BCChatParticipant*> ReadParticipantList();

 private:
  void WriteReply(int helloLevel, std::int32_t secondDword);
  void WriteDetails();
  void WriteParticipantList();
  void WriteEntry(const BCChatParticipant* p, bool full);
  void SendOwnDetails();
  void TakeAddressFromSocket();
  // The link ends: reset and CHAT_EVT_LINK_CLOSED.
  void Refuse(const char* why);
  bool IsRefusedEntry(const BCPeerAddress& a) const;

  int m_handshakeState;
};
