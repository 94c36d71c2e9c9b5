#pragma once
// What the server tells the owner about others and about himself: users'
// presence (on-line, status, off-line, the end of an on-line list reply),
// the on-line alert, authorization asked, the answers of a registration,
// the events the server stored while the owner was off-line, and the first
// handling of a received user event.
//
// Each handler takes the received packet and reads it from its start; a
// packet that is cut short or carries an over-long text changes nothing.
// The packet stays the caller's unless the handler says otherwise.
#include "core/BCIncomingEvents.h"
#include "core/BCRequests.h"
#include "platform/kernel/WinTypes.h"

class BCContact;
class BCEventRecord;
class BCPacket;

// To a user's incoming-event window: an event was queued (wParam 1).
constexpr UINT WM_EVENT_QUEUED = WM_USER + 37;

constexpr int WK_AUTH_NOTICE = 2024;
constexpr int NOTICE_AUTH_ASKED = 19;

// ---- presence ------------------------------------------------------------------
// Away is dropped beside DND, N/A or occupied; occupied beside DND.
DWORD NormaliseStatusFlags(DWORD flags);
void ShowUserOnline(DWORD uin, DWORD ip, int port, DWORD realIp, BYTE connection, DWORD flags, WORD version,
                    short version2);
void OnUserOnline(BCPacket* packet);          // 110
// The same; false when the packet did not read.
bool ReadUserOnline(BCPacket* packet);
void OnUserOnlineLast(BCPacket* packet);      // 970: 110, then one list reply ended
void FinishOnlineRefresh();                   // 540
void OnUserOffline(BCPacket* packet);         // 120
void OnUserStatusEvent(BCPacket* packet);     // 420
void OnAuthorizationAsked(BCPacket* packet);  // 440

// ---- registration ------------------------------------------------------------------
void OnVerifyUinReply(BCPacket* packet, int refused);  // 50 (0), 60 (1)
void OnNewUinReply(BCPacket* packet, int refused);     // 70 (0), 80 (1)
void OnBasicInfoAccepted(BCPacket* packet);            // 180
void OnDetailsAccepted(BCPacket* packet);              // 200
void OnDetailsRefused(BCPacket* packet);               // 210

// ---- stored events ---------------------------------------------------------------------
// With a packet (command 220 or 980): the packet is taken over and held, in
// the order of the events' times (equal times keep their arrival order).
// Null with deliver: every held event is handled in that order, and only
// when each was handled and the kept ones saved are the stored events
// acknowledged (1090), so that an event the client lost is sent again at the
// next log-in. Null without deliver (going off-line): the held ones are
// deleted.
void CollectUserListReply(BCPacket* packet, int deliver);
int HeldStoredEventCount();
void OnStoredEvent(BCPacket* packet);      // 220: taken over
void OnStoredEventsEnd();                  // 230
void OnStoredEventAlone(BCPacket* packet); // 980: taken over, then delivered

// ---- received user events -----------------------------------------------------------------
// OnIncomingEvent (core/BCIncomingEvents.h) handles 260, 270, 930 and 2040
// through the server and peer command 2030.
// 520: a stored event delivered at once.
void OnStoredEventNow(BCPacket* packet);
void QueueIncomingEvent(BCContact* contact, BCEventRecord* event);
