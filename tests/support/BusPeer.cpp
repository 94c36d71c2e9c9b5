/*
 * Serves one D-Bus connection from a thread of its own. Each turn of Run dispatches bus traffic,
 * which reaches the derived class through Filter and Handle, then runs the jobs that Post queued.
 * Stop joins that thread before it closes the connection, so nothing is dispatched on a closed
 * one.
 */
#include "support/BusPeer.h"

namespace testsupport {

BusPeer::BusPeer(const std::string& busAddress, const char* name) {
  DBusError error;
  dbus_error_init(&error);
  m_connection = dbus_connection_open_private(busAddress.c_str(), &error);
  // DO_NOT_QUEUE makes a name that is already owned fail here instead of leaving this peer waiting
  // in line for it.
  if (!m_connection || !dbus_bus_register(m_connection, &error) ||
      dbus_bus_request_name(m_connection, name, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
          DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
    dbus_error_free(&error);
    if (m_connection) {
      // libdbus requires a private connection to be closed before its last reference goes.
      dbus_connection_close(m_connection);
      dbus_connection_unref(m_connection);
    }
    m_connection = nullptr;
    return;
  }
  dbus_connection_set_exit_on_disconnect(m_connection, FALSE);
  dbus_connection_add_filter(m_connection, Filter, this, nullptr);
}

BusPeer::~BusPeer() { Stop(); }

void BusPeer::Start() {
  if (m_connection) m_thread = std::thread([this] { Run(); });
}

void BusPeer::Stop() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  if (m_connection) {
    dbus_connection_close(m_connection);
    dbus_connection_unref(m_connection);
    m_connection = nullptr;
  }
}

void BusPeer::Run() {
  while (!m_stop) {
    dbus_connection_read_write_dispatch(m_connection, 10);
    std::vector<std::function<void()>> jobs;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Jobs run after the lock is released, so a job may itself call Post; what it adds waits for
      // the next turn.
      jobs.swap(m_jobs);
    }
    for (auto& job : jobs) job();
  }
}

void BusPeer::Post(std::function<void()> job) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_jobs.push_back(std::move(job));
}

void BusPeer::Send(DBusMessage* message) {
  dbus_connection_send(m_connection, message, nullptr);
  dbus_connection_flush(m_connection);
  dbus_message_unref(message);
}

DBusHandlerResult BusPeer::Filter(DBusConnection*, DBusMessage* message, void* self) {
  return static_cast<BusPeer*>(self)->Handle(message) ? DBUS_HANDLER_RESULT_HANDLED
                                                       : DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

}  // namespace testsupport
