// A thousand messages from one whole client to another through the project's
// server while it loses a fifth of the datagrams both ways, duplicates and
// reorders others, and stops hearing each client once until its session gives
// up and it logs in again. Every message arrives; a message arrives twice only
// when the server listed it as one that may (the protocol has no event
// number); and while both stay logged in, messages arrive in the order sent.
// The sender's user sends again what was reported failed, as he would in
// the send window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/DriverProcess.h"
#include "support/TempHome.h"

namespace {

using testsupport::DriverProcess;
using Clock = std::chrono::steady_clock;

constexpr int kMessages = 1000;
constexpr std::size_t kInFlight = 120;  // messages sent and not yet settled
constexpr auto kRunLimit = std::chrono::seconds(120);

std::string Text(int index) {
  char text[16];
  std::snprintf(text, sizeof text, "m%04d", index);
  return text;
}

// The index of a message text, or -1.
int IndexOf(const std::string& text) {
  if (text.size() != 5 || text[0] != 'm') return -1;
  return std::atoi(text.c_str() + 1);
}

bool StartsWith(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

// A driver's lines as they come, read without blocking the test for long.
class Lines {
 public:
  explicit Lines(DriverProcess& driver) : m_driver(driver) {}
  // The lines written since the last call (waiting up to ms for more).
  std::vector<std::string> New(int ms) {
    m_driver.Await("\x7f", ms);  // a prefix no line has: reads all that comes
    std::vector<std::string> all = m_driver.Seen("");
    std::vector<std::string> out(all.begin() + static_cast<std::ptrdiff_t>(m_read), all.end());
    m_read = all.size();
    return out;
  }

 private:
  DriverProcess& m_driver;
  std::size_t m_read = 0;
};

// One planned drop: the server stops hearing the client, his session gives
// up and a quiet new attempt starts ("state connecting"), then the server
// hears him again and he logs in.
struct Drop {
  unsigned uin;
  int after;  // messages settled before it starts
  enum class Phase { Waiting, Unheard, Back, Done } phase = Phase::Waiting;
};

class LossyDelivery : public testsupport::TwoDriverTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SeedBoth(m_server.Port()));
    ASSERT_NO_FATAL_FAILURE(StartBoth());
  }

  // The server's log-in reply sets the clients' session words: a keep-alive
  // and a resend check every second, so that a session the server no longer
  // hears gives up within seconds, and eight tries (three more than the
  // clients' own) against the lost datagrams.
  testsupport::ServerProcess m_server{
      {"--control", "--timers", "1,1,1,8", "--resend", "200", "--stored-limit", "5000", "--seed", "15"}};
};

