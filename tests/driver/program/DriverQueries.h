#pragma once
// The driver's questions about the client's event lists. Each writes one
// line per event and answers the text of the closing "ok" line.
#include <string>

#include "platform/kernel/WinTypes.h"

namespace driver {

// "stored UIN DIRECTION TYPE RESULT TEXT" for each of the user's events as
// the message store holds them, oldest first (what the history shows, also
// after a restart); answers "ok COUNT".
std::string ListStoredEvents(DWORD uin);
// "unread UIN TYPE URGENT TEXT" for each event of the user's unread queue,
// then "saved UIN TYPE TEXT" for each of his events in the store of saved
// unread events (what the next start queues again); answers
// "ok QUEUED SAVED".
std::string ListUnreadEvents(DWORD uin);
// "later UIN TYPE MODE REQUEST TEXT" for each outbox event in its order
// (REQUEST: the request number in flight, 0 for none); answers
// "ok COUNT STORED" with the outbox store's record count.
std::string ListOutbox();
// The number of events in the outbox.
int OutboxCount();

}  // namespace driver
