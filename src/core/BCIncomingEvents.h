#pragma once
// Every event another user sends the owner, through the server or over a
// direct connection: the record is read, the sender accepted or refused,
// a record made for a sender who is not listed, the sound played, the
// sender answered where the owner's status or options ask for it, and the
// event queued on its user. Requests that can be accepted without asking
// have their handlers in core/BCIncomingRequests.h.
#include <memory>

#include "core/BCPeerEvents.h"
#include "data/BCPacket.h"
#include "platform/kernel/WinTypes.h"

class BCContact;
class BCEventRecord;
class BCPacket;
class BCRequestEvent;

// Reply statuses sent back to a peer (9 and 10, the busy refusals, in
// core/BCPeerEvents.h).
constexpr DWORD PEER_STATUS_ACCEPTED = 0;
constexpr DWORD PEER_STATUS_REFUSED = 1;
constexpr DWORD PEER_STATUS_AWAY = 4;
constexpr DWORD PEER_STATUS_OCCUPIED = 11;
constexpr DWORD PEER_STATUS_QUEUED = 12;
constexpr DWORD PEER_STATUS_NA = 14;
constexpr DWORD PEER_STATUS_DND = 15;

// Whether the screen saver runs (set by the activity poll).
extern int g_ScreenSaver;

// The dispatcher: direct 1 for an event from a peer connection, 0 through
// the server. Answers 0 only when an event that was to be kept could not be
// saved; an event that does not read, or whose sender may not send it by
// that road, is dropped unanswered.
int OnIncomingEvent(BCPacket* packet, int direct);

// Reads the packet into the record; null (the record deleted) when it does
// not read.
template <class Event>
std::unique_ptr<Event> ReadIncoming(Event* event, BCPacket* packet) {
  std::unique_ptr<Event> held(event);
  try {
    held->LoadFromPacket(packet, 0);
  } catch (const ZCException&) {
    return nullptr;
  }
  return held;
}

// Whether the owner takes an event from that sender at all (the listed
// contact of its number, or null): listed-only policy, the ignore list and
// the multi-recipient refusal.
bool IsSenderTaken(const BCEventRecord* event, const BCContact* listed);
// Decides whether the event is taken (*taken 1), finds or makes its sender
// and plays its sound; null when not taken.
BCContact* GetEventSender(BCEventRecord* event, const char* soundName, int* taken);
void UpdateContactAddress(BCContact* contact, BCPacket* packet, const BCRequestEvent* event);
bool IsBlockedByAway(const BCContact* contact);
bool IsBlockedByBusy(const BCContact* contact);
// Whether the owner is DND or occupied.
bool IsOwnerBusy();
// The automatic answer to a direct message, URL or contact list; false when
// the owner's state asks for none (the plain acknowledgement).
bool ChooseStatusAutoReply(const BCContact* contact, DWORD flags, const char** replyText, DWORD* replyStatus);
void SendStatusAutoReply(BCContact* contact, BCPacket* packet, DWORD flags);
// Queues a held-back event and chooses the answer its sender gets.
void QueueWithStatusReply(BCContact* contact, BCEventRecord* event, int busy, const char** replyText,
                          DWORD* replyStatus);
// The busy refusal of a direct event: the occupied reply with status 9 or
// the DND reply with status 10.
void BusyRefusal(const char** replyText, DWORD* replyStatus);
