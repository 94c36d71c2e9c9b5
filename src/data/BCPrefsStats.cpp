// Usage statistics of the preferences: counters, time accounting by status
// class and activity kind, and the 218-byte block stored as "Stats".
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "data/BCControllerState.h"
#include "data/BCMemoryStream.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCSeams.h"
#include "data/BCTime.h"
#include "data/BCUtil.h"
#include "platform/afx/Afx.h"
#include "platform/kernel/WinClock.h"

// Collects usage counters and times, and stores them as a fixed-layout registry block that
// SerializeStats writes and LoadStats reads back in the same order. Activity time is kept per kind
// in rows that differ in which status classes they admit. These window lists, shared by all
// preference objects, tell whether a kind is running: the first window starts its clock, and the
// last one to close, or a status change, adds the elapsed seconds. Some changes are saved at once,
// while others only set m_statsUnsaved for SaveCountedStats to pick up.
BCPtrVector g_ActivityWindows[ACTIVITY_KINDS];
std::atomic<std::uint32_t> g_StatsPacketsSent{0};
std::atomic<std::uint32_t> g_StatsPacketsResent{0};

namespace {

std::int32_t Now() { return static_cast<std::int32_t>(PlatformTime()); }

// The seconds since a stored moment: none when it lies ahead (the clock
// was set back, or the stored statistics are damaged), so a sum never goes
// past what the field holds.
void AddSince(std::int32_t& total, std::int32_t now, std::int32_t start) {
  // Widened to 64 bits because the difference of two 32-bit moments, and the sum below, can
  // overflow the field's type.
  const std::int64_t since = std::int64_t{now} - start;
  if (since <= 0) return;
  total = static_cast<std::int32_t>(std::min<std::int64_t>(INT32_MAX, total + since));
}

// The event types whose counters the block carries in full.
const int kFullTypes[] = {1, 2, 3, 4, 10};
// These use the same record as the types above but sit after the chat totals, so the two lists
// cannot be merged without changing the layout.
const int kLateTypes[] = {19, 20};

// Guards the index into m_kindStats, which has one entry per type.
bool ValidType(int type) { return type >= 0 && type < STATS_KINDS; }

int IndexInList(const BCPtrVector& list, const void* item) {
  for (int i = list.GetCount() - 1; i >= 0; --i)
    if (list.GetAt(i) == item) return i;
  return -1;
}

// Gives null when there is no current owner, which callers have to check.
BCPrefs* CurrentPrefs() { return g_CurrentOwner; }

// The size stays 0 by 0 when there is no window or its rectangle cannot be read, so the block gets
// defined values.
void MainWindowSize(int* width, int* height) {
  *width = *height = 0;
  if (g_MainWnd == nullptr || g_MainWnd->m_hWnd == nullptr) return;
  RECT rect;
  if (!GetWindowRect(g_MainWnd->m_hWnd, &rect)) return;
  *width = rect.right - rect.left;
  *height = rect.bottom - rect.top;
}

}  // namespace

// Each higher row admits one class fewer: row 0 takes classes 0 to 3, row 1 takes 0 to 2, and row
// 3 only class 0. One moment can therefore count in several rows.
bool BCPrefs::FeedsRow(int statusClass, int row) const {
  return statusClass >= 0 && statusClass < 4 && row + statusClass <= 3;
}

void BCPrefs::ResetStats() {
  std::memset(m_kindStats, 0, sizeof m_kindStats);
  m_chatSessions = m_chatSeconds = 0;
  std::memset(m_activitySeconds, 0, sizeof m_activitySeconds);
  m_connectionCount = 0;
  // A zero connect time makes the next disconnect add no connected seconds, as the start is
  // unknown.
  m_lastActiveTime = m_lastConnectTime = m_connectedSeconds = m_ownSiteVisits = 0;
  g_StatsPacketsSent = 0;
  g_StatsPacketsResent = 0;
  std::int32_t now = Now();
  m_statsStart = now;
  // Windows may still be open during a reset; moving every start to now keeps their earlier time
  // out of the new period.
  for (auto& row : m_activityStart)
    for (std::int32_t& start : row) start = now;
}

// 86400 seconds is one day. A start lying ahead of the clock gives a negative difference and so
// false.
bool BCPrefs::StatsPeriodElapsed() const { return Now() - m_statsStart >= 86400; }

