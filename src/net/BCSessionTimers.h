#pragma once
// BCSessionTimers: the session window's timer values. They start at the
// defaults below, are shortened for a quiet reconnection attempt and are set
// by the server's log-in reply. Values from the server are checked: zero or
// absurd ones fall back to the defaults, so nothing here ever divides by 0.
#include "platform/kernel/WinTypes.h"

constexpr int SESSION_DEFAULT_KEEPALIVE_INTERVAL = 45;  // seconds
constexpr int SESSION_DEFAULT_KEEPALIVE_TIMEOUT = 5;    // seconds
constexpr int SESSION_DEFAULT_COMMAND_TIMEOUT = 10;     // seconds
constexpr int SESSION_DEFAULT_TRIES = 5;
constexpr DWORD SESSION_DEFAULT_TIMER_PERIOD = 5000;    // milliseconds
// The largest values taken from the server; anything above is not meant.
constexpr int SESSION_MAX_SECONDS = 3600;
constexpr int SESSION_MAX_TRIES = 1000;

struct BCSessionTimers {
  int keepAliveInterval = SESSION_DEFAULT_KEEPALIVE_INTERVAL;
  int ticksPerKeepAlive = 9;
  int keepAliveTimeout = SESSION_DEFAULT_KEEPALIVE_TIMEOUT;
  int triesLimit = SESSION_DEFAULT_TRIES;
  int commandTimeout = SESSION_DEFAULT_COMMAND_TIMEOUT;
  DWORD timerPeriod = SESSION_DEFAULT_TIMER_PERIOD;
  int periodicInterval = 0;  // seconds; 0 = no periodic packet
  int ticksPerPeriodic = 0;

  // The periodic interval of a connect request; ticks counted on the
  // current timer period.
  void SetPeriodicInterval(int seconds);
  // A quiet reconnection attempt waits two thirds of the keep-alive
  // interval for its answers.
  void ShortenForQuietAttempt();
  // The four words of the log-in reply. The result is the timer period to
  // use from now on.
  DWORD ApplyLoginReply(int interval, int keepAliveTimeoutSeconds, int commandTimeoutSeconds, int tries);
  // Whether the periodic packet is sent at all.
  bool PeriodicOn() const { return periodicInterval > 0 && periodicInterval < keepAliveInterval; }
};
