/*
 * Serves the calling thread's tray icons over D-Bus and turns the calls made on them into mouse
 * messages for their windows. The icons share one object path, and the bus name a call is
 * addressed to tells which one is meant. A thread-local record keeps published icons apart from
 * adds that wait for a watcher. Adding, changing and deleting go through TrayBus first, which
 * empties both lists when the thread's connection or its generation has changed. Changes are
 * announced by signals without values, and the desktop then reads the properties again.
 */
#include "platform/shell/ShellTray.h"

#include <dbus/dbus.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/GdiObjects.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinMessages.h"
#include "platform/shell/ShellBus.h"
#include "platform/shell/ShellTrayPicture.h"
#include "platform/shell/WinShell.h"
#include "platform/wm/WinWindowManager.h"

namespace platform {
namespace {

const char kWatcher[] = "org.kde.StatusNotifierWatcher";
const char kWatcherPath[] = "/StatusNotifierWatcher";
const char kItemInterface[] = "org.kde.StatusNotifierItem";
const char kItemPath[] = "/StatusNotifierItem";
const char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr int kCallTimeoutMs = 2000;

// The answer to Introspect; its methods and property signatures have to agree with what HandleItem
// accepts and AppendProperty writes.
const char kIntrospection[] =
    "<node><interface name=\"org.kde.StatusNotifierItem\">"
    "<property name=\"Category\" type=\"s\" access=\"read\"/>"
    "<property name=\"Id\" type=\"s\" access=\"read\"/>"
    "<property name=\"Title\" type=\"s\" access=\"read\"/>"
    "<property name=\"Status\" type=\"s\" access=\"read\"/>"
    "<property name=\"WindowId\" type=\"i\" access=\"read\"/>"
    "<property name=\"IconName\" type=\"s\" access=\"read\"/>"
    "<property name=\"IconThemePath\" type=\"s\" access=\"read\"/>"
    "<property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
    "<property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>"
    "<property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>"
    "<method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
    "<method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
    "<method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
    "<method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"orientation\" type=\"s\" direction=\"in\"/></method>"
    "<signal name=\"NewTitle\"/><signal name=\"NewIcon\"/><signal name=\"NewToolTip\"/>"
    "<signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>"
    "</interface><interface name=\"org.freedesktop.DBus.Properties\">"
    "<method name=\"Get\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
    "<arg type=\"v\" direction=\"out\"/></method>"
    "<method name=\"GetAll\"><arg type=\"s\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"out\"/></method>"
    "</interface><interface name=\"org.freedesktop.DBus.Introspectable\">"
    "<method name=\"Introspect\"><arg type=\"s\" direction=\"out\"/></method></interface></node>";

// An icon is identified by its window and id together, as two windows may use the same id. The bus
// name stays empty until Publish runs.
struct TrayIcon {
  HWND hwnd = nullptr;
  UINT id = 0;
  UINT callback = 0;
  // Stays false until data with NIF_MESSAGE arrives; clicks before that are answered on the bus
  // but post nothing.
  bool hasCallback = false;
  std::string tip;
  std::vector<tray::Pixmap> pixmaps;
  std::string iconName;
  std::string busName;
  // Registered by the platform after its owner's add had failed: the
  // owner's next add finds it there and succeeds.
  bool adopted = false;
};

struct Tray {
  DBusConnection* bus = nullptr;
  unsigned generation = 0;
  bool watcherPresent = false;
  int filter = 0;
  // Counts up with each name asked for. Neither TrayBus nor ResetTray sets it back, so a later
  // icon of this thread gets a new number.
  int names = 0;
  std::vector<std::unique_ptr<TrayIcon>> icons;
  // Adds that failed for want of a watcher, registered when one appears.
  std::vector<std::unique_ptr<TrayIcon>> waiting;
  // Shared by published and waiting icons, so it may be cleared only when both lists are empty.
  tray::IconFiles files;
};

thread_local Tray t_tray;

// At most 63 bytes, cut before a UTF-8 character that would not fit.
std::string TipOf(const CHAR (&tip)[64]) {
  // The array may be filled to its end without a terminator, so the length is bounded by its size.
  std::size_t n = strnlen(tip, sizeof tip);
  if (n > 63) n = 63;
  // Only a tip that reaches the limit can have lost part of a character. The loop steps back over
  // continuation bytes to the last lead byte. With 62 ASCII bytes and then 0xC3, the lead is at 62
  // and needs 2 bytes, 64 in all, so the tip is cut to 62. With the lead at 61 the character ends
  // at 63 and stays.
  if (n == 63) {
    std::size_t start = n;
    while (start > 0 && (static_cast<unsigned char>(tip[start - 1]) & 0xC0) == 0x80) --start;
    if (start > 0) {
      unsigned char lead = static_cast<unsigned char>(tip[start - 1]);
      std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (start - 1 + length > n) n = start - 1;
    }
  }
  return std::string(tip, n);
}

// Collects the names that published and waiting icons show, so that making room for a new picture
// does not remove a file still in use. An icon already in a list still has its old name here,
// which is therefore kept as well.
void SetPicture(TrayIcon& icon, HICON handle) {
  icon.pixmaps = tray::PixmapsOf(handle);
  std::set<std::string> shown;
  for (auto* list : {&t_tray.icons, &t_tray.waiting})
    for (auto& other : *list) shown.insert(other->iconName);
  icon.iconName = t_tray.files.Name(icon.pixmaps, shown);
}

using IconList = std::vector<std::unique_ptr<TrayIcon>>;

TrayIcon* Find(const IconList& list, HWND hwnd, UINT id) {
  for (auto& icon : list)
    if (icon->hwnd == hwnd && icon->id == id) return icon.get();
  return nullptr;
}

TrayIcon* Find(HWND hwnd, UINT id) { return Find(t_tray.icons, hwnd, id); }

// A null icon matches no entry, so the result of Find can be passed on without a test.
void Erase(IconList& list, const TrayIcon* icon) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == icon) {
      list.erase(it);
      return;
    }
}

