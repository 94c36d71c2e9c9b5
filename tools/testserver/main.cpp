// zel-testserver [--address A] [--port P] [--seed N] [--drop RATE]
//                [--duplicate RATE] [--reorder RATE]
//                [--timers INTERVAL,TIMEOUT,COMMAND,TRIES] [--resend MS]
//                [--stored-limit N] [--users FILE] [--config FILE] [--strict]
//                [--control] [--first-uin N] [--second-port P]
// Runs the project's server until interrupted. Without --strict a number the
// user directory does not know is taken as a new user with the password of
// its first log-in. The fault rates apply both ways; --timers are the four
// session words of the log-in reply (keep-alive interval and time-out and
// command time-out in seconds, tries); --resend is how long the server waits
// for a client's acknowledgement before sending again. With --users the
// registrations, removals and changes of users are written back into the
// file; --first-uin is the first number given to a new user (1002 or more);
// --second-port is a second port the server answers on as on the first.
//
// With --control the server also takes commands on standard input, one a
// line, each answered by one line "ok ..." or "error TEXT" on standard output:
//   faults DROP DUPLICATE REORDER [SEED]   the fault rates, both ways
//   unheard UIN / heard UIN                stop or start hearing a user (he
//                                          is sent nothing meanwhile)
//   stored UIN                             "ok N": his stored events
//   online UIN                             "ok 1" when he is logged in
//   logins UIN                             "ok N": the log-ins he sent
//   left UIN                               "ok R...": the reasons of each
//                                          leaving (1080) he sent, oldest first
//   listed                                 a line "listed TO FROM TYPE WHY
//                                          TEXT" for every event that may
//                                          have reached its receiver twice,
//                                          then "ok N"
//   update UIN SIZE MANDATORY PATH HOST VERSION SITE DESCRIPTION...
//                                          pushes the update offer (330);
//                                          the description is the rest of
//                                          the line, "-" an empty field
//   mailed                                 a line "mailed UIN COMMAND
//                                          ADDRESS TEXT" for every mail the
//                                          server was asked to send (1170
//                                          invitations, 1250 pager
//                                          addresses), then "ok N"
//   watched                                a line "watched UIN COMMAND
//                                          ADDRESS TEXT" for every watch
//                                          (1140, no text: "-") and owner
//                                          notice (1150, the owner's
//                                          details) the server was sent,
//                                          then "ok N"
//   search-limit N                         at most N users a search by
//                                          name lists before its "more"
//   refuse COMMAND / answer COMMAND        a request answered with its
//                                          failure reply (1010 -> 60,
//                                          1020 -> 80, ...) or as before
//   login accept|refuse|busy|code N        the log-in's answer: the
//                                          directory's, 100, 250 or the
//                                          command N (one no client knows)
//   silent PORT / answering PORT           datagrams to that port of the
//                                          server are recorded and not
//                                          answered, or answered again
//   record                                 a line "record PORT COMMAND UIN
//                                          FROM" for every command received
//                                          (no acknowledgements, no copies):
//                                          the server's port it came to and
//                                          the client's port it came from,
//                                          oldest first, then "ok N"
//   quit                                   the server ends
// Texts are written on one line with \\, \n, \r, \t and \xfe escaped.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

#include "testserver/TestServer.h"

namespace {

constexpr DWORD kLowestFirstUin = 1002;

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

void Say(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (static_cast<unsigned char>(c)) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0xFE: out += "\\xfe"; break;
      default: out += c; break;
    }
  }
  return out;
}

const char* WhyName(testserver::ListedWhy why) {
  switch (why) {
    case testserver::ListedWhy::Unacknowledged: return "unacknowledged";
    case testserver::ListedWhy::HandedOut: return "handed-out";
    case testserver::ListedWhy::SenderDropped: return "sender-dropped";
  }
  return "?";
}

// ---- mail: the update offer and the mail requests ----

std::string Field(const std::string& token) { return token == "-" ? std::string() : token; }

