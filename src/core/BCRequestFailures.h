#pragma once
// Filing answered events in the history, and failing requests that can no
// longer be answered: the owner went off-line, the requester went away, or
// the server did not answer in time.
#include "platform/kernel/WinTypes.h"

class BCContact;
class BCEventRecord;

// Request results kept in a received request's record.
constexpr int EVENT_RESULT_UNANSWERED = -1;
constexpr int EVENT_RESULT_ANSWERED = 1;
constexpr int EVENT_RESULT_OWNER_OFFLINE = 5;
constexpr int EVENT_RESULT_REQUESTER_GONE = 6;

// The event goes into the user's stored events and his open history window
// (or is deleted when "Log History Events" is off); with the mark, an event
// the owner did not send marks the user as having unseen history. Answers 1.
int FileEventInHistory(BCContact* user, BCEventRecord* event, int mark);

// Every pending server request (kind 0), from the last, is failed to its
// window with 104 (WM_REQUEST_FAILED, lParam = the request number) and
// dropped.
void FailPendingServerRequests();
// Every pending request of any kind is failed with 104 and the table emptied.
void FailAllPendingRequests();

// The requester went away (he went off-line or his connection failed).
void FailContactRequests(DWORD uin);
// The user's entries of g_PendingPeerRequests are taken out, given result 6
// (cancel) or 5 (fail) and filed with the mark.
void CancelPendingPeerRequests(BCContact* user);
void FailPendingPeerRequests(BCContact* user);
// The owner went off-line: the user's sent requests fail and his unanswered
// received ones get result 5; with the notify flag his incoming-event window
// hears of it.
void FailQueuedPeerRequests(BCContact* user, int notify);

// The main timer's step (the elapsed milliseconds): every 30 s the daily
// usage statistics and the time-out of server requests older than
// g_RequestTimeout (WM_REQUEST_FAILED with 106 and the request number).
void CheckPendingRequests(int elapsedMs);
// The 30-second check counts from 0 again (a test starts from nothing).
void ResetPendingRequestCheck();
