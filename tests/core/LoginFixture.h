#pragma once
// The log-in flow's test bench: a client core (CoreFixture) with the real
// main window as the waiter of the connection steps, recording fakes for
// the windows those steps open, and the server's side played by the test:
// it answers the connect request, the listener's start and the log-in.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CoreFixture.h"
#include "data/BCPacket.h"

#include "ui/BCMainWnd.h"

namespace coretest {

// What the recording windows saw, and how they answer.
struct LoginWindows {
  static std::vector<std::string> passwordDialogs;  // the owner's number each time
  static std::vector<int> passwordAnswers;          // IDOK / IDCANCEL, in turn (then IDCANCEL)
  static std::vector<std::string> typedPasswords;   // what OK gives, in turn
  static std::vector<int> lostDialogAnswers;        // 1, 3 or 0, in turn (then 0)
  static int lostDialogs;
  static std::vector<std::pair<int, int>> linkBoxes;  // caption and text ids
  static std::vector<std::string> links;
  static std::vector<int> messageBoxes;               // text ids (the result-code boxes too)
  static std::vector<int> preferencePages;
  static std::vector<int> lostNotes;                  // one-shot notes made (kinds)
  static std::vector<int> statuses;                   // every status display code
  static void Reset();
};

class LoginFixture : public CoreFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An owner with one server per port, made current.
  BCOwner* MakeLoginOwner(DWORD uin, const char* password, std::vector<int> ports = {4000});

  // The server side of one step.
  void Ready();
  void ConnectFailed();
  void ListenerUp();
  // A server packet with the log-in's request number unless given.
  void Answer(WORD command, std::vector<BYTE> body = {}, int requestId = -1, DWORD uin = 0);
  void Accept(WORD timeout = 120, short delay = 0);
  void FailLogin(WORD code);
  // Runs the main window's timer step until a new connect request goes out
  // (true) or the ticks run out.
  bool TickUntilConnect(int maxTicks = 400);
  int Ticks(int n);

  // Serves the test thread, the main window's timer among it, until the
  // condition holds or the time runs out (for the suites on real threads).
  bool PumpUntil(const std::function<bool()>& condition, std::chrono::seconds timeout = std::chrono::seconds(30));

  std::vector<std::string> LoginPasswords();
  int MainStatus() const;

  std::unique_ptr<BCMainWnd> m_main;
  BCUiDialogOps m_beforeLogin;
  BCAccountOps m_beforeLoginMakers;
};

// A little-endian body builder.
struct Body {
  std::vector<BYTE> bytes;
  Body& Word(WORD w);
  Body& Dword(DWORD d);
  Body& Byte(BYTE b);
  Body& Text(const std::string& text);
};

// The body of a log-in acceptance.
std::vector<BYTE> AcceptBody(WORD servers, WORD announcements, WORD externals, WORD texts, WORD timeout,
                             short delay, int groups = -1, int lastByte = -1);

}  // namespace coretest
