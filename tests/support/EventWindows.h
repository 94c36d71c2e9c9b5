#pragma once
// Windows for the suites that drive the client core: a waiting window that
// notes every message from WM_USER up with both parameters (records posted
// as lParam are kept and freed with it), and packet builders. Header only:
// its users link the core themselves.
#include <memory>
#include <vector>

#include "core/BCSessionEvents.h"
#include "data/BCEventRecord.h"
#include "data/BCPacket.h"
#include "platform/afx/AfxWnd.h"

namespace coretest {

struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class WaitingWindow : public CWnd {
 public:
  WaitingWindow() { CreateEx(0, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr); }
  ~WaitingWindow() override {
    if (m_hWnd) DestroyWindow();
  }
  // Messages whose lParam is a record the window owns.
  static bool CarriesRecord(UINT message) { return message == WM_PEER_REPLY; }

  std::vector<Posted> seen;
  std::vector<std::unique_ptr<BCEventRecord>> records;

  int Count(UINT message) const {
    int n = 0;
    for (const Posted& p : seen) n += p.message == message;
    return n;
  }
  const Posted* Last(UINT message) const {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
      if (it->message == message) return &*it;
    return nullptr;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message < WM_USER) return CWnd::WindowProc(message, wParam, lParam);
    seen.push_back({message, wParam, lParam});
    if (CarriesRecord(message) && lParam) records.emplace_back(reinterpret_cast<BCEventRecord*>(lParam));
    return 0;
  }
};

// A received server packet of that command with the given header fields.
inline BCPacket* ServerPacket(WORD command, WORD requestId = 0, DWORD uin = 0) {
  auto* packet = new BCPacket(command, 0);
  packet->m_requestId = requestId;
  packet->m_uin = uin;
  return packet;
}

// The same bytes cut to length n (header fields kept).
inline BCPacket* CutCopy(const BCPacket& whole, int n) {
  auto* packet = new BCPacket(whole.m_command, 0);
  packet->m_requestId = whole.m_requestId;
  packet->m_uin = whole.m_uin;
  packet->m_version = whole.m_version;
  packet->WriteBytes(whole.GetBuffer(), n);
  return packet;
}

}  // namespace coretest
