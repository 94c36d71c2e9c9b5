// The registration and unregistering wizards of a whole client (zel-driver)
// against the project's server, driven through their windows as a user
// does: a new user registers from an empty home and is logged in again at
// the next start; a user brings his number and password; a wrong password
// is refused without the details box; a number removed from the network
// cannot be used again; the five configurations of the progress page
// against servers that are silent, refuse or answer only on the trial port.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "account/AccountDriving.h"
#include "e2e/MessagingWindowsDriving.h"
#include "support/ChildProcess.h"
#include "support/DriverProcess.h"
#include "support/TempHome.h"

namespace {

using accountdriving::Control;
using accountdriving::ControlOf;
using msgdriving::WindowOf;
using testsupport::DriverProcess;
using testsupport::ServerProcess;
using testsupport::TempHome;

constexpr int kRegistrationWizard = 167;
constexpr int kUnregisterWizard = 257;
constexpr int kNext = 1138;
constexpr int kCancel = 2;
constexpr int kStatus = 1006;
constexpr int kNumberText = 1007;
constexpr int kRetry = 6;
constexpr int kFirewallButton = 8;
constexpr int kYes = 6;  // a message box's Yes
constexpr unsigned kKnownUser = 5000;

// The progress page's status once it is the text (or what it was when the
// time was up).
std::string AwaitStatus(DriverProcess& client, const std::string& wizard, const std::string& text) {
  std::string status;
  testsupport::PumpUntil([&] {
    status = ControlOf(client, wizard + "/118", kStatus).text;
    return status == text;
  }, 30000);
  return status;
}

std::string Click(DriverProcess& client, const std::string& window, int id) {
  return client.Ask("click " + window + " " + std::to_string(id));
}

void TypeInto(DriverProcess& client, const std::string& window, int id, const std::string& text) {
  ASSERT_EQ(Click(client, window, id), "ok");
  ASSERT_EQ(client.Ask("type " + text), "ok");
}

class RegistrationTest : public ::testing::Test {
 protected:
  void StartServer(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"--control"};
    args.insert(args.end(), extra.begin(), extra.end());
    m_server = std::make_unique<ServerProcess>(args);
    ASSERT_NE(m_server->Port(), 0);
    // The first server of a new user is the project's.
    testsupport::Child seed(
        {testsupport::SeedOwnerProgram(), "--default-server", "127.0.0.1:" + std::to_string(m_server->Port())},
        m_home.Path());
    ASSERT_EQ(seed.Wait(30000), 0);
  }
  std::string UsersFile() {
    std::string path = m_home.Path() + "/../users-" + std::to_string(::getpid()) + ".txt";
    std::ofstream(path) << "user\t" << kKnownUser << "\tsecret\tBea\tBea\tBauer\tbea@example.org\t1\n";
    return path;
  }
  // The registration wizard of a client that started with no owner.
  std::string StartClient() {
    m_client = std::make_unique<DriverProcess>(m_home.Path());
    EXPECT_EQ(m_client->Await("ready"), "ready 0");
    std::string wizard;
    testsupport::PumpUntil([&] { return !(wizard = WindowOf(*m_client, kRegistrationWizard)).empty(); }, 10000);
    return wizard;
  }
  // From the welcome page to the progress page for a new number.
  void NewNumberPages(const std::string& w) {
    ASSERT_EQ(Click(*m_client, w, kNext), "ok");  // welcome: a new number
    Click(*m_client, w + "/1580", 1407);           // LAN
    Click(*m_client, w + "/1580", 1009);           // not behind a firewall
    ASSERT_EQ(Click(*m_client, w, kNext), "ok");
    TypeInto(*m_client, w + "/166", 1127, "Newbie");
    TypeInto(*m_client, w + "/166", 1126, "newbie@example.org");
    Click(*m_client, w, kNext);  // user
    Click(*m_client, w, kNext);  // personal details
    Click(*m_client, w, kNext);  // usage study
    TypeInto(*m_client, w + "/117", 1009, "s3cret");
    TypeInto(*m_client, w + "/117", 1014, "s3cret");
    m_client->Ask("modal 0 " + std::to_string(kYes));  // "remember your password"
    Click(*m_client, w, kNext);
  }
  // From the welcome page to the progress page for an existing number.
  void ExistingNumberPages(const std::string& w, const std::string& password) {
    Click(*m_client, w + "/115", 1214);
    Click(*m_client, w, kNext);
    Click(*m_client, w + "/1580", 1407);
    Click(*m_client, w + "/1580", 1009);
    Click(*m_client, w, kNext);  // user type
    Click(*m_client, w, kNext);  // usage study
    TypeInto(*m_client, w + "/1544", 1210, std::to_string(kKnownUser));
    TypeInto(*m_client, w + "/1544", 1211, password);
    Click(*m_client, w, kNext);
  }
  void FinishWizard(const std::string& w) {
    Click(*m_client, w, kNext);    // to the mail server page
    Click(*m_client, w, kNext);    // to the last page
    EXPECT_EQ(ControlOf(*m_client, w, kCancel).text, "Done");
    Click(*m_client, w, kCancel);  // Done
    testsupport::PumpUntil([&] { return WindowOf(*m_client, kRegistrationWizard).empty(); }, 10000);
  }
  void TearDown() override {
    if (HasFailure() && m_client) std::fprintf(stderr, "%s\n", m_client->Transcript().c_str());
    if (m_client && !m_client->HasQuit()) {
      EXPECT_EQ(m_client->Quit(), 0);
    }
  }