// A call sent to another name of the connection, such as its unique one, matches no icon and goes
// to the first. Null comes back only when the thread has no published icons.
TrayIcon* ByDestination(DBusMessage* message) {
  const char* destination = dbus_message_get_destination(message);
  for (auto& icon : t_tray.icons)
    if (destination && icon->busName == destination) return icon.get();
  return t_tray.icons.empty() ? nullptr : t_tray.icons.front().get();
}

// An empty list still writes an empty array, which the signature of the enclosing value requires.
void AppendPixmaps(DBusMessageIter* into, const std::vector<tray::Pixmap>& pixmaps) {
  DBusMessageIter array, entry, bytes;
  dbus_message_iter_open_container(into, DBUS_TYPE_ARRAY, "(iiay)", &array);
  for (const tray::Pixmap& p : pixmaps) {
    dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &entry);
    dbus_int32_t w = p.width, h = p.height;
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_INT32, &w);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_INT32, &h);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_ARRAY, "y", &bytes);
    // libdbus takes the address of the pointer here, not the pointer itself, and copies the bytes
    // into the message.
    const std::uint8_t* data = p.argb.data();
    dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, static_cast<int>(p.argb.size()));
    dbus_message_iter_close_container(&entry, &bytes);
    dbus_message_iter_close_container(&array, &entry);
  }
  dbus_message_iter_close_container(into, &array);
}

void AppendString(DBusMessageIter* into, const std::string& text) {
  const char* s = text.c_str();
  dbus_message_iter_append_basic(into, DBUS_TYPE_STRING, &s);
}