void BCPrefs::SerializeStats(BCMemoryStream* s) {
  s->Reserve(s->Tell() + STATS_BLOCK_SIZE);
  std::int16_t version = static_cast<std::int16_t>(g_BuildNumber);
  // A negative version marks a block whose statistics are withheld.
  s->WriteShort(m_giveStats ? version : static_cast<std::int16_t>(-version));
  s->WriteInt(m_statsStart);
  if (!m_giveStats) {
    // The short and the int above take 6 bytes, so 212 zeros keep the block at its full 218, the
    // only size LoadStats accepts.
    static const BYTE kZeros[STATS_BLOCK_SIZE - 6] = {};
    s->WriteBytes(kZeros, sizeof kZeros);
    return;
  }
  // Ten bytes per type, three shorts and an int; readKind in LoadStats has to match field for
  // field.
  auto writeKind = [&](int type) {
    const BCKindStats& k = m_kindStats[type];
    s->WriteShort(static_cast<std::int16_t>(k.sent));
    s->WriteShort(static_cast<std::int16_t>(k.delivered));
    s->WriteShort(static_cast<std::int16_t>(k.received));
    s->WriteInt(k.seconds);
  };
  for (int type : kFullTypes) writeKind(type);
  // For these types only the received count is stored.
  for (int type : {13, 14, 15}) s->WriteShort(static_cast<std::int16_t>(m_kindStats[type].received));
  s->WriteShort(static_cast<std::int16_t>(m_chatSessions));
  s->WriteInt(m_chatSeconds);
  for (int type : kLateTypes) writeKind(type);
  // The moment of writing; LoadStats reads past it.
  s->WriteInt(Now());
  for (const auto& row : m_activitySeconds)
    for (std::int32_t seconds : row) s->WriteInt(seconds);
  s->WriteShort(m_connectionCount);
  s->WriteInt(m_lastActiveTime);
  s->WriteInt(m_lastConnectTime);
  s->WriteShort(static_cast<std::int16_t>(g_Contacts.GetCount()));
  s->WriteInt(m_connectedSeconds);
  // The field is one byte, so 300 visits are stored as 255; a plain cast would leave 44.
  s->WriteByte(static_cast<BYTE>(m_ownSiteVisits > 255 ? 255 : m_ownSiteVisits));
  // The casts keep all 32 bits, and LoadStats converts them back to the same unsigned value.
  s->WriteInt(static_cast<std::int32_t>(g_StatsPacketsSent.load()));
  s->WriteInt(static_cast<std::int32_t>(g_StatsPacketsResent.load()));
  // Bit 0 is the left-click setting and bit 1 the novice setting, so both together give 3.
  // LoadStats stops before this byte and the window size.
  s->WriteByte(static_cast<BYTE>((m_menuLeftClick ? 1 : 0) | (m_novice ? 2 : 0)));
  int width, height;
  MainWindowSize(&width, &height);
  s->WriteShort(static_cast<std::int16_t>(width));
  s->WriteShort(static_cast<std::int16_t>(height));
}

void BCPrefs::LoadStats() {
  BYTE block[STATS_BLOCK_SIZE];
  DWORD size = sizeof block;
  // A missing value or one of another length leaves the members as they were, so no partial block
  // is ever taken in.
  if (!RegReadBinaryAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Stats", block, &size)) return;
  if (size != STATS_BLOCK_SIZE) return;
  BCMemoryStream s;
  s.WriteBytes(block, STATS_BLOCK_SIZE);
  // Writing left the position at the end; reading has to start at the front.
  s.Seek(0);
  // The version and its sign are skipped, so m_giveStats is not changed by loading.
  s.ReadShort();
  m_statsStart = s.ReadInt();
  auto readKind = [&](int type) {
    BCKindStats& k = m_kindStats[type];
    k.sent = s.ReadShort();
    k.delivered = s.ReadShort();
    k.received = s.ReadShort();
    k.seconds = s.ReadInt();
  };
  for (int type : kFullTypes) readKind(type);
  for (int type : {13, 14, 15}) m_kindStats[type].received = s.ReadShort();
  m_chatSessions = s.ReadShort();
  m_chatSeconds = s.ReadInt();
  for (int type : kLateTypes) readKind(type);
  s.ReadInt();
  for (auto& row : m_activitySeconds)
    for (std::int32_t& seconds : row) seconds = s.ReadInt();
  m_connectionCount = s.ReadShort();
  m_lastActiveTime = s.ReadInt();
  m_lastConnectTime = s.ReadInt();
  // The contact count is skipped, since it is taken from the live list at each write; the read is
  // still needed to keep the following fields aligned.
  s.ReadShort();
  m_connectedSeconds = s.ReadInt();
  m_ownSiteVisits = s.ReadByte();
  g_StatsPacketsSent = static_cast<std::uint32_t>(s.ReadInt());
  g_StatsPacketsResent = static_cast<std::uint32_t>(s.ReadInt());
}

void BCPrefs::SaveStats() {
  // With no owner, no number or no key path nothing is written, and m_statsUnsaved stays set for a
  // later call.
  if (g_CurrentOwner == nullptr || g_CurrentOwner->m_number == 0 || g_OwnerKeyPath[0] == '\0') return;
  BCMemoryStream s;
  SerializeStats(&s);
  RegWriteBinaryAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Stats", s.GetBuffer(),
                   static_cast<DWORD>(s.Tell()));
  // The whole block was written, so counts that were waiting went along with it.
  m_statsUnsaved = false;
}

