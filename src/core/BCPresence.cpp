/*
 * Changes the current owner's status on command or by timer, and keeps the main window and the
 * server in step with it. The status commands share one routine, which ends automatic away before
 * it sets the new flag. PollUserActivity stamps the last input, and CheckAutoAway compares that
 * stamp and the screen saver with the owner's settings to begin, advance or undo automatic away.
 * The N/A countdown after the Away command is a separate one, driven by g_AwaySince in
 * CheckLongTimers. The state lives in file-level variables, which StartPresence sets before the
 * first ticks.
 */
#include "core/BCPresence.h"

#include <cstdint>
#include <cstring>
#include <ctime>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCIncomingEvents.h"
#include "core/BCLoginFlow.h"
#include "core/BCOutbox.h"
#include "core/BCOwners.h"
#include "core/BCRequests.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCSeams.h"
#include "net/BCServerSession.h"
#include "platform/display/ScreenSaver.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"
#include "platform/wm/WinWindowManager.h"

namespace {

constexpr int kActivityPollMs = 10000;
constexpr int kAwayCheckStartMs = 59999;
constexpr int kPurgeMs = 899999;
constexpr int kTwelveHoursMs = 43200000;
constexpr int kAutoAwaySendMs = 30000;

// The long timers.
int g_awayMs = 0;  // never reset: once past a minute the check runs every tick
int g_fifteenMinuteMs = 0;

// The activity poll.
int g_activityMs = 0;
std::time_t g_lastActivity = 0;
POINT g_lastCursor{0, 0};
SHORT g_lastKeys[256] = {};
DWORD g_lastPollTick = 0;  // GetTickCount() at the previous poll

// Automatic away.
int g_autoAwayActive = 0;
// Saved by BeginAutoAway; it decides both what is restored later and whether the server hears of
// the automatic status.
DWORD g_statusBeforeAutoAway = 0;
// From 1 up to 30000 after auto-away began, then -1 and down towards the
// automatic N/A; 0 once N/A is set.
int g_autoAwayTimer = 1;

int Now() { return static_cast<int>(PlatformTime()); }

// ---- the status commands -------------------------------------------------------------

struct StatusCommand {
  DWORD flag;
  int display;
  void (*open)(BCOwner* owner);
  // Chosen again while in it: the status goes to the server again.
  bool resendWhenAlreadySet;
};

void GoOnlineForStatus() { GoOnline(g_MainWnd, 1, 0); }

void RunStatusCommand(const StatusCommand& command) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return;
  // Must come first: with automatic away still active, the next input would put the old status
  // back over the one chosen here.
  EndAutoAway();
  const bool away = command.flag == STATUS_AWAY;
  // Any status but Away stops the N/A countdown of CheckAwayToNa.
  if (!away) g_AwaySince = 0;
  const int connected = IsConnected();
  if (owner->m_statusFlags & command.flag) {
    command.open(owner);
    if (!connected)
      GoOnlineForStatus();
    else if (command.resendWhenAlreadySet)
      ResendStatus();
  } else {
    // Has to run before SetStatus, because it finds the window to close from the flags the owner
    // still has.
    LeaveStatusWindows(command.flag);
    command.open(owner);
    owner->SetStatus(command.flag);
    if (connected) {
      mainwnd::ShowStatus(command.display);
      ResendStatus();
    } else {
      GoOnlineForStatus();
    }
  }
  // Choosing Away again while already away also restarts the N/A delay.
  if (away) g_AwaySince = Now();
}

void OpenAway(BCOwner*) { OpenStatusMessage(WK_AWAY_MESSAGE); }
void OpenNa(BCOwner*) { OpenStatusMessage(WK_NA_MESSAGE); }
void OpenDnd(BCOwner*) { OpenStatusMessage(WK_DND_MESSAGE); }
void OpenOccupied(BCOwner*) { OpenStatusMessage(WK_OCCUPIED_MESSAGE); }
void OpenFreeForChat(BCOwner*) { OpenChatModeMessage(); }
void OpenInvisible(BCOwner* owner) {
  if (owner->m_warnings[WARN_INVISIBLE]) ShowInvisibleModeNote();
}

// ---- automatic away ------------------------------------------------------------------

bool ScreenSaverRuns() {
  // For these two system kinds the saver is recognised by its own desktop: if that can be opened,
  // the saver runs. A failed open counts as no saver. Other systems are searched for the saver's
  // window class.
  if (g_OsKind == 35 || g_OsKind == 4) {
    HDESK desktop = OpenDesktop("Screen-saver", 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_WRITEOBJECTS);
    if (!desktop) return false;
    CloseDesktop(desktop);
    return true;
  }
  return FindWindow("WindowsScreenSaverClass", nullptr) != nullptr;
}

void SendStatusUnlessInvisible() {
  if ((g_statusBeforeAutoAway & STATUS_INVISIBLE) == 0) ResendStatus();
}

