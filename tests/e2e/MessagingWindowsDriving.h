#pragma once
// Driving a whole client's messaging windows through zel-driver's window
// commands: finding its windows and their children, opening a contact's
// row as a user's double click does, typing and sending a message, and
// waiting for a window to go.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/DriverProcess.h"

namespace msgdriving {

using testsupport::DriverProcess;
using testsupport::LinesStarting;

constexpr int kMainTemplate = 111;
constexpr int kMessageTemplate = 143;
constexpr int kTabs = 107;
constexpr int kAllList = 12345;
constexpr int kTextControl = 1025;
constexpr int kModeChoiceTemplate = 1644;
constexpr int kAdvancedModeButton = 1000;
constexpr int kIncomingTemplate = 126;
constexpr int kCloseButton = 2;
constexpr int kOk = 1;
constexpr int kSenderNick = 1061;
constexpr int kUrlView = 1024;
constexpr int kUrlAddress = 1042;
constexpr int kReceivedContacts = 1014;
constexpr int kContactAdd = 1473;
constexpr int kStatusButton = 109;
constexpr int kWarningTemplate = 1562;
constexpr int kStatusTemplate = 1546;
constexpr int kStatusReply = 1237;
constexpr int kPresets = 1541;
constexpr int kStatusNoticeTemplate = 236;
// The incoming window's pane, a child dialog without an id of its own.
constexpr const char* kPane = "0";

inline std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The window lines of the client's top-level windows made from the template.
inline std::vector<std::string> WindowLines(DriverProcess& client, int templateId) {
  std::vector<std::string> lines, out;
  EXPECT_EQ(client.Ask("windows?", &lines).rfind("ok ", 0), 0u);
  for (const std::string& line : LinesStarting(lines, "window "))
    if (Words(line)[2] == std::to_string(templateId)) out.push_back(line);
  return out;
}

// The handle of the first such window, "" when none is open.
inline std::string WindowOf(DriverProcess& client, int templateId) {
  std::vector<std::string> lines = WindowLines(client, templateId);
  return lines.empty() ? "" : Words(lines.front())[1];
}

// The caption of a window line (what follows its rectangle).
inline std::string CaptionOf(const std::string& windowLine) {
  std::istringstream in(windowLine);
  std::string word;
  for (int i = 0; i < 8; ++i) in >> word;
  std::string rest;
  std::getline(in, rest);
  return rest.empty() ? rest : rest.substr(1);
}

// The control lines of a window's children.
inline std::vector<std::string> Controls(DriverProcess& client, const std::string& path) {
  std::vector<std::string> lines;
  EXPECT_EQ(client.Ask("controls? " + path, &lines).rfind("ok ", 0), 0u);
  return LinesStarting(lines, "control ");
}

// The centre of the contact list's row that shows text, in the list's
// client coordinates ("" when no row shows it).
inline std::string RowCentre(DriverProcess& client, const std::string& listPath, const std::string& text) {
  std::vector<std::string> lines;
  EXPECT_EQ(client.Ask("rows? " + listPath, &lines).rfind("ok", 0), 0u);
  std::vector<std::string> rows = LinesStarting(lines, "row "), looks = LinesStarting(lines, "look ");
  for (size_t i = 0; i < looks.size() && i < rows.size(); ++i) {
    if (looks[i].size() < text.size() || looks[i].substr(looks[i].size() - text.size()) != text) continue;
    std::vector<std::string> r = Words(rows[i]);  // row INDEX DATA LEFT TOP RIGHT BOTTOM
    return std::to_string((std::stoi(r[3]) + std::stoi(r[5])) / 2) + " " + std::to_string((std::stoi(r[4]) + std::stoi(r[6])) / 2);
  }
  return "";
}

inline std::string AllList(DriverProcess& client) {
  return WindowOf(client, kMainTemplate) + "/" + std::to_string(kTabs) + " " + std::to_string(kAllList);
}

// A double click on the contact's row of the All list.
inline void OpenRow(DriverProcess& client, const std::string& name) {
  const std::string list = AllList(client);
  const std::string at = RowCentre(client, list, name);
  ASSERT_FALSE(at.empty()) << "no row " << name;
  ASSERT_EQ(client.Ask("click " + list + " double " + at), "ok");
}

// Types the text into the open message window and sends it with Ctrl+Enter.
inline void TypeAndSend(DriverProcess& client, const std::string& text) {
  const std::string window = WindowOf(client, kMessageTemplate);
  ASSERT_FALSE(window.empty()) << "a message window is open";
  ASSERT_EQ(client.Ask("click " + window + " " + std::to_string(kTextControl)), "ok");
  ASSERT_EQ(client.Ask("type " + text), "ok");
  ASSERT_EQ(client.Ask("key ctrl+enter"), "ok");
}

// The row of the contact list that shows the name, as drawn.
inline std::string LookOf(DriverProcess& client, const std::string& name) {
  std::vector<std::string> lines;
  EXPECT_EQ(client.Ask("rows? " + AllList(client), &lines).rfind("ok", 0), 0u);
  for (const std::string& look : LinesStarting(lines, "look "))
    if (look.size() > name.size() && look.substr(look.size() - name.size()) == name) return look.substr(look.find(' ', 5) + 1);
  return "";
}

// The control line of the window's child ID ("" when it has none).
inline std::string ControlLine(DriverProcess& client, const std::string& path, int id) {
  for (const std::string& line : Controls(client, path))
    if (Words(line)[1] == std::to_string(id)) return line;
  return "";
}

// The text of the window's child ID (what follows its rectangle).
inline std::string ControlText(DriverProcess& client, const std::string& path, int id) {
  std::istringstream in(ControlLine(client, path, id));
  std::string word, rest;
  for (int i = 0; i < 9; ++i) in >> word;
  std::getline(in, rest);
  return rest.empty() ? rest : rest.substr(1);
}

// The All list's mode button, then the choice's advanced button.
inline void ToAdvancedMode(DriverProcess& client) {
  const std::string list = AllList(client);
  const std::string at = RowCentre(client, list, "To Advanced Mode");
  ASSERT_FALSE(at.empty());
  ASSERT_EQ(client.Ask("click " + list + " left " + at), "ok");
  const std::string choice = WindowOf(client, kModeChoiceTemplate);
  ASSERT_FALSE(choice.empty()) << "the mode choice opened";
  ASSERT_EQ(client.Ask("click " + choice + " " + std::to_string(kAdvancedModeButton)), "ok");
}

// Whether the top-level window is gone within 30 s.
inline bool AwaitGone(DriverProcess& client, const std::string& handle) {
  for (int i = 0; i < 600; ++i) {
    std::vector<std::string> lines;
    client.Ask("windows?", &lines);
    bool there = false;
    for (const std::string& line : LinesStarting(lines, "window ")) there = there || Words(line)[1] == handle;
    if (!there) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Whether the client's window of the template closes within 30 s.
inline bool AwaitClosed(DriverProcess& client, int templateId) {
  for (int i = 0; i < 600; ++i) {
    if (WindowOf(client, templateId).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Picks the status from the status button's menu (the owner in advanced
// mode), answers the first-time note over the status window and takes the
// preset there; *preset gets the text that replaced the one in use.
inline void ChooseStatusWithPreset(DriverProcess& client, int statusCommand, int presetCommand, std::string* preset) {
  ASSERT_EQ(client.Ask("menu " + std::to_string(statusCommand)), "ok");
  ASSERT_EQ(client.Ask("click " + WindowOf(client, kMainTemplate) + " " + std::to_string(kStatusButton)), "ok");
  const std::vector<std::string> note = Words(client.Await("modal "));
  ASSERT_EQ(note.size(), 3u);
  EXPECT_EQ(note[1], std::to_string(kWarningTemplate));
  ASSERT_EQ(client.Ask("click " + note[2] + " " + std::to_string(kOk)), "ok");
  const std::string status = WindowOf(client, kStatusTemplate);
  ASSERT_FALSE(status.empty()) << "the status window is open";
  const std::string before = ControlText(client, status, kStatusReply);
  ASSERT_EQ(client.Ask("menu " + std::to_string(presetCommand)), "ok");
  ASSERT_EQ(client.Ask("click " + status + " " + std::to_string(kPresets)), "ok");
  *preset = ControlText(client, status, kStatusReply);
  EXPECT_NE(*preset, before) << "the preset replaced the text";
  EXPECT_FALSE(preset->empty());
  ASSERT_EQ(client.Ask("click " + status + " " + std::to_string(kOk)), "ok");
  EXPECT_TRUE(AwaitClosed(client, kStatusTemplate));
  EXPECT_TRUE(AwaitClosed(client, kWarningTemplate));
}

inline std::vector<std::string> Stored(DriverProcess& client, unsigned uin) {
  std::vector<std::string> lines;
  EXPECT_EQ(client.Ask("history? " + std::to_string(uin), &lines).rfind("ok ", 0), 0u);
  return LinesStarting(lines, "stored ");
}

// A recording stand-in for the desktop's opener, home/bin/xdg-open: each
// address it is given becomes a line of home/opened. Answers its folder.
inline std::string RecordingOpener(const std::string& home) {
  const std::string bin = home + "/bin";
  EXPECT_EQ(::mkdir(bin.c_str(), 0700), 0);
  {
    std::ofstream opener(bin + "/xdg-open");
    opener << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << home << "/opened'\n";
  }
  EXPECT_EQ(::chmod((bin + "/xdg-open").c_str(), 0700), 0);
  return bin;
}

// The folder first on PATH while it lives (drivers started meanwhile keep it).
class FirstOnPath {
 public:
  explicit FirstOnPath(const std::string& folder) : m_path(std::getenv("PATH") ? std::getenv("PATH") : "") {
    ::setenv("PATH", (folder + ":" + m_path).c_str(), 1);
  }
  ~FirstOnPath() { ::setenv("PATH", m_path.c_str(), 1); }
  FirstOnPath(const FirstOnPath&) = delete;
  FirstOnPath& operator=(const FirstOnPath&) = delete;

 private:
  std::string m_path;
};

// The addresses the stand-in in home was given, once there are count of
// them (or after 10 s).
inline std::vector<std::string> OpenedAddresses(const std::string& home, size_t count) {
  std::vector<std::string> got;
  for (int i = 0; i < 200 && got.size() < count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    got.clear();
    std::ifstream in(home + "/opened");
    for (std::string line; std::getline(in, line);) got.push_back(line);
  }
  return got;
}

}  // namespace msgdriving