void BCPrefs::SaveCountedStats() {
  if (m_statsUnsaved) SaveStats();
}

// The start must be in seconds on the same clock as Now().
void BCPrefs::AddEventTime(int type, int startTime) {
  if (!m_giveStats || !ValidType(type)) return;
  m_kindStats[type].seconds += Now() - startTime;
  SaveStats();
}

// Written at once, unlike the delivered and received counts.
void BCPrefs::CountEventSent(int type) {
  if (!m_giveStats || !ValidType(type)) return;
  ++m_kindStats[type].sent;
  SaveStats();
}

// Events may come and go out many times a second (the outbox delivers its
// whole queue at a log-in): each one's count waits for the next write of
// the block (the main timer's next tick at the latest) rather than writing
// it once per event.
void BCPrefs::CountEventDelivered(int type) {
  if (!m_giveStats || !ValidType(type)) return;
  ++m_kindStats[type].delivered;
  m_statsUnsaved = true;
}

void BCPrefs::CountEventReceived(int type) {
  if (!m_giveStats || !ValidType(type)) return;
  ++m_kindStats[type].received;
  m_statsUnsaved = true;
}

void BCPrefs::CountChatSession() {
  if (!m_giveStats) return;
  ++m_chatSessions;
  SaveStats();
}

void BCPrefs::AddChatTime(int startTime) {
  if (!m_giveStats) return;
  m_chatSeconds += Now() - startTime;
  SaveStats();
}

bool BCPrefs::SetActivityState(BYTE state, int force) {
  // The stamp is set the first time or when forced; otherwise it keeps its moment for
  // IsActivityReportDue.
  if (m_activityStamp == 0 || force) m_activityStamp = Now();
  // With statistics off the state is held as 0, so the result is true only if a nonzero state was
  // stored before.
  BYTE stored = m_giveStats ? state : 0;
  bool changed = stored != m_activityState;
  m_activityState = stored;
  return changed;
}

bool BCPrefs::IsActivityReportDue() {
  std::int32_t now = Now();
  if (!IsOtherDay(now, m_activityStamp)) return false;
  // Asking uses up the answer: the stamp moves to now, so a caller that gets true has to act on
  // it.
  m_activityStamp = now;
  return true;
}

void BCPrefs::AccountStatusChange(int oldClass, int newClass) {
  // The same test as in NoteStatusChange, repeated here to avoid writing the block when nothing
  // changed.
  if (g_CurrentOwner == nullptr || oldClass == newClass) return;
  NoteStatusChange(oldClass, newClass);
  SaveStats();
}

