#pragma once
// BCPeerConnections: the user-interface thread's handle on the direct
// connections. It starts and stops the sockets thread, numbers the requests
// (-1 down to -32767, then -1 again) and builds every peer packet, which it
// posts to the Sockets Window. What happens comes back to the UI window
// given to Start as WM_PEER_EVENT, WM_CLIENT_REGISTRY and
// WM_MAIL_CHECK_RESULT (BCPeerCodes.h); their packets belong to the receiver.
//
// The own values of a packet come from the current owner (g_CurrentOwner),
// or from the owner given to SetOwner.
#include "data/BCPacket.h"
#include "net/BCPeerCodes.h"

class BCContact;
class BCExternalApp;
class BCOwner;
class BCPtrVector;
class BCSocketsThread;
struct BCConnectionSettings;

class BCPeerConnections {
 public:
  BCPeerConnections() = default;
  ~BCPeerConnections();
  BCPeerConnections(const BCPeerConnections&) = delete;
  BCPeerConnections& operator=(const BCPeerConnections&) = delete;

  // Starts the sockets thread and hands it the settings: the Sockets
  // Window's answer (the listening port in network order, 0 when none was
  // opened, -1 when the settings say not to listen, as with connection byte
  // 5), or 0 when the thread could not be made.
  int Start(HWND uiWindow, BCConnectionSettings* settings);
  void SetOwnUin();
  // The listener's request: answered with PEER_EVT_LISTENING {id, port}.
  short Configure(DWORD uin, DWORD ip, DWORD realIp, int preferredPort, int useGivenIp, BYTE connection,
                  int firewallTimeout, int firstFirewallPort, int lastFirewallPort, int socksPort,
                  DWORD proxyAddress, BYTE socksVersion, BYTE socksAuthentication, const char* socksUser,
                  const char* socksPassword);
  short PostRequest(BCPacket* packet, WPARAM code, int appendId);
  short PostReply(BCPacket* packet, short id);
  void CancelRequest(short id);
  void CloseUserConnections(const BCContact* contact);
  void PostClose(int closeListener);
  void CloseAll() { PostClose(1); }
  void StopThread();
  short StartMailCheck(const char* server, const char* user, const char* password, int option);
  int CancelMailCheck();
  // 1 when a connected connection to the UIN exists (asked synchronously).
  int FindConnection(DWORD uin) const;

  // Packet operations.
  BCPeerPacket* MakePacket(DWORD peerUin, int eventType, const char* text, DWORD flags, WORD command) const;
  BCPeerPacket* MakePacketFor(const BCContact* contact, int eventType, const char* text, DWORD flags,
                              WORD command) const;
  DWORD StatusToEventFlags(DWORD flags) const;
  DWORD AddStatusFlags(const BCContact* contact, DWORD flags) const;

  // Builders: each answers the request id it used.
  short SendEventPacket(const BCContact* contact, int type, const char* text, DWORD flags);
  short SendEvent(const BCContact* contact, int type, const char* text, DWORD flags);
  short SendContactsEvent(const BCContact* contact, int type, const char* text, DWORD flags);
  short SendPhoneRequest(const BCContact* contact, const char* text, DWORD flags);
  short RequestPhoneDetails(const BCContact* contact, DWORD flags);
  short SendFileRequest(const BCContact* contact, const char* text, const char* fileNames, int totalSize,
                        DWORD flags);
  short SendChatRequest(const BCContact* contact, const char* text, int port, const char* chatName,
                        int hostPort, DWORD flags);
  short SendExternalAppRequest(const BCContact* contact, const char* text, const BCExternalApp* definition,
                               const BCPtrVector* args, int packetValue, DWORD flags, const char* paramText,
                               int storedValue, int eventType);
  short SendEventReply(DWORD peerUin, int type, const char* text, DWORD status, short requestId);
  short SendPeerInfoReply(DWORD peerUin, const char* text, DWORD status, short requestId);
  short ReplyChatRequest(DWORD peerUin, const char* text, const char* chatName, DWORD status, short requestId,
                         int port, int hostPort);
  short ReplyFileRequest(DWORD peerUin, const char* text, DWORD status, short requestId, int port, int second);
  short ReplyExternalAppRequest(DWORD peerUin, const char* text, const char* appName, DWORD status,
                                short requestId, const char* paramText, int packetValue, int eventType);
  short ReplyPhoneRequest(DWORD peerUin, short requestId, const char* text, DWORD flags);
  // Deletes the locations of the list afterwards.
  short SendPhoneDetails(const BCContact* contact, BCPtrVector* locations, DWORD flags, short requestId,
                         const char* text, int noDetails);
  short SendHoldReply(DWORD peerUin, int type, const char* text, DWORD status, short requestId);
  short CancelChatRequest(DWORD peerUin, short requestId);
  short CancelFileRequest(DWORD peerUin, short requestId);
  short CancelPhoneRequest(DWORD peerUin, short requestId);
  short CancelExternalAppRequest(DWORD peerUin, short requestId, int eventType);

  HWND GetWindow() const { return m_window; }
  BCSocketsThread* GetThread() const { return m_thread; }
  // The id the next request will get.
  short PeekRequestId() const { return m_counter; }
  int IsStarted() const { return m_started; }
  // Set by the user interface when the listening port of its configure
  // request is reported.
  void SetStarted(int started) { m_started = started; }
  // Uses another owner's values than the current owner's (null: current).
  void SetOwner(const BCOwner* owner) { m_owner = owner; }
  // Uses a Sockets Window made elsewhere (no thread of its own to stop).
  void SetWindow(HWND window) { m_window = window; }

 private:
  const BCOwner* Owner() const;
  void WriteCommon(BCPacket* packet, int eventType, const char* text, DWORD flags) const;
  short NextId();
  // The packet passes to the Sockets Window, or is freed.
  bool Post(UINT message, WPARAM code, BCPacket* packet) const;
  short PostAnswer(BCPacket* packet) { return PostRequest(packet, PEER_REQ_SEND_EXISTING, 0); }

  BCSocketsThread* m_thread = nullptr;
  HWND m_window = nullptr;
  short m_counter = -1;
  int m_started = 0;
  const BCOwner* m_owner = nullptr;
};
