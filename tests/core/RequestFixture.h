#pragma once
// The windows of the request tests. A window waiting for a request's answer: it notes every message from
// WM_USER up with both parameters, and frees what such a message hands over
// (a packet copy or a found user record), noting the first dword of the
// packet or the found user's number instead. A stand-in for the sockets
// side that notes the peer requests it gets. And the fixture: an owner on
// line, with both builders sending into those stand-ins.
#include <vector>

#include "core/BCPeerSide.h"
#include "core/BCRequests.h"
#include "core/CoreFixture.h"
#include "data/BCContact.h"
#include "data/BCPacket.h"
#include "net/BCPeerCodes.h"
#include "net/BCPeerConnections.h"
#include "platform/afx/AfxWnd.h"

namespace coretest {

struct Answer {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;  // for a packet copy its first dword, for a found user his number
  bool operator==(const Answer&) const = default;
};

class RequestWaiter : public CWnd {
 public:
  RequestWaiter() { CreateEx(0, nullptr, "Waiting", 0, 0, 0, 0, 0, nullptr, nullptr); }
  ~RequestWaiter() override { DestroyWindow(); }

  std::vector<Answer> answers;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message < WM_USER) return CWnd::WindowProc(message, wParam, lParam);
    answers.push_back({message, wParam, Owned(message, wParam, lParam)});
    return 0;
  }

 private:
  static bool CarriesPacket(UINT message, WPARAM wParam) {
    return wParam == 114 && (message == WM_USER_INFO_REPLY || message == WM_USER_EXT_INFO_REPLY ||
                             message == WM_RANDOM_PARTNER_REPLY);
  }

  static LPARAM Owned(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SEARCH_RESULT) {
      auto* found = reinterpret_cast<BCContact*>(lParam);
      LPARAM uin = static_cast<LPARAM>(found->m_number);
      delete found;
      return uin;
    }
    if (!CarriesPacket(message, wParam)) return lParam;
    auto* copy = reinterpret_cast<BCPacket*>(lParam);
    copy->Seek(0);
    LPARAM first = static_cast<LPARAM>(static_cast<DWORD>(copy->ReadInt()));
    delete copy;
    return first;
  }
};

// The peer requests the sockets side would have taken: code, packet command
// and the event type word of the packet's common part.
struct PeerSeen {
  WPARAM code;
  WORD command;
  WORD type;
  short id;
};

class PeerSink : public CWnd {
 public:
  PeerSink() { CreateEx(0, nullptr, "Sockets", 0, 0, 0, 0, 0, nullptr, nullptr); }
  ~PeerSink() override { DestroyWindow(); }
  std::vector<PeerSeen> seen;

 protected:
  LRESULT WindowProc(UINT message, WPARAM code, LPARAM lParam) override {
    if (message != WM_PEER_REQUEST) return CWnd::WindowProc(message, code, lParam);
    if (code == PEER_REQ_CANCEL) {
      seen.push_back({code, 0, 0, static_cast<short>(lParam)});
      return 0;
    }
    auto* packet = reinterpret_cast<BCPacket*>(lParam);
    if (!packet) return 0;
    packet->Seek(0);
    packet->ReadInt();
    WORD type = static_cast<WORD>(packet->ReadShort());
    seen.push_back({code, packet->m_command, type, static_cast<short>(packet->m_requestId)});
    delete packet;
    return 0;
  }
};

class RequestFixture : public CoreFixture {
 protected:
  void StartOwner(DWORD uin) {
    MakeOwner(uin);
    SetConnected(true);
    g_PeerConnections = new BCPeerConnections;
    g_PeerConnections->SetWindow(m_peers.m_hWnd);
  }
  // A listed contact on-line at an address the peer side can reach.
  BCContact* Online(DWORD uin) {
    BCContact* c = AddListed(uin, KIND_LISTED_ONLINE);
    c->m_port = 4000;
    c->m_ip = c->m_realIp = 0x0100007F;
    c->m_protocolVersion = 6;
    return c;
  }
  // The peer requests the sockets side got.
  size_t DirectSends() {
    Pump();
    size_t n = 0;
    for (const PeerSeen& s : m_peers.seen) n += s.command == PEER_REQUEST;
    return n;
  }
  void TearDown() override {
    Pump();
    delete g_PeerConnections;
    g_PeerConnections = nullptr;
    CoreFixture::TearDown();
  }

  PeerSink m_peers;
};

}  // namespace coretest
