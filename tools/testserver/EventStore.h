#pragma once
// User events for users who were not logged in, kept until they fetch them
// and confirm. Each user's events stay in the order they arrived; a user's
// store holds at most kPerUser events (the oldest give way).
#include <ctime>
#include <deque>
#include <map>
#include <string>

#include "testserver/ServerDatagram.h"

namespace testserver {

struct StoredEvent {
  DWORD from = 0;
  WORD type = 0;
  std::string text;
  std::time_t when = 0;
};

class EventStore {
 public:
  static constexpr std::size_t kPerUser = 200;

  void Put(DWORD to, StoredEvent event);
  const std::deque<StoredEvent>& For(DWORD uin) const;
  // Forgets the first count events of the user (those he was given).
  void Forget(DWORD uin, std::size_t count);
  std::size_t Count(DWORD uin) const { return For(uin).size(); }

 private:
  std::map<DWORD, std::deque<StoredEvent>> m_events;
};

// A relayed user event: sender, type word, text.
Bytes UserEventBody(DWORD from, WORD type, const std::string& text);
// A dated one: sender, year, month, day, hour, minute (local time), type word, text.
Bytes StoredEventBody(const StoredEvent& event);

}  // namespace testserver