void PushUpdate(testserver::TestServer& server, std::istringstream& in) {
  DWORD uin = 0, size = 0;
  int mandatory = 0;
  std::string path, host, version, site, description;
  if (!(in >> uin >> size >> mandatory >> path >> host >> version >> site)) {
    Say("error update UIN SIZE MANDATORY PATH HOST VERSION SITE DESCRIPTION");
    return;
  }
  std::getline(in >> std::ws, description);
  const testserver::UpdateOffer offer{Field(path), Field(host), size, static_cast<BYTE>(mandatory), Field(version),
                                      description, Field(site)};
  Say(server.PushUpdateOffer(uin, offer) ? "ok" : "error not logged in");
}

void ListMailed(testserver::TestServer& server) {
  std::size_t n = 0;
  for (WORD command : {testserver::CLI_EMAIL_INVITATION, testserver::CLI_PAGER_ADDRESS_MAIL}) {
    for (const auto& r : server.CommandsOf(command)) {
      testserver::PayloadReader reader(r.command.data);
      std::string first, last, email, user, domain, text;
      if (!reader.Text(first) || !reader.Text(last) || !reader.Text(email) || !reader.Text(user) ||
          !reader.Text(domain) || !reader.Text(text))
        continue;
      Say("mailed " + std::to_string(r.command.uin) + " " + std::to_string(command) + " " + Escape(user + "@" + domain) +
          " " + Escape(text));
      ++n;
    }
  }
  Say("ok " + std::to_string(n));
}

// ---- directory: the watches, the owner notices and the search limit ----

void ListWatched(testserver::TestServer& server) {
  std::size_t n = 0;
  for (WORD command : {testserver::CLI_WATCH_FUTURE_USER, testserver::CLI_OWNER_NOTICE}) {
    for (const auto& r : server.CommandsOf(command)) {
      testserver::PayloadReader reader(r.command.data);
      std::string address, text;
      if (!reader.Text(address) || (command == testserver::CLI_OWNER_NOTICE && !reader.Text(text))) continue;
      Say("watched " + std::to_string(r.command.uin) + " " + std::to_string(command) + " " + Escape(address) + " " +
          (text.empty() ? std::string("-") : Escape(text)));
      ++n;
    }
  }
  Say("ok " + std::to_string(n));
}

void SetSearchLimit(testserver::TestServer& server, std::istringstream& in) {
  long limit = -1;
  if (!(in >> limit) || limit < 0) {
    Say("error search-limit N");
    return;
  }
  testserver::ServerReplies replies = server.Replies();
  replies.searchLimit = static_cast<std::size_t>(limit);
  server.SetReplies(replies);
  Say("ok");
}

// ---- end of directory ----

