#pragma once
// The sockets side of the request panes' tests: it keeps each answer a pane
// sent to the requesting peer (status, text and, for chat, the session and
// port, for files the port) and frees the packet.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data/BCPacket.h"
#include "net/BCPeerCodes.h"
#include "platform/afx/AfxWnd.h"

namespace requesttest {

// A reply the pane sent: its status, text and, for chat, session and port;
// its event type, and for phone details the count and the locations' names.
struct Sent {
  DWORD status;
  std::string text;
  std::string session;
  int port;
  int type = 0;
  int requestId = 0;
  int count = 0;
  std::vector<std::string> names;
};

class ReplySink : public CWnd {
 public:
  ReplySink() { CreateEx(0, nullptr, "Sockets", 0, 0, 0, 0, 0, nullptr, nullptr); }
  ~ReplySink() override { DestroyWindow(); }
  std::vector<Sent> sent;

 protected:
  LRESULT WindowProc(UINT message, WPARAM code, LPARAM lParam) override {
    if (message != WM_PEER_REQUEST) return CWnd::WindowProc(message, code, lParam);
    std::unique_ptr<BCPacket> packet(reinterpret_cast<BCPacket*>(lParam));
    if (!packet || packet->m_command != PEER_ACK) return 0;
    packet->Seek(0);
    packet->ReadInt();
    const int type = packet->ReadShort();
    Sent s;
    s.text = Take(packet->ReadString(0));
    packet->ReadInt();
    packet->ReadInt();
    packet->ReadInt();
    packet->ReadByte();
    s.status = static_cast<DWORD>(packet->ReadInt());
    s.port = 0;
    s.type = type;
    if (type == kPhoneDetailsReply) ReadLocationNames(packet.get(), &s);
    if (type == 2) {
      s.session = Take(packet->ReadString(0));
      s.port = packet->ReadInt();
    } else if (type == 3) {
      s.port = packet->ReadInt();
    }
    sent.push_back(s);
    return 0;
  }

 private:
  static constexpr int kPhoneDetailsReply = 1008;
  // The request number, the count (negative: none sent) and each
  // location's name (then its area code, number, country, mark, extension).
  static void ReadLocationNames(BCPacket* packet, Sent* s) {
    s->requestId = packet->ReadInt();
    s->count = packet->ReadInt();
    for (int i = 0; i < s->count; ++i) {
      s->names.push_back(Take(packet->ReadString(0)));
      for (int field = 0; field < 3; ++field) free(packet->ReadString(0));
      packet->ReadInt();
      free(packet->ReadString(0));
    }
  }
  static std::string Take(char* text) {
    std::string s = text ? text : "";
    free(text);
    return s;
  }
};

}  // namespace requesttest
