#pragma once
// A program of the desktop on a (private) session bus, for tests: its own
// connection served on a thread of its own, which also runs the jobs that
// the test hands it. The thread under test keeps serving its messages
// (PumpUntil) while a peer talks to it.
#include <dbus/dbus.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class BusPeer {
 public:
  BusPeer(const BusPeer&) = delete;
  BusPeer& operator=(const BusPeer&) = delete;
  virtual ~BusPeer();

  // Connected and owning its name.
  bool Running() const { return m_connection != nullptr; }

 protected:
  // Connects and takes the name; Start begins serving.
  BusPeer(const std::string& busAddress, const char* name);
  void Start();
  // Stops serving and closes the connection (derived destructors call it).
  void Stop();
  // On the peer's thread: true when the message was taken.
  virtual bool Handle(DBusMessage* message) = 0;
  void Post(std::function<void()> job);
  void Send(DBusMessage* message);  // takes it

  DBusConnection* m_connection = nullptr;
  std::mutex m_mutex;

 private:
  void Run();
  static DBusHandlerResult Filter(DBusConnection*, DBusMessage* message, void* self);

  std::vector<std::function<void()>> m_jobs;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace testsupport
