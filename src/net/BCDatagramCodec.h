#pragma once
// The check code and scrambling of server datagrams. The session's server
// socket and the project's server both use these functions, so the table T,
// the multiplier M and the bit rearrangement R below are fixed for good:
// changing any of them breaks every client and server already built.
//
// Client datagram: 24-byte header (version, 0, 0, UIN, session id, command,
// sequence, request id, check) then the data, everything from offset 10 on
// scrambled. Server datagram: 21-byte header (version, reserved byte, session
// id, command, sequence, request id, UIN, check) then the data, not scrambled.
#include <cstddef>

#include "platform/kernel/WinTypes.h"

constexpr std::size_t CLIENT_HEADER_SIZE = 24;
constexpr std::size_t SERVER_HEADER_SIZE = 21;
constexpr std::size_t MAX_CLIENT_DATAGRAM = 507;
constexpr std::size_t CLIENT_CHECK_OFFSET = 20;
constexpr std::size_t SERVER_CHECK_OFFSET = 17;
constexpr std::size_t SCRAMBLE_START = 10;
// The smallest datagram that carries a check code: the header and one byte.
constexpr std::size_t MIN_CLIENT_DATAGRAM = CLIENT_HEADER_SIZE + 1;

// T: a permutation of 0..255. The check code draws one entry at a random
// index and sends its complement; the scrambling adds one entry, read as a
// signed byte, to the key of each 32-bit word.
extern const BYTE g_CheckTable[256];

// M: multiplies the datagram length in the scrambling key K = n * M + C.
constexpr DWORD SCRAMBLE_MULTIPLIER = 0x2F6B4C1Du;

// R: bit i of the check code moves to bit (7 * i + 3) mod 32 in the value
// stored in an outgoing datagram. RestoreCheck is its inverse.
DWORD RearrangeCheck(DWORD check);
DWORD RestoreCheck(DWORD stored);

// X: the bytes at offsets 8, 4, 2 and 6, from the highest byte down.
// The datagram must hold at least 9 bytes.
DWORD CheckSeed(const BYTE* datagram);

// The position the check code samples, from a random draw: a byte of the
// data for datagrams up to 280 bytes. Needs n >= MIN_CLIENT_DATAGRAM.
BYTE CheckPositionFor(std::size_t n, unsigned draw);

// C for a client datagram of n bytes whose check field holds 0, sampling the
// byte at position (p < n) and the table entry k.
DWORD ClientCheckCode(const BYTE* datagram, std::size_t n, BYTE p, BYTE k);

// XORs every 32-bit word from offset 10 with n * M + C + T[i mod 256];
// bytes past the end of the datagram are neither read nor written.
void ScrambleDatagram(BYTE* datagram, std::size_t n, DWORD check);

// Check code, scrambling and the rearranged check field of an outgoing
// client datagram, in that order. False (datagram untouched) when n is below
// MIN_CLIENT_DATAGRAM or p is not inside the datagram.
bool EncodeClientDatagram(BYTE* datagram, std::size_t n, BYTE p, BYTE k);

// The server's side: undoes the scrambling in place, stores the check code
// in its field and tests it. False when the datagram is too short or the
// check code is wrong (the bytes are then unscrambled but not to be trusted).
bool DecodeClientDatagram(BYTE* datagram, std::size_t n);

// C for a server datagram of n bytes, sampling position p (outside the check
// field, p < n) and table entry k. The caller stores it at offset 17.
DWORD ServerCheckCode(const BYTE* datagram, std::size_t n, BYTE p, BYTE k);

// The client's acceptance test of a server datagram's check code. A sampled
// position beyond the datagram fails the test.
bool TestServerCheckCode(const BYTE* datagram, std::size_t n);
