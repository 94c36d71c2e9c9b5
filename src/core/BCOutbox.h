#pragma once
// The outbox: outgoing events that wait in g_SendLaterEvents (and
// g_SendLaterStore) until their target can be reached, directly when he is
// on-line or through the server. One event at a time goes through the
// server; a failed attempt waits behind the others until the next occasion
// (log-in, the target coming on-line, the 12-hour resend, a flush).
#include "platform/kernel/WinTypes.h"

class BCContact;
class BCEventRecord;

// Queues an outgoing event for the target with delivery mode 2 (server) or
// 3 (direct only; becomes 2 for a target who cannot be reached directly).
void AddSendLaterEvent(BCEventRecord* event, BCContact* target, int mode);
// Every on-line contact's outbox, then the next server event; held events
// are released first.
void FlushSendLaterEvents();
// Held events become eligible again: those of that target, or with 0 every
// one (a log-in also forgets attempts still waiting on the old session).
void ReleaseHeldLaterEvents(DWORD uin);
// The contact's connection went away before his answers came: each direct
// attempt in flight to him fails as a disconnected peer's would (a mode-2
// event then goes through the server, a direct-only one waits for him to
// come on-line again), so that his later events do not wait behind it.
void FailDirectLaterAttempts(DWORD uin);
// Forgets every attempt: the outbox's events go with their owner (an owner
// switch, the exit), and a new event may take an old one's place in memory.
void ForgetLaterAttempts();
// Whether a failed attempt holds the event until the next occasion.
bool IsLaterEventHeld(const BCEventRecord* event);

// Offers the outbox to an on-line contact: his first event that can go
// directly is sent (or its send window reopened).
void SendLaterEventsToContact(BCContact* contact);
// Sends the first mode-2 event while connected, unless one it sent still
// waits for its reply.
void SendNextLaterEvent();
// A reply with that request number settles its outbox event: 114 delivers
// it, any other code holds it behind the others. 1 when the number
// belonged to an outbox event.
int OnSendLaterReply(int requestId, int code);
// The user's mode-3 events leave the outbox and are deleted.
void DropDirectSendLaterEvents(BCContact* user);
