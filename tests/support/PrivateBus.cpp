/*
 * Starts a dbus-daemon on a socket in a temporary folder and makes its address the platform's
 * session bus for the object's lifetime. The constructor writes the configuration, launches the
 * daemon and reads its address; the destructor undoes this in reverse.
 */
#include "support/PrivateBus.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <signal.h>
#include <stdexcept>

#include "platform/shell/ShellBus.h"
#include "platform/shell/ShellOpen.h"

namespace testsupport {

PrivateBus::PrivateBus() {
  // mkdtemp fills in the X's within the string itself.
  std::string pattern = (std::filesystem::temp_directory_path() / "zel-bus-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_dir = pattern;
  std::string config = m_dir + "/bus.conf";
  std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig>\n"
                           "  <type>session</type>\n"
                           "  <listen>unix:path=" << m_dir << "/bus</listen>\n"
                           "  <auth>EXTERNAL</auth>\n"
                           "  <policy context=\"default\">\n"
                           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                           "    <allow eavesdrop=\"true\"/>\n"
                           "    <allow own=\"*\"/>\n"
                           "  </policy>\n"
                           "</busconfig>\n";
  // Without forking, the daemon remains the child that the destructor signals and waits for. It
  // prints its address, which is read as the first line.
  m_daemon = std::make_unique<Child>(
      std::vector<std::string>{platform::FindOnPath("dbus-daemon"), "--config-file=" + config, "--nofork", "--print-address"});
  m_address = m_daemon->Line(10000);
  platform::SetSessionBusAddress(m_address);
}

PrivateBus::~PrivateBus() {
  // This thread's connection is closed while the daemon is still running, and the folder goes only
  // after the wait for its exit.
  platform::CloseThreadBus();
  platform::SetSessionBusAddress("");
  m_daemon->Signal(SIGTERM);
  m_daemon->Wait(10000);
  std::error_code ignored;
  std::filesystem::remove_all(m_dir, ignored);
}

}  // namespace testsupport
