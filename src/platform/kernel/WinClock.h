#pragma once
// The one clock of the program: tick counts, calendar seconds and timers all
// read it. Tests replace it with a virtual clock that only moves when told to.
#include "platform/kernel/WinTypes.h"

#include <cstdint>
#include <ctime>

DWORD GetTickCount();
// Seconds since 1970 from the same clock; also stored through out when given.
std::time_t PlatformTime(std::time_t* out = nullptr);
// Under the virtual clock Sleep advances nothing: it only yields, so that a
// test alone decides when time passes.
void Sleep(DWORD ms);
void GetLocalTime(SYSTEMTIME* st);
void GetSystemTime(SYSTEMTIME* st);

namespace platform {

// The clock in milliseconds, without the 32-bit wrap of GetTickCount.
std::int64_t ClockMillis();
bool IsVirtualClock();

// The virtual clock starts at startSeconds (calendar) and a tick count of
// kVirtualTickStart; both move together by AdvanceClock. Timers set before a
// change of clock keep the time they had left. Timers that become
// due fire, in due order, when their thread next pumps its queue.
inline constexpr std::int64_t kVirtualTickStart = 1000000;
void UseVirtualClock(std::time_t startSeconds);
void AdvanceClock(DWORD ms);
void UseRealClock();

// Called whenever the virtual clock moves or the clock is replaced, so that
// waiting queues look at their timers again; on a replacement (rebased) the
// timers keep the time they had left. Set once by the message layer.
using ClockListener = void (*)(bool rebased, std::int64_t oldMillis, std::int64_t newMillis);
void SetClockListener(ClockListener listener);

}  // namespace platform