// An owner already Away or N/A is left alone and g_autoAwayActive stays 0, so there is nothing to
// advance or restore.
void BeginAutoAway(BCOwner* owner) {
  const DWORD status = owner->m_statusFlags;
  if (status & (STATUS_AWAY | STATUS_NA)) return;
  g_statusBeforeAutoAway = status;
  // Invisible is carried over; other flags are dropped until the restore. The server is not told
  // yet: AdvanceAutoAway does that after the send delay, so a short pause goes unannounced.
  owner->SetStatus(STATUS_AWAY | (status & STATUS_INVISIBLE));
  if (IsConnected()) mainwnd::ShowStatus(5);
  g_autoAwayActive = 1;
  g_autoAwayTimer = 1;
}

// One variable runs two countdowns, told apart by its sign. With 1000 ms ticks it climbs from 1 to
// 30001 in 30 calls, the status is sent and it becomes -1. With an m_naDelay of 10 the limit is
// 30000 - 600000 = -570000, reached 570 calls later, so N/A comes ten minutes after automatic away
// began, the first 30 seconds included.
void AdvanceAutoAway(BCOwner* owner, int tickMs) {
  if (g_autoAwayTimer > 0) {
    g_autoAwayTimer += tickMs;
    if (g_autoAwayTimer < kAutoAwaySendMs) return;
    if (IsConnected()) SendStatusUnlessInvisible();
    g_autoAwayTimer = -1;
    return;
  }
  if (g_autoAwayTimer == 0 || !owner->m_moveToNa) return;
  g_autoAwayTimer -= tickMs;
  if (g_autoAwayTimer > kAutoAwaySendMs - owner->m_naDelay * 60000) return;
  // Swaps only the Away bit, so Invisible survives the change to N/A.
  owner->SetStatus((owner->m_statusFlags & ~STATUS_AWAY) | STATUS_NA);
  if (IsConnected()) {
    SendStatusUnlessInvisible();
    mainwnd::ShowStatus(10);
  }
  g_autoAwayTimer = 0;
}

// Flags can be combined and the first match wins: Occupied together with DND shows 7.
int RestoredDisplay(DWORD status) {
  if (status & STATUS_OCCUPIED) return 7;
  if (status & STATUS_DND) return 8;
  if (status & STATUS_INVISIBLE) return 6;
  if (status & STATUS_FREE_FOR_CHAT) return 9;
  return 1;
}

void RestoreFromAutoAway(BCOwner* owner) {
  mainwnd::Redraw();
  owner->SetStatus(g_statusBeforeAutoAway);
  g_autoAwayTimer = 1;
  ResendStatus();
  g_autoAwayActive = 0;
  if (g_ConnectState == 1) mainwnd::ShowStatus(RestoredDisplay(g_statusBeforeAutoAway));
}

// ---- the activity poll ---------------------------------------------------------------

// Set at program start (StartPresence); a core started without it counts
// from its first look.
std::time_t LastActivity() {
  if (g_lastActivity == 0) g_lastActivity = PlatformTime();
  return g_lastActivity;
}

void ReadInputState(POINT* cursor, SHORT keys[256]) {
  *cursor = POINT{0, 0};
  // The cursor was zeroed beforehand, so a failed call leaves a defined position to compare.
  GetCursorPos(cursor);
  for (int key = 0; key < 256; ++key) keys[key] = GetAsyncKeyState(key);
}

// ---- the long timers -----------------------------------------------------------------

void CheckAwayToNa(BCOwner* owner, int tickMs) {
  if (!g_AwaySince || !owner->m_moveToNa) return;
  if (g_awayMs <= kAwayCheckStartMs) {
    g_awayMs += tickMs;
    return;
  }
  // The delay is in minutes and the clock in seconds: a delay of 20 is met after 1200 seconds.
  if (Now() - g_AwaySince < owner->m_naDelay * 60) return;
  owner->SetStatus(STATUS_NA);
  // Offline, g_AwaySince stays set, so later ticks come back here until the server can be told.
  if (!IsConnected()) return;
  mainwnd::ShowStatus(10);
  ResendStatus();
  g_AwaySince = 0;
}

// Without a connection the step is passed over, and as the caller clears its counter anyway, the
// next try is a full period later.
void TwelveHourStep(BCOwner* owner) {
  if (!IsConnected() || !g_Session) return;
  g_Session->RequestStoredMessages();
  if (owner->IsActivityReportDue())
    owner->SetActivityState(g_FloatingWindows.GetCount() > 0 || mainwnd::IsVisible() ? 1 : 255, 0);
  FlushSendLaterEvents();
}

}  // namespace

// Of the six commands only DND and Occupied resend a status that is already set; the others then
// just open their window while connected.
void SetAwayStatus() { RunStatusCommand({STATUS_AWAY, 5, OpenAway, false}); }
void SetNaStatus() { RunStatusCommand({STATUS_NA, 10, OpenNa, false}); }
void SetDndStatus() { RunStatusCommand({STATUS_DND, 8, OpenDnd, true}); }
void SetOccupiedStatus() { RunStatusCommand({STATUS_OCCUPIED, 7, OpenOccupied, true}); }
void SetInvisibleStatus() { RunStatusCommand({STATUS_INVISIBLE, 6, OpenInvisible, false}); }
void SetFreeForChatStatus() { RunStatusCommand({STATUS_FREE_FOR_CHAT, 9, OpenFreeForChat, false}); }

