#pragma once
// The send windows' tests: an owner on line with both builders recording
// (core/RequestFixture.h), the headless desktop, the send windows' makers
// installed, message boxes and choice dialogs answered and noted, and the
// events the server was asked to carry read back whole.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/RequestFixture.h"
#include "platform/display/HeadlessDesktop.h"

class BCSendDialog;
class BCOwner;

namespace sendtest {

// An event a server command carried: receiver, type word and text.
struct ServerEvent {
  WORD command;
  DWORD uin;
  WORD type;
  std::string text;
};

// A choice dialog as it was shown.
struct ChoiceSeen {
  std::string caption;
  std::string text;
  std::vector<std::string> buttons;  // "" for a hidden button
};

struct BoxSeen {
  std::string text;
  std::string caption;
};

class SendFixture : public coretest::RequestFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A listed contact of the kind (on-line ones reachable directly).
  BCContact* Listed(DWORD uin, int kind, const char* nick = "Bob");
  // The send window the launcher opened for the record, by kind.
  HWND Window(BCContact* record, int kind) const;
  BCSendDialog* Dialog(HWND window) const;
  // Input through the desktop.
  void Click(HWND dialog, int id);
  void TypeInto(HWND dialog, int id, const std::string& text);
  void CtrlEnter();
  // The core's answers, as its routing posts them.
  void Ack(HWND window, int code);
  void Reply(HWND window, int status, const char* text = "");
  // Answers the next choice dialog with a button (1 to 4) and notes it.
  void AnswerChoice(int button);
  // The next modal of the template is answered with that button id, or
  // its do-not-show box ticked first.
  void AnswerModal(UINT templateId, int buttonId, int tickId = 0);
  // Message boxes answered in turn (IDOK when none is queued).
  void AnswerBox(int answer) { m_boxAnswers.push_back(answer); }

  std::vector<ServerEvent> ServerEvents();
  // The window's picture beside the test output, for people to look at.
  void Snapshot(HWND window, const std::string& name);
  std::string Caption(HWND window) const;
  std::string ItemText(HWND dialog, int id) const;
  bool Enabled(HWND dialog, int id) const;

  platform::HeadlessDesktop m_desktop;
  BCOwner* m_owner = nullptr;
  std::vector<ChoiceSeen> m_choices;
  static std::vector<BoxSeen> s_boxes;
  static std::deque<int> m_boxAnswers;
  // Runs while the next message box is up, before it is answered.
  static std::function<void()> s_duringBox;
};

}  // namespace sendtest
