#pragma once
// A session manager for tests, on a (private) session bus: it takes
// clients (RegisterClient), ends or cancels the session on request by the
// client protocol's signals, and records the clients' answers.
#include <string>
#include <utility>
#include <vector>

#include "support/BusPeer.h"

namespace testsupport {

class FakeSessionManager : public BusPeer {
 public:
  explicit FakeSessionManager(const std::string& busAddress);
  ~FakeSessionManager() override;

  // The app ids registered and still registered.
  std::vector<std::string> Clients();
  // Sends QueryEndSession, EndSession, CancelEndSession or Stop to every
  // client.
  void Send(const std::string& signal);
  // EndSessionResponse calls so far: (agreed, reason).
  std::vector<std::pair<bool, std::string>> Responses();

 private:
  bool Handle(DBusMessage* message) override;

  std::vector<std::pair<std::string, std::string>> m_clients;  // path, app id
  std::vector<std::pair<bool, std::string>> m_responses;
};

}  // namespace testsupport