  TempHome m_home;
  std::unique_ptr<ServerProcess> m_server;
  std::unique_ptr<DriverProcess> m_client;
};

TEST_F(RegistrationTest, ANewUserRegistersFromAnEmptyHomeAndIsLoggedInAtTheNextStart) {
  const std::string users = UsersFile();
  const std::vector<std::string> args{"--control", "--users", users, "--strict", "--first-uin", "7000"};
  StartServer({"--users", users, "--strict", "--first-uin", "7000"});
  std::string w = StartClient();
  ASSERT_FALSE(w.empty());
  NewNumberPages(w);
  ASSERT_EQ(AwaitStatus(*m_client, w, "Registration Completed Successfully"), "Registration Completed Successfully");
  Control number = ControlOf(*m_client, w + "/118", kNumberText);
  EXPECT_TRUE(number.visible);
  ASSERT_FALSE(number.text.empty());
  EXPECT_EQ(m_client->Await("state online"), "state online");
  EXPECT_EQ(number.text, "7000");
  EXPECT_EQ(m_server->Ask("online " + number.text), "ok 1");
  FinishWizard(w);
  EXPECT_TRUE(WindowOf(*m_client, kRegistrationWizard).empty());
  ASSERT_EQ(m_client->Quit(), 0);
  // The server keeps the new user in its file and knows him after a
  // restart (it refuses numbers it does not know).
  std::ifstream file(users);
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("user\t7000\ts3cret\t"), std::string::npos) << all;
  const int port = m_server->Port();
  ASSERT_EQ(m_server->Stop(), 0);
  m_server = std::make_unique<ServerProcess>(ServerProcess::OnPort(port, args));
  ASSERT_EQ(m_server->Port(), port);

  m_client = std::make_unique<DriverProcess>(m_home.Path());
  EXPECT_EQ(m_client->Await("ready"), "ready " + number.text);
  EXPECT_EQ(m_client->Await("state online"), "state online");
  EXPECT_TRUE(WindowOf(*m_client, kRegistrationWizard).empty());
}

TEST_F(RegistrationTest, AUserWithANumberSignsInWithItsPassword) {
  StartServer({"--users", UsersFile(), "--strict"});
  std::string w = StartClient();
  ExistingNumberPages(w, "secret");
  ASSERT_EQ(AwaitStatus(*m_client, w, "Registration Completed Successfully"), "Registration Completed Successfully");
  EXPECT_EQ(ControlOf(*m_client, w + "/118", kNumberText).text, std::to_string(kKnownUser));
  FinishWizard(w);
  EXPECT_EQ(m_server->Ask("online " + std::to_string(kKnownUser)), "ok 1");
  ASSERT_EQ(m_client->Quit(), 0);
  m_client = std::make_unique<DriverProcess>(m_home.Path());
  EXPECT_EQ(m_client->Await("ready"), "ready " + std::to_string(kKnownUser));
  EXPECT_EQ(m_client->Await("state online"), "state online");
}

