#pragma once
// The session bus, for the tray icon and the end of the desktop session:
// the one place besides the tray and session files that talks to libdbus.
//
// Each thread that needs the bus gets its own private connection, made on
// first need; its descriptors join the thread's one wait through
// WatchDescriptor (kernel/WinWaiter.h), so what arrives is read and handled
// on that thread whenever it waits for or looks for messages. Handlers run
// there too and never from inside another handler. No bus (no address, no
// daemon) is a normal case: ThreadBus answers null and callers carry on
// without what the bus would have given.
#include <functional>
#include <string>

struct DBusConnection;
struct DBusMessage;

namespace platform {

// The address for connections made from now on; empty (the default) means
// $DBUS_SESSION_BUS_ADDRESS. Tests point it at a private bus.
void SetSessionBusAddress(const std::string& address);

// The calling thread's connection, or null when there is no bus.
DBusConnection* ThreadBus();
// Closes the calling thread's connection (its names go with it).
void CloseThreadBus();
// Counts the calling thread's connections so far: a user of the bus whose
// count changed has lost its names, objects and matches with the old one.
unsigned ThreadBusGeneration();

// Handles messages for the calling thread's connection (signals and method
// calls not taken by a registered object). Answers true when it took the
// message. Returns an id for RemoveBusFilter.
using BusFilter = std::function<bool(DBusMessage* message)>;
int AddBusFilter(BusFilter filter);
void RemoveBusFilter(int id);

// Handles what a blocking call left queued on the calling thread's
// connection (safe to call any time; nothing happens inside a handler).
void DispatchThreadBus();

}  // namespace platform
