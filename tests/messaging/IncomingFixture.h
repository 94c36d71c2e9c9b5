#pragma once
// What the incoming windows' suites share: the core's recording fixture
// (owner 1001, the recording session and window makers) on the headless
// desktop, with the incoming-event window's entries installed, events
// queued the way the core queues them, and the window opened the way the
// contact list opens it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreFixture.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "messaging/BCIncomingEventDialog.h"
#include "platform/display/HeadlessDesktop.h"

namespace incomingtest {

class IncomingFixture : public coretest::CoreFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The incoming side's own notices, status windows and confirmations in
  // place of the recording makers, created and run modal for real.
  void UseRealWindows();
  // A listed user of that kind whose nick (and e-mail) are set.
  BCContact* User(DWORD uin, int kind, const char* nick, const char* email = nullptr);
  // An event of the type from the user, queued on the queue it belongs to,
  // each a second after the one before.
  BCEventRecord* Queue(BCContact* queue, int type, DWORD from, const char* text);
  // Opens the queue's waiting event: the window, or null.
  BCIncomingEventDialog* Open(BCContact* queue);
  BCIncomingEventDialog* WindowOf(BCContact* queue);
  // Closes an open window through its registry, as the core does.
  void Close(HWND window);
  // A click on a control of a window (or pane).
  void Click(HWND parent, int id);
  // The pane's window, its control's text, enabled and shown state.
  HWND Pane(BCIncomingEventDialog* window);
  std::string Text(HWND parent, int id);
  bool Enabled(HWND parent, int id);
  bool Visible(HWND parent, int id);
  std::string Caption(HWND window);
  // The window's picture as <build>/<name>.png, for people to look at.
  void Snapshot(HWND window, const std::string& name);
  // Answers the next message box (any window made in memory) with the
  // button, keeping its caption.
  void AnswerBox(int button, std::string* caption = nullptr);

  platform::HeadlessDesktop m_desktop;
  BCOwner* m_owner = nullptr;
  int m_nextTime = 1700000000;
  BCMessagingOps m_fakes;
  std::vector<HWND> m_opened;
  std::string m_oldPath;
};

// "a\xFEb\xFEc\xFEd\xFE1\xFE" + rest: a sender's basic-info fields first.
std::string WithBasicInfo(const char* nick, const char* email, const std::string& rest);

}  // namespace incomingtest