// One control line; false when the server is to end.
bool RunControl(testserver::TestServer& server, const std::string& line) {
  std::istringstream in(line);
  std::string command;
  in >> command;
  if (command == "quit") {
    Say("ok");
    return false;
  }
  if (command == "faults") {
    testserver::FaultRates rates;
    unsigned seed = 1;
    if (!(in >> rates.drop >> rates.duplicate >> rates.reorder)) {
      Say("error faults DROP DUPLICATE REORDER [SEED]");
      return true;
    }
    in >> seed;
    server.SetFaults(rates, rates, seed);
    Say("ok");
    return true;
  }
  if (command == "update") {
    PushUpdate(server, in);
    return true;
  }
  if (command == "mailed") {
    ListMailed(server);
    return true;
  }
  if (command == "watched") {
    ListWatched(server);
    return true;
  }
  if (command == "search-limit") {
    SetSearchLimit(server, in);
    return true;
  }
  if (command == "refuse" || command == "answer") {
    // A request answered with its failure reply from now on, or again as
    // the directory says.
    DWORD request = 0;
    if (!(in >> request) || request > 0xFFFF) {
      Say("error " + command + " COMMAND");
      return true;
    }
    testserver::ServerReplies replies = server.Replies();
    if (command == "refuse")
      replies.refuse.insert(static_cast<WORD>(request));
    else
      replies.refuse.erase(static_cast<WORD>(request));
    server.SetReplies(replies);
    Say("ok");
    return true;
  }
  if (command == "login") {
    std::string how;
    DWORD code = 0;
    in >> how;
    if (how == "code" && (!(in >> code) || code == 0 || code > 0xFFFF)) how.clear();
    if (how != "accept" && how != "refuse" && how != "busy" && how != "code") {
      Say("error login accept|refuse|busy|code N");
      return true;
    }
    if (how == "code") {
      testserver::ServerReplies replies = server.Replies();
      replies.loginCode = static_cast<WORD>(code);
      server.SetReplies(replies);
    }
    server.SetLoginAnswer(how == "accept"   ? testserver::LoginAnswer::Accept
                          : how == "refuse" ? testserver::LoginAnswer::Refuse
                          : how == "busy"   ? testserver::LoginAnswer::Busy
                                            : testserver::LoginAnswer::Code);
    Say("ok");
    return true;
  }
  if (command == "silent" || command == "answering") {
    DWORD port = 0;
    if (!(in >> port) || port == 0 || port > 0xFFFF) {
      Say("error " + command + " PORT");
      return true;
    }
    server.SetSilentPort(static_cast<WORD>(port), command == "silent");
    Say("ok");
    return true;
  }
  if (command == "record") {
    std::size_t n = 0;
    for (const auto& r : server.Commands()) {
      if (r.duplicate || r.command.command == testserver::CLI_ACK) continue;
      Say("record " + std::to_string(r.serverPort) + " " + std::to_string(r.command.command) + " " +
          std::to_string(r.command.uin) + " " + std::to_string(r.clientPort));
      ++n;
    }
    Say("ok " + std::to_string(n));
    return true;
  }
  if (command == "listed") {
    const auto listed = server.ListedEvents();
    for (const auto& e : listed)
      Say("listed " + std::to_string(e.to) + " " + std::to_string(e.from) + " " + std::to_string(e.type) + " " +
          WhyName(e.why) + " " + Escape(e.text));
    Say("ok " + std::to_string(listed.size()));
    return true;
  }
  DWORD uin = 0;
  if (!(in >> uin)) {
    Say("error unknown command " + command);
    return true;
  }
  if (command == "unheard" || command == "heard") {
    server.SetUnheard(uin, command == "unheard");
    Say("ok");
  } else if (command == "stored") {
    Say("ok " + std::to_string(server.StoredEvents(uin)));
  } else if (command == "online") {
    Say(server.IsLoggedIn(uin) ? "ok 1" : "ok 0");
  } else if (command == "logins") {
    std::size_t logins = 0;
    for (const auto& r : server.CommandsOf(testserver::CLI_LOGIN))
      if (r.command.uin == uin) ++logins;
    Say("ok " + std::to_string(logins));
  } else if (command == "left") {
    std::string reasons = "ok";
    for (const auto& d : server.Disconnects())
      if (d.uin == uin) reasons += " " + std::to_string(d.reason);
    Say(reasons);
  } else {
    Say("error unknown command " + command);
  }
  return true;
}

// Serves standard input until it ends, "quit" or a signal.
void ServeControl(testserver::TestServer& server) {
  std::string input;
  char buffer[1024];
  while (!g_stop) {
    pollfd p{0, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n <= 0) return;
    input.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
      const std::string line = input.substr(0, end);
      input.erase(0, end + 1);
      if (!line.empty() && !RunControl(server, line)) return;
    }
  }
}

