#pragma once
// Plain blocking clients on the host's own sockets, the floors of the mail
// benchmark.
#include <string>

namespace raw {

// Sends the request and reads the answer until the server closes: its
// byte count.
long PlainHttpGet(int port, const std::string& request);
// The mail checker's dialogue for alice: USER, PASS, STAT, TOP and UIDL
// for each message, QUIT.
void PlainPop3Check(int port, int messages);

}  // namespace raw
