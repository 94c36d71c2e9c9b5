#pragma once
// User events for users who were not logged in, kept until they fetch them
// and confirm. Each user's events stay in the order they arrived. Put keeps
// at most the limit per user (the oldest give way); Keep is for events a
// dropped session never acknowledged, which are never given up.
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

  explicit EventStore(std::size_t limit = kPerUser) : m_limit(limit) {}
  void SetLimit(std::size_t limit) { m_limit = limit; }
  std::size_t Limit() const { return m_limit; }

  void Put(DWORD to, StoredEvent event);
  void Keep(DWORD to, StoredEvent event);
  const std::deque<StoredEvent>& For(DWORD uin) const;
  // Forgets the first count events of the user (those he was given).
  void Forget(DWORD uin, std::size_t count);
  std::size_t Count(DWORD uin) const { return For(uin).size(); }

 private:
  std::size_t m_limit;
  std::map<DWORD, std::deque<StoredEvent>> m_events;
};

// A relayed user event: sender, type word, text.
Bytes UserEventBody(DWORD from, WORD type, const std::string& text);
// A dated one: sender, year, month, day, hour, minute (local time), type word, text.
Bytes StoredEventBody(const StoredEvent& event);

}  // namespace testserver