TEST_F(RegistrationTest, AWrongPasswordIsRefusedWithoutTheDetailsBox) {
  StartServer({"--users", UsersFile(), "--strict"});
  std::string w = StartClient();
  ExistingNumberPages(w, "wrong");
  EXPECT_EQ(AwaitStatus(*m_client, w, "Password Error"), "Password Error");
  EXPECT_TRUE(ControlOf(*m_client, w + "/118", kRetry).visible);
  EXPECT_FALSE(ControlOf(*m_client, w + "/118", kFirewallButton).visible);
  EXPECT_TRUE(m_client->Seen("modal").empty()) << "no details box";
  EXPECT_EQ(ControlOf(*m_client, w, kCancel).text, "Close");
  EXPECT_TRUE(ControlOf(*m_client, w, 1137).enabled) << "Back after a failure";
  // Closing before a success drops the new owner: the program ends.
  Click(*m_client, w, kCancel);
  EXPECT_EQ(m_client->Await("bye"), "bye");
}

TEST_F(RegistrationTest, ANumberRemovedFromTheNetworkCannotSignInAgain) {
  StartServer({"--users", UsersFile(), "--strict"});
  std::string w = StartClient();
  ExistingNumberPages(w, "secret");
  ASSERT_EQ(AwaitStatus(*m_client, w, "Registration Completed Successfully"), "Registration Completed Successfully");
  FinishWizard(w);
  ASSERT_EQ(m_server->Ask("online " + std::to_string(kKnownUser)), "ok 1");

  ASSERT_EQ(m_client->Ask("open unregister"), "ok");
  std::string u = WindowOf(*m_client, kUnregisterWizard);
  ASSERT_FALSE(u.empty());
  EXPECT_NE(ControlOf(*m_client, u + "/1572", 1349).text.find("Bea"), std::string::npos);
  TypeInto(*m_client, u + "/1572", 1353, "secret");
  Click(*m_client, u, kNext);
  Click(*m_client, u + "/1573", 1269);                 // yes, remove
  m_client->Ask("modal 0 " + std::to_string(kYes));  // and sure
  Click(*m_client, u, kNext);
  // The current owner goes with his windows; a new registration begins.
  std::string again;
  testsupport::PumpUntil([&] {
    return WindowOf(*m_client, kUnregisterWizard).empty() &&
           !(again = WindowOf(*m_client, kRegistrationWizard)).empty();
  }, 30000);
  ASSERT_FALSE(again.empty());
  ExistingNumberPages(again, "secret");
  EXPECT_EQ(AwaitStatus(*m_client, again, "Password Error"), "Password Error");
}

// The current owner removed from this computer goes with his windows, the
// wizard among them, once its handler has returned; the registration of a
// new owner begins. A wrong password first leaves him.
TEST_F(RegistrationTest, TheCurrentOwnerRemovedFromThisComputerGoesWithHisWindows) {
  StartServer();
  ASSERT_EQ(testsupport::SeedDriverOwner(m_home.Path(), 1001, m_server->Port(), {}), 0);
  m_client = std::make_unique<DriverProcess>(m_home.Path());
  ASSERT_EQ(m_client->Await("ready"), "ready 1001");
  ASSERT_EQ(m_client->Ask("open unregister-owner 0"), "ok");
  const std::string u = WindowOf(*m_client, kUnregisterWizard);
  ASSERT_FALSE(u.empty());
  EXPECT_EQ(ControlOf(*m_client, u + "/1572", 1458).text, "Enter Password:");
  EXPECT_FALSE(ControlOf(*m_client, u + "/1572", 1349).visible);
  TypeInto(*m_client, u + "/1572", 1353, "wrong");
  Click(*m_client, u, kNext);
  Click(*m_client, u + "/1573", 1269);
  m_client->Ask("modal 0 " + std::to_string(kYes));
  Click(*m_client, u, kNext);
  EXPECT_EQ(ControlOf(*m_client, u + "/1574", 1374).text, "The password is not correct.");
  EXPECT_TRUE(ControlOf(*m_client, u + "/1574", 1341).enabled) << "Retry";
  Click(*m_client, u, 1137);  // back to the confirmation
  Click(*m_client, u, 1137);  // and to the password
  ASSERT_EQ(Click(*m_client, u + "/1572", 1353), "ok");
  m_client->Ask("key ctrl+a");
  m_client->Ask("type secret");
  Click(*m_client, u, kNext);
  Click(*m_client, u + "/1573", 1269);
  m_client->Ask("modal 0 " + std::to_string(kYes));
  Click(*m_client, u, kNext);
  std::string again;
  testsupport::PumpUntil([&] {
    return WindowOf(*m_client, kUnregisterWizard).empty() &&
           !(again = WindowOf(*m_client, kRegistrationWizard)).empty();
  }, 30000);
  EXPECT_FALSE(again.empty()) << "a new owner's registration";
  ASSERT_EQ(m_client->Quit(), 0);
  // Nobody is left to log in.
  m_client = std::make_unique<DriverProcess>(m_home.Path());
  EXPECT_EQ(m_client->Await("ready"), "ready 0");
}

