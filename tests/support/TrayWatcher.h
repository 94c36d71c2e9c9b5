#pragma once
// The desktop's side of the tray for tests: a StatusNotifierWatcher on a
// (private) bus that records the items registered with it, reads their
// properties, counts their change signals and clicks them. It runs on a
// thread of its own; the item's thread keeps serving its messages
// (PumpUntil) while the watcher talks to it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/BusPeer.h"

namespace testsupport {

class TrayWatcher : public BusPeer {
 public:
  explicit TrayWatcher(const std::string& busAddress);
  ~TrayWatcher() override;

  // The service names registered so far, oldest first.
  std::vector<std::string> Items();

  struct Snapshot {
    bool ok = false;
    std::string title;
    std::string tip;
    int width = 0;  // of the first picture
    int height = 0;
    std::vector<std::uint8_t> argb;
    std::vector<std::vector<std::uint8_t>> pictures;  // every picture's pixels, in order
    std::vector<int> widths;                          // and sizes
    std::vector<int> heights;
    std::string iconName;
    std::string iconThemePath;
  };
  // Reads an item's properties on the watcher's thread; the result is
  // there once Fetched answers it.
  void Fetch(const std::string& service);
  std::optional<Snapshot> Fetched();
  // Fetch, serving the calling thread's messages until the answer is
  // there; a snapshot that is not ok when none came.
  Snapshot FetchServing(const std::string& service);
  // Calls Activate, ContextMenu or SecondaryActivate without waiting.
  void Click(const std::string& service, const std::string& method, int x, int y);
  // How many of a signal (NewIcon, NewToolTip, NewTitle) arrived.
  int Signals(const std::string& member);

 private:
  bool Handle(DBusMessage* message) override;

  std::vector<std::string> m_items;
  std::map<std::string, int> m_signals;
  std::optional<Snapshot> m_snapshot;
};

}  // namespace testsupport
