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

// A reply the pane sent: its status, text and, for chat, session and port.
struct Sent {
  DWORD status;
  std::string text;
  std::string session;
  int port;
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
  static std::string Take(char* text) {
    std::string s = text ? text : "";
    free(text);
    return s;
  }
};

}  // namespace requesttest
