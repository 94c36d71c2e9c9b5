#pragma once
// BCTime: a serializable moment in seconds in the client's time convention
// (the UTC fields of the moment read back as local standard time, so seconds
// = epoch seconds + the C runtime's timezone), with the texts and comparisons
// that show it in a zone. A zone is a signed count of half hours west of UTC;
// ZONE_LOCAL (-100) stands for the local zone.
#include <cstdint>

#include "data/BCSerializable.h"

constexpr int ZONE_LOCAL = -100;

class BCTime : public BCSerializable {
 public:
  BCTime();  // now
  // Fields as the runtime's mktime takes them (full year, month 1..12);
  // callers pass UTC fields. isDst -1 lets the runtime decide.
  BCTime(int year, int month, int day, int hour, int minute, int second, int isDst = -1);
  BCTime(const BCTime& other) : BCSerializable(other), m_seconds(other.m_seconds) {}
  BCTime& operator=(const BCTime& other) {
    m_seconds = other.m_seconds;
    return *this;
  }

  void Serialize(BCStream* stream, DWORD tag) override;

  std::int32_t SetNow();
  std::int32_t GetSeconds() const { return m_seconds; }
  void SetSeconds(std::int32_t seconds) { m_seconds = seconds; }

  // The time of day without seconds / the short date, shown in the zone.
  char* FormatTime(char* buffer, int size, int zone) const;
  char* FormatDate(char* buffer, int size, int zone) const;
  // 1 when this is later, -1 earlier, 0 equal.
  int Compare(const BCTime& other) const;
  // Shown calendar dates (year*500 + month*35 + day) / times of day
  // (hour*100 + minute) compared, -1/0/1.
  int CompareDate(const BCTime& other, int zone, int otherZone) const;
  int CompareTimeOfDay(const BCTime& other, int zone, int otherZone) const;
  // other - this + (zone - otherZone) * 1800.
  std::int32_t Difference(const BCTime& other, int zone, int otherZone) const;

  std::int32_t m_seconds = 0;
};

// The runtime's timezone variable: seconds west of UTC of local standard time,
// as read at the first call or the last OnTimeZoneChange.
long LocalTimezoneSeconds();
// Reads the local zone again; called when the system's time zone changes.
void OnTimeZoneChange();
// Seconds of a zone's offset; ZONE_LOCAL gives LocalTimezoneSeconds().
long ZoneOffsetSeconds(int zone);
// Breaks seconds down with localtime; the current local time when that fails.
void TimeToSystemTime(SYSTEMTIME* out, std::int32_t seconds);
// 1 when the two moments show different local dates.
int IsOtherDay(std::int32_t a, std::int32_t b);
int ZoneFromSeconds(std::int32_t seconds);
char* FormatTimeNow(char* buffer, int size, int zone);
char* FormatTimeNowLocal(char* buffer, int size);
