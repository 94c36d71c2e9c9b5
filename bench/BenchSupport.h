#pragma once
// What several benchmarks share: bare server sessions on a window that
// counts what they report, pumping until a condition holds, the programs
// built beside the benchmarks, private homes, and medians of samples.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "data/BCPacket.h"
#include "net/BCServerSession.h"
#include "net/BCSessionCodes.h"
#include "platform/afx/AfxWnd.h"
#include "platform/kernel/WinMessages.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double MicrosSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The sample below which a share p (0..1) of the samples lie.
inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::size_t at = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
  return v[at];
}
inline double Median(std::vector<double> v) { return Percentile(std::move(v), 0.5); }

// Blocks in this thread's wait, as the program's loops do, until a message
// comes or timeoutMs passes, then serves every message queued. Spinning
// instead would take the processor from the threads being measured.
inline void PumpOnce(DWORD timeoutMs = 50) {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs, QS_ALLINPUT);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

// Serves this thread's messages until done(), for at most ten seconds.
inline bool PumpUntil(const std::function<bool()>& done) {
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (!done()) {
    PumpOnce();
    if (Clock::now() > end) return false;
  }
  return true;
}

// The window a bare session reports to: it counts the session's readiness,
// log-ins (90) and user events (270), and hands each user event's packet to
// onEvent before it is freed.
class SessionWindow : public CWnd {
 public:
  SessionWindow() { CreateEx(0, nullptr, "Bench UI", 0, 0, 0, 0, 0, nullptr, nullptr); }
  ~SessionWindow() override { DestroyWindow(); }

  int ready = 0, loggedIn = 0, events = 0;
  std::function<void(BCPacket*)> onEvent;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_SESSION_EVENT) return CWnd::WindowProc(message, wParam, lParam);
    const WPARAM code = wParam;
    const bool packet = code == SESSION_EVT_READY || code == SESSION_EVT_PACKET || code == SESSION_EVT_COMMAND_FAILED ||
                        code == SESSION_EVT_COMMAND_ACKED || code == SESSION_EVT_NOT_CONNECTED;
    if (code == SESSION_EVT_READY) ++ready;
    if (packet && lParam) {
      auto* p = reinterpret_cast<BCPacket*>(lParam);
      if (code == SESSION_EVT_PACKET && p->m_command == 90) ++loggedIn;
      if (code == SESSION_EVT_PACKET && p->m_command == 270) {
        ++events;
        if (onEvent) onEvent(p);
      }
      delete p;
    }
    return 0;
  }
};

// Connects a bare session to the server on 127.0.0.1 and logs it in as uin;
// an empty text, or what failed.
inline std::string LogInBareSession(BCServerSession& session, SessionWindow& window, DWORD uin, WORD port) {
  BCSessionOwnerValues owner;
  owner.uin = uin;
  owner.loginPassword = "bench";
  session.SetOwnerValues(owner);
  session.Start(window.GetSafeHwnd());
  session.Connect(0, "127.0.0.1", port, 4, 0, 0, nullptr, 0, 0, nullptr, nullptr);
  if (!PumpUntil([&] { return window.ready > 0; })) return "no path to the server";
  session.SetConnected(1, 0);
  session.Login(0);
  if (!PumpUntil([&] { return window.loggedIn > 0; })) return "no log-in";
  session.SetLoginState(1);
  return "";
}

// A program of this build: relative to the build folder (the parent of the
// benchmarks' folder), or to $ZEL_TEST_BINARY_DIR when set.
inline std::string BuiltProgram(const std::string& relative) {
  if (const char* dir = std::getenv("ZEL_TEST_BINARY_DIR")) return std::string(dir) + "/" + relative;
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path().parent_path() / relative).string();
}

// A private folder, removed with its contents at the end of its scope.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zel-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    m_path = pattern;
  }
  ~ScratchDir() {
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

}  // namespace bench
