#pragma once
// Real client sessions against the project's server on loopback: the
// session harness of tests/net with helpers to read what the server sent.
#include <string>
#include <vector>

#include "net/SessionHarness.h"
#include "testserver/ServerDatagram.h"
#include "testserver/TestServer.h"

namespace servertest {

using sessiontest::Client;
using sessiontest::Pump;
using testserver::Bytes;
using testserver::PayloadReader;
using testserver::PayloadWriter;

// The body of a received packet.
inline Bytes Body(const BCPacket* p) {
  BCPacket copy(*p);
  const std::int32_t n = copy.GetSize();
  const BYTE* data = copy.GetBuffer();
  return n > 0 && data ? Bytes(data, data + n) : Bytes();
}

inline DWORD FirstDword(const BCPacket* p) {
  const Bytes body = Body(p);
  PayloadReader r(body);
  DWORD v = 0;
  r.Dword(v);
  return v;
}

// The commands the client was given, in order, leaving out acknowledgements.
inline std::vector<WORD> Received(const Client& c) {
  std::vector<WORD> out;
  for (const auto& e : c.ui.events)
    if (e.code == SESSION_EVT_PACKET && e.packet) out.push_back(e.packet->m_command);
  return out;
}

inline std::vector<WORD> ReceivedOf(const Client& c, std::initializer_list<WORD> commands) {
  std::vector<WORD> out;
  for (WORD w : Received(c))
    for (WORD wanted : commands)
      if (w == wanted) out.push_back(w);
  return out;
}

class ServerSessionTest : public sessiontest::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    StartServer({45, 5, 10, 5});
  }

  // Waits until the client holds n packets of that command.
  bool WaitFor(Client& c, WORD command, std::size_t n = 1) {
    return Pump([&] { return c.Packets(command).size() >= n; }, std::chrono::seconds(10));
  }

  // Returns once everything the server sent for the client's earlier
  // commands has arrived: the server answers in order, and a search for
  // number 0 always ends with a 160.
  bool ServerBarrier(Client& c) {
    const std::size_t before = c.Packets(testserver::SRV_SEARCH_DONE).size();
    c.session.SearchByUin(0);
    return WaitFor(c, testserver::SRV_SEARCH_DONE, before + 1);
  }
};

}  // namespace servertest
