#pragma once
// BCPacket: the one message object: a memory stream holding a packet's data
// plus the header fields that the server and peer protocols carry outside
// it. Used for server commands and replies, requests between threads and
// peer packets. ParseServerHeader and ParsePeerHeader take a received packet
// apart; after them the stream holds exactly the received data, written
// (Tell gives its length; Seek(0) before reading), so that a read past the
// data fails with ZCException.
// BCPeerPacket adds the routing addresses of a direct send.
#include <cstdint>

#include "data/BCMemoryStream.h"
#include "data/BCTime.h"

class BCContact;

class BCPacket : public BCMemoryStream {
 public:
  BCPacket();  // for receiving
  BCPacket(WORD command, WORD sequence);
  BCPacket(const BCPacket& other);
  BCPacket& operator=(const BCPacket&) = delete;
  ~BCPacket() override;

  void IncrementTries();
  void SetTries(WORD tries);

  // 1 when the bytes held a whole header; 0 (nothing changed) when shorter.
  int ParseServerHeader(const BYTE* bytes, int length);
  int ParsePeerHeader(const BYTE* bytes, int length);

  // Header length of a server packet of that version.
  static int ServerHeaderLength(WORD version);
  static constexpr int kPeerHeaderLength = 6;

  WORD m_version = 5;
  WORD m_reserved = 0;
  WORD m_command = 0;
  WORD m_sequence = 0;
  BCTime m_sendTime;
  WORD m_tries = 0;
  WORD m_requestId = 0;
  DWORD m_uin = 0;
  DWORD m_check = 0;

 protected:
  // The stream becomes exactly the given bytes, positioned after them.
  void SetData(const BYTE* bytes, int length);
};

class BCPeerPacket : public BCPacket {
 public:
  BCPeerPacket(DWORD peerUin, WORD command);
  BCPeerPacket(const BCContact* owner, const BCContact* contact, WORD command);

  WORD m_peerVersion = 0;
  WORD m_peerVersion2 = 0;
  DWORD m_peerUin = 0;
  DWORD m_ownUin = 0;
  DWORD m_peerPort = 0;
  DWORD m_ownIp = 0;
  DWORD m_ownRealIp = 0;
  DWORD m_peerIp = 0;
  DWORD m_peerRealIp = 0;
  DWORD m_peerConnection = 0;
};