// One property as a variant; false for an unknown name.
bool AppendProperty(DBusMessageIter* into, const TrayIcon& icon, const std::string& name) {
  // The title follows the tip, so a change of tip changes this property too.
  std::string title = icon.tip.empty() ? "ZEL" : icon.tip;
  // The signature is settled first because a variant needs it when it is opened, and so that an
  // unknown name is refused before anything is written.
  const char* signature = nullptr;
  if (name == "Category" || name == "Id" || name == "Title" || name == "Status" || name == "IconName" ||
      name == "IconThemePath" || name == "OverlayIconName" || name == "AttentionIconName" ||
      name == "AttentionMovieName")
    signature = "s";
  else if (name == "WindowId")
    signature = "i";
  else if (name == "ItemIsMenu")
    signature = "b";
  else if (name == "IconPixmap" || name == "OverlayIconPixmap" || name == "AttentionIconPixmap")
    signature = "a(iiay)";
  else if (name == "ToolTip")
    signature = "(sa(iiay)ss)";
  else
    return false;
  DBusMessageIter variant;
  dbus_message_iter_open_container(into, DBUS_TYPE_VARIANT, signature, &variant);
  // The names with a value of their own come before the general string case, which gives the
  // remaining string properties an empty text.
  if (name == "Category") AppendString(&variant, "Communications");
  else if (name == "Id") AppendString(&variant, "zel");
  else if (name == "Title") AppendString(&variant, title);
  else if (name == "Status") AppendString(&variant, "Active");
  else if (name == "IconName") AppendString(&variant, icon.iconName);
  else if (name == "IconThemePath") AppendString(&variant, icon.iconName.empty() ? "" : t_tray.files.ThemePath());
  else if (*signature == 's') AppendString(&variant, "");
  else if (name == "WindowId") {
    dbus_int32_t zero = 0;
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_INT32, &zero);
  } else if (name == "ItemIsMenu") {
    dbus_bool_t no = FALSE;
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &no);
  } else if (name == "IconPixmap") {
    AppendPixmaps(&variant, icon.pixmaps);
  } else if (name == "ToolTip") {
    DBusMessageIter tip;
    dbus_message_iter_open_container(&variant, DBUS_TYPE_STRUCT, nullptr, &tip);
    // The order is fixed by the signature: icon name, pictures, title, text. The tip goes in as
    // the title.
    AppendString(&tip, "");
    AppendPixmaps(&tip, {});
    AppendString(&tip, icon.tip);
    AppendString(&tip, "");
    dbus_message_iter_close_container(&variant, &tip);
  } else {
    // The overlay and attention pictures end here and are sent as empty arrays.
    AppendPixmaps(&variant, {});
  }
  dbus_message_iter_close_container(into, &variant);
  return true;
}

// Each name here must be known to AppendProperty: GetAll writes the key first and ignores the
// result, so an unknown name would leave an entry without a value.
const char* const kAllProperties[] = {"Category", "Id", "Title", "Status", "WindowId", "IconName", "IconThemePath",
                                       "IconPixmap", "OverlayIconName", "OverlayIconPixmap", "AttentionIconName",
                                       "AttentionIconPixmap", "AttentionMovieName", "ToolTip", "ItemIsMenu"};

// Takes over the caller's reference, so the message must not be used afterwards; null is ignored.
void Reply(DBusMessage* reply) {
  if (!reply) return;
  dbus_connection_send(t_tray.bus, reply, nullptr);
  dbus_message_unref(reply);
}

// The messages are posted, not sent, so the bus call is answered without waiting for the window's
// reaction. Arguments that are not two integers leave the cursor where it is, but the messages
// still go out.
void Click(const TrayIcon& icon, DBusMessage* message, std::initializer_list<UINT> mouse) {
  dbus_int32_t x = 0, y = 0;
  if (dbus_message_get_args(message, nullptr, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_INVALID))
    SetCursorPos(x, y);
  if (!icon.hasCallback || !IsWindow(icon.hwnd)) return;
  for (UINT m : mouse) PostMessage(icon.hwnd, icon.callback, icon.id, static_cast<LPARAM>(m));
}