// Closes one kind of window at most, that of the first matching flag. With none of these flags
// set, kind stays 0 and nothing is closed.
void LeaveStatusWindows(DWORD newFlag) {
  if (!g_CurrentOwner) return;
  const DWORD status = g_CurrentOwner->m_statusFlags;
  int kind = 0;
  if ((status & STATUS_DND) && newFlag != STATUS_DND)
    kind = WK_DND_MESSAGE;
  else if (status & STATUS_OCCUPIED)
    kind = WK_OCCUPIED_MESSAGE;
  else if (status & STATUS_INVISIBLE)
    kind = WK_INVISIBLE_NOTE;
  else if (status & STATUS_AWAY)
    kind = WK_AWAY_MESSAGE;
  else if (status & STATUS_NA)
    kind = WK_NA_MESSAGE;
  else if (status & STATUS_FREE_FOR_CHAT)
    kind = WK_FFC_MESSAGE;
  if (kind) CloseOwnerWindowKind(kind);
}

void CheckLongTimers(int tickMs) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return;
  owner->SaveCountedStats();
  CheckAwayToNa(owner, tickMs);
  g_fifteenMinuteMs += tickMs;
  // The limit is one below 900000, so ticks adding up to exactly fifteen minutes already trigger
  // the purge.
  if (g_fifteenMinuteMs > kPurgeMs) {
    PurgeTemporaryContacts();
    g_fifteenMinuteMs = 0;
  }
  g_TwelveHourMs += tickMs;
  if (g_TwelveHourMs >= kTwelveHoursMs) {
    TwelveHourStep(owner);
    g_TwelveHourMs = 0;
  }
}

void PollUserActivity(int tickMs) {
  g_activityMs += tickMs;
  // A sum of exactly 10000 still waits: with 1000 ms ticks the poll runs on the eleventh.
  if (g_activityMs <= kActivityPollMs) return;
  g_activityMs = 0;
  POINT cursor;
  SHORT keys[256];
  ReadInputState(&cursor, keys);
  // The cursor and keys are those over our own windows; where the desktop
  // tells its last input, input to other programs counts as well.
  LASTINPUTINFO input{sizeof input, 0};
  // Taken before the input query, so input arriving after the query is later than the stored tick
  // and is seen by the next poll.
  const DWORD now = GetTickCount();
  // The signed difference survives the wrap of the tick count: input at 5 after a poll at
  // 0xFFFFFFF0 gives 21, still positive. A previous tick of 0 means there was no poll to compare
  // with.
  const bool desktopInput =
      GetLastInputInfo(&input) && static_cast<int32_t>(input.dwTime - g_lastPollTick) > 0 && g_lastPollTick != 0;
  g_lastPollTick = now;
  if (!desktopInput && cursor.x == g_lastCursor.x && cursor.y == g_lastCursor.y &&
      std::memcmp(keys, g_lastKeys, sizeof keys) == 0)
    return;
  g_lastCursor = cursor;
  std::memcpy(g_lastKeys, keys, sizeof keys);
  g_lastActivity = PlatformTime();
}

void CheckAutoAway(int tickMs) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner || (!owner->m_autoAway && !owner->m_moveToAway)) return;
  // While offline or registering, automatic away neither begins, advances nor ends.
  if (!IsConnected() || owner->m_windows.HasKind(WK_REGISTRATION)) return;
  const bool saver = owner->m_autoAway && ScreenSaverRuns();
  // The comparison is strict: a delay of 5 minutes needs 301 whole seconds without input.
  const bool idle =
      owner->m_moveToAway && PlatformTime() - LastActivity() > static_cast<std::time_t>(owner->m_awayDelay) * 60;
  // Also 1 when the owner is merely idle and no saver runs.
  g_ScreenSaver = saver || idle ? 1 : 0;
  if (saver || idle) {
    if (!g_autoAwayActive) BeginAutoAway(owner);
    // Tested again because BeginAutoAway may have declined; when it did begin, this same tick
    // already counts towards the send delay.
    if (g_autoAwayActive) AdvanceAutoAway(owner, tickMs);
  } else if (g_autoAwayActive) {
    RestoreFromAutoAway(owner);
  }
}

void StartPresence() {
  g_awayMs = g_fifteenMinuteMs = g_activityMs = 0;
  // The first poll compares with the input state at start.
  ReadInputState(&g_lastCursor, g_lastKeys);
  // A nonzero tick lets the very first poll count input made to other programs.
  g_lastPollTick = GetTickCount();
  g_autoAwayActive = 0;
  g_statusBeforeAutoAway = 0;
  g_autoAwayTimer = 1;
  g_lastActivity = PlatformTime();
}

void EndAutoAway() {
  g_autoAwayActive = 0;
  g_autoAwayTimer = 1;
  // Restarts the idle wait; otherwise an old stamp could bring automatic away back at the next
  // check.
  g_lastActivity = PlatformTime();
}

int IsAutoAwayActive() { return g_autoAwayActive; }