bool ParseTimers(const char* text, testserver::SessionTimers& timers) {
  unsigned values[4];
  if (std::sscanf(text, "%u,%u,%u,%u", &values[0], &values[1], &values[2], &values[3]) != 4) return false;
  for (unsigned v : values)
    if (v > 65535) return false;
  timers = {static_cast<WORD>(values[0]), static_cast<WORD>(values[1]), static_cast<WORD>(values[2]),
            static_cast<WORD>(values[3])};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  testserver::ServerOptions options;
  options.port = 4000;
  testserver::FaultRates rates;
  bool strict = false, control = false, usage = false;
  std::string users, config;
  DWORD firstUin = 0;
  for (int i = 1; i < argc && !usage; i += 2) {
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!std::strcmp(argv[i], "--strict")) {
      strict = true;
      --i;
    } else if (!std::strcmp(argv[i], "--control")) {
      control = true;
      --i;
    } else if (value && !std::strcmp(argv[i], "--users")) users = value;
    else if (value && !std::strcmp(argv[i], "--config")) config = value;
    else if (value && !std::strcmp(argv[i], "--first-uin")) {
      firstUin = static_cast<DWORD>(std::strtoul(value, nullptr, 10));
      usage = firstUin < kLowestFirstUin;
    }
    else if (value && !std::strcmp(argv[i], "--address")) options.address = value;
    else if (value && !std::strcmp(argv[i], "--port")) options.port = static_cast<WORD>(std::atoi(value));
    else if (value && !std::strcmp(argv[i], "--second-port")) {
      const long port = std::atol(value);
      usage = port <= 0 || port > 0xFFFF;
      options.secondPort = static_cast<WORD>(port);
    }
    else if (value && !std::strcmp(argv[i], "--seed")) options.seed = static_cast<unsigned>(std::atoi(value));
    else if (value && !std::strcmp(argv[i], "--drop")) rates.drop = std::atof(value);
    else if (value && !std::strcmp(argv[i], "--duplicate")) rates.duplicate = std::atof(value);
    else if (value && !std::strcmp(argv[i], "--reorder")) rates.reorder = std::atof(value);
    else if (value && !std::strcmp(argv[i], "--timers")) usage = !ParseTimers(value, options.timers);
    else if (value && !std::strcmp(argv[i], "--resend"))
      options.resendAfter = std::chrono::milliseconds(std::max(1, std::atoi(value)));
    else if (value && !std::strcmp(argv[i], "--stored-limit"))
      options.storedPerUser = static_cast<std::size_t>(std::max(1L, std::atol(value)));
    else usage = true;
  }
  if (usage) {
    std::fprintf(stderr,
                 "usage: %s [--address A] [--port P] [--seed N] [--drop RATE] [--duplicate RATE] [--reorder RATE]\n"
                 "       [--timers INTERVAL,TIMEOUT,COMMAND,TRIES] [--resend MS] [--stored-limit N]\n"
                 "       [--users FILE] [--config FILE] [--strict] [--control] [--first-uin N]\n"
                 "       [--second-port P]\n",
                 argv[0]);
    return 2;
  }
  testserver::TestServer server(options);
  std::string error;
  bool loaded = true;
  server.WithState([&](testserver::TestServer& s) {
    s.Directory().adoptUnknown = !strict;
    if (!users.empty()) loaded = s.Directory().LoadFile(users, &error);
    // Registrations and removals go back into the users' file.
    if (loaded) s.Directory().savePath = users;
    if (firstUin) s.Directory().nextNewUin = firstUin;
    if (loaded && !config.empty()) loaded = s.Config().LoadFile(config, &error);
  });
  if (!loaded) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (rates.drop > 0 || rates.duplicate > 0 || rates.reorder > 0) server.SetFaults(rates, rates, options.seed);
  if (!server.Start()) {
    std::fprintf(stderr, "cannot listen on %s:%u\n", options.address.c_str(), options.port);
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  Say("zel-testserver listening on " + options.address + ":" + std::to_string(server.Port()) +
      (server.SecondPort() ? " and " + std::to_string(server.SecondPort()) : ""));
  if (control)
    ServeControl(server);
  else
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server.Stop();
  return 0;
}
