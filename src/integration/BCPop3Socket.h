#pragma once
// BCPop3Socket: the POP3 mail checker, a connection on the sockets thread
// that the Sockets Window makes for a mail check and keeps for the next.
// One check is one dialogue: USER, PASS, STAT and, in the reading mode
// (option 1), TOP and UIDL for each message, whose headers are kept in the
// core's list (core/BCMailHeaders.h) in mailbox order. Only mail whose id
// was not in the mailbox at the last scan counts as new.
//
// It reports to its owner window as WM_MAIL_CHECK (code, value), posted
// unless noted: RESULT_NO_NETWORK (102, 0; sent) when the connection cannot
// be made; RESULT_NETWORK_ERROR (112) with the state in which the check
// failed, 8 when a PASS or TOP command could not be sent; RESULT_PROGRESS
// (149) with the number of messages still to read; RESULT_MAIL_CHECKED
// (146) with the message count when new mail was found, else 0.
#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

#include "core/BCResults.h"
#include "integration/BCPop3Reply.h"
#include "net/BCMailChecker.h"

class BCMailHeader;
class BCPacketSocket;

constexpr int RESULT_PROGRESS = 149;
constexpr int RESULT_MAIL_CHECKED = 146;

// A command line with CR LF may hold this many bytes.
constexpr int kMailCommandLimit = 100;

class BCPop3Socket : public BCMailChecker {
 public:
  enum State { kGreeting = 1, kUser = 2, kPass = 3, kStat = 4, kTop = 5, kUidl = 6, kDone = 7, kFailed = 8 };

  BCPop3Socket(const char* user, const char* password, UINT message, HWND owner, BCConnectionSettings* settings,
               BCPeerAddress* server, int option);

  void SetUser(const char* text) override;
  void SetPassword(const char* text) override;
  const char* GetUser() const override;
  const char* GetPassword() const override;
  void SetOption(int option) override { m_option = option; }
  void Quit() override;

  // Refuses (nonzero) a user or password too long for its command line.
  int ConnectTo(int keepAlive) override;
  void OnConnected(int code) override;
  void OnClosed(int error) override;
  void OnSent(DWORD tag, int error) override;
  void OnPacket(int error) override;
  int ReadFrames(int error) override { return ReadLines(error); }
  void Reset() override;

  // One receive: 1 when bytes were read, 0 when none wait, -1 when the
  // connection is gone.
  int ReadLines(int error);
  // Formats a command, appends CR LF and queues it: nonzero when queued
  // (a line over kMailCommandLimit bytes is not).
  int SendCommand(const char* format, ...) __attribute__((format(printf, 2, 3)));

  int GetCheckState() const { return m_checkState; }
  int GetOption() const { return m_option; }

 private:
  BCPop3Reply::Result ReadMultiLine(const char* data, int length);
  void OnReply(int error);
  void OnStat();
  void OnTop();
  void OnUidl();
  void AddHeader(const std::string& id);
  void RequestHeader();
  // The check's end: the result, "QUIT" and the close.
  void Finish(int value);
  void Fail(int value);
  void Notify(int code, int value);

  int m_checkState = kGreeting;
  BCPop3Reply m_reply;
  int m_uidlFlag = 0;
  std::string m_setAside;
  int m_newMail = 0;
  int m_previousCount = 0;
  int m_option = 0;
  int m_lastMode = 0;
};

// Formats a mail command line and queues it on the socket (POP3 and SMTP
// alike): nonzero when queued. The password of a PASS line is never traced.
int SendMailCommandV(BCPacketSocket* socket, const char* format, va_list values);

// One receive into buffer: the byte count, 0 when none wait, -1 when the
// connection is gone or failed.
int ReceiveMailBytes(BCAsyncSocket* socket, char* buffer, int size);

// Brings the seen list up to date for message number (1-based) with the
// header's id: true when the id is new, and the list cut to the messages
// before it with the header appended; a known id moves its entry to the
// message's place, dropping those in between (deleted on the server).
bool UpdateSeenList(std::vector<std::unique_ptr<BCMailHeader>>& list, int number,
                    std::unique_ptr<BCMailHeader> header);

// A fresh process's mailbox state: no user, no scan, no headers.
void ResetMailboxState();

// Installs the mail checker in the Sockets Window's table.
void InstallMailChecker();
