/*
 * Turns the session's limits in seconds into counts of timer ticks, keeping each divisor at 1 or
 * more.
 */
#include "net/BCSessionTimers.h"

#include <algorithm>

namespace {

int Checked(int value, int maximum, int fallback) { return value >= 1 && value <= maximum ? value : fallback; }

}  // namespace

void BCSessionTimers::SetPeriodicInterval(int seconds) {
  periodicInterval = seconds > 0 ? seconds : 0;
  // With a 5000 ms period, 30 seconds give 6 ticks.
  const int periodSeconds = std::max<int>(1, static_cast<int>(timerPeriod / 1000));
  ticksPerPeriodic = std::max(1, periodicInterval / periodSeconds);
}

// The default interval of 45 gives 30 seconds for both timeouts and 45 / 30 = 1 tick per
// keep-alive.
void BCSessionTimers::ShortenForQuietAttempt() {
  const int shortened = std::max(1, keepAliveInterval * 2 / 3);
  keepAliveTimeout = shortened;
  commandTimeout = shortened;
  ticksPerKeepAlive = std::max(1, keepAliveInterval / std::min(keepAliveInterval, keepAliveTimeout));
}

DWORD BCSessionTimers::ApplyLoginReply(int interval, int keepAliveTimeoutSeconds, int commandTimeoutSeconds,
                                       int tries) {
  keepAliveInterval = Checked(interval, SESSION_MAX_SECONDS, SESSION_DEFAULT_KEEPALIVE_INTERVAL);
  keepAliveTimeout = Checked(keepAliveTimeoutSeconds, SESSION_MAX_SECONDS, SESSION_DEFAULT_KEEPALIVE_TIMEOUT);
  commandTimeout = Checked(commandTimeoutSeconds, SESSION_MAX_SECONDS, SESSION_DEFAULT_COMMAND_TIMEOUT);
  triesLimit = Checked(tries, SESSION_MAX_TRIES, SESSION_DEFAULT_TRIES);
  // The shorter value becomes the tick: 45 and 5 give a 5-second tick, 9 ticks per keep-alive and
  // a period of 5000 ms.
  const int tick = std::min(keepAliveInterval, keepAliveTimeout);
  ticksPerKeepAlive = keepAliveInterval / tick;
  // A periodic packet is due every ticksPerPeriodic ticks; never fewer than one.
  ticksPerPeriodic = std::max(1, periodicInterval / tick - 1);
  timerPeriod = static_cast<DWORD>(tick) * 1000;
  return timerPeriod;
}
