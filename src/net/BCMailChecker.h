#pragma once
// The seam between the Sockets Window and the mail checker of the
// integration layer: the checker is a BCTcpSocket that the window makes
// through the installed table, resets, re-aims and stops. Until a table is
// installed no checker can be made (the least maker frees the server record
// it takes and makes none), and a mail check ends at once with the result
// {102, 0}, as when its socket cannot be made.
#include "net/BCTcpSocket.h"

class BCMailChecker : public BCTcpSocket {
 public:
  using BCTcpSocket::BCTcpSocket;

  virtual void SetUser(const char* text) = 0;
  virtual void SetPassword(const char* text) = 0;
  virtual const char* GetUser() const = 0;
  virtual const char* GetPassword() const = 0;
  virtual void SetOption(int option) = 0;
  // Sends "QUIT", closes the connection and ends the check.
  virtual void Quit() = 0;
};

// The least maker: no checker, the server record freed.
BCMailChecker* MakeNoMailChecker(const char* user, const char* password, UINT message, HWND window,
                                 BCConnectionSettings* settings, BCPeerAddress* server, int option);

struct BCMailCheckOps {
  // The checker for one check: (user, password, notification message, owner
  // window, settings, server address record it takes, option); null when
  // none can be made.
  BCMailChecker* (*create)(const char* user, const char* password, UINT message, HWND window,
                           BCConnectionSettings* settings, BCPeerAddress* server, int option) = MakeNoMailChecker;
};

void InstallMailCheckOps(const BCMailCheckOps& ops);
const BCMailCheckOps& MailCheckOps();
