#pragma once
// Server-side forms of the datagrams: taking a client datagram apart and
// building the datagrams the server sends, with the shared check code.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/BCDatagramCodec.h"

namespace testserver {

using Bytes = std::vector<BYTE>;

// One command as a client sent it, after unscrambling.
struct ClientCommand {
  DWORD uin = 0;
  DWORD sessionId = 0;
  WORD command = 0;
  WORD sequence = 0;
  WORD requestId = 0;
  Bytes data;  // everything after the 24-byte header, padding included
};

// Why a received datagram was not taken.
enum class DatagramFault { None, TooShort, TooLong, WrongVersion, BadCheck };

// Unscrambles and tests a client datagram; nullopt with the fault otherwise.
std::optional<ClientCommand> ParseClientDatagram(Bytes datagram, DatagramFault* fault = nullptr);

struct ServerHeader {
  DWORD sessionId = 0;
  WORD command = 0;
  WORD sequence = 0;
  WORD requestId = 0;
  DWORD uin = 0;
};

// A version-5 server datagram whose check code samples position p (which
// must lie outside the check field and inside the datagram) and entry k.
Bytes BuildServerDatagram(const ServerHeader& header, const Bytes& data, BYTE p, BYTE k);

// Little-endian payload writing, texts with a 16-bit length counting the NUL.
class PayloadWriter {
 public:
  PayloadWriter& Dword(DWORD v);
  PayloadWriter& Word(WORD v);
  PayloadWriter& Byte(BYTE v);
  PayloadWriter& Text(const std::string& text);
  PayloadWriter& Raw(const Bytes& bytes);
  const Bytes& Data() const { return m_data; }

 private:
  Bytes m_data;
};

// Bounded reading of a payload: every read past the end fails, and a failed
// reader stays failed.
class PayloadReader {
 public:
  explicit PayloadReader(const Bytes& data) : m_data(data) {}
  explicit PayloadReader(Bytes&&) = delete;  // it would outlive the bytes
  bool Dword(DWORD& v);
  bool Word(WORD& v);
  bool Byte(BYTE& v);
  bool Text(std::string& text);
  bool Ok() const { return m_ok; }
  std::size_t Remaining() const { return m_data.size() - m_pos; }

 private:
  bool Take(std::size_t n, const BYTE*& p);
  const Bytes& m_data;
  std::size_t m_pos = 0;
  bool m_ok = true;
};

}  // namespace testserver
