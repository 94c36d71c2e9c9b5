/*
 * Keeps a message log that a test can read back. Each instance stores its own pointer in its
 * window's user data, and the static Proc uses that pointer to append to m_seen under m_mutex. The
 * readers return copies taken under the same lock.
 */
#include "support/RecordingWindow.h"

namespace testplatform {

namespace {

LPCSTR ClassName() {
  // The static local registers the class once, however many windows are made.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &RecordingWindow::Proc;
    wc.lpszClassName = "ZelTestRecorder";
    return RegisterClass(&wc) != 0;
  }();
  (void)registered;
  return "ZelTestRecorder";
}

}  // namespace

RecordingWindow::RecordingWindow() {
  m_hwnd = CreateWindowEx(0, ClassName(), "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  SetWindowLongPtr(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

RecordingWindow::~RecordingWindow() {
  if (IsWindow(m_hwnd)) {
    // Clearing the pointer first keeps messages sent during DestroyWindow from being logged into
    // an object on its way out.
    SetWindowLongPtr(m_hwnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hwnd);
  }
}

LRESULT CALLBACK RecordingWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<RecordingWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  // WM_TIMER is 0x0113, below the 0x0300 limit, so it has to be named separately.
  if (self && (message == WM_TIMER || message >= 0x0300)) {
    std::lock_guard<std::mutex> lock(self->m_mutex);
    self->m_seen.push_back(Seen{message, wParam});
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

std::vector<Seen> RecordingWindow::Messages() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_seen;
}

std::vector<WPARAM> RecordingWindow::TimerIds() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<WPARAM> ids;
  for (const Seen& s : m_seen)
    if (s.message == WM_TIMER) ids.push_back(s.wParam);
  return ids;
}

void RecordingWindow::Clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_seen.clear();
}

int Pump() { return platform::PumpMessages(); }

}  // namespace testplatform
