/*
 * Queues events per user until they are confirmed, and builds the bodies that carry them: a caller
 * reads For, then passes Forget the number of events delivered.
 */
#include "testserver/EventStore.h"

#include <algorithm>

namespace testserver {

void EventStore::Put(DWORD to, StoredEvent event) {
  // A loop, because Keep or a lowered limit can leave several too many: with 5 queued and a limit
  // of 3, three go before the new one enters. The empty test ends it at limit 0.
  auto& events = m_events[to];
  while (!events.empty() && events.size() >= m_limit) events.pop_front();
  events.push_back(std::move(event));
}

void EventStore::Keep(DWORD to, StoredEvent event) { m_events[to].push_back(std::move(event)); }

const std::deque<StoredEvent>& EventStore::For(DWORD uin) const {
  // Static, so the returned reference outlives the call.
  static const std::deque<StoredEvent> none;
  auto it = m_events.find(uin);
  return it == m_events.end() ? none : it->second;
}

void EventStore::Forget(DWORD uin, std::size_t count) {
  auto it = m_events.find(uin);
  if (it == m_events.end()) return;
  auto& events = it->second;
  // Clamped, so a count of 5 with 3 queued erases 3.
  events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(std::min(count, events.size())));
  if (events.empty()) m_events.erase(it);
}

Bytes UserEventBody(DWORD from, WORD type, const std::string& text) {
  return PayloadWriter().Dword(from).Word(type).Text(text).Data();
}

Bytes StoredEventBody(const StoredEvent& e) {
  std::tm t{};
  localtime_r(&e.when, &t);
  return PayloadWriter()
      .Dword(e.from)
      .Word(static_cast<WORD>(t.tm_year + 1900))
      .Byte(static_cast<BYTE>(t.tm_mon + 1))
      .Byte(static_cast<BYTE>(t.tm_mday))
      .Byte(static_cast<BYTE>(t.tm_hour))
      .Byte(static_cast<BYTE>(t.tm_min))
      .Word(e.type)
      .Text(e.text)
      .Data();
}

}  // namespace testserver
