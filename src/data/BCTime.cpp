/*
 * Keeps times as seconds and turns them into calendar fields and text. m_seconds is the clock's
 * time plus the local zone's offset; ShowIn takes the wanted zone's offset off and leaves the
 * breakdown to localtime_r. Zones count half-hours west of UTC. The local offset is cached in
 * atomics, filled on first use and refreshed by OnTimeZoneChange.
 */
#include "data/BCTime.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/kernel/WinClock.h"

namespace {

// The local zone's offset, read from the C runtime once and again on a
// time-zone change: reading it re-reads the zone and its global variable,
// which threads stamping packets must not race on.
std::mutex g_zoneLock;
std::atomic<bool> g_zoneKnown{false};
std::atomic<long> g_zoneSeconds{0};

// The caller must hold g_zoneLock.
void ReadZoneLocked() {
  tzset();
  g_zoneSeconds.store(timezone, std::memory_order_relaxed);
  // Set last, with release order: a thread that sees the flag through an acquire load also sees
  // the offset.
  g_zoneKnown.store(true, std::memory_order_release);
}

int Sign(long long v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Zone 10 takes off 18000 seconds, so 12:00 UTC shows as 07:00 in standard time.
void ShowIn(const BCTime& t, int zone, SYSTEMTIME* st) {
  TimeToSystemTime(st, static_cast<std::int32_t>(t.m_seconds - ZoneOffsetSeconds(zone)));
}

std::tm ToTm(const SYSTEMTIME& st) {
  // The C fields count years from 1900 and months from 0: March 2024 becomes 124 and 2.
  std::tm tm{};
  tm.tm_year = st.wYear - 1900;
  tm.tm_mon = st.wMonth - 1;
  tm.tm_mday = st.wDay;
  tm.tm_hour = st.wHour;
  tm.tm_min = st.wMinute;
  tm.tm_sec = st.wSecond;
  tm.tm_wday = st.wDayOfWeek;
  return tm;
}

char* Format(const BCTime& t, char* buffer, int size, int zone, const char* picture) {
  if (!buffer || size <= 0) return buffer;
  SYSTEMTIME st;
  ShowIn(t, zone, &st);
  std::tm tm = ToTm(st);
  // strftime answers 0 when the text does not fit and leaves the buffer undefined, so it is made
  // an empty string.
  if (std::strftime(buffer, static_cast<std::size_t>(size), picture, &tm) == 0) buffer[0] = '\0';
  return buffer;
}

}  // namespace

long LocalTimezoneSeconds() {
  if (!g_zoneKnown.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(g_zoneLock);
    // Checked again under the lock, as another thread may have read the zone while this one
    // waited.
    if (!g_zoneKnown.load(std::memory_order_relaxed)) ReadZoneLocked();
  }
  return g_zoneSeconds.load(std::memory_order_relaxed);
}

void OnTimeZoneChange() {
  std::lock_guard<std::mutex> lock(g_zoneLock);
  ReadZoneLocked();
}

long ZoneOffsetSeconds(int zone) { return zone == ZONE_LOCAL ? LocalTimezoneSeconds() : zone * 1800L; }

void TimeToSystemTime(SYSTEMTIME* out, std::int32_t seconds) {
  std::time_t t = seconds;
  std::tm tm;
  if (!localtime_r(&t, &tm)) {
    // A time that cannot be broken down is replaced by the current local time.
    GetLocalTime(out);
    return;
  }
  out->wYear = static_cast<WORD>(tm.tm_year + 1900);
  out->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  out->wDay = static_cast<WORD>(tm.tm_mday);
  out->wHour = static_cast<WORD>(tm.tm_hour);
  out->wMinute = static_cast<WORD>(tm.tm_min);
  out->wSecond = static_cast<WORD>(tm.tm_sec);
  out->wMilliseconds = 0;
}

BCTime::BCTime() { SetNow(); }

BCTime::BCTime(int year, int month, int day, int hour, int minute, int second, int isDst) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = isDst;
  // mktime takes the fields as local time and carries excess ones over: January 32 becomes
  // February 1. A negative isDst lets the library decide about summer time.
  m_seconds = static_cast<std::int32_t>(std::mktime(&tm));
}

std::int32_t BCTime::SetNow() {
  // The UTC fields read back as local standard time.
  m_seconds = static_cast<std::int32_t>(static_cast<long long>(PlatformTime()) + LocalTimezoneSeconds());
  return m_seconds;
}

void BCTime::Serialize(BCStream* stream, DWORD tag) {
  BCSerializable::Serialize(stream, tag);
  if (tag == TAG_WRIT)
    stream->WriteInt(m_seconds);
  else
    m_seconds = stream->ReadInt();
}

char* BCTime::FormatTime(char* buffer, int size, int zone) const { return Format(*this, buffer, size, zone, "%H:%M"); }

char* BCTime::FormatDate(char* buffer, int size, int zone) const { return Format(*this, buffer, size, zone, "%x"); }

// Widened to 64 bits, because the difference of two 32-bit times can overflow.
int BCTime::Compare(const BCTime& other) const { return Sign(static_cast<long long>(m_seconds) - other.m_seconds); }

int BCTime::CompareDate(const BCTime& other, int zone, int otherZone) const {
  SYSTEMTIME a, b;
  ShowIn(*this, zone, &a);
  ShowIn(other, otherZone, &b);
  // The weights keep the order: a day is at most 31, below 35, and month and day reach at most 12
  // * 35 + 31 = 451, below 500.
  return Sign((a.wYear * 500LL + a.wMonth * 35 + a.wDay) - (b.wYear * 500LL + b.wMonth * 35 + b.wDay));
}

int BCTime::CompareTimeOfDay(const BCTime& other, int zone, int otherZone) const {
  SYSTEMTIME a, b;
  ShowIn(*this, zone, &a);
  ShowIn(other, otherZone, &b);
  // Seconds do not count; 09:59 gives 959 and 10:00 gives 1000.
  return Sign((a.wHour * 100 + a.wMinute) - (b.wHour * 100 + b.wMinute));
}

// Positive when the other time shows later on its own zone's clock. The same moment in zones 2 and
// 0 gives 3600.
std::int32_t BCTime::Difference(const BCTime& other, int zone, int otherZone) const {
  return other.m_seconds - m_seconds + (zone - otherZone) * 1800;
}

int IsOtherDay(std::int32_t a, std::int32_t b) {
  long tz = LocalTimezoneSeconds();
  SYSTEMTIME x, y;
  // Taking the local offset off shows both times as local dates, as ShowIn does for ZONE_LOCAL.
  TimeToSystemTime(&x, static_cast<std::int32_t>(a - tz));
  TimeToSystemTime(&y, static_cast<std::int32_t>(b - tz));
  return x.wYear != y.wYear || x.wMonth != y.wMonth || x.wDay != y.wDay;
}

// Division drops part half-hours towards zero: 20700 gives 11 and -20700 gives -11.
int ZoneFromSeconds(std::int32_t seconds) { return seconds / 1800; }

char* FormatTimeNow(char* buffer, int size, int zone) { return BCTime().FormatTime(buffer, size, zone); }

char* FormatTimeNowLocal(char* buffer, int size) {
  return FormatTimeNow(buffer, size, static_cast<int>(LocalTimezoneSeconds() / 1800));
}
