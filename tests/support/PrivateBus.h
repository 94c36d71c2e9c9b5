#pragma once
// A private session bus for one test: dbus-daemon started with its own
// configuration, listening on a Unix socket in a temporary folder, stopped
// again at the end. The platform's connections made meanwhile use it.
#include <memory>
#include <string>

#include "support/ChildProcess.h"

namespace testsupport {

class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // Empty when the daemon could not be started.
  const std::string& Address() const { return m_address; }

 private:
  std::string m_dir;
  std::string m_address;
  std::unique_ptr<Child> m_daemon;
};

}  // namespace testsupport