// The click calls and Scroll run on to the empty reply at the end; the property and introspection
// calls, like the errors, send their own reply and return at once.
DBusHandlerResult HandleItem(DBusConnection*, DBusMessage* message, void*) {
  if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  TrayIcon* icon = ByDestination(message);
  if (!icon) {
    Reply(dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_OBJECT, "no icon"));
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  const std::string member = dbus_message_get_member(message) ? dbus_message_get_member(message) : "";
  if (dbus_message_is_method_call(message, kItemInterface, "Activate")) {
    Click(*icon, message, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP});
  } else if (dbus_message_is_method_call(message, kItemInterface, "ContextMenu")) {
    Click(*icon, message, {WM_RBUTTONDOWN, WM_RBUTTONUP});
  } else if (dbus_message_is_method_call(message, kItemInterface, "SecondaryActivate")) {
    Click(*icon, message, {WM_MBUTTONDOWN, WM_MBUTTONUP});
  } else if (dbus_message_is_method_call(message, kItemInterface, "Scroll")) {
  } else if (dbus_message_is_method_call(message, kProperties, "Get")) {
    const char* interface = nullptr;
    const char* name = nullptr;
    DBusMessage* reply = nullptr;
    if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name,
                              DBUS_TYPE_INVALID)) {
      reply = dbus_message_new_method_return(message);
      DBusMessageIter it;
      dbus_message_iter_init_append(reply, &it);
      if (!AppendProperty(&it, *icon, name)) {
        dbus_message_unref(reply);
        reply = nullptr;
      }
    }
    // Bad arguments and an unknown name both arrive here with a null reply and get the same error.
    Reply(reply ? reply : dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_PROPERTY, "no such property"));
    return DBUS_HANDLER_RESULT_HANDLED;
  } else if (dbus_message_is_method_call(message, kProperties, "GetAll")) {
    DBusMessage* reply = dbus_message_new_method_return(message);
    DBusMessageIter it, dict, entry;
    dbus_message_iter_init_append(reply, &it);
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &dict);
    for (const char* name : kAllProperties) {
      dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
      AppendString(&entry, name);
      AppendProperty(&entry, *icon, name);
      dbus_message_iter_close_container(&dict, &entry);
    }
    dbus_message_iter_close_container(&it, &dict);
    Reply(reply);
    return DBUS_HANDLER_RESULT_HANDLED;
  } else if (dbus_message_is_method_call(message, "org.freedesktop.DBus.Introspectable", "Introspect")) {
    DBusMessage* reply = dbus_message_new_method_return(message);
    const char* xml = kIntrospection;
    dbus_message_append_args(reply, DBUS_TYPE_STRING, &xml, DBUS_TYPE_INVALID);
    Reply(reply);
    return DBUS_HANDLER_RESULT_HANDLED;
  } else {
    Reply(dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_METHOD, member.c_str()));
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  // A caller that asked for no reply gets none.
  if (!dbus_message_get_no_reply(message)) Reply(dbus_message_new_method_return(message));
  return DBUS_HANDLER_RESULT_HANDLED;
}

// Blocks the thread for up to 2000 ms. An error reply counts as failure just like a timeout, as
// libdbus returns null for both.
bool RegisterWithWatcher(const TrayIcon& icon) {
  DBusMessage* call =
      dbus_message_new_method_call(kWatcher, kWatcherPath, kWatcher, "RegisterStatusNotifierItem");
  const char* name = icon.busName.c_str();
  dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(t_tray.bus, call, kCallTimeoutMs, &error);
  dbus_message_unref(call);
  if (!reply) {
    dbus_error_free(&error);
    return false;
  }
  dbus_message_unref(reply);
  return true;
}

// The signal is only queued here; Update flushes the connection once after the last of them.
void Signal(const char* member) {
  DBusMessage* signal = dbus_message_new_signal(kItemPath, kItemInterface, member);
  dbus_connection_send(t_tray.bus, signal, nullptr);
  dbus_message_unref(signal);
}

bool ReleaseName(const std::string& name) {
  return dbus_bus_release_name(t_tray.bus, name.c_str(), nullptr) == DBUS_RELEASE_NAME_REPLY_RELEASED;
}

// Takes a bus name of the icon's own and registers it with the watcher;
// the error, or 0.
DWORD Publish(TrayIcon& icon) {
  // For process 4242 and the thread's third name this gives org.kde.StatusNotifierItem-4242-3.
  icon.busName = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++t_tray.names);
  // Without queueing, a name that is already owned fails at once; otherwise the request would stay
  // in line for it.
  if (dbus_bus_request_name(t_tray.bus, icon.busName.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr) !=
      DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
    return ERROR_ACCESS_DENIED;
  // The name is owned before the watcher hears of it, since the watcher reaches the icon through
  // it. On failure it is given up, and a later attempt takes a new number. The error differs from
  // the one above because Add keeps only this failure for later.
  if (!RegisterWithWatcher(icon)) {
    ReleaseName(icon.busName);
    return ERROR_FILE_NOT_FOUND;
  }
  return 0;
}

// The adds that waited for a watcher go to the one that has appeared; an
// icon whose window is gone is dropped.
void PublishWaiting() {
  IconList waiting;
  // The list is taken out first, because icons that fail again are put back into the member while
  // this loop runs.
  waiting.swap(t_tray.waiting);
  for (auto& icon : waiting) {
    if (!IsWindow(icon->hwnd)) continue;
    if (Publish(*icon) == 0) {
      // The owner was told that its add failed and may try again, so that one repeat has to
      // succeed.
      icon->adopted = true;
      t_tray.icons.push_back(std::move(icon));
    } else {
      t_tray.waiting.push_back(std::move(icon));
    }
  }
}