// A refused new number shows "Failure" and the details box; Retry, once
// the server gives numbers again, registers.
TEST_F(RegistrationTest, ARefusedNewNumberFailsWithTheDetailsAndRetryRegisters) {
  StartServer();
  ASSERT_EQ(m_server->Ask("refuse 1020"), "ok");
  std::string w = StartClient();
  ASSERT_EQ(m_client->Ask("modal 1561 1"), "ok");  // the details box's OK
  NewNumberPages(w);
  EXPECT_EQ(AwaitStatus(*m_client, w, "Failure"), "Failure");
  EXPECT_EQ(m_client->Await("modal 1561", 10000).rfind("modal 1561", 0), 0u) << "the details box";
  testsupport::PumpUntil([&] { return WindowOf(*m_client, 1561).empty(); }, 10000);  // answered
  EXPECT_TRUE(ControlOf(*m_client, w + "/118", kRetry).visible);
  EXPECT_FALSE(ControlOf(*m_client, w + "/118", kFirewallButton).visible) << "not behind a firewall";
  ASSERT_EQ(m_server->Ask("answer 1020"), "ok");
  Click(*m_client, w + "/118", kRetry);
  EXPECT_EQ(AwaitStatus(*m_client, w, "Registration Completed Successfully"), "Registration Completed Successfully");
}

// The log-in after a verified number: refused or busy, each its failure.
TEST_F(RegistrationTest, ARefusedOrBusyLogInIsAFailureOfItsOwn) {
  StartServer({"--users", UsersFile(), "--strict"});
  const struct { const char* answer; const char* status; } rows[] = {{"refuse", "Password Error"},
                                                                      {"busy", "Already Exists"}};
  std::string w = StartClient();
  ExistingNumberPages(w, "secret");
  for (auto [answer, status] : rows) {
    SCOPED_TRACE(answer);
    ASSERT_EQ(m_server->Ask(std::string("login ") + answer), "ok");
    if (ControlOf(*m_client, w + "/118", kRetry).visible) Click(*m_client, w + "/118", kRetry);
    EXPECT_EQ(AwaitStatus(*m_client, w, status), status);
    EXPECT_EQ(m_client->Seen("modal 1561").size(), 0u) << "no details box";
  }
  ASSERT_EQ(m_server->Ask("login accept"), "ok");
  Click(*m_client, w + "/118", kRetry);
  EXPECT_EQ(AwaitStatus(*m_client, w, "Registration Completed Successfully"), "Registration Completed Successfully");
}

// A log-in answered with a code no client knows is no success: the page
// fails once the request is given up, and never asks for the owner's
// information.
TEST_F(RegistrationTest, ALogInAnsweredWithAMadeUpCodeFails) {
  StartServer({"--users", UsersFile(), "--strict"});
  ASSERT_EQ(m_server->Ask("login code 777"), "ok");
  std::string w = StartClient();
  ASSERT_EQ(m_client->Ask("modal 1561 1"), "ok");  // a details box, should one come
  ExistingNumberPages(w, "secret");
  testsupport::PumpUntil([&] { return ControlOf(*m_client, w + "/118", kRetry).visible; }, 300000);
  EXPECT_TRUE(ControlOf(*m_client, w + "/118", kRetry).visible) << "a failure";
  EXPECT_NE(ControlOf(*m_client, w + "/118", kStatus).text, "Registration Completed Successfully");
  std::vector<std::string> lines;
  m_server->Ask("record", &lines);
  bool infoAsked = false;
  for (const std::string& line : testsupport::LinesStarting(lines, "record "))
    infoAsked |= line.find(" 1120 ") != std::string::npos;
  EXPECT_FALSE(infoAsked) << "no information asked for after a failed log-in";
}

