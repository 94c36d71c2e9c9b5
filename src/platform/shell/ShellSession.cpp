/*
 * Registers the calling thread as a client of the session manager and turns the signals it gets
 * back into window messages. The object path from registration picks out this thread's signals and
 * addresses its answers. The thread-local record holds that path together with the bus generation
 * it was made on, so after a change of generation it counts as unregistered and the next watch
 * starts afresh.
 */
#include "platform/shell/ShellSession.h"

#include <dbus/dbus.h>

#include <cstring>
#include <vector>

#include "platform/kernel/WinMessages.h"
#include "platform/shell/ShellBus.h"
#include "platform/wm/WinWindowManager.h"

namespace platform {
namespace {

const char kManager[] = "org.gnome.SessionManager";
const char kManagerPath[] = "/org/gnome/SessionManager";
const char kClient[] = "org.gnome.SessionManager.ClientPrivate";
const char kRefusal[] = "The program has events that are not yet read";
constexpr int kCallTimeoutMs = 5000;

struct Client {
  unsigned generation = 0;
  std::string path;
  int filter = 0;
  std::vector<HWND> agreed;  // windows that agreed to the last query
};

thread_local Client t_client;

// Handles are gathered before any message goes out, because a window procedure may destroy or
// reorder windows during the walk; callers test IsWindow again before each send.
std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  DWORD self = GetCurrentThreadId();
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
    if (GetWindowThreadProcessId(h, nullptr) == self) windows.push_back(h);
  return windows;
}

void Respond(bool ok, const char* reason) {
  DBusConnection* bus = ThreadBus();
  if (!bus) return;
  DBusMessage* call = dbus_message_new_method_call(kManager, t_client.path.c_str(), kClient, "EndSessionResponse");
  dbus_bool_t agreed = ok ? TRUE : FALSE;
  dbus_message_append_args(call, DBUS_TYPE_BOOLEAN, &agreed, DBUS_TYPE_STRING, &reason, DBUS_TYPE_INVALID);
  dbus_message_set_no_reply(call, TRUE);
  dbus_connection_send(bus, call, nullptr);
  dbus_connection_flush(bus);
  dbus_message_unref(call);
}

// With windows A, B and C where B refuses, A alone is recorded, C is not asked, and a later cancel
// goes to A only.
void QueryEndSession() {
  t_client.agreed.clear();
  bool ok = true;
  for (HWND h : TopLevelWindows()) {
    if (!IsWindow(h)) continue;
    if (!SendMessage(h, WM_QUERYENDSESSION, 0, static_cast<LPARAM>(ENDSESSION_LOGOFF))) {
      ok = false;
      break;
    }
    t_client.agreed.push_back(h);
  }
  Respond(ok, ok ? "" : kRefusal);
}

void CancelEndSession() {
  std::vector<HWND> agreed;
  // The list is taken out first, so a repeated cancel sends nothing and a query handled inside a
  // window procedure cannot disturb this loop.
  agreed.swap(t_client.agreed);
  for (HWND h : agreed)
    if (IsWindow(h)) SendMessage(h, WM_ENDSESSION, FALSE, static_cast<LPARAM>(ENDSESSION_LOGOFF));
}

void EndSession() {
  t_client.agreed.clear();
  for (HWND h : TopLevelWindows())
    if (IsWindow(h)) SendMessage(h, WM_ENDSESSION, TRUE, static_cast<LPARAM>(ENDSESSION_LOGOFF));
  // SendMessage returns once the window has handled the message, so the manager hears the answer
  // after the windows have finished.
  Respond(true, "");
  PostQuitMessage(0);
}

bool OnClientSignal(DBusMessage* message) {
  if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_SIGNAL) return false;
  const char* path = dbus_message_get_path(message);
  if (!path || t_client.path != path) return false;
  if (dbus_message_is_signal(message, kClient, "QueryEndSession")) {
    QueryEndSession();
  } else if (dbus_message_is_signal(message, kClient, "CancelEndSession")) {
    CancelEndSession();
  } else if (dbus_message_is_signal(message, kClient, "EndSession")) {
    EndSession();
  } else if (dbus_message_is_signal(message, kClient, "Stop")) {
    PostQuitMessage(0);
  } else {
    return false;
  }
  return true;
}

// Built from the stored path, so removing the match has to happen before the record is reset.
std::string MatchRule() {
  return std::string("type='signal',interface='") + kClient + "',path='" + t_client.path + "'";
}

bool Registered() { return !t_client.path.empty() && t_client.generation == ThreadBusGeneration() && ThreadBus(); }

}  // namespace

bool WatchSessionEnd(const std::string& appId) {
  // A second call keeps the existing registration; its appId is not used.
  if (Registered()) return true;
  // A record from an earlier bus generation may still have its filter installed.
  if (t_client.filter) RemoveBusFilter(t_client.filter);
  t_client = Client{};
  DBusConnection* bus = ThreadBus();
  if (!bus || !dbus_bus_name_has_owner(bus, kManager, nullptr)) return false;
  DBusMessage* call = dbus_message_new_method_call(kManager, kManagerPath, kManager, "RegisterClient");
  const char* app = appId.c_str();
  const char* startup = "";
  dbus_message_append_args(call, DBUS_TYPE_STRING, &app, DBUS_TYPE_STRING, &startup, DBUS_TYPE_INVALID);
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, kCallTimeoutMs, &error);
  dbus_message_unref(call);
  const char* path = nullptr;
  bool ok = reply && dbus_message_get_args(reply, &error, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID);
  // The path points into the reply and has to be copied before the reply is released.
  if (ok) t_client.path = path;
  if (reply) dbus_message_unref(reply);
  dbus_error_free(&error);
  if (!ok) return false;
  t_client.generation = ThreadBusGeneration();
  dbus_bus_add_match(bus, MatchRule().c_str(), nullptr);
  dbus_connection_flush(bus);
  t_client.filter = AddBusFilter(OnClientSignal);
  // Signals that came in during the blocking call are queued in the connection and get handled
  // now.
  DispatchThreadBus();
  return true;
}

void StopWatchingSessionEnd() {
  if (Registered()) {
    DBusConnection* bus = ThreadBus();
    DBusMessage* call = dbus_message_new_method_call(kManager, kManagerPath, kManager, "UnregisterClient");
    const char* path = t_client.path.c_str();
    dbus_message_append_args(call, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID);
    dbus_message_set_no_reply(call, TRUE);
    dbus_connection_send(bus, call, nullptr);
    dbus_bus_remove_match(bus, MatchRule().c_str(), nullptr);
    dbus_connection_flush(bus);
    dbus_message_unref(call);
  }
  // Outside the test above, since a registration that has expired can still own a filter.
  if (t_client.filter) RemoveBusFilter(t_client.filter);
  t_client = Client{};
}

}  // namespace platform
