#pragma once
// BCSmtpSocket: one SMTP dialogue (a connection on the user-interface
// thread, owned by a BCMailSender). After the server's greeting it says
// HELO with this machine's name, gives the sender and the recipient in
// angle brackets, sends the data with its lines ending in CR LF and those
// starting with "." doubled, and QUIT after the mail was accepted.
//
// Results go to its window as WM_MAIL_SEND_RESULT (code, value), posted
// unless noted: RESULT_OK (114, 7) the mail was accepted;
// RESULT_NETWORK_ERROR (112) with the state in which it failed (4: the
// recipient was refused); RESULT_NO_NETWORK (102, 0; sent) when the
// connection could not be made.
#include <string>

#include "integration/BCIntegrationMessages.h"
#include "net/BCTcpSocket.h"

// Reads the lines of one reply off the front of buffer: 1 with the last
// line's code when a whole reply has arrived (its bytes taken off), 0 when
// more are needed, -1 for a malformed line or one that grows past 4096
// bytes without ending.
int ReadSmtpReply(std::string* buffer, int* code);
// The data of a mail: "To:", "Subject:" when there is one, the empty line,
// the body with CR LF line ends and "." doubled at a line's start, then the
// ending line.
std::string SmtpData(const std::string& recipient, const std::string& subject, const std::string& body);

class BCSmtpSocket : public BCTcpSocket {
 public:
  enum State {
    kGreeting = 1,
    kMailFrom = 2,
    kData = 3,
    kRcptTo = 4,
    kHelo = 5,
    kDataEnd = 6,
    kSent = 7,
    kFinished = 8
  };

  BCSmtpSocket(UINT message, HWND owner, BCConnectionSettings* settings, BCPeerAddress* server);

  // What the next dialogue sends (copies, kept by the socket).
  void SetMail(const std::string& sender, const std::string& recipient, const std::string& subject,
               const std::string& body);

  void Reset() override;
  void OnConnected(int code) override;
  void OnClosed(int error) override;
  void OnSent(DWORD tag, int error) override;
  void OnPacket(int error) override;
  int ReadFrames(int error) override { return ReadReply(error); }

  int ReadReply(int error);
  int GetDialogueState() const { return m_dialogue; }
  int GetLastCode() const { return m_code; }

 private:
  void OnReply(int code);
  int SendCommand(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int SendBody();
  void Fail(int state);
  void Result(int code, int value);

  int m_dialogue = kFinished;
  int m_code = 0;
  std::string m_buffer;
  std::string m_sender;
  std::string m_recipient;
  std::string m_subject;
  std::string m_body;
};
