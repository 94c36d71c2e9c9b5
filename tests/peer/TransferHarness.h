/*
 * A Side couples a Recorder with a transfer control, which reports to the recorder's window. The
 * events are handled only while the test thread pumps, through PumpUntil or PumpFor; each is
 * copied into a Status, freed, appended to the list and then offered to the test's answer
 * callback. Wire builds frame bodies for a raw peer that plays the other end, and the file helpers
 * make and compare contents.
 */
#pragma once
// Transfer sides for the file-transfer tests: a real worker (the product's
// control, thread and connection) reporting to a recording window on the
// test thread, which stands where the progress window would be; and the
// bytes of the wire written by hand, for the raw peers. Include it in one
// source of a test program only.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/BCConnectionSettings.h"
#include "data/BCFileList.h"
#include "data/BCMemoryStream.h"
#include "net/BCPeerCodes.h"
#include "net/BCSocketApi.h"
#include "peer/BCFileTransferCodes.h"
#include "peer/BCFileTransferControl.h"
#include "platform/kernel/WinMessages.h"
#include "support/RawPeer.h"

namespace transfertest {

// The bytes lie in memory as 127, 0, 0, 1 on a little-endian machine, which is network order: the
// value is 0x0100007F.
inline DWORD Loopback() { return static_cast<DWORD>(127) | (1u << 24); }

struct Status {
  int code;
  // The raw lParam. For an event that carried a pointer it is stale by the time a test sees it;
  // use the copied fields instead.
  LPARAM value;
  std::string text;  // the nick, the path, or "sub|name" of an entry
  int number = 0;    // of a question
  int size = 0;      // of a question's or an entry's file
};

class Recorder {
 public:
  Recorder() {
    WNDCLASS wc{};
    wc.lpfnWndProc = &Recorder::Proc;
    wc.lpszClassName = "TransferTestRecorder";
    RegisterClass(&wc);
    m_hwnd = CreateWindowEx(0, "TransferTestRecorder", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // Entered only after creation, so messages sent while the window is being created find no
    // recorder and go to DefWindowProc.
    Map()[m_hwnd] = this;
  }
  ~Recorder() {
    // Removed from the map first, so the messages of the destruction no longer reach this object.
    Map().erase(m_hwnd);
    DestroyWindow(m_hwnd);
  }
  HWND Window() const { return m_hwnd; }

  std::vector<Status> seen;
  std::vector<std::pair<WPARAM, LPARAM>> times;
  // Runs inside the window procedure with a reference into seen. It must not pump messages, since
  // another event could grow the vector and invalidate that reference.
  std::function<void(const Status&)> answer;

  int Count(int code) const {
    int n = 0;
    for (const Status& s : seen) n += s.code == code;
    return n;
  }
  // The newest event with the code, or null. The pointer holds only until the next event is
  // appended.
  const Status* Last(int code) const {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
      if (it->code == code) return &*it;
    return nullptr;
  }
  // True for any of the three endings, failure included, so a test still has to check which one
  // came.
  bool Ended() const { return Count(XFER_EVT_FINISHED) || Count(XFER_EVT_CLOSED) || Count(XFER_EVT_FAULT); }

 private:
  static std::map<HWND, Recorder*>& Map() {
    static std::map<HWND, Recorder*> m;
    return m;
  }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = Map().find(hwnd);
    if (it == Map().end()) return DefWindowProc(hwnd, message, wParam, lParam);
    if (message == WM_TRANSFER_TIMES) {
      it->second->times.emplace_back(wParam, lParam);
      return 0;
    }
    if (message == WM_CLIENT_REGISTRY) {
      // The stream belongs to the receiving window and is not recorded, so it is freed here.
      if (wParam == 4) delete reinterpret_cast<BCMemoryStream*>(lParam);
      return 0;
    }
    if (message != WM_TRANSFER_LINK_EVENT) return DefWindowProc(hwnd, message, wParam, lParam);
    Status s{static_cast<int>(wParam), lParam, ""};
    switch (s.code) {
      case XFER_EVT_NICK:
      case XFER_EVT_FILE_RECEIVED:
        s.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        break;
      case XFER_EVT_FILE_ENTRY: {
        auto* e = reinterpret_cast<BCFileEntry*>(lParam);
        // A missing folder or name becomes an empty part: "f.bin" without a folder gives "|f.bin".
        s.text = std::string(e->m_subFolder ? e->m_subFolder : "") + "|" + (e->m_name ? e->m_name : "");
        s.size = e->m_size;
        break;
      }
      case XFER_EVT_ASK_EXISTING: {
        auto* q = reinterpret_cast<BCMemoryStream*>(lParam);
        // The stream is rewound before reading, and the fields must be taken in the order number,
        // path, size. The path is a separate allocation, freed once copied.
        q->Seek(0);
        s.number = q->ReadInt();
        char* path = q->ReadString(-1);
        s.text = path ? path : "";
        free(path);
        s.size = q->ReadInt();
        break;
      }
      default:
        break;
    }
    // Frees what the event carried, so everything a test needs from it must have been copied
    // above.
    FreeTransferEvent(s.code, lParam);
    it->second->seen.push_back(s);
    if (it->second->answer) it->second->answer(it->second->seen.back());
    return 0;
  }
  HWND m_hwnd = nullptr;
};

// Serves the test thread's messages until done() holds, at most ms.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 60000) {
  // Measured on the steady clock, so the limit still runs out while a test holds the platform's
  // virtual clock still.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) {
      ADD_FAILURE() << "what the test waited for did not happen";
      return false;
    }
    MSG msg;
    // The thread sleeps only when the queue is empty, so a burst of messages is served without
    // delay. The condition is tried again after each message, and later ones may stay queued.
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessage(&msg);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return true;
}