// ---- the five configurations ----

// A UDP port below the ones the system hands out by itself, free a moment
// ago; each attempt starts looking elsewhere.
int FreeLowPort(int except = 0, int attempt = 0) {
  for (int port = 20000 + (::getpid() + 997 * attempt) % 9000; port < 32768; port += 7) {
    if (port == except) continue;
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    if (free) return port;
  }
  return 0;
}

// Standard error of the processes started in its life goes to a file.
class ErrorsToFile {
 public:
  explicit ErrorsToFile(const std::string& path)
      : m_saved(::dup(2)), m_file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {
    ::dup2(m_file, 2);
  }
  ~ErrorsToFile() {
    ::dup2(m_saved, 2);
    ::close(m_saved);
    ::close(m_file);
  }

 private:
  int m_saved, m_file;
};

// The server's script: its first port (the entry's) silent, refusing
// (nothing listens there) or answering, and its second port (where the
// client's port 53 goes) silent or answering.
enum class Port { Silent, Refusing, Answering };

struct AttemptsCase {
  const char* name;
  Port first, second;
  // The status texts shown, in order (a quickly refused attempt may pass
  // unseen; a silent one never does).
  std::vector<std::string> statuses;
  // The server's port of each probe (1260) it heard: 1 the first, 2 the
  // second.
  std::vector<int> probes;
  // The socket library each start of networking chose ("asked": the
  // program's own), the program's start first.
  std::vector<std::string> libraries;
  const char* final;
  // The port the new owner logs in on afterwards (2: the trial port's), or
  // 0 for a failed run, whose Retry probes the entry's own port again.
  int loginPort;
};

std::vector<std::string> Words(const std::string& line) { return msgdriving::Words(line); }

// A silent attempt ends after the session's tries (about a minute).
constexpr int kFiveAttempts = 8 * 60 * 1000;

class RegistrationAttempts : public RegistrationTest, public ::testing::WithParamInterface<AttemptsCase> {
 protected:
  void TearDown() override {
    unsetenv("ZEL_TRACE");
    RegistrationTest::TearDown();
  }
  // The server's port of each attempt's commands of the kind (an attempt
  // comes from a socket of its own; its resends from the same one).
  std::vector<int> Heard(int command) {
    std::vector<std::string> lines;
    EXPECT_EQ(m_server->Ask("record", &lines).rfind("ok", 0), 0u);
    std::vector<int> ports;
    std::string lastFrom;
    for (const std::string& line : testsupport::LinesStarting(lines, "record ")) {
      std::vector<std::string> w = Words(line);
      if (w.size() < 5 || std::atoi(w[2].c_str()) != command || w[4] == lastFrom) continue;
      lastFrom = w[4];
      const int port = std::atoi(w[1].c_str());
      ports.push_back(port == m_first ? 1 : port == m_second ? 2 : -port);
    }
    return ports;
  }
  // The socket library choices of the client's trace, in order.
  std::vector<std::string> Libraries() const {
    std::ifstream trace(m_trace);
    std::vector<std::string> choices;
    const std::string mark = "StartNetworking: own socket library ";
    for (std::string line; std::getline(trace, line);) {
      const std::size_t at = line.find(mark);
      if (at == std::string::npos) continue;
      const std::string rest = line.substr(at + mark.size());
      choices.push_back(rest.rfind("asked", 0) == 0 ? "asked" : "not asked");
    }
    return choices;
  }
  int m_first = 0, m_second = 0;
  std::string m_trace;
};

