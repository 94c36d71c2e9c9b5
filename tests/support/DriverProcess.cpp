/*
 * Runs whole clients and a server as child processes and talks to them in text lines.
 * DriverProcess appends each line it reads to m_log and marks in m_taken those already handed out;
 * Await, AwaitAfterCommand and Ask are all TakeFrom with a different starting index and prefix.
 * ServerProcess keeps no log and reads straight through to the answer. TwoDriverTest joins the
 * parts: a server port comes first, then SeedBoth makes the owners, then StartBoth starts the
 * clients, and TearDown ends them.
 */
#include "support/DriverProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {

std::string BinaryDir() {
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  return dir ? dir : ".";
}

bool StartsWith(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

bool IsAnswer(const std::string& line) {
  // The space after ok and error keeps longer words with the same beginning from passing as
  // answers.
  return line == "ok" || StartsWith(line, "ok ") || StartsWith(line, "error ");
}

}  // namespace

std::string DriverProgram() { return BinaryDir() + "/tests/driver/zel-driver"; }
std::string SeedOwnerProgram() { return BinaryDir() + "/tools/seedowner/zel-seed-owner"; }
std::string TestServerProgram() { return BinaryDir() + "/tools/testserver/zel-testserver"; }

int SeedDriverOwner(const std::string& home, unsigned uin, int port, const std::vector<unsigned>& contacts,
                    const std::vector<std::string>& extra) {
  std::vector<std::string> args{SeedOwnerProgram(), std::to_string(uin), "--server",
                                "127.0.0.1:" + std::to_string(port)};
  for (unsigned contact : contacts) {
    args.push_back("--contact");
    // Contact 1002 becomes the argument 1002:friend1002.
    args.push_back(std::to_string(contact) + ":friend" + std::to_string(contact));
  }
  args.insert(args.end(), extra.begin(), extra.end());
  Child seed(args, home);
  seed.Say("secret");
  return seed.Wait(30000);
}

std::vector<std::string> LinesStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : lines)
    if (StartsWith(line, prefix)) out.push_back(line);
  return out;
}

DriverProcess::DriverProcess(const std::string& home) : m_child({DriverProgram()}, home) {}

// m_log and m_taken grow together, so one index serves both. A blank line counts as no line,
// because Child::Line also returns an empty string on a timeout.
bool DriverProcess::ReadLine(int ms) {
  if (m_child.Ended()) return false;
  std::string line = m_child.Line(ms);
  if (line.empty()) return false;
  m_log.push_back(line);
  m_taken.push_back(false);
  return true;
}

// Walks the log from first and reads more output only when it reaches the end, with one deadline
// for all the reads. Lines passed over stay untaken, so a later Await can still find them. An
// empty prefix asks for an answer line instead.
std::string DriverProcess::TakeFrom(std::size_t first, const std::string& prefix, std::vector<std::string>* lines,
                                    int ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (std::size_t i = first;; ++i) {
    while (i >= m_log.size()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadLine(static_cast<int>(left.count()))) return "";
    }
    bool match = prefix.empty() ? IsAnswer(m_log[i]) : StartsWith(m_log[i], prefix);
    if (lines && i >= first) lines->push_back(m_log[i]);
    if (m_taken[i] || !match) continue;
    m_taken[i] = true;
    // The matching line was just added to lines; it is the return value and not part of the
    // listing. With first at 5 and the answer at index 7, lines ends up with entries 5 and 6.
    if (lines) lines->pop_back();
    return m_log[i];
  }
}

std::string DriverProcess::Await(const std::string& prefix, int ms) { return TakeFrom(0, prefix, nullptr, ms); }

std::string DriverProcess::AwaitAfterCommand(const std::string& prefix, int ms) {
  return TakeFrom(m_commandMark, prefix, nullptr, ms);
}

std::string DriverProcess::Ask(const std::string& command, std::vector<std::string>* lines, int ms) {
  // Lines already read were written before the command was; its answer
  // comes after them.
  std::size_t first = m_log.size();
  Say(command);
  if (lines) lines->clear();
  return TakeFrom(first, "", lines, ms);
}