bool OnNameOwnerChanged(DBusMessage* message) {
  if (!dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) return false;
  const char *name = nullptr, *before = nullptr, *after = nullptr;
  if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before,
                             DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID) ||
      std::strcmp(name, kWatcher) != 0)
    return false;
  // The new owner is an empty string when the watcher has left the bus. Published icons stay in
  // their list then, ready for the next watcher.
  t_tray.watcherPresent = after && *after;
  // A watcher that (re)starts learns the icons that are kept, and those
  // whose add found no watcher.
  if (t_tray.watcherPresent) {
    // The icons still own their names, so they are only registered again, not published under new
    // ones.
    for (auto& icon : t_tray.icons) RegisterWithWatcher(*icon);
    PublishWaiting();
  }
  return false;  // others may want it too
}

// The bus and its watcher for the calling thread; null without a bus.
DBusConnection* TrayBus() {
  DBusConnection* bus = ThreadBus();
  // A new connection can be given the address of an old one, so equal pointers prove nothing
  // without the generation.
  if (bus == t_tray.bus && ThreadBusGeneration() == t_tray.generation) return bus;
  t_tray.generation = ThreadBusGeneration();
  if (t_tray.filter) RemoveBusFilter(t_tray.filter);
  // Icons are not carried over to a new connection; their names belonged to the old one, and the
  // owners have to add them again.
  t_tray.icons.clear();
  t_tray.waiting.clear();
  t_tray.filter = 0;
  t_tray.bus = bus;
  t_tray.watcherPresent = false;
  if (!bus) return nullptr;
  static const DBusObjectPathVTable vtable = {nullptr, HandleItem, nullptr, nullptr, nullptr, nullptr};
  // Registered once per connection for all icons, which is why HandleItem has to look at the
  // destination.
  dbus_connection_register_object_path(bus, kItemPath, &vtable, nullptr);
  // The arg0 condition limits the signals to the watcher's own name; otherwise each name change on
  // the bus would wake this thread.
  std::string rule = std::string("type='signal',sender='") + DBUS_SERVICE_DBUS + "',interface='" +
                     DBUS_INTERFACE_DBUS + "',member='NameOwnerChanged',arg0='" + kWatcher + "'";
  dbus_bus_add_match(bus, rule.c_str(), nullptr);
  t_tray.filter = AddBusFilter(OnNameOwnerChanged);
  // Asked after the match is in place, so a watcher that starts in between is reported by the
  // signal and not missed.
  t_tray.watcherPresent = dbus_bus_name_has_owner(bus, kWatcher, nullptr);
  return bus;
}

// What the data sets, and which of title, tip and picture changed.
struct Changes {
  bool icon = false;
  bool tip = false;
};

// Takes only the fields whose flag is set and leaves the others as they were. It sends nothing, so
// it also serves icons that are not yet published.
Changes Apply(TrayIcon& icon, const NOTIFYICONDATA& data) {
  Changes changed;
  if (data.uFlags & NIF_MESSAGE) {
    icon.callback = data.uCallbackMessage;
    icon.hasCallback = true;
  }
  if (data.uFlags & NIF_ICON) {
    SetPicture(icon, data.hIcon);
    // Set whenever a picture is given, even an identical one, whereas the tip counts only when its
    // text differs.
    changed.icon = true;
  }
  if (data.uFlags & NIF_TIP) {
    std::string tip = TipOf(data.szTip);
    changed.tip = tip != icon.tip;
    icon.tip = tip;
  }
  return changed;
}

// Keeps an add that found no watcher (or whose registration failed) for
// the watcher's appearance.
void Wait(const NOTIFYICONDATA& data) {
  // Repeated adds for the same window and id update one waiting entry, so an owner that keeps
  // trying does not pile up icons.
  TrayIcon* icon = Find(t_tray.waiting, data.hWnd, data.uID);
  if (!icon) {
    t_tray.waiting.push_back(std::make_unique<TrayIcon>());
    icon = t_tray.waiting.back().get();
    icon->hwnd = data.hWnd;
    icon->id = data.uID;
  }
  Apply(*icon, data);
}

BOOL Update(TrayIcon& icon, const NOTIFYICONDATA& data) {
  Changes changed = Apply(icon, data);
  if (changed.icon) Signal("NewIcon");
  if (changed.tip) {
    // Both are sent because the tip is shown as tooltip and as title.
    Signal("NewToolTip");
    Signal("NewTitle");
  }
  dbus_connection_flush(t_tray.bus);
  return TRUE;
}

