/*
 * Replaces the connect entry of the socket libraries with a wrapper that rewrites one destination
 * port and passes other calls on. With 5353 set, a connect to port 53 goes to 5353 at the same
 * address, and one to port 80 keeps its port.
 */
#include "DriverTrialPort.h"

#include <atomic>
#include <cstdlib>

#include "platform/sockets/WinSock.h"
#include "platform/system/WinModules.h"

namespace driver {

namespace {

constexpr unsigned kTrialPort = 53;
// Both socket libraries the program may load.
const char* const kLibraries[] = {"WSock32.dll", "ZELWSock32.dll"};

std::atomic<unsigned> g_mappedPort{0};

int MappedConnect(SOCKET s, const SOCKADDR* name, int length) {
  // Read once, so that the test and the rewrite use the same port even if it is set meanwhile.
  const unsigned port = g_mappedPort.load();
  if (!name || !port || length < static_cast<int>(sizeof(SOCKADDR_IN)))
    return platform::wsock::connect(s, name, length);
  SOCKADDR_IN to = *reinterpret_cast<const SOCKADDR_IN*>(name);
  if (platform::wsock::ntohs(to.sin_port) == kTrialPort) to.sin_port = platform::wsock::htons(static_cast<USHORT>(port));
  return platform::wsock::connect(s, reinterpret_cast<const SOCKADDR*>(&to), sizeof to);
}

}  // namespace

std::string SetTrialPort(const std::string& args) {
  char* end = nullptr;
  const unsigned long port = std::strtoul(args.c_str(), &end, 10);
  if (args.empty() || (end && *end) || port > 65535) return "error trial-port needs a port 0 to 65535";
  g_mappedPort = static_cast<unsigned>(port);
  // Installed for port 0 too; the wrapper then passes calls through unchanged.
  for (const char* library : kLibraries)
    platform::OverrideProcAddress(library, "connect",
                                  reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&MappedConnect)));
  return "ok";
}

}  // namespace driver
