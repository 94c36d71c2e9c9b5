/*
 * Plays the tray's side of the StatusNotifierItem protocol over D-Bus. Handle takes incoming
 * messages and notes registrations and signals, while Fetch and Click post jobs that call out to
 * an item. The item list, signal counts and latest snapshot are shared between threads, so each
 * access holds m_mutex. A fetch clears the old snapshot, and its job stores a new one whether or
 * not the item answered.
 */
#include "support/TrayWatcher.h"

#include <cstring>

#include "support/ChildProcess.h"

namespace testsupport {
namespace {

const char kWatcher[] = "org.kde.StatusNotifierWatcher";
const char kItem[] = "org.kde.StatusNotifierItem";

// The pixmaps of an a(iiay) value; the first is also the snapshot's own.
void ReadPixmap(DBusMessageIter* value, TrayWatcher::Snapshot& s) {
  if (dbus_message_iter_get_arg_type(value) != DBUS_TYPE_ARRAY) return;
  DBusMessageIter array, entry, bytes;
  dbus_message_iter_recurse(value, &array);
  for (; dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&array)) {
    // Each picture is a struct of width, height and bytes, and the iterator has to step through
    // them in that order.
    dbus_message_iter_recurse(&array, &entry);
    dbus_int32_t w = 0, h = 0;
    dbus_message_iter_get_basic(&entry, &w);
    dbus_message_iter_next(&entry);
    dbus_message_iter_get_basic(&entry, &h);
    dbus_message_iter_next(&entry);
    dbus_message_iter_recurse(&entry, &bytes);
    const std::uint8_t* data = nullptr;
    int n = 0;
    // data points into the message, so the bytes are copied into pictures before the reply is
    // released.
    dbus_message_iter_get_fixed_array(&bytes, &data, &n);
    s.widths.push_back(w);
    s.heights.push_back(h);
    s.pictures.emplace_back(data, data + n);
  }
  // Without a picture, front would have nothing to return; width and height then stay 0.
  if (s.pictures.empty()) return;
  s.width = s.widths.front();
  s.height = s.heights.front();
  s.argb = s.pictures.front();
}

std::string ReadString(DBusMessageIter* value) {
  const char* text = nullptr;
  // A value of another type leaves text null and reads as an empty string.
  if (dbus_message_iter_get_arg_type(value) == DBUS_TYPE_STRING) dbus_message_iter_get_basic(value, &text);
  return text ? text : "";
}

TrayWatcher::Snapshot Read(DBusMessage* reply) {
  TrayWatcher::Snapshot s;
  DBusMessageIter it, dict;
  // GetAll answers with an array of name and value pairs. An error reply or an empty body returns
  // here with ok still false.
  if (!dbus_message_iter_init(reply, &it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY) return s;
  dbus_message_iter_recurse(&it, &dict);
  for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
    DBusMessageIter entry, value;
    dbus_message_iter_recurse(&dict, &entry);
    const char* name = nullptr;
    dbus_message_iter_get_basic(&entry, &name);
    dbus_message_iter_next(&entry);
    // The value is a variant, so one more recursion is needed to reach what it holds.
    dbus_message_iter_recurse(&entry, &value);
    if (std::strcmp(name, "Title") == 0) {
      const char* title = nullptr;
      dbus_message_iter_get_basic(&value, &title);
      s.title = title;
    } else if (std::strcmp(name, "IconPixmap") == 0) {
      ReadPixmap(&value, s);
    } else if (std::strcmp(name, "IconName") == 0) {
      s.iconName = ReadString(&value);
    } else if (std::strcmp(name, "IconThemePath") == 0) {
      s.iconThemePath = ReadString(&value);
    } else if (std::strcmp(name, "ToolTip") == 0) {
      DBusMessageIter tip;
      dbus_message_iter_recurse(&value, &tip);
      // A tooltip is a struct of icon name, pixmaps, title and text. Two steps from the icon name
      // reach the title, which is what tip holds.
      dbus_message_iter_next(&tip);
      dbus_message_iter_next(&tip);
      const char* text = nullptr;
      dbus_message_iter_get_basic(&tip, &text);
      s.tip = text;
    }
  }
  s.ok = true;
  return s;
}

}  // namespace

