#pragma once
// A client whose Sockets Window runs mail checks against a server of the
// test's on loopback (its port in place of 110), with the results as the
// user interface receives them.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "integration/BCPop3Socket.h"
#include "net/BCSocketsThread.h"
#include "net/BCSocketsWnd.h"
#include "net/PeerHarness.h"
#include "support/RawPeer.h"
#include "support/WindowJobs.h"

namespace mailtest {

using namespace peertest;

class MailCheckFixture : public testing::Test {
 protected:
  // The port of the mail server the checks go to.
  void StartClient(int mailPort) {
    ResetMailboxState();
    InstallMailChecker();
    BCSocketsWnd::SetMailPort(mailPort);
    client.Start();
    jobs = std::make_unique<testsupport::WindowJobs>(client.SocketsWindow());
  }
  void TearDown() override {
    jobs.reset();
    client.Stop();
    BCSocketsWnd::SetMailPort(110);
    InstallMailCheckOps(BCMailCheckOps{});
    ResetMailboxState();
  }
  BCSocketsWnd* Window() { return client.peers.GetThread()->GetSocketsWindow(); }
  // fn's answer, computed on the sockets thread.
  template <typename F>
  auto OnSocketsThread(F fn) {
    return jobs->Run(fn);
  }
  BCMailChecker* Checker() {
    return OnSocketsThread([this] { return Window()->GetMailChecker(); });
  }
  std::string CheckerUser() {
    return OnSocketsThread([this] { return std::string(Window()->GetMailChecker()->GetUser()); });
  }
  int CheckerState() {
    return OnSocketsThread([this] { return Window()->GetMailChecker()->GetState(); });
  }
  // The mail-check results {request id, code, value}, in order.
  std::vector<std::array<int, 3>> Results() {
    std::vector<std::array<int, 3>> out;
    for (const Seen* s : client.recorder.All(WM_MAIL_CHECK_RESULT, 0)) {
      s->packet->Seek(0);
      int code = s->packet->ReadInt();
      int value = s->packet->ReadInt();
      out.push_back({static_cast<short>(s->packet->m_requestId), code, value});
    }
    return out;
  }
  // One whole check: its results {code, value} up to the final one (146,
  // 112 or 102).
  std::vector<std::pair<int, int>> Check(const char* user, const char* password, int mode) {
    short id = client.peers.StartMailCheck("127.0.0.1", user, password, mode);
    std::vector<std::pair<int, int>> mine;
    PumpUntil([&] {
      mine.clear();
      for (const auto& r : Results())
        if (r[0] == id) mine.emplace_back(r[1], r[2]);
      return !mine.empty() && mine.back().first != static_cast<int>(RESULT_PROGRESS);
    });
    return mine;
  }

  SocketLibrary library;
  Client client{123456, "mail"};
  std::unique_ptr<testsupport::WindowJobs> jobs;
};

}  // namespace mailtest
