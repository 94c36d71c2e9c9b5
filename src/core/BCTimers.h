#pragma once
// The main timer's own steps: the sweep of the client windows, reminders,
// the periodic mail check and its results.
#include "platform/kernel/WinTypes.h"

class BCEventRecord;
class BCPacket;

// The main window's answer to a mail check (wParam code, lParam value).
constexpr UINT WM_MAIL_CHECK_REPLY = WM_USER + 81;

// Mail-check result codes.
constexpr int MAIL_RESULT_NEW_MAIL = 146;
constexpr int MAIL_RESULT_PROGRESS = 149;
constexpr int MAIL_RESULT_NO_NETWORK = 102;

// Client-window requests (WM_CONNECTION_CONTROL).
constexpr WPARAM CLIENT_SWEEP = 20;
constexpr WPARAM CLIENT_USER_CHANGED = 21;

// Every 15 s each client window sweeps its connections.
void TickClientWindows(int tickMs);

// A reminder made from the event, stored under the owner's number.
void AddReminder(const BCEventRecord* event);
// Fires the reminders that are due.
void CheckReminders(int tickMs);

// The mail step of the periodic check: every "Pop Time" minutes (one at
// least) while connected and mail checks are on.
void CheckMailTimer(int tickMs);
// WM_MAIL_CHECK_RESULT from the sockets thread: the packet {code, value}
// with the check's request number, handed on to the waiting window. The
// packet is deleted.
void OnRequestCompleted(BCPacket* packet);
// The main window's WM_MAIL_CHECK_REPLY.
void OnMailCheckResult(int code, int value);
// The count of an e-mail notice's text (after its sender's fields); -1
// when it has none.
int MailNoticeCount(const char* text);

// The accumulators start again (a new owner, a test).
void ResetTimerSteps();

// The client windows of the inter-program interfaces learn that a user's
// record changed.
void PostUserToClientWindows(DWORD uin);
