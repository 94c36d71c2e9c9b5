#pragma once
// A private client core for one test: its own ZEL_HOME with the registry and
// the database folder, recording fakes in the controller's window tables, a
// server session whose commands land in a recording window, and a way to
// make owners and contacts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/seams/BCAccountSeam.h"
#include "core/seams/BCMessagingSeam.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCSeams.h"
#include "net/BCSessionCodes.h"
#include "platform/afx/AfxWnd.h"
#include "platform/kernel/WinTypes.h"
#include "support/CoreTables.h"
#include "support/TempHome.h"

class BCContact;
class BCEventRecord;
class BCOwner;

namespace coretest {

struct NoticeSeen {
  DWORD uin;
  int code;
  int modal;
};

// Commands the session would have sent: command word and the packet's bytes.
struct CommandSeen {
  WORD command;
  std::vector<BYTE> data;
  WORD sequence = 0;  // the session's keep-commands word for a log-in
  DWORD Dword(size_t at) const;
  WORD Word(size_t at) const;
};

// The texts of the events that commands 270 asked the server to pass on.
std::vector<std::string> TextsThroughServer(const std::vector<CommandSeen>& commands);

class SessionSink : public CWnd {
 public:
  std::vector<CommandSeen> commands;
  std::vector<LPARAM> disconnects;  // the mode of each SESSION_REQ_DISCONNECT
  afx_msg LRESULT OnRequest(WPARAM code, LPARAM packet);
  DECLARE_MESSAGE_MAP()
};

// Makes the sink's window and g_Session, whose requests reach the sink
// (unsent ones come back there too, and are freed), with that log-in state
// (-1: a new session's, not logged in).
bool OpenSinkSession(SessionSink& sink, int loginState = 1);
// Deletes g_Session and the sink's window.
void CloseSinkSession(SessionSink& sink);

class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An owner saved as a finished registration saves him, made current.
  BCOwner* MakeOwner(DWORD uin, const char* password = "pw", int securityLevel = 10);
  // A listed contact of that kind, saved in the owner's database.
  BCContact* AddListed(DWORD uin, int kind = 2, const char* nick = nullptr);
  // The commands that reached the session, by command word.
  std::vector<CommandSeen> Commands(WORD command);
  void SetConnected(bool on);
  int Pump();
  // The outbox: an event queued for the target with that delivery mode, the
  // texts of its events in order, one of them by text, and the texts of the
  // events the server was asked to pass on, in order.
  BCEventRecord* Queue(BCContact* to, int type, const char* text, int mode);
  std::vector<std::string> Outbox() const;
  static BCEventRecord* Find(const char* text);
  std::vector<std::string> ThroughServer() { return TextsThroughServer(Commands(CMD_SEND_THROUGH_SERVER)); }
  std::string Home() const { return m_home.Path(); }

  testsupport::TempHome m_home;
  SessionSink m_sink;

 public:
  static std::vector<NoticeSeen> s_notices;
  static int s_noticeAnswer;
  static int s_wizardOpened;
  static int s_fetchOpened;
  static std::vector<DWORD> s_messageWindows;
  static std::vector<DWORD> s_chatWindows;
  static bool s_connected;
  // What the fake makers hand the launchers: a window object never
  // created, so that registries only list it.
  static CWnd* MadeWindow();

 private:
  CoreTables m_previousTables;
  BCCoreOps m_previousCore;
};

}  // namespace coretest