TrayWatcher::TrayWatcher(const std::string& busAddress) : BusPeer(busAddress, kWatcher) {
  if (!m_connection) return;
  // Signals are broadcast, and the bus delivers them to connections with a matching rule. With no
  // error argument the call does not wait for the bus, so the flush sends the rule out before
  // Start.
  dbus_bus_add_match(m_connection, "type='signal',interface='org.kde.StatusNotifierItem'", nullptr);
  dbus_connection_flush(m_connection);
  Start();
}

// Stopping belongs here, while the members that Handle uses still exist.
TrayWatcher::~TrayWatcher() { Stop(); }

bool TrayWatcher::Handle(DBusMessage* message) {
  if (dbus_message_is_method_call(message, kWatcher, "RegisterStatusNotifierItem")) {
    const char* service = nullptr;
    // If the argument is not a string, service stays null and an empty name is recorded.
    dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &service, DBUS_TYPE_INVALID);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_items.push_back(service ? service : "");
    }
    // The item may be waiting for an answer to its registration, so an empty return goes back.
    Send(dbus_message_new_method_return(message));
    return true;
  }
  if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_SIGNAL &&
      std::strcmp(dbus_message_get_interface(message) ? dbus_message_get_interface(message) : "", kItem) == 0) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_signals[dbus_message_get_member(message)];
    return true;
  }
  return false;
}

std::vector<std::string> TrayWatcher::Items() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_items;
}

void TrayWatcher::Fetch(const std::string& service) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared before the job is posted, so that Fetched cannot hand out the answer to an earlier
    // fetch.
    m_snapshot.reset();
  }
  Post([this, service] {
    DBusMessage* call =
        dbus_message_new_method_call(service.c_str(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "GetAll");
    const char* interface = kItem;
    dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID);
    DBusError error;
    dbus_error_init(&error);
    // Blocks this job for at most 10000 ms. The mutex is not held meanwhile, so Items and Signals
    // stay usable. On failure reply is null and the default snapshot, not ok, is stored, which
    // still ends a wait on Fetched.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(m_connection, call, 10000, &error);
    dbus_message_unref(call);
    Snapshot s;
    if (reply) {
      s = Read(reply);
      dbus_message_unref(reply);
    }
    dbus_error_free(&error);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_snapshot = s;
  });
}

std::optional<TrayWatcher::Snapshot> TrayWatcher::Fetched() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_snapshot;
}

TrayWatcher::Snapshot TrayWatcher::FetchServing(const std::string& service) {
  Fetch(service);
  // The item may live on the calling thread and must serve its messages to answer, so a plain
  // blocking wait would stall both sides.
  PumpUntil([&] { return Fetched().has_value(); });
  auto s = Fetched();
  return s ? *s : Snapshot{};
}

void TrayWatcher::Click(const std::string& service, const std::string& method, int x, int y) {
  Post([this, service, method, x, y] {
    DBusMessage* call = dbus_message_new_method_call(service.c_str(), "/StatusNotifierItem", kItem, method.c_str());
    dbus_int32_t px = x, py = y;
    dbus_message_append_args(call, DBUS_TYPE_INT32, &px, DBUS_TYPE_INT32, &py, DBUS_TYPE_INVALID);
    // Marks the call as wanting no answer, so the item's reply does not turn up as a stray
    // message.
    dbus_message_set_no_reply(call, TRUE);
    Send(call);
  });
}

int TrayWatcher::Signals(const std::string& member) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // find, unlike the index operator, adds no entry for a signal that never came.
  auto it = m_signals.find(member);
  return it == m_signals.end() ? 0 : it->second;
}

}  // namespace testsupport
