// The mail check against a real POP3 server (dovecot on loopback): a run of
// checks of one mailbox as its mail comes and goes, with what the checker
// reported, the headers it kept and the commands the server received.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BCMailHeaders.h"
#include "integration/MailCheckFixture.h"
#include "net/BCMailHeader.h"
#include "support/PeerServers.h"

using namespace mailtest;

namespace {

// Fills a mailbox on a real dovecot server, runs whole checks through the client and compares
// three things: the reported results, the headers kept in this process and the commands in the
// server's raw log. The log is written by another process, so it is read only after waiting for
// the session's QUIT. In the long test the steps share one mailbox and one client, so each result
// depends on the steps before it.
std::string Mail(const std::string& from, const std::string& subject, const std::string& date,
                 const std::string& extra = "") {
  std::string m = "From: " + from + "\r\nSubject: " + subject + "\r\n";
  // An empty date leaves the whole line out, so the kept header ends in a bare "|".
  if (!date.empty()) m += "Date: " + date + "\r\n";
  // The blank line ends the header, so extra must bring its own line ends.
  return m + extra + "\r\nHello.\r\n";
}

using Reports = std::vector<std::pair<int, int>>;

class DovecotCheck : public MailCheckFixture {
 protected:
  void SetUp() override {
    server = testsupport::Dovecot::Start();
    ASSERT_NE(server, nullptr);
    StartClient(server->Port());
  }
  // "from|subject|date" of each kept header.
  std::vector<std::string> Kept() {
    std::vector<std::string> out;
    for (const auto& h : CopyMailHeaders())
      out.push_back(std::string(h->GetFrom()) + "|" + h->GetSubject() + "|" + h->GetDate());
    return out;
  }
  // What the last session sent after logging in, once it has quit.
  std::string SessionLog() {
    // The check may report its end before the server has logged the QUIT. After the time limit the
    // log is returned as it stands. The size test keeps size() - 6 from wrapping below zero.
    std::string log;
    PumpUntil([&] {
      log = server->Rawlog();
      return log.size() >= 6 && log.compare(log.size() - 6, 6, "QUIT\r\n") == 0;
    }, 5000);
    return log;
  }
  int Tops() {
    std::string log = SessionLog();
    int n = 0;
    // Moving on by one after a hit keeps find from returning the same place again.
    for (size_t at = 0; (at = log.find("TOP ", at)) != std::string::npos; ++at) ++n;
    return n;
  }

  std::unique_ptr<testsupport::Dovecot> server;
};

// The box is not emptied between steps: add and remove change what the earlier rows left.
struct Step {
  const char* name;
  std::vector<std::string> add;     // message names put into the box before the check
  std::vector<std::string> remove;  // message names taken out
  Reports results;
  int tops;                         // TOP commands the server received
  std::vector<std::string> kept;    // the headers' From|Subject|Date
};

TEST_F(DovecotCheck, ARunOfChecksFindsOnlyNewMail) {
  const char* date = "Mon, 1 Jan 2024 10:00:00 +0000";
  const std::string a = "Ann <ann@x>|one|" + std::string(date);
  const std::string b = "Bob <bob@x>|two|" + std::string(date);
  const std::string c = "Cy <cy@x>|three|" + std::string(date);
  const std::string d = "Di <di@x>|four|";
  // Code 149 counts down the messages still to be read, and 146 ends the check. In these rows its
  // value is the size of the box when something new came, otherwise 0: the fourth message gives 4,
  // not 1, and the deletion gives 0 although three headers are read again.
  const Step steps[] = {
      {"empty box", {}, {}, {{146, 0}}, 0, {}},
      {"three new", {"1.a", "2.b", "3.c"}, {}, {{149, 3}, {149, 2}, {149, 1}, {146, 3}}, 3, {a, b, c}},
      {"unchanged", {}, {}, {{146, 0}}, 0, {a, b, c}},
      {"a fourth, without a Date", {"4.d"}, {}, {{149, 4}, {149, 3}, {149, 2}, {149, 1}, {146, 4}}, 4, {a, b, c, d}},
      {"the second deleted", {}, {"2.b"}, {{149, 3}, {149, 2}, {149, 1}, {146, 0}}, 3, {a, c, d}},
  };
  const std::vector<std::pair<std::string, std::string>> mail = {
      {"1.a", Mail("Ann <ann@x>", "one", date)},
      {"2.b", Mail("Bob <bob@x>", "two", date)},
      {"3.c", Mail("Cy <cy@x>", "three", date)},
      {"4.d", Mail("Di <di@x>", "four", "")},
  };
  for (const Step& s : steps) {
    for (const std::string& name : s.add)
      for (const auto& m : mail)
        if (m.first == name) server->AddMail(name, m.second);
    for (const std::string& name : s.remove) server->RemoveMail(name);
    // Without this the TOP count would include the previous step's session.
    server->ClearRawlog();
    EXPECT_EQ(Check("alice", "secret", 1), s.results) << s.name;
    EXPECT_EQ(Tops(), s.tops) << s.name << ": " << server->Rawlog();
    EXPECT_EQ(Kept(), s.kept) << s.name;
    // No TOP means that STAT alone settled it: the box was empty or unchanged.
    if (s.tops == 0) {
      EXPECT_EQ(SessionLog(), "STAT\r\nQUIT\r\n") << s.name;
    }
  }
  // The last check reported 0, yet the stored count is the three messages left.
  EXPECT_EQ(GetMailCount(), 3);
}

TEST_F(DovecotCheck, AWrongPasswordFailsInThePasswordState) {
  server->AddMail("1.a", Mail("Ann <ann@x>", "one", "today"));
  EXPECT_EQ(Check("alice", "wrong", 1), (Reports{{112, 3}}));
  EXPECT_TRUE(Kept().empty());
  EXPECT_EQ(Check("alice", "secret", 1), (Reports{{149, 1}, {146, 1}})) << "the next check starts afresh";
}

TEST_F(DovecotCheck, AHeaderOverSixKilobytesIsReadToItsEnd) {
  // Ten lines of 71 bytes and ninety of 72 make 7190, above the 6144 of six kilobytes. The short
  // mail after it shows that reading is still in step.
  std::string pad;
  for (int i = 0; i < 100; ++i) pad += "X-Pad-" + std::to_string(i) + ": " + std::string(60, 'p') + "\r\n";
  server->AddMail("1.a", Mail("Ann <ann@x>", "long", "today", pad));
  server->AddMail("2.b", Mail("Bob <bob@x>", "short", "today"));
  EXPECT_EQ(Check("alice", "secret", 1), (Reports{{149, 2}, {149, 1}, {146, 2}}));
  EXPECT_EQ(Kept(), (std::vector<std::string>{"Ann <ann@x>|long|today", "Bob <bob@x>|short|today"}));
}

TEST_F(DovecotCheck, CountingOnlyReadsNoHeaders) {
  server->AddMail("1.a", Mail("Ann <ann@x>", "one", "today"));
  server->AddMail("2.b", Mail("Bob <bob@x>", "two", "today"));
  server->ClearRawlog();
  // One progress report with the total and no countdown, as mode 0 reads no headers.
  EXPECT_EQ(Check("alice", "secret", 0), (Reports{{149, 2}, {146, 2}}));
  EXPECT_EQ(SessionLog(), "STAT\r\nQUIT\r\n");
}

}  // namespace
