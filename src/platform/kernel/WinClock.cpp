/*
 * Serves tick counts, calendar time and sleeping either from the system's clocks or from a start
 * second plus a counter of elapsed milliseconds, as one atomic flag selects. In virtual mode ticks
 * and calendar add the same counter, so they move in step. Replacing or advancing the clock stores
 * the new state first, then calls the listener on the calling thread with the old and new tick
 * values.
 */
#include "platform/kernel/WinClock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<bool> g_virtual{false};
std::atomic<std::int64_t> g_virtualElapsedMs{0};
std::atomic<std::time_t> g_virtualStartSeconds{0};
std::atomic<platform::ClockListener> g_listener{nullptr};

void NotifyListener(bool rebased, std::int64_t oldMillis, std::int64_t newMillis) {
  if (auto listener = g_listener.load()) listener(rebased, oldMillis, newMillis);
}

// Steady, so a change of the system's date does not make ticks jump.
std::int64_t RealMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Calendar time in milliseconds since 1970.
std::int64_t CalendarMillis() {
  // With a start of 100 s and 2500 ms elapsed this gives 102500: PlatformTime returns 102 and
  // wMilliseconds becomes 500.
  if (g_virtual.load())
    return static_cast<std::int64_t>(g_virtualStartSeconds.load()) * 1000 + g_virtualElapsedMs.load();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void FillSystemTime(const std::tm& tm, int millis, SYSTEMTIME* st) {
  st->wYear = static_cast<WORD>(tm.tm_year + 1900);
  st->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  st->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  st->wDay = static_cast<WORD>(tm.tm_mday);
  st->wHour = static_cast<WORD>(tm.tm_hour);
  st->wMinute = static_cast<WORD>(tm.tm_min);
  st->wSecond = static_cast<WORD>(tm.tm_sec);
  st->wMilliseconds = static_cast<WORD>(millis);
}

}  // namespace

namespace platform {

std::int64_t ClockMillis() {
  if (g_virtual.load()) return kVirtualTickStart + g_virtualElapsedMs.load();
  return RealMillis();
}

bool IsVirtualClock() { return g_virtual.load(); }

void UseVirtualClock(std::time_t startSeconds) {
  // Read before the counter is reset, since the clock may already be virtual.
  std::int64_t before = ClockMillis();
  g_virtualStartSeconds.store(startSeconds);
  g_virtualElapsedMs.store(0);
  // Set last, so a reader that sees the flag also sees the new start and a zero counter.
  g_virtual.store(true);
  NotifyListener(true, before, ClockMillis());
}

void AdvanceClock(DWORD ms) {
  // fetch_add returns the value before the addition: from 250 elapsed, advancing by 100 reports
  // 1000250 to 1000350.
  std::int64_t before = g_virtualElapsedMs.fetch_add(ms) + kVirtualTickStart;
  NotifyListener(false, before, before + ms);
}

void UseRealClock() {
  std::int64_t before = ClockMillis();
  g_virtual.store(false);
  NotifyListener(true, before, ClockMillis());
}

void SetClockListener(ClockListener listener) { g_listener.store(listener); }

}  // namespace platform

// Keeps the low 32 bits, so it wraps to 0 after about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(platform::ClockMillis()); }

std::time_t PlatformTime(std::time_t* out) {
  std::time_t now = static_cast<std::time_t>(CalendarMillis() / 1000);
  if (out) *out = now;
  return now;
}

void Sleep(DWORD ms) {
  if (g_virtual.load() || ms == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void GetLocalTime(SYSTEMTIME* st) {
  std::int64_t ms = CalendarMillis();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  localtime_r(&secs, &tm);
  FillSystemTime(tm, static_cast<int>(ms % 1000), st);
}

void GetSystemTime(SYSTEMTIME* st) {
  std::int64_t ms = CalendarMillis();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  FillSystemTime(tm, static_cast<int>(ms % 1000), st);
}
