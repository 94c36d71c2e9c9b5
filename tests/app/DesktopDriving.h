#pragma once
// What the display tests do to the real programs on their X server, as a
// person at the desktop would: the pointer and keys by xdotool, windows'
// places read back from the X server, and owners seeded beforehand.
#include <signal.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ZelProcess.h"
#include "support/ChildProcess.h"
#include "platform/display/XwdPng.h"
#include "platform/kernel/WinTypes.h"

namespace apptest {

// A shell command's output, without its trailing line ends and spaces.
inline std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

inline std::string Xdo(const std::string& args) { return Shell("xdotool " + args + " 2>/dev/null"); }

inline void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A text as one word of the shell, in single quotes.
inline std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The first visible window whose caption matches the pattern, once one
// shows; "" when none does.
inline std::string AwaitNamed(const std::string& pattern) {
  std::string id;
  testsupport::PumpUntil([&] {
    id = Xdo("search --onlyvisible --name " + Quoted(pattern));
    return !id.empty();
  }, 30000);
  return id.substr(0, id.find('\n'));
}

// Whether every visible window whose caption matches the pattern went
// within the time.
inline bool AwaitGone(const std::string& pattern, int ms = 10000) {
  return testsupport::PumpUntil([&] { return Xdo("search --onlyvisible --name " + Quoted(pattern)).empty(); }, ms);
}

// An owner seeded in the home with his password, the server and contacts
// given as "number:nick".
inline bool Seed(const std::string& home, unsigned uin, int port, const std::vector<std::string>& contacts) {
  std::vector<std::string> args{std::to_string(uin), "--server", "127.0.0.1:" + std::to_string(port), "--online-tab"};
  for (const std::string& contact : contacts) {
    args.push_back("--contact");
    args.push_back(contact);
  }
  return Run(SeedOwnerPath(), args, home, "secret\n") == 0;
}

// A click as a person makes it: the pointer there first.
inline void ClickAt(int x, int y) {
  Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y));
  Pause(200);
  Xdo("click 1");
}

// A drag in small steps, with Ctrl held when asked: the first steps pass the
// program's threshold before the move follows the pointer.
inline void DragFromTo(POINT from, POINT to, bool ctrl = false) {
  Xdo("mousemove " + std::to_string(from.x) + " " + std::to_string(from.y));
  Pause(300);
  if (ctrl) Xdo("keydown ctrl");
  Xdo("mousedown 1");
  Pause(300);
  constexpr int kSteps = 8;
  for (int i = 1; i <= kSteps; ++i) {
    Xdo("mousemove " + std::to_string(from.x + (to.x - from.x) * i / kSteps) + " " +
        std::to_string(from.y + (to.y - from.y) * i / kSteps));
    Pause(200);
  }
  Pause(300);
  Xdo("mouseup 1");
  if (ctrl) Xdo("keyup ctrl");
}

// A window's place on the screen.
inline POINT Position(const std::string& window) {
  std::string g = Xdo("getwindowgeometry " + window);
  int x = -1, y = -1;
  size_t p = g.find("Position: ");
  if (p != std::string::npos) std::sscanf(g.c_str() + p, "Position: %d,%d", &x, &y);
  return POINT{x, y};
}

// A window's size on the screen.
inline SIZE Size(const std::string& window) {
  std::string g = Xdo("getwindowgeometry " + window);
  int width = 0, height = 0;
  size_t p = g.find("Geometry: ");
  if (p != std::string::npos) std::sscanf(g.c_str() + p, "Geometry: %dx%d", &width, &height);
  return SIZE{width, height};
}

inline int Height(const std::string& window) { return Size(window).cy; }

// A visible window of the same X client as the given one, other than it
// and without a name (a popup menu); "" when none.
inline std::string NewWindowOf(const std::string& window) {
  const unsigned long base = std::stoul(window) >> 21;
  std::istringstream ids(Xdo("search --onlyvisible --name '^$'"));
  for (std::string id; ids >> id;)
    if (id != window && std::stoul(id) >> 21 == base) return id;
  return "";
}

inline POINT Plus(POINT a, POINT b) { return POINT{a.x + b.x, a.y + b.y}; }

// The window's pixels (read through xwd in the scratch folder), saved as a
// PNG named after the suite, the test and the step beside the test's output.
inline displaytest::Pixels Shot(const std::string& window, const std::string& scratch, const std::string& suite,
                                const std::string& step) {
  displaytest::Pixels pixels;
  const std::string xwd = scratch + "/shot.xwd";
  EXPECT_EQ(std::system(("xwd -silent -id " + window + " > " + xwd).c_str()), 0);
  EXPECT_TRUE(displaytest::ReadXwd(xwd, &pixels));
  const std::string name =
      suite + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + step + ".png";
  displaytest::SavePng(pixels, name);
  return pixels;
}

// Ends a zel started for a display test as a signal would, and the
// environment the display tests set for it.
inline void StopZel(Child* zel) {
  if (zel->pid <= 0) return;
  kill(zel->pid, SIGTERM);
  EXPECT_EQ(zel->Wait(30), 0) << "zel ends on a signal as on a close";
}

// What the programs a test starts take from the environment: the test's X
// server through SDL, its private session bus, and the suppressions of what
// the desktop's libraries keep until the end (not the program's leaks).
inline void UseDisplayEnvironment(const std::string& display, const std::string& bus, const char* lsanSuppressions) {
  setenv("DISPLAY", display.c_str(), 1);
  setenv("ZEL_DISPLAY", "sdl", 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
  setenv("LSAN_OPTIONS", (std::string("suppressions=") + lsanSuppressions).c_str(), 1);
}

inline void ClearDisplayEnvironment() {
  unsetenv("ZEL_DISPLAY");
  unsetenv("LSAN_OPTIONS");
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace apptest
