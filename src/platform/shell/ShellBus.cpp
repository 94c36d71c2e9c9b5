/*
 * Keeps one private D-Bus connection per thread and feeds it from that thread's descriptor wait.
 * libdbus announces its watches through AddWatch, RemoveWatch and ToggleWatch; Watch registers
 * them with WatchDescriptor, whose callback lets libdbus read or write and then runs
 * DispatchThreadBus, which passes queued messages to Filter and so to the registered filters.
 * Apart from the address, which a mutex guards, the state is in the thread-local t_bus, so a
 * connection or filter id belongs to the thread that got it.
 */
#include "platform/shell/ShellBus.h"

#include <dbus/dbus.h>
#include <poll.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "platform/kernel/WinWaiter.h"

namespace platform {
namespace {

std::mutex& AddressMutex() {
  static std::mutex m;
  return m;
}
std::string& Address() {
  static std::string address;
  return address;
}

struct ThreadConnection {
  DBusConnection* connection = nullptr;
  std::map<DBusWatch*, WatchId> watches;
  // Kept when the connection closes: ThreadBus hooks Filter into the next connection too, so
  // filters added earlier go on working there.
  std::map<int, BusFilter> filters;
  int nextFilter = 1;
  bool dispatching = false;
  unsigned generation = 0;
  // At the thread's end its wait is going too: the watches are dropped
  // without unwatching.
  ~ThreadConnection() {
    watches.clear();
    Close();
  }
  void Close();
};

thread_local ThreadConnection t_bus;

short EventsOf(DBusWatch* watch) {
  unsigned flags = dbus_watch_get_flags(watch);
  short events = 0;
  if (flags & DBUS_WATCH_READABLE) events |= POLLIN;
  if (flags & DBUS_WATCH_WRITABLE) events |= POLLOUT;
  return events;
}

void Unwatch(DBusWatch* watch) {
  auto it = t_bus.watches.find(watch);
  if (it == t_bus.watches.end()) return;
  UnwatchDescriptor(it->second);
  t_bus.watches.erase(it);
}

void Watch(DBusWatch* watch) {
  // Dropping the old registration first lets adding and toggling share this function: a watch now
  // disabled just ends, and an enabled one is registered again with its current flags.
  Unwatch(watch);
  if (!dbus_watch_get_enabled(watch)) return;
  int fd = dbus_watch_get_unix_fd(watch);
  WatchId id = WatchDescriptor(fd, EventsOf(watch), [watch](int, short revents) {
    unsigned flags = 0;
    if (revents & POLLIN) flags |= DBUS_WATCH_READABLE;
    if (revents & POLLOUT) flags |= DBUS_WATCH_WRITABLE;
    if (revents & POLLERR) flags |= DBUS_WATCH_ERROR;
    if (revents & POLLHUP) flags |= DBUS_WATCH_HANGUP;
    dbus_watch_handle(watch, flags);
    DispatchThreadBus();
  });
  if (id) t_bus.watches[watch] = id;
}

dbus_bool_t AddWatch(DBusWatch* watch, void*) {
  Watch(watch);
  return TRUE;
}
void RemoveWatch(DBusWatch* watch, void*) { Unwatch(watch); }
void ToggleWatch(DBusWatch* watch, void*) { Watch(watch); }

// Only blocking calls with their own time-outs are made, so libdbus's
// time-outs need no timer.
dbus_bool_t AddTimeout(DBusTimeout*, void*) { return TRUE; }
void RemoveTimeout(DBusTimeout*, void*) {}

DBusHandlerResult Filter(DBusConnection*, DBusMessage* message, void*) {
  // A copy: a filter may add or remove filters.
  std::vector<BusFilter> filters;
  for (auto& [id, f] : t_bus.filters) filters.push_back(f);
  for (auto& f : filters)
    if (f(message)) return DBUS_HANDLER_RESULT_HANDLED;
  return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

void ThreadConnection::Close() {
  if (!connection) return;
  for (auto& [watch, id] : watches) UnwatchDescriptor(id);
  // Emptied before the functions are taken away, because libdbus then calls RemoveWatch for its
  // watches, and Unwatch would otherwise unwatch them a second time.
  watches.clear();
  dbus_connection_set_watch_functions(connection, nullptr, nullptr, nullptr, nullptr, nullptr);
  // A private connection has to be closed before its last reference is dropped.
  dbus_connection_close(connection);
  dbus_connection_unref(connection);
  connection = nullptr;
}

}  // namespace

void SetSessionBusAddress(const std::string& address) {
  std::lock_guard<std::mutex> lock(AddressMutex());
  Address() = address;
}

DBusConnection* ThreadBus() {
  if (t_bus.connection) {
    if (dbus_connection_get_is_connected(t_bus.connection)) return t_bus.connection;
    t_bus.Close();
  }
  std::string address;
  {
    std::lock_guard<std::mutex> lock(AddressMutex());
    address = Address();
  }
  if (address.empty()) {
    const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!env || !*env) return nullptr;
    address = env;
  }
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* c = dbus_connection_open_private(address.c_str(), &error);
  if (!c) {
    dbus_error_free(&error);
    return nullptr;
  }
  // libdbus can end the whole process when a connection drops; here a lost bus only makes the next
  // ThreadBus call connect again.
  dbus_connection_set_exit_on_disconnect(c, FALSE);
  if (!dbus_bus_register(c, &error)) {
    dbus_error_free(&error);
    dbus_connection_close(c);
    dbus_connection_unref(c);
    return nullptr;
  }
  t_bus.connection = c;
  ++t_bus.generation;
  // libdbus calls AddWatch at once for the watches the connection already has, so they join the
  // wait here.
  dbus_connection_set_watch_functions(c, AddWatch, RemoveWatch, ToggleWatch, nullptr, nullptr);
  dbus_connection_set_timeout_functions(c, AddTimeout, RemoveTimeout, nullptr, nullptr, nullptr);
  dbus_connection_add_filter(c, Filter, nullptr, nullptr);
  return c;
}

void CloseThreadBus() { t_bus.Close(); }

unsigned ThreadBusGeneration() { return t_bus.generation; }

int AddBusFilter(BusFilter filter) {
  int id = t_bus.nextFilter++;
  t_bus.filters[id] = std::move(filter);
  return id;
}

void RemoveBusFilter(int id) { t_bus.filters.erase(id); }

void DispatchThreadBus() {
  // A call from inside a filter returns at once, and the outer loop goes on with what is queued.
  if (!t_bus.connection || t_bus.dispatching) return;
  t_bus.dispatching = true;
  DBusConnection* c = t_bus.connection;
  // A filter may close the connection while it is being dispatched; the extra reference keeps c
  // valid until the loop ends.
  dbus_connection_ref(c);
  while (dbus_connection_dispatch(c) == DBUS_DISPATCH_DATA_REMAINS) {
  }
  dbus_connection_unref(c);
  t_bus.dispatching = false;
}

}  // namespace platform