// A new icon enters the published list only after the watcher has accepted it. Until then a failed
// add leaves at most a waiting entry.
BOOL Add(const NOTIFYICONDATA& data) {
  // TrayBus has to run before the search, since it may empty the list being searched.
  if (TrayIcon* kept = TrayBus() ? Find(data.hWnd, data.uID) : nullptr) {
    // A second add of an icon its owner already has fails and changes nothing. For an adopted icon
    // the mark is cleared, so just one repeated add succeeds.
    if (!kept->adopted) return FALSE;
    kept->adopted = false;
    return Update(*kept, data);
  }
  if (!t_tray.bus) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (!t_tray.watcherPresent) {
    Wait(data);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  auto icon = std::make_unique<TrayIcon>();
  icon->hwnd = data.hWnd;
  icon->id = data.uID;
  Apply(*icon, data);
  if (DWORD error = Publish(*icon)) {
    // A name that could not be taken is not kept for later; only a refused or unanswered
    // registration is.
    if (error == ERROR_FILE_NOT_FOUND) Wait(data);
    SetLastError(error);
    return FALSE;
  }
  // An earlier failed add may still be waiting; left there, it would be published a second time
  // when a watcher next appears.
  Erase(t_tray.waiting, Find(t_tray.waiting, data.hWnd, data.uID));
  t_tray.icons.push_back(std::move(icon));
  return TRUE;
}

BOOL Modify(const NOTIFYICONDATA& data) {
  if (!TrayBus()) return FALSE;
  if (TrayIcon* icon = Find(data.hWnd, data.uID)) return Update(*icon, data);
  // The change is stored for the later registration, but the caller still gets FALSE because the
  // icon is not in the tray yet.
  if (TrayIcon* waiting = Find(t_tray.waiting, data.hWnd, data.uID)) Apply(*waiting, data);
  return FALSE;
}

// A waiting add is forgotten as well, so it cannot turn up later, but TRUE is returned only for a
// published icon.
BOOL Delete(const NOTIFYICONDATA& data) {
  if (!TrayBus()) return FALSE;
  Erase(t_tray.waiting, Find(t_tray.waiting, data.hWnd, data.uID));
  TrayIcon* icon = Find(data.hWnd, data.uID);
  const bool found = icon != nullptr;
  if (found) {
    // Released before the erase, which destroys the icon and the name with it. Losing the name is
    // what tells the desktop that the icon is gone.
    ReleaseName(icon->busName);
    Erase(t_tray.icons, icon);
  }
  if (t_tray.icons.empty() && t_tray.waiting.empty()) t_tray.files.Clear();
  return found ? TRUE : FALSE;
}

}  // namespace

int TrayIconCount() { return static_cast<int>(t_tray.icons.size()); }

bool TrayWatcherPresent() { return TrayBus() && t_tray.watcherPresent; }

void ResetTray() {
  // The names and the object path belong to the recorded connection, so they are given up only if
  // the thread still uses that one.
  bool same = t_tray.bus && t_tray.bus == ThreadBus() && ThreadBusGeneration() == t_tray.generation;
  if (same)
    for (auto& icon : t_tray.icons) ReleaseName(icon->busName);
  t_tray.icons.clear();
  t_tray.waiting.clear();
  t_tray.files.Clear();
  if (t_tray.filter) RemoveBusFilter(t_tray.filter);
  t_tray.filter = 0;
  if (same) dbus_connection_unregister_object_path(t_tray.bus, kItemPath);
  // With no connection recorded, the next TrayBus call that finds a bus sets up the path, the
  // match and the filter again.
  t_tray.bus = nullptr;
  t_tray.watcherPresent = false;
}

}  // namespace platform

BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATA data) {
  if (!data) return FALSE;
  BOOL result = FALSE;
  switch (message) {
    case NIM_ADD: result = platform::Add(*data); break;
    case NIM_MODIFY: result = platform::Modify(*data); break;
    case NIM_DELETE: result = platform::Delete(*data); break;
    default: return FALSE;
  }
  // Calls that reached the connection while a registration was blocking are served now, when the
  // new icon is already in the list and can be found.
  platform::DispatchThreadBus();
  return result;
}