inline void PumpFor(int ms) {
  // Always lasts the full time, for tests that let work settle or check that nothing more happens.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
      DispatchMessage(&msg);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

inline BCConnectionSettings* LoopbackSettings(DWORD uin, const char* nick) {
  auto* settings = new BCConnectionSettings;
  settings->m_address.m_number = uin;
  settings->m_address.m_ip = settings->m_address.m_realIp = Loopback();
  settings->m_address.m_connection = 4;
  settings->m_address.m_protocolVersion = 6;
  settings->m_address.m_displayName = strdup(nick);
  settings->m_firewallTimeout = -1;
  settings->m_firstFirewallPort = settings->m_lastFirewallPort = -1;
  return settings;
}

// One side of a transfer run by the product.
struct Side {
  // uin 0: not started (the maker starts it with settings of its own).
  explicit Side(DWORD uin = 1001, const char* nick = "side") {
    // Loaded even for a side that is not started, because ntohs below and the control's sockets go
    // through this library.
    EXPECT_EQ(LoadSocketLibrary("WSock32.dll"), 1);
    if (!uin) return;
    int net = control.Start(recorder.Window(), LoopbackSettings(uin, nick));
    EXPECT_GT(net, 0);
    // Start returns the listening port in network order; tests and peers use host order.
    port = g_SocketApi.ntohs(static_cast<USHORT>(net));
  }
  ~Side() {
    // The worker is stopped first, then its last messages are pumped while the recorder still
    // exists, so that their contents are freed.
    control.Stop();
    platform::PumpMessages();
  }
  // Sends the list to a peer listening on the port.
  int Send(BCFileList* files, int toPort, WORD version = 6) {
    // Passed on to the control together with the list; neither is freed here.
    auto* peer = new BCPeerAddress;
    peer->m_number = 2002;
    peer->m_ip = peer->m_realIp = Loopback();
    peer->m_connectPort = peer->m_port = toPort;
    peer->m_protocolVersion = version;
    return control.SendFiles(peer, files);
  }
  // Declared before the control, so the window outlives the control that reports to it.
  Recorder recorder;
  BCFileTransferControl control;
  int port = 0;
};

// The wire's bytes, written from the protocol's tables.
struct Wire {
  std::vector<uint8_t> b;
  Wire& Byte(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Wire& I32(int32_t v) {
    peertest::Put32(b, static_cast<uint32_t>(v));
    return *this;
  }
  Wire& Text(const std::string& t) {
    // The length counts the closing zero: "raw" is written as 4 followed by four bytes.
    peertest::Put16(b, static_cast<uint16_t>(t.size() + 1));
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
    return *this;
  }
  // Without length or terminator: the end of the frame ends the data, so a frame of n data bytes
  // has n + 1 bytes with its code.
  Wire& Raw(const std::string& t) {
    b.insert(b.end(), t.begin(), t.end());
    return *this;
  }
  static Wire Init(int count, int total, int speed = 100, const std::string& nick = "raw") {
    return Wire().Byte(0).I32(0).I32(count).I32(total).I32(speed).Text(nick);
  }
  static Wire InitReply(int speed = 100, const std::string& nick = "raw") { return Wire().Byte(1).I32(speed).Text(nick); }
  static Wire Header(int kind, const std::string& name, const std::string& sub, int size, int time = 0, int speed = 100) {
    return Wire().Byte(2).Byte(static_cast<uint8_t>(kind)).Text(name).Text(sub).I32(size).I32(time).I32(speed);
  }
  static Wire Reply(int offset, int flag, int speed = 100) { return Wire().Byte(3).I32(offset).I32(flag).I32(speed); }
  static Wire Skip(int number) { return Wire().Byte(4).I32(number); }
  static Wire Speed(int speed) { return Wire().Byte(5).I32(speed); }
  static Wire Data(const std::string& bytes) { return Wire().Byte(6).Raw(bytes); }
};

// A file's bytes, or "<missing>".
inline std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened differs from an empty one, which gives "". Two missing files
  // compare equal, so a test should know that one of them exists.
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string Pattern(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  // The same seed gives the same bytes, and a shorter pattern is the beginning of a longer one.
  // Unsigned arithmetic wraps by definition, so the overflow is harmless.
  unsigned x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    // Taken from bit 16 upwards, because the lowest bits of such a generator repeat after a few
    // steps.
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

}  // namespace transfertest