void DriverProcess::Say(const std::string& command) {
  m_commandMark = m_log.size();
  m_child.Say(command);
}

std::vector<std::string> DriverProcess::Seen(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& line : m_log)
    if (StartsWith(line, prefix)) out.push_back(line);
  return out;
}

std::string DriverProcess::Transcript() const {
  std::string out;
  for (const std::string& line : m_log) out += line + "\n";
  return out;
}

int DriverProcess::Quit(int ms) {
  // Set before the wait, so TearDown does not send a second quit even if this one times out.
  m_quit = true;
  m_child.Say("quit");
  return m_child.Wait(ms);
}

ServerProcess::ServerProcess(const std::vector<std::string>& extraArgs)
    : m_child([&] {
        // Port 0 lets the system choose a free port, so servers running at the same time do not
        // collide. extraArgs comes after it, which lets a --port from OnPort take its place.
        std::vector<std::string> args{TestServerProgram(), "--address", "127.0.0.1", "--port", "0"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        return args;
      }()) {
  const std::string prefix = "zel-testserver listening on 127.0.0.1:";
  std::string line = m_child.LineStarting(prefix, 30000);
  if (!line.empty()) m_port = std::atoi(line.c_str() + prefix.size());
}

ServerProcess::~ServerProcess() { Stop(); }

// The limit ms applies to each line read, not to the whole exchange. An empty result means that no
// answer came, and lines keeps what was read before that.
std::string ServerProcess::Ask(const std::string& command, std::vector<std::string>* lines, int ms) {
  m_child.Say(command);
  if (lines) lines->clear();
  for (;;) {
    std::string line = m_child.Line(ms);
    if (line.empty() || IsAnswer(line)) return line;
    if (lines) lines->push_back(line);
  }
}

std::vector<std::string> ServerProcess::OnPort(int port, std::vector<std::string> extraArgs) {
  // The last --port given is the one taken.
  extraArgs.push_back("--port");
  extraArgs.push_back(std::to_string(port));
  return extraArgs;
}

int ServerProcess::Stop() {
  // Only the first call returns the real exit code. Later ones, such as the destructor's after a
  // test has stopped the server itself, return 0 without signalling.
  if (m_stopped) return 0;
  m_stopped = true;
  m_child.Signal(SIGTERM);
  return m_child.Wait(30000);
}

void TwoDriverTest::SeedBoth(int port) {
  ASSERT_GT(port, 0) << "the server did not start";
  ASSERT_EQ(SeedDriverOwner(m_homeAl.Path(), kAl, port, {kBea}), 0);
  ASSERT_EQ(SeedDriverOwner(m_homeBea.Path(), kBea, port, {kAl}), 0);
}

void TwoDriverTest::StartBoth() {
  // Both must be running before either is awaited for its contact, since each reports the other as
  // online. A failed ASSERT leaves only this function, so the calling test has to check for the
  // failure itself.
  m_al = std::make_unique<DriverProcess>(m_homeAl.Path());
  m_bea = std::make_unique<DriverProcess>(m_homeBea.Path());
  ASSERT_EQ(m_al->Await("ready"), "ready 1001");
  ASSERT_EQ(m_bea->Await("ready"), "ready 1002");
  ASSERT_FALSE(m_al->Await("contact 1002 online").empty());
  ASSERT_FALSE(m_bea->Await("contact 1001 online").empty());
}

void TwoDriverTest::TearDown() {
  if (HasFailure()) {
    // The pointers are null when the test failed before StartBoth created the drivers. The
    // transcripts hold only what was read so far, and they are printed before quit is sent.
    if (m_al) std::printf("Al said:\n%s", m_al->Transcript().c_str());
    if (m_bea) std::printf("Bea said:\n%s", m_bea->Transcript().c_str());
  }
  for (DriverProcess* driver : {m_al.get(), m_bea.get()}) {
    if (driver && !driver->HasQuit()) {
      EXPECT_EQ(driver->Quit(), 0);
    }
  }
}

}  // namespace testsupport