TEST_F(LossyDelivery, AThousandMessagesArriveThroughLossDuplicatesReorderingAndADropOfEach) {
  const auto start = Clock::now();
  ASSERT_EQ(m_server.Ask("faults 0.2 0.1 0.1 15"), "ok");
  Lines al(*m_al), bea(*m_bea);
  std::vector<int> sends(kMessages, 0);
  std::deque<int> toSend;
  for (int i = 0; i < kMessages; ++i) toSend.push_back(i);
  std::deque<int> asked;        // messages said to Al, his "ok ID" still to come (in order)
  std::map<int, int> inFlight;  // request id -> message
  int settledCount = 0, failures = 0;
  bool alOnline = true;
  // One after the other; while Bea is away Al only sees his messages under
  // way through (he sends nothing new, so that most messages travel while
  // both are logged in).
  Drop drops[] = {{kBea, 250}, {kAl, 600}};
  std::vector<int> arrivals;  // at Bea, in order
  std::string timeline;
  auto note = [&](const std::string& what) {
    char at[64];
    std::snprintf(at, sizeof at, "  %5.1f s, %4d settled: ", std::chrono::duration<double>(Clock::now() - start).count(),
                  settledCount);
    timeline += at + what + "\n";
  };

  auto follow = [&](Drop& d, const std::string& line) {
    if (d.phase == Drop::Phase::Unheard && line == "state connecting") {
      EXPECT_EQ(m_server.Ask("heard " + std::to_string(d.uin)), "ok");
      d.phase = Drop::Phase::Back;
    } else if (d.phase == Drop::Phase::Back && line == "state online") {
      d.phase = Drop::Phase::Done;
    }
  };
  std::string beaState;
  auto readBea = [&](int ms) {
    for (const std::string& line : bea.New(ms)) {
      if (StartsWith(line, "event 1001 1 ")) {
        arrivals.push_back(IndexOf(line.substr(13)));
      } else if (StartsWith(line, "state ")) {
        note("Bea " + line);
        beaState = line;
        follow(drops[0], line);
      }
    }
  };

  while (settledCount < kMessages) {
    ASSERT_LT(Clock::now() - start, kRunLimit) << settledCount << " messages settled";
    for (Drop& d : drops) {
      if (d.phase == Drop::Phase::Waiting && settledCount >= d.after &&
          (&d == drops || drops[0].phase == Drop::Phase::Done)) {
        ASSERT_EQ(m_server.Ask("unheard " + std::to_string(d.uin)), "ok");
        note("unheard " + std::to_string(d.uin));
        d.phase = Drop::Phase::Unheard;
      }
    }
    auto away = [](const Drop& d) { return d.phase == Drop::Phase::Unheard || d.phase == Drop::Phase::Back; };
    // Al sends only while he is logged in: a failure sends it again later.
    while (alOnline && !away(drops[0]) && !away(drops[1]) && asked.size() + inFlight.size() < kInFlight &&
           !toSend.empty()) {
      const int i = toSend.front();
      toSend.pop_front();
      m_al->Say("message 1002 " + Text(i));
      asked.push_back(i);
      ++sends[i];
    }
    for (const std::string& line : al.New(5)) {
      int id = 0, code = 0;
      if (StartsWith(line, "ok ") || StartsWith(line, "error ")) {
        ASSERT_FALSE(asked.empty()) << line;
        const int i = asked.front();
        asked.pop_front();
        id = std::atoi(line.c_str() + 3);
        if (StartsWith(line, "error ")) {
          toSend.push_back(i);  // not sent at all
          continue;
        }
        ASSERT_EQ(inFlight.count(id), 0u) << "request " << id << " is still unsettled";
        inFlight[id] = i;
      } else if (std::sscanf(line.c_str(), "result %d %d", &id, &code) == 2) {
        auto it = inFlight.find(id);
        ASSERT_NE(it, inFlight.end()) << line;
        if (code == 114) {
          ++settledCount;
        } else {
          toSend.push_back(it->second);
          ++failures;
        }
        inFlight.erase(it);
      } else if (StartsWith(line, "state ")) {
        note("Al " + line);
        alOnline = line == "state online";
        follow(drops[1], line);
      }
    }
    readBea(5);
  }
  for (const Drop& d : drops) EXPECT_EQ(d.phase, Drop::Phase::Done) << d.uin << " was not dropped";

  // What Bea's sessions never acknowledged waits for her next full log-in.
  note("all settled, " + m_server.Ask("stored 1002") + " stored for Bea");
  ASSERT_EQ(m_bea->Ask("logout"), "ok");
  while (beaState != "state offline" && Clock::now() - start < kRunLimit) readBea(20);
  const std::size_t live = arrivals.size();
  ASSERT_EQ(m_bea->Ask("login"), "ok");
  std::set<int> seen;
  while (seen.size() < static_cast<std::size_t>(kMessages) && Clock::now() - start < kRunLimit) {
    readBea(20);
    seen.insert(arrivals.begin(), arrivals.end());
  }

  std::vector<std::string> listedLines;
  ASSERT_TRUE(StartsWith(m_server.Ask("listed", &listedLines), "ok "));
  std::map<int, std::set<std::string>> listed;  // message -> why the server listed it
  for (const std::string& line : listedLines) {
    char why[32], text[32];
    unsigned to = 0, from = 0, type = 0;
    if (std::sscanf(line.c_str(), "listed %u %u %u %31s %31s", &to, &from, &type, why, text) == 5 && to == kBea)
      listed[IndexOf(text)].insert(why);
  }

  // None lost.
  for (int i = 0; i < kMessages; ++i) EXPECT_EQ(seen.count(i), 1u) << Text(i) << " never arrived";
  // Twice only when listed.
  std::map<int, int> copies;
  for (int i : arrivals) ++copies[i];
  int doubles = 0;
  std::map<std::string, int> doublesWhy;
  for (const auto& [i, n] : copies) {
    if (n < 2) continue;
    ++doubles;
    EXPECT_EQ(listed.count(i), 1u) << Text(i) << " arrived " << n << " times and the server did not list it";
    // A message Al sent once comes twice only from Bea's side of a drop.
    if (sends[i] == 1) {
      EXPECT_TRUE(listed[i].count("unacknowledged") || listed[i].count("handed-out"))
          << Text(i) << " was sent once, arrived " << n << " times, and Bea's sessions took it";
    }
    for (const std::string& why : listed[i]) ++doublesWhy[why];
  }
  // In order while both stayed logged in: the first copies of the messages
  // Al sent once, among those that came before Bea's last log-in, but for
  // those that waited in the server's store (what a session of hers that
  // ended never acknowledged, handed out at her next log-in, quiet or not).
  auto throughTheStore = [&](int i) {
    auto it = listed.find(i);
    return it != listed.end() && (it->second.count("unacknowledged") || it->second.count("handed-out"));
  };
  std::set<int> first;
  int last = -1;
  for (std::size_t k = 0; k < live; ++k) {
    const int i = arrivals[k];
    if (i < 0 || sends[i] != 1 || throughTheStore(i) || !first.insert(i).second) continue;
    EXPECT_GT(i, last) << Text(i) << " came after " << Text(last);
    last = i;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::map<std::string, int> listedWhy;
  for (const auto& [i, whys] : listed)
    for (const std::string& why : whys) ++listedWhy[why];
  std::printf("lossy delivery: %.1f s, %d failed sends repeated, %zu arrivals (%zu before Bea's last log-in), %d doubles"
              " of %zu listed\n%s",
              seconds, failures, arrivals.size(), live, doubles, listed.size(), timeline.c_str());
  for (const auto& [why, n] : listedWhy)
    std::printf("  listed as %s: %d, of them doubles: %d\n", why.c_str(), n, doublesWhy[why]);
  RecordProperty("seconds", std::to_string(seconds));
  RecordProperty("doubles", doubles);
  RecordProperty("listed", static_cast<int>(listed.size()));
}

}  // namespace
