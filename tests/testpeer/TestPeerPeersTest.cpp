// A client in this process and zel-testpeer in another: every request
// builder's packet reaches the other process, loads there and is answered
// under its own id.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/BCExternalApp.h"
#include "net/PeerHarness.h"

extern char** environ;

using namespace peertest;

namespace {

constexpr DWORD kHere = 910001;
constexpr DWORD kThere = 920002;

// zel-testpeer, started with a pipe on each of its input and output.
class PeerProcess {
 public:
  // If a pipe cannot be made, the three members stay -1; ReadPort then fails its read and returns
  // 0, and the destructor has nothing to do.
  explicit PeerProcess(DWORD uin) {
    const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
    std::string path = std::string(dir ? dir : ".") + "/tests/testpeer/zel-testpeer";
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child must not keep the parent's ends. With its own copy of in[1] open it would never
    // see its input close, and so would not end.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string number = std::to_string(uin);
    char* argv[] = {path.data(), number.data(), nullptr};
    // ChildEnvp returns pointers into these strings, so the vector has to live until posix_spawn
    // returns.
    std::vector<std::string> environment = testsupport::ChildEnvironment(testsupport::PrivateHomePath());
    if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, testsupport::ChildEnvp(environment).data()) != 0)
      m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // The parent has closed its copy of out[1], so ReadPort meets end of file, not an endless
    // wait, if the child dies before printing.
    m_input = in[1];
    m_output = out[0];
  }
  ~PeerProcess() {
    if (m_input >= 0) ::close(m_input);  // it ends when its input closes
    if (m_pid > 0) {
      int status = 0;
      // Up to 100 waits of 50 ms give the child about five seconds to end by itself.
      for (int i = 0; i < 100 && waitpid(m_pid, &status, WNOHANG) == 0; ++i) usleep(50000);
      // 0 means it is still running. If the loop already reaped it, waitpid returns -1 here and no
      // signal is sent to a process id that may have been reused.
      if (waitpid(m_pid, &status, WNOHANG) == 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
      }
    }
    if (m_output >= 0) ::close(m_output);
  }
  // The port it printed; 0 when none came.
  int ReadPort() {
    std::string line;
    char c;
    while (line.size() < 64 && ::read(m_output, &c, 1) == 1 && c != '\n') line += c;
    // The number starts after the five characters of "PORT ", so "PORT 40123" gives 40123. End of
    // file or another line gives 0.
    return line.rfind("PORT ", 0) == 0 ? std::atoi(line.c_str() + 5) : 0;
  }

 private:
  pid_t m_pid = -1;
  int m_input = -1;
  int m_output = -1;
};

TEST(TwoProcesses, EveryRequestIsAnsweredUnderItsId) {
  SocketLibrary library;
  PeerProcess peer(kThere);
  int port = peer.ReadPort();
  ASSERT_GT(port, 0);
  Client here{kHere, "two-processes"};
  here.Start();
  Client there{kThere, "unused"};
  // This client is not started here; it lends its number and the other process's port to the
  // contact, so that packets go there.
  there.port = port;
  BCContact* c = here.Contact(there);
  BCExternalApp app(6, "Board", "board.exe", "srv.exe", ".brd", "C:\\b", "C:\\s", "A board", 1);
  // Braced initialisers are evaluated from left to right, so ids holds the request ids in the
  // order of sending.
  std::vector<short> ids = {
      here.peers.SendEventPacket(c, EVT_MESSAGE, "packet", 0),
      here.peers.SendEvent(c, EVT_URL, "url", 0),
      here.peers.SendContactsEvent(c, EVT_CONTACTS, "contacts", 0),
      here.peers.SendPhoneRequest(c, "call", 0),
      here.peers.RequestPhoneDetails(c, 0),
      here.peers.SendFileRequest(c, "files", "a.txt", 10, 0),
      here.peers.SendChatRequest(c, "chat", 5000, "Room", 34835, 0),
      here.peers.SendExternalAppRequest(c, "play", &app, nullptr, 1, 0, "p", 2, EVT_EXTERNAL_REQUEST),
  };
  // Waiting serves this thread's messages, through which the answers arrive.
  ASSERT_TRUE(PumpUntil([&] { return here.Arrived(PEER_ACK).size() == ids.size(); }));
  EXPECT_EQ(here.Events(PEER_EVT_SENT), static_cast<int>(ids.size()));
  std::vector<short> answered;
  for (auto& p : here.Arrived(PEER_ACK)) {
    EXPECT_EQ(p->m_uin, kThere);
    BCMessageEvent e;
    // The answers are loaded as message events whatever the request's kind was, since the text and
    // the id are all that is compared.
    e.LoadFromPacket(p.get(), 0);
    EXPECT_STREQ(e.m_text, "ok");
    answered.push_back(static_cast<short>(e.m_requestId));
  }
  // Comparing the whole vectors checks the order as well: the answers have to arrive in the order
  // of the requests.
  EXPECT_EQ(answered, ids);
}

}  // namespace
