/*
 * Turns received bytes into packet fields plus a data buffer, and sets up packets for sending. The
 * parsers check the length, read the little-endian header and pass the rest to SetData, which
 * replaces the buffer. A peer packet also takes a snapshot of both contacts' addresses and
 * versions.
 */
#include "data/BCPacket.h"

#include <cstdlib>
#include <cstring>

#include "data/BCContact.h"

namespace {

WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// Each byte is widened before the shift, so a top byte of 0x80 or more does not run into the sign
// bit of an int.
DWORD Dword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

}  // namespace

BCPacket::BCPacket() = default;

BCPacket::BCPacket(WORD command, WORD sequence) : m_command(command), m_sequence(sequence) {}

BCPacket::BCPacket(const BCPacket& other)
    : BCMemoryStream(),
      m_version(other.m_version),
      m_reserved(other.m_reserved),
      m_command(other.m_command),
      m_sequence(other.m_sequence),
      m_sendTime(other.m_sendTime),
      m_tries(other.m_tries),
      m_requestId(other.m_requestId),
      m_uin(other.m_uin),
      m_check(other.m_check) {
  if (other.m_capacity > 0) {
    // The copy gets its own buffer, since SetData frees m_buffer and sharing it would free it
    // twice.
    Grow(other.m_capacity);
    std::memcpy(m_buffer, other.m_buffer, static_cast<size_t>(other.m_capacity));
  }
  m_position = other.m_position;
}

BCPacket::~BCPacket() = default;

// Counts a try and stamps its time together, so m_sendTime belongs to the latest one.
void BCPacket::IncrementTries() {
  ++m_tries;
  m_sendTime.SetNow();
}

void BCPacket::SetTries(WORD tries) {
  m_tries = tries;
  m_sendTime.SetNow();
}

// Version 5: 2 for the version, 5 skipped, 4 for command and sequence, 10 for request id, uin and
// check, 21 in all. Version 3 lacks the 5, giving 16; older ones have only 2 + 4.
int BCPacket::ServerHeaderLength(WORD version) { return version >= 5 ? 21 : version >= 3 ? 16 : 6; }

int BCPacket::ParseServerHeader(const BYTE* bytes, int length) {
  // The test for 2 bytes must come first, as the version is read to find the full length. On
  // failure the packet is unchanged.
  if (!bytes || length < 2 || length < ServerHeaderLength(Word(bytes))) return 0;
  WORD version = Word(bytes);
  const BYTE* p = bytes + 2;
  if (version >= 5) p += 5;  // reserved byte and session id, tested by the receiver
  m_version = version;
  m_command = Word(p);
  m_sequence = Word(p + 2);
  p += 4;
  if (version >= 3) {
    m_requestId = Word(p);
    m_uin = Dword(p + 2);
    m_check = Dword(p + 6);
    p += 10;
  }
  // A version 5 packet of 30 bytes leaves 9 bytes of data.
  SetData(p, length - static_cast<int>(p - bytes));
  return 1;
}

int BCPacket::ParsePeerHeader(const BYTE* bytes, int length) {
  if (!bytes || length < kPeerHeaderLength) return 0;
  m_version = Word(bytes);
  m_command = Word(bytes + 2);
  m_sequence = Word(bytes + 4);
  SetData(bytes + kPeerHeaderLength, length - kPeerHeaderLength);
  return 1;
}

// Frees the old buffer first, so bytes must not point into it. Afterwards the position is at the
// end of the data, or 0 when length is 0 or less.
void BCPacket::SetData(const BYTE* bytes, int length) {
  std::free(m_buffer);
  m_buffer = nullptr;
  m_capacity = 0;
  m_position = 0;
  if (length > 0) {
    Grow(length);
    std::memcpy(m_buffer, bytes, static_cast<size_t>(length));
    m_position = length;
  }
}

BCPeerPacket::BCPeerPacket(DWORD peerUin, WORD command) : BCPacket(command, 0), m_peerUin(peerUin) {}

// Both pointers must be non-null. The values are copied now, so later changes to either contact's
// fields do not reach the packet.
BCPeerPacket::BCPeerPacket(const BCContact* owner, const BCContact* contact, WORD command)
    : BCPacket(command, 0),
      m_peerVersion(contact->m_protocolVersion),
      m_peerVersion2(static_cast<WORD>(contact->m_protocolVersion2)),
      m_peerUin(contact->m_number),
      m_ownUin(owner->m_number),
      m_peerPort(static_cast<DWORD>(contact->m_port)),
      m_ownIp(owner->m_ip),
      m_ownRealIp(owner->m_realIp),
      m_peerIp(contact->m_ip),
      m_peerRealIp(contact->m_realIp),
      m_peerConnection(contact->m_connection) {}
