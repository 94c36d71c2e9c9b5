// The SDL display on a real X server: each test starts Xvfb, runs the probe
// program on it and drives it from outside as a person would (xdotool for
// the pointer and keys, xclip for the clipboard, xwininfo and xprop to read
// what the X server holds), checking each step in the probe's own state.
// Every check waits for what it looks for, with a generous deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "display/XClient.h"
#include "display/XServer.h"
#include "display/XwdPng.h"
#include "support/ChildProcess.h"
#include "support/PrivateHome.h"

namespace {

using displaytest::Which;
using State = std::map<std::string, std::string>;

constexpr int kPatienceMs = 60000;

State Parse(const std::string& line) {
  State s;
  std::istringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) {
    auto eq = field.find('=');
    if (eq != std::string::npos) s[field.substr(0, eq)] = field.substr(eq + 1);
  }
  return s;
}

RECT ParseRect(const std::string& text) {
  RECT r{};
  std::sscanf(text.c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
  return r;
}

class Desktop : public testing::Test {
 protected:
  // What the test's X server is started with besides its screen: the
  // sizes the tests expect are those of 96 dots per inch.
  virtual std::vector<std::string> ServerArguments() const { return {"-dpi", "96"}; }

  void SetUp() override {
    server_ = std::make_unique<displaytest::XServer>("1280x800x24", ServerArguments());
    ASSERT_FALSE(server_->Display().empty()) << "Xvfb did not start (scripts/setup installs it)";
    ASSERT_FALSE(Which("xdotool").empty());
    // The programs the test starts take the display from the environment.
    setenv("DISPLAY", server_->Display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("ZEL_DISPLAY", "sdl", 1);
    setenv("LSAN_OPTIONS", "suppressions=" ZEL_DISPLAY_LSAN, 1);
    probe_ = std::make_unique<testsupport::Child>(std::vector<std::string>{ZEL_DISPLAY_PROBE});
    std::string ready = probe_->LineStarting("ready", kPatienceMs);
    ASSERT_EQ(ready, "ready wm=0") << "the probe did not start on " << server_->Display();
  }

  void TearDown() override {
    if (probe_) {
      probe_->Say("quit");
      EXPECT_EQ(probe_->Wait(kPatienceMs), 0);
      probe_.reset();
    }
    server_.reset();
  }

  void Do(const std::string& command) {
    probe_->Say(command);
    std::string verb = command.substr(0, command.find(' '));
    ASSERT_EQ(probe_->LineStarting("done ", kPatienceMs), "done " + verb);
  }

  State Now() {
    probe_->Say("state");
    State s = Parse(probe_->LineStarting("state\t", kPatienceMs));
    EXPECT_EQ(probe_->LineStarting("done ", kPatienceMs), "done state");
    return s;
  }

  // Asks for the state until it satisfies the check; the last state seen.
  template <typename Check>
  State Until(Check check, const char* what) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    State s = Now();
    while (!check(s) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      s = Now();
    }
    std::string seen;
    for (const auto& [k, v] : s) seen += " " + k + "=" + v;
    EXPECT_TRUE(check(s)) << "waited in vain for " << what << "; the state:" << seen;
    return s;
  }

  // Runs an X client to its end; its output.
  std::string Tool(std::vector<std::string> args) {
    args[0] = Which(args[0]);
    std::string out;
    EXPECT_EQ(testsupport::RunProgram(args, &out, kPatienceMs), 0) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    return out;
  }

  // Runs an X client with no pipe to us (it may leave a process behind); the
  // exit code of the one started.
  int Detached(std::vector<std::string> args) {
    args[0] = Which(args[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Types a text as xdotool does, each character on a key of its own.
  void Type(const std::string& text) {
    ASSERT_TRUE(displaytest::KeysForText(server_->Display(), text));
    Xdo({"type", "--delay", "40", text});
  }

  void Xdo(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    Tool(args);
  }

  // What the X server says of a window: its position and whether it is mapped.
  std::string WindowInfo(const std::string& xid) { return Tool({"xwininfo", "-id", xid}); }

  bool Viewable(const std::string& xid) { return WindowInfo(xid).find("Map State: IsViewable") != std::string::npos; }

  POINT XPosition(const std::string& xid) {
    std::string info = WindowInfo(xid);
    POINT p{-1, -1};
    auto x = info.find("Absolute upper-left X:"), y = info.find("Absolute upper-left Y:");
    if (x != std::string::npos) p.x = std::atoi(info.c_str() + x + 22);
    if (y != std::string::npos) p.y = std::atoi(info.c_str() + y + 22);
    return p;
  }

  // The X input focus as xdotool reports it (a decimal window id).
  unsigned long XFocus() { return std::strtoul(Tool({"xdotool", "getwindowfocus"}).c_str(), nullptr, 10); }

  // The first of the two windows in the X server's stacking, top first.
  std::string XAbove(const std::string& a, const std::string& b) {
    std::string tree = Tool({"xwininfo", "-root", "-children"});
    // xwininfo lists the children top first.
    auto pa = tree.find(a + " "), pb = tree.find(b + " ");
    if (pa == std::string::npos || pb == std::string::npos) return "";
    return pa < pb ? a : b;
  }

  void ClickAt(int x, int y) { Xdo({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }

  void ClickIn(const RECT& r) { ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

  // What another client reads from the selection, asked until it is the
  // text wanted or the patience runs out.
  std::string XclipOut(const char* selection, const std::string& wanted) {
    std::string got;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (got != wanted && std::chrono::steady_clock::now() < until) {
      testsupport::RunProgram({Which("xclip"), "-o", "-selection", selection}, &got, kPatienceMs);
      if (!got.empty() && got.back() == '\n') got.pop_back();
      if (got != wanted) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return got;
  }

  std::unique_ptr<displaytest::XServer> server_;
  std::unique_ptr<testsupport::Child> probe_;
};

std::string OutputPath(const std::string& name) {
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/" + name;
}

TEST_F(Desktop, ASampleDialogIsARealWindowThatTakesClicksTextAndACaptionDrag) {
  Do("dialog");
  State s = Until([](const State& s) { return s.count("host.Input") && s.at("shown.Input") == "1"; }, "the host");
  const std::string xid = s["host.Input"];
  RECT rect = ParseRect(s["rect.Input"]);
  ASSERT_TRUE(Viewable(xid));
  POINT at = XPosition(xid);
  EXPECT_EQ(at.x, rect.left);
  EXPECT_EQ(at.y, rect.top);

  ClickIn(ParseRect(s["ok"]));
  Until([](const State& s) { return s.at("clicks") == "1"; }, "the click on OK");

  ClickIn(ParseRect(s["edit"]));
  const std::string typed = "Grüße, Ωmega ✓ 42";
  Type(typed);
  Until([&](const State& s) { return s.at("text") == typed; }, "the typed text");

  // The caption: pressed, moved, released, each step seen by the program.
  POINT grab{rect.left + 40, rect.top + 9};
  Xdo({"mousemove", std::to_string(grab.x), std::to_string(grab.y), "mousedown", "1"});
  Until([](const State& s) { return s.at("capture") == "1"; }, "the move loop");
  Xdo({"mousemove", std::to_string(grab.x + 150), std::to_string(grab.y + 90)});
  RECT moved{rect.left + 150, rect.top + 90, rect.right + 150, rect.bottom + 90};
  const std::string movedText = std::to_string(moved.left) + "," + std::to_string(moved.top) + "," +
                                std::to_string(moved.right) + "," + std::to_string(moved.bottom);
  Until([&](const State& s) { return s.at("rect.Input") == movedText; }, "the dragged dialog");
  Xdo({"mouseup", "1"});
  s = Until([](const State& s) { return s.at("capture") == "0"; }, "the end of the move loop");
  EXPECT_GT(std::stoi(s["moving"]), 0);
  auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (XPosition(xid).x != moved.left && std::chrono::steady_clock::now() < settled)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  at = XPosition(xid);
  EXPECT_EQ(at.x, moved.left);
  EXPECT_EQ(at.y, moved.top);

  // What the X server shows is what the program painted, pixel for pixel.
  const std::string ours = OutputPath("display-ours.png"), shot = OutputPath("display-screen.xwd");
  const std::string png = OutputPath("sample-desktop.png");
  bool same = false;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
       !same && std::chrono::steady_clock::now() < until;) {
    Do("snapshot " + ours);
    Tool({"xwd", "-root", "-silent", "-out", shot});
    displaytest::Pixels screen;
    platform::DibImage mine;
    ASSERT_TRUE(displaytest::ReadXwd(shot, &screen));
    ASSERT_TRUE(platform::ReadPng(ours.c_str(), &mine));
    ASSERT_EQ(screen.width, 1280);
    same = true;
    for (int y = moved.top; same && y < moved.bottom; ++y)
      for (int x = moved.left; same && x < moved.right; ++x)
        same = screen.At(x, y) == (mine.pixels[static_cast<size_t>(y) * static_cast<size_t>(mine.width) + static_cast<size_t>(x)] & 0xFFFFFF);
    if (same) {
      ASSERT_TRUE(displaytest::SavePng(screen, png));
    }
  }
  EXPECT_TRUE(same) << "the X screen differs from the program's own inside the dialog";
}

// The wheel over a list as the X server reports it (buttons 4 and 5), and
// a click on the list's scroll bar; then a picture of the scrolled list
// with its bar for people (scrolled-list.png in the build folder).
TEST_F(Desktop, TheWheelAndTheScrollBarScrollAListAndAPictureShowsIt) {
  Do("list");
  State s = Until([](const State& s) { return s.count("host.Contacts") && s.at("shown.Contacts") == "1"; }, "the list");
  RECT list = ParseRect(s["list.rect"]);
  Xdo({"mousemove", std::to_string((list.left + list.right) / 2), std::to_string((list.top + list.bottom) / 2)});
  for (int i = 0; i < 5; ++i) Xdo({"click", "5"});  // towards the user, three rows a notch
  Until([](const State& s) { return s.at("list.top") == "15"; }, "five notches down");
  Xdo({"click", "4"});
  Until([](const State& s) { return s.at("list.top") == "12"; }, "a notch back up");
  RECT bar = ParseRect(Now()["list.bar"]);
  ClickAt((bar.left + bar.right) / 2, bar.bottom - 8);
  Until([](const State& s) { return s.at("list.top") == "13"; }, "the down arrow");
  const std::string picture = OutputPath("scrolled-list.png");
  std::remove(picture.c_str());
  Do("listshot " + picture);
  std::ifstream png(picture, std::ios::binary);
  EXPECT_TRUE(png.good()) << picture;
}

TEST_F(Desktop, TextInFourScriptsIsDrawnInAListAnEditAndARichEdit) {
  const std::string picture = OutputPath("text-in-scripts.png");
  std::remove(picture.c_str());
  Do("scripts " + picture);
  std::ifstream png(picture, std::ios::binary);
  EXPECT_TRUE(png.good()) << picture;
}

TEST_F(Desktop, AltAndALetterIsAnAccessKeyAndNeverText) {
  Do("keys");
  State shown = Until([](const State& s) { return s.count("host.Keys") && s.at("shown.Keys") == "1"; }, "the keys dialog");
  ClickIn(ParseRect(shown["keys.edit"]));
  Until([](const State& s) { return s.at("focus") == "11"; }, "the focus in the edit");
  // Alt+Q and Alt+W are no access keys here: they type nothing, so the
  // text typed after them is all the edit holds.
  Xdo({"key", "--delay", "40", "alt+q", "alt+w"});
  Type("x");
  State s = Until([](const State& s) { return !s.at("keys.name").empty(); }, "the typed text");
  EXPECT_EQ(s["keys.name"], "x");
  Xdo({"key", "alt+s"});
  Until([](const State& s) { return s.at("keys.save") == "1" && s.at("focus") == "12"; }, "Alt+S checking the box");
  Xdo({"key", "alt+n"});
  Until([](const State& s) { return s.at("focus") == "11"; }, "Alt+N on the label giving the edit the focus");
  EXPECT_EQ(Now()["keys.name"], "x");
}

TEST_F(Desktop, TwoWindowsKeepZOrderFocusAndActivationInStepWithTheXServer) {
  Do("pair");
  State s = Until([](const State& s) { return s.count("host.Alpha") && s.count("host.Beta") && s.at("active") == "Beta"; },
                  "two hosts");
  const std::string alpha = s["host.Alpha"], beta = s["host.Beta"];
  EXPECT_EQ(s["z"], "Beta,Alpha");
  unsigned long alphaId = std::strtoul(alpha.c_str(), nullptr, 16), betaId = std::strtoul(beta.c_str(), nullptr, 16);
  EXPECT_EQ(XFocus(), betaId);
  EXPECT_EQ(XAbove(alpha, beta), beta);

  // A click on the lower window: ours first, then the X server's.
  ClickAt(660, 200);
  Until([](const State& s) { return s.at("active") == "Alpha" && s.at("z") == "Alpha,Beta"; }, "Alpha on top");
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while ((XFocus() != alphaId || XAbove(alpha, beta) != alpha) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(XFocus(), alphaId);
  EXPECT_EQ(XAbove(alpha, beta), alpha);

  // Another client raises and focuses Beta: the program follows.
  Xdo({"windowraise", beta, "windowfocus", beta});
  Until([](const State& s) { return s.at("active") == "Beta" && s.at("z") == "Beta,Alpha"; }, "Beta on top again");

  // A double click reaches the window as one.
  Xdo({"mousemove", "1000", "400", "click", "--repeat", "2", "--delay", "60", "1"});
  Until([](const State& s) { return s.at("double") == "1"; }, "the double click");

  // Minimised and restored by the program: the X server unmaps and maps.
  Do("minimize Alpha");
  Until([](const State& s) { return s.at("iconic.Alpha") == "1" && s.at("shown.Alpha") == "0"; }, "Alpha minimised");
  until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (Viewable(alpha) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(Viewable(alpha));
  Do("restore Alpha");
  Until([](const State& s) { return s.at("iconic.Alpha") == "0" && s.at("shown.Alpha") == "1"; }, "Alpha restored");
  EXPECT_TRUE(Viewable(alpha));

  // ... and by another client: its unmap is a minimise, its map a restore.
  // The host stays as that client left it while the window answers: mapped
  // again in between, it would swallow the client's map.
  displaytest::MapWatch watch(server_->Display(), betaId);
  Xdo({"windowunmap", beta});
  Until([](const State& s) { return s.at("iconic.Beta") == "1" && s.at("shown.Beta") == "0"; },
        "Beta minimised from outside");
  EXPECT_FALSE(Viewable(beta));
  Xdo({"windowmap", beta});
  s = Until([](const State& s) { return s.at("iconic.Beta") == "0" && s.at("shown.Beta") == "1"; },
            "Beta restored from outside");
  EXPECT_EQ(s["minimized"], "1");  // the outside one, as SC_MINIMIZE
  EXPECT_EQ(s["restored"], "1");
  EXPECT_TRUE(Viewable(beta));
  EXPECT_EQ(watch.Unmaps(), 1) << "only the other client's unmap";
  EXPECT_EQ(watch.Maps(), 1) << "only the other client's map";
}

TEST_F(Desktop, WhatAnotherClientDoesToAHostComesBackAsOurMessages) {
  Do("pair");
  State s = Until([](const State& s) { return s.count("host.Alpha") && s.count("host.Beta"); }, "two hosts");
  const std::string alpha = s["host.Alpha"], beta = s["host.Beta"];
  // Moved from outside: WM_MOVING, then the window follows.
  Xdo({"windowmove", alpha, "500", "300"});
  s = Until([](const State& s) { return s.at("rect.Alpha") == "500,300,820,520"; }, "Alpha moved from outside");
  EXPECT_GT(std::stoi(s["moving"]), 0);
  // Sized below what WM_GETMINMAXINFO allows: the window keeps its least
  // size and the host is put back to it.
  Xdo({"windowsize", beta, "60", "20"});
  Until([](const State& s) { return s.at("rect.Beta") == "760,220,872,247"; }, "Beta at its least size");
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (WindowInfo(beta).find("Width: 112") == std::string::npos && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_NE(WindowInfo(beta).find("Width: 112"), std::string::npos);
  // The desktop's close: WM_CLOSE, and the window and its host go.
  ASSERT_TRUE(displaytest::AskToClose(server_->Display(), std::strtoul(alpha.c_str(), nullptr, 16)));
  Until([](const State& s) { return s.at("closed") == "1" && !s.count("host.Alpha"); }, "Alpha closed");
}

TEST_F(Desktop, TextCopiedInTheProgramIsPastedByAnotherClientAndTheOtherWayRound) {
  ASSERT_FALSE(Which("xclip").empty());
  Do("dialog");
  State s = Until([](const State& s) { return s.count("host.Input") && s.at("shown.Input") == "1"; }, "the host");
  ClickIn(ParseRect(s["edit"]));
  const std::string ours = "Zwölf Boxkämpfer jagen Viktor";
  Type(ours);
  Until([&](const State& s) { return s.at("text") == ours; }, "the typed text");
  Xdo({"key", "ctrl+a", "ctrl+c"});
  EXPECT_EQ(XclipOut("clipboard", ours), ours);

  // Another program's text: into the edit control with Ctrl+V.
  const std::string theirs = "von außen ✓";
  const std::string file = OutputPath("display-clip.txt");
  std::ofstream(file) << theirs;
  // xclip stays behind to serve the selection: it must not hold our pipe.
  ASSERT_EQ(Detached({"xclip", "-selection", "clipboard", "-i", file}), 0);
  Xdo({"key", "ctrl+a", "ctrl+v"});
  Until([&](const State& s) { return s.at("text") == theirs; }, "the pasted text");
  Do("paste");
  EXPECT_EQ(Now()["pasted"], theirs);
}

// Text selected in the program is the desktop's primary selection, and a
// middle click pastes another program's.
TEST_F(Desktop, SelectedTextIsThePrimarySelectionAndAMiddleClickPastesIt) {
  ASSERT_FALSE(Which("xclip").empty());
  Do("dialog");
  State s = Until([](const State& s) { return s.count("host.Input") && s.at("shown.Input") == "1"; }, "the host");
  const RECT edit = ParseRect(s["edit"]);
  ClickIn(edit);
  const std::string ours = "Zwölf Boxkämpfer";
  Type(ours);
  Until([&](const State& s) { return s.at("text") == ours; }, "the typed text");
  Xdo({"key", "shift+Home"});
  EXPECT_EQ(XclipOut("primary", ours), ours);

  const std::string theirs = " jagen Viktor";
  const std::string file = OutputPath("display-primary.txt");
  std::ofstream(file) << theirs;
  ASSERT_EQ(Detached({"xclip", "-selection", "primary", "-i", file}), 0);
  Xdo({"mousemove", std::to_string(edit.right - 4), std::to_string((edit.top + edit.bottom) / 2), "click", "2"});
  Until([&](const State& s) { return s.at("text") == ours + theirs; }, "the text pasted at the pointer");
}

TEST_F(Desktop, FilesAndTextDroppedFromOutsideReachTheWindowUnderThePointer) {
  Do("dialog");
  State s = Until([](const State& s) { return s.count("host.Input") && s.at("shown.Input") == "1"; }, "the host");
  RECT edit = ParseRect(s["edit"]), ok = ParseRect(s["ok"]);
  // xdotool cannot drag from another program, so the probe hands SDL the
  // drop events the desktop's drag and drop would give, with the pointer
  // where a person would let go.
  Xdo({"mousemove", std::to_string((ok.left + ok.right) / 2), std::to_string(ok.top - 6)});
  Do("drop /tmp/a file with spaces 'and quotes'.txt");
  Until([](const State& s) { return s.at("drops") == "/tmp/a file with spaces 'and quotes'.txt"; }, "the dropped file");
  ClickIn(edit);
  Do("droptext https://example.org/zel");
  Until([](const State& s) { return s.at("text") == "https://example.org/zel"; }, "the dropped text");
}

// Removed from the app bars, or kept as a bar without a strip (floating),
// the window loses its strut; docked or not it keeps its type.
TEST_F(Desktop, ADockedWindowTakesItsStripOffTheWorkAreaAndCarriesTheStrut) {
  Do("pair");
  State s = Until([](const State& s) { return s.count("host.Alpha") && s.at("shown.Alpha") == "1"; }, "the hosts");
  EXPECT_EQ(s["work"], "0,0,1280,800");
  const std::string alpha = s["host.Alpha"];
  for (const char* undock : {"undock", "release"}) {
    SCOPED_TRACE(undock);
    Do("dock 0 120");
    s = Until([](const State& s) { return s.at("work") == "120,0,1280,800"; }, "the smaller work area");
    EXPECT_EQ(s["bar"], "0,0,120,800");
    std::string strut, type;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (strut.find("120, 0, 0, 0, 0, 799") == std::string::npos && std::chrono::steady_clock::now() < until)
      strut = Tool({"xprop", "-id", alpha, "_NET_WM_STRUT_PARTIAL"});
    EXPECT_NE(strut.find("= 120, 0, 0, 0, 0, 799, 0, 0, 0, 0, 0, 0"), std::string::npos) << strut;
    type = Tool({"xprop", "-id", alpha, "_NET_WM_WINDOW_TYPE"});
    EXPECT_NE(type.find("_NET_WM_WINDOW_TYPE_NORMAL"), std::string::npos) << "docked: " << type;
    Do(undock);
    Until([](const State& s) { return s.at("work") == "0,0,1280,800"; }, "the whole work area back");
    until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    do {
      strut = Tool({"xprop", "-id", alpha, "_NET_WM_STRUT_PARTIAL"});
    } while (strut.find("not found") == std::string::npos && std::chrono::steady_clock::now() < until);
    EXPECT_NE(strut.find("not found"), std::string::npos) << strut;
    type = Tool({"xprop", "-id", alpha, "_NET_WM_WINDOW_TYPE"});
    EXPECT_NE(type.find("_NET_WM_WINDOW_TYPE_NORMAL"), std::string::npos) << type;
    if (std::string(undock) == "release") Do("undock");
  }
}

TEST_F(Desktop, ToolAndTopmostWindowsStayOffTheTaskbarAndAboveTheRest) {
  Do("tool");
  State s = Until([](const State& s) { return s.count("host.Tool") && s.at("shown.Tool") == "1"; }, "the tool window");
  std::string state = Tool({"xprop", "-id", s["host.Tool"], "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE"});
  EXPECT_NE(state.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << state;
  EXPECT_NE(state.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state;
  EXPECT_NE(state.find("_NET_WM_WINDOW_TYPE_UTILITY"), std::string::npos) << state;
}

TEST_F(Desktop, SetCursorPosMovesTheDesktopsPointer) {
  Do("pair");
  Do("warp 300 310");
  std::string where;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (where.find("x:300 y:310") == std::string::npos && std::chrono::steady_clock::now() < until)
    where = Tool({"xdotool", "getmouselocation"});
  EXPECT_NE(where.find("x:300 y:310"), std::string::npos) << where;
}

class HighResolutionDesktop : public Desktop {
 protected:
  std::vector<std::string> ServerArguments() const override { return {"-dpi", "144"}; }
};

TEST_F(HighResolutionDesktop, TheResolutionComesFromTheXServer) {
  probe_->Say("metrics");
  EXPECT_EQ(probe_->LineStarting("metrics", kPatienceMs), "metrics dpi=144");
}

}  // namespace