void BCPrefs::NoteStatusChange(int oldClass, int newClass) {
  if (g_CurrentOwner == nullptr || oldClass == newClass) return;
  std::int32_t now = Now();
  // Classes from 3 up count as offline; moves among 0, 1 and 2 leave the connection figures alone.
  bool oldOffline = oldClass >= 3;
  bool newOffline = newClass >= 3;
  if (oldOffline != newOffline) {
    if (newOffline && m_lastConnectTime != 0) AddSince(m_connectedSeconds, now, m_lastConnectTime);
    // Here m_lastConnectTime holds the moment of going offline. Offline at 1000 and back at 2500
    // is a gap of 1500, not a new connection; back at 3000 makes 2000 and counts.
    if (!newOffline && std::int64_t{now} - m_lastConnectTime > 1800) ++m_connectionCount;
    // Set in both directions, so it marks the last crossing: the start of the connected time while
    // online, of the gap while offline.
    m_lastConnectTime = now;
  }
  m_statusClass = newClass;
  if (newClass == 0 || newClass == 1) m_lastActiveTime = now;
  // Closes the running time under the old class before restarting it under the new one. Going from
  // 0 to 2 adds to rows 0 to 3 and restarts rows 0 and 1. A row both classes feed is added up
  // first, so no second is lost or counted twice.
  for (int r = 0; r < STATS_ROWS; ++r) {
    if (FeedsRow(oldClass, r)) {
      // Only kinds with an open window have time running; the start of an idle kind is
      // meaningless.
      for (int k = 0; k < ACTIVITY_KINDS; ++k)
        if (g_ActivityWindows[k].GetCount() > 0) AddSince(m_activitySeconds[r][k], now, m_activityStart[r][k]);
    }
    if (FeedsRow(newClass, r))
      for (int k = 0; k < ACTIVITY_KINDS; ++k) m_activityStart[r][k] = now;
  }
  m_statsUnsaved = true;
}

void BCPrefs::StatsBeginActivity(CWnd* window, int kind) {
  BCPtrVector& list = g_ActivityWindows[kind];
  // A window is listed once per kind, so a repeated begin neither restarts the clock nor needs a
  // second end.
  if (IndexInList(list, window) >= 0) return;
  // Has to be tested before the Add below. All rows get the start, including those the current
  // class does not feed; they are restarted when a class that feeds them begins.
  if (list.GetCount() == 0)
    for (auto& row : m_activityStart) row[kind] = Now();
  list.Add(window);
  // Only a start in memory: the block waits for its next write (the main
  // timer's next tick at the latest), not on the way to the window's paint.
  m_statsUnsaved = true;
}

void BCPrefs::StatsEndActivity(CWnd* window, int kind) {
  BCPtrVector& list = g_ActivityWindows[kind];
  bool heldOne = list.GetCount() == 1;
  int i = IndexInList(list, window);
  if (i < 0) return;
  list.RemoveAt(i);
  // Overlapping windows count once: one open from 100 to 160 and another from 130 to 200 add 100
  // seconds, at 200, when the last closes.
  if (!heldOne || list.GetCount() != 0) return;
  std::int32_t now = Now();
  m_lastActiveTime = now;
  // Uses the class set by the last status change, whose restart of the clocks limits the time
  // added to that class.
  for (int r = 0; r < STATS_ROWS; ++r)
    if (FeedsRow(m_statusClass, r)) AddSince(m_activitySeconds[r][kind], now, m_activityStart[r][kind]);
}

int GetStatusClass(DWORD statusFlags) {
  if (!IsConnected()) return 3;
  // Tested before 0x01, so flags of 0x05 give class 2.
  if (statusFlags & 0x04) return 2;
  if (statusFlags & 0x01) return 1;
  return 0;
}

void StatsBeginActivity(CWnd* window, int kind) {
  if (BCPrefs* prefs = CurrentPrefs()) prefs->StatsBeginActivity(window, kind);
}

void StatsEndActivity(CWnd* window, int kind) {
  if (BCPrefs* prefs = CurrentPrefs()) prefs->StatsEndActivity(window, kind);
}

void StatsWindowOpened(CWnd* window, int type) {
  BCPrefs* prefs = CurrentPrefs();
  if (prefs == nullptr) return;
  if (prefs->m_statusClass == 0 || prefs->m_statusClass == 1) prefs->m_lastActiveTime = Now();
  // Kind 0 covers every window whatever its type; types 2 and 3 also share kind 5, so a type 2
  // window runs kinds 0, 3 and 5.
  prefs->StatsBeginActivity(window, 0);
  switch (type) {
    case 0: prefs->StatsBeginActivity(window, 1); break;
    case 1: prefs->StatsBeginActivity(window, 2); break;
    case 2: prefs->StatsBeginActivity(window, 3); prefs->StatsBeginActivity(window, 5); break;
    case 3: prefs->StatsBeginActivity(window, 4); prefs->StatsBeginActivity(window, 5); break;
    default: break;
  }
}

void StatsWindowClosed(CWnd* window) {
  BCPrefs* prefs = CurrentPrefs();
  if (prefs == nullptr) return;
  // The type is not needed: kinds that do not list this window return early. Saving once after the
  // loop avoids a write per kind.
  for (int kind = 0; kind < ACTIVITY_KINDS; ++kind) prefs->StatsEndActivity(window, kind);
  prefs->SaveStats();
}
