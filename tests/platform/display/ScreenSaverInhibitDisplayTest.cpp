// The SDL display on Xvfb, under a session bus of the test's own where a
// stand-in for the desktop's screen saver notes every call it gets: the
// display leaves the screen saver free (no Inhibit, no simulated activity),
// so the screen blanks and automatic away hears it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/XServer.h"
#include "support/BusPeer.h"
#include "support/ChildProcess.h"
#include "support/PrivateBus.h"

namespace {

constexpr int kPatienceMs = 60000;
const char kSaver[] = "org.freedesktop.ScreenSaver";

class FakeScreenSaver : public testsupport::BusPeer {
 public:
  explicit FakeScreenSaver(const std::string& bus) : BusPeer(bus, kSaver) {
    if (m_connection) Start();
  }
  ~FakeScreenSaver() override { Stop(); }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return calls_;
  }

 protected:
  // Every call on the screen saver's interface is noted and answered (an
  // Inhibit with a cookie), so a caller that waits for the answer goes on.
  bool Handle(DBusMessage* message) override {
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return false;
    const char* interface = dbus_message_get_interface(message);
    if (!interface || std::strcmp(interface, kSaver) != 0) return false;
    const char* member = dbus_message_get_member(message);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      calls_.push_back(member ? member : "");
    }
    if (dbus_message_get_no_reply(message)) return true;
    DBusMessage* reply = dbus_message_new_method_return(message);
    if (member && std::strcmp(member, "Inhibit") == 0) {
      dbus_uint32_t cookie = 1;
      dbus_message_append_args(reply, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID);
    }
    Send(reply);
    return true;
  }

 private:
  std::vector<std::string> calls_;
};

TEST(ScreenSaverDisplay, TheSdlDisplayLeavesTheDesktopsScreenSaverFree) {
  testsupport::PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start (scripts/setup installs it)";
  FakeScreenSaver saver(bus.Address());
  ASSERT_TRUE(saver.Running());
  displaytest::XServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start (scripts/setup installs it)";
  setenv("DISPLAY", server.Display().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
  setenv("ZEL_DISPLAY", "sdl", 1);
  setenv("LSAN_OPTIONS", "suppressions=" ZEL_DISPLAY_LSAN, 1);
  testsupport::Child probe({ZEL_DISPLAY_PROBE});
  // SDL would inhibit while its video starts and wait for the answer, so
  // by the time the probe is ready any such call has been served.
  ASSERT_EQ(probe.LineStarting("ready", kPatienceMs), "ready wm=0");
  probe.Say("quit");
  EXPECT_EQ(probe.Wait(kPatienceMs), 0);
  std::vector<std::string> calls = saver.Calls();
  EXPECT_TRUE(calls.empty()) << "the screen saver was called: " << calls.front();
}

}  // namespace
