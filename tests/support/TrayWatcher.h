#pragma once
// The desktop's side of the tray for tests: a StatusNotifierWatcher on a
// (private) bus that records the items registered with it, reads their
// properties, counts their change signals and clicks them. It runs on a
// thread of its own; the item's thread keeps serving its messages
// (PumpUntil) while the watcher talks to it.
#include <dbus/dbus.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class TrayWatcher {
 public:
  explicit TrayWatcher(const std::string& busAddress);
  ~TrayWatcher();
  TrayWatcher(const TrayWatcher&) = delete;
  TrayWatcher& operator=(const TrayWatcher&) = delete;

  bool Running() const { return m_connection != nullptr; }
  // The service names registered so far, oldest first.
  std::vector<std::string> Items();

  struct Snapshot {
    bool ok = false;
    std::string title;
    std::string tip;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> argb;
  };
  // Reads an item's properties on the watcher's thread; the result is
  // there once Fetched answers it.
  void Fetch(const std::string& service);
  std::optional<Snapshot> Fetched();
  // Calls Activate, ContextMenu or SecondaryActivate without waiting.
  void Click(const std::string& service, const std::string& method, int x, int y);
  // How many of a signal (NewIcon, NewToolTip, NewTitle) arrived.
  int Signals(const std::string& member);

 private:
  void Run();
  static DBusHandlerResult Filter(DBusConnection*, DBusMessage* message, void* self);
  void Post(std::function<void()> job);

  DBusConnection* m_connection = nullptr;
  std::mutex m_mutex;
  std::vector<std::string> m_items;
  std::map<std::string, int> m_signals;
  std::optional<Snapshot> m_snapshot;
  std::vector<std::function<void()>> m_jobs;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace testsupport
