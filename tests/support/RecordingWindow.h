#pragma once
// A plain window that notes the messages it gets, for the message tests.
#include "platform/kernel/WinMessages.h"

#include <mutex>
#include <vector>

namespace testplatform {

struct Seen {
  UINT message;
  WPARAM wParam;
  bool operator==(const Seen&) const = default;
};

class RecordingWindow {
 public:
  // Made on the calling thread; notes WM_TIMER and messages from 0x300 up.
  RecordingWindow();
  ~RecordingWindow();
  RecordingWindow(const RecordingWindow&) = delete;
  RecordingWindow& operator=(const RecordingWindow&) = delete;

  HWND Handle() const { return m_hwnd; }
  std::vector<Seen> Messages() const;
  std::vector<WPARAM> TimerIds() const;
  void Clear();

  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  HWND m_hwnd = nullptr;
  mutable std::mutex m_mutex;
  std::vector<Seen> m_seen;
};

// Serves the calling thread's queue until nothing is ready.
int Pump();

}  // namespace testplatform
