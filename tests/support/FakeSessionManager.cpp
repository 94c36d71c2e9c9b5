/*
 * Plays the session manager's side of the client protocol on a D-Bus connection. Handle gives each
 * registering client an object path, drops clients that unregister and stores their end-session
 * answers; Send emits a signal on every registered client's path. Both lists are guarded by
 * m_mutex, so a test can read them while messages are being handled.
 */
#include "support/FakeSessionManager.h"

#include <cstring>

namespace testsupport {
namespace {
const char kManager[] = "org.gnome.SessionManager";
const char kClient[] = "org.gnome.SessionManager.ClientPrivate";
}  // namespace

// Start is called in the body, when the lists exist and virtual calls reach this class's Handle.
FakeSessionManager::FakeSessionManager(const std::string& busAddress) : BusPeer(busAddress, kManager) { Start(); }

// Stop must come before the lists are destroyed and while Handle is still this class's override;
// the base destructor would be too late for both.
FakeSessionManager::~FakeSessionManager() { Stop(); }

bool FakeSessionManager::Handle(DBusMessage* message) {
  if (dbus_message_is_method_call(message, kManager, "RegisterClient")) {
    const char* app = nullptr;
    const char* startup = nullptr;
    dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &app, DBUS_TYPE_STRING, &startup, DBUS_TYPE_INVALID);
    std::string path;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // The first client gets .../Client1. The number and the insertion share one lock.
      path = "/org/gnome/SessionManager/Client" + std::to_string(m_clients.size() + 1);
      m_clients.emplace_back(path, app ? app : "");
    }
    DBusMessage* reply = dbus_message_new_method_return(message);
    const char* p = path.c_str();
    dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &p, DBUS_TYPE_INVALID);
    // Qualified because this class's own Send(signal) hides the base overload that takes a
    // message.
    BusPeer::Send(reply);
    return true;
  }
  if (dbus_message_is_method_call(message, kManager, "UnregisterClient")) {
    const char* path = nullptr;
    dbus_message_get_args(message, nullptr, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it)
      if (path && it->first == path) {
        m_clients.erase(it);
        break;
      }
    return true;
  }
  if (dbus_message_is_method_call(message, kClient, "EndSessionResponse")) {
    // libdbus stores a BOOLEAN as a 32-bit dbus_bool_t, so a C++ bool would be too small here.
    dbus_bool_t ok = FALSE;
    const char* reason = nullptr;
    dbus_message_get_args(message, nullptr, DBUS_TYPE_BOOLEAN, &ok, DBUS_TYPE_STRING, &reason, DBUS_TYPE_INVALID);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_responses.emplace_back(ok != FALSE, reason ? reason : "");
    return true;
  }
  return false;
}

std::vector<std::string> FakeSessionManager::Clients() {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<std::string> apps;
  for (auto& [path, app] : m_clients) apps.push_back(app);
  return apps;
}

void FakeSessionManager::Send(const std::string& signal) {
  Post([this, signal] {
    std::vector<std::string> paths;
    {
      // The paths are copied so that the lock is not held while sending.
      std::lock_guard<std::mutex> lock(m_mutex);
      for (auto& [path, app] : m_clients) paths.push_back(path);
    }
    for (const std::string& path : paths) {
      DBusMessage* m = dbus_message_new_signal(path.c_str(), kClient, signal.c_str());
      // These two signals carry a flags argument; the others go out without arguments.
      if (signal == "QueryEndSession" || signal == "EndSession") {
        dbus_uint32_t flags = 0;
        dbus_message_append_args(m, DBUS_TYPE_UINT32, &flags, DBUS_TYPE_INVALID);
      }
      BusPeer::Send(m);
    }
  });
}

std::vector<std::pair<bool, std::string>> FakeSessionManager::Responses() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_responses;
}

}  // namespace testsupport