TEST_P(RegistrationAttempts, EachConfigurationInItsTurn) {
  const AttemptsCase& c = GetParam();
  // Two ports found free, the second other than the first (which nobody
  // holds until the server takes it).
  // The rows run side by side: a port another row took between the look
  // and the server's start is looked for again.
  for (int attempt = 0; attempt < 5 && (!m_server || m_server->Port() == 0); ++attempt) {
    m_first = FreeLowPort(0, attempt);
    m_second = FreeLowPort(m_first, attempt);
    ASSERT_GT(m_first, 0);
    ASSERT_GT(m_second, 0);
    std::vector<std::string> args{"--control", "--second-port", std::to_string(m_second)};
    if (c.first != Port::Refusing) args = ServerProcess::OnPort(m_first, args);
    m_server = std::make_unique<ServerProcess>(args);
  }
  ASSERT_NE(m_server->Port(), 0);
  if (c.first == Port::Silent) {
    ASSERT_EQ(m_server->Ask("silent " + std::to_string(m_first)), "ok");
  }
  if (c.second == Port::Silent) {
    ASSERT_EQ(m_server->Ask("silent " + std::to_string(m_second)), "ok");
  }
  testsupport::Child seed({testsupport::SeedOwnerProgram(), "--default-server", "127.0.0.1:" + std::to_string(m_first)},
                          m_home.Path());
  ASSERT_EQ(seed.Wait(30000), 0);
  m_trace = m_home.Path() + "/../trace-" + std::to_string(::getpid()) + ".txt";
  setenv("ZEL_TRACE", "1", 1);
  std::string w;
  {
    ErrorsToFile errors(m_trace);
    w = StartClient();
  }
  ASSERT_FALSE(w.empty());
  ASSERT_EQ(m_client->Ask("trial-port " + std::to_string(m_second)), "ok");
  ASSERT_EQ(m_client->Ask("modal 1561 1"), "ok");  // the details box of a failure
  NewNumberPages(w);
  std::vector<std::string> seen;
  testsupport::PumpUntil([&] {
    const std::string status = ControlOf(*m_client, w + "/118", kStatus).text;
    if (!status.empty() && (seen.empty() || seen.back() != status)) seen.push_back(status);
    return status == c.final;
  }, kFiveAttempts);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), c.final);
  // What was seen is the expected run, in its order.
  std::size_t next = 0;
  for (const std::string& status : seen) {
    while (next < c.statuses.size() && c.statuses[next] != status) ++next;
    EXPECT_LT(next, c.statuses.size()) << "unexpected status " << status;
  }
  if (c.first == Port::Silent && c.second == Port::Silent) {
    EXPECT_EQ(seen, c.statuses);
  }
  EXPECT_EQ(Heard(1260), c.probes);
  EXPECT_EQ(Libraries(), c.libraries);
  if (c.loginPort) {
    EXPECT_EQ(m_client->Await("state online", 30000), "state online");
    const std::vector<int> logins = Heard(1000);
    ASSERT_FALSE(logins.empty());
    EXPECT_EQ(logins.back(), c.loginPort);
  } else {
    // The entry has its own port back: Retry's first probe goes there,
    // once the details box has been answered.
    EXPECT_EQ(m_client->Await("modal 1561", 10000).rfind("modal 1561", 0), 0u) << "the details box";
    testsupport::PumpUntil([&] { return WindowOf(*m_client, 1561).empty(); }, 10000);
    ASSERT_EQ(m_server->Ask("answering " + std::to_string(m_first)), "ok");
    Click(*m_client, w + "/118", kRetry);
    EXPECT_EQ(AwaitStatus(*m_client, w, "Registration Completed Successfully"), "Registration Completed Successfully");
    const std::vector<int> probes = Heard(1260);
    ASSERT_EQ(probes.size(), c.probes.size() + 1);
    EXPECT_EQ(probes.back(), 1);
  }
}

const char kRegistering[] = "Registering User";
const char kSecond[] = "Registering User (configuration #2)";
const char kThird[] = "Registering User (configuration #3)";
const char kFourth[] = "Registering User (configuration #4)";
const char kDone[] = "Registration Completed Successfully";
// The probe never answered (102).
const char kNoAnswer[] = "Cannot connect. Please check your settings.";

const AttemptsCase kAttemptsCases[] = {
    {"SilentOnBothPorts", Port::Silent, Port::Silent, {kRegistering, kSecond, kThird, kFourth, kRegistering, kNoAnswer},
     {1, 1, 2, 2, 2}, {"not asked", "asked", "not asked", "asked", "not asked"}, kNoAnswer, 0},
    {"RefusingTheEntrysPort", Port::Refusing, Port::Answering, {kRegistering, kSecond, kThird, kDone}, {2},
     {"not asked", "asked", "not asked"}, kDone, 2},
    {"AnsweringOnTheTrialPortOnly", Port::Silent, Port::Answering, {kRegistering, kSecond, kThird, kDone}, {1, 1, 2},
     {"not asked", "asked", "not asked"}, kDone, 2},
};

INSTANTIATE_TEST_SUITE_P(Scripts, RegistrationAttempts, ::testing::ValuesIn(kAttemptsCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
