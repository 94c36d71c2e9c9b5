// Timers of the thread queues, and their rebasing when the clock changes.
#include "platform/kernel/MessagesInternal.h"

#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinSync.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <unistd.h>

namespace platform::messages {

namespace {
// Ids for timers without a window come from this one counter, shared by all threads. It starts at
// 1 because SetTimer answers 0 for failure.
std::atomic<UINT_PTR> g_nextTimerId{1};
}  // namespace

// Copies the live queues under the registry's lock, then visits them after releasing it, so the
// registry's lock and a queue's lock are not held together here. The shared pointers keep each
// queue alive until it has been signalled.
void WakeAllQueues(bool rebased, std::int64_t oldMillis, std::int64_t newMillis) {
  std::vector<std::shared_ptr<Queue>> queues;
  {
    Registry& r = WindowRegistry();
    std::lock_guard<platform::SpinMutex> lock(r.mutex);
    for (auto& entry : r.queues)
      if (auto queue = entry.second.lock()) queues.push_back(queue);
  }
  for (auto& queue : queues) {
    std::lock_guard<platform::SpinMutex> lock(queue->mutex);
    // Keeps the time each timer had left. With old 1000, new 9000 and due 1500, 500 ms remain and
    // due becomes 9500. An overdue timer falls due at once, and no timer waits longer than its
    // period.
    if (rebased)
      for (Timer& t : queue->timers)
        t.due = newMillis + std::clamp<std::int64_t>(t.due - oldMillis, 0, t.period);
  }
  for (auto& queue : queues) queue->waiter->Signal();
}

// Takes no lock itself: the caller must hold the queue's mutex. Answers -1 when no timer matches
// or the clock is virtual, and 0 when a matching timer is already due.
std::int64_t NextTimerDelayLocked(const Queue& queue, HWND filter, UINT filterMin, UINT filterMax) {
  if (platform::IsVirtualClock()) return -1;
  std::int64_t delay = -1;
  std::int64_t now = platform::ClockMillis();
  for (const Timer& t : queue.timers)
    if (TimerMatches(t, filter, filterMin, filterMax)) {
      std::int64_t left = std::max<std::int64_t>(0, t.due - now);
      delay = delay < 0 ? left : std::min(delay, left);
    }
  return delay;
}

// Builds the WM_TIMER message the timer would give and puts it through Matches, so timers obey the
// same filter as messages.
bool TimerMatches(const Timer& t, HWND filter, UINT filterMin, UINT filterMax) {
  return Matches(MSG{t.hwnd, WM_TIMER, t.id, 0, 0, {0, 0}}, filter, filterMin, filterMax);
}

void RemoveTimersOf(const std::shared_ptr<Queue>& queue, HWND hwnd) {
  std::lock_guard<platform::SpinMutex> lock(queue->mutex);
  auto& timers = queue->timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
               timers.end());
}

// Whether proc is the procedure of one of the calling thread's timers.
bool IsTimerProcOfThisThread(LPARAM proc) {
  auto queue = t_state.queue;
  if (!queue) return false;
  std::lock_guard<platform::SpinMutex> lock(queue->mutex);
  return std::any_of(queue->timers.begin(), queue->timers.end(),
                     [&](const Timer& t) { return reinterpret_cast<LPARAM>(t.proc) == proc; });
}

}  // namespace platform::messages

using namespace platform::messages;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT ms, TIMERPROC proc) {
  std::shared_ptr<Queue> queue;
  if (hwnd) {
    auto window = LookupOrFail(hwnd);
    if (!window) return 0;
    queue = window->queue;
  } else {
    // Called for its effect on t_state.queue, which the next line reads. KillTimer makes no such
    // call: a thread without a queue has no timer to remove.
    CurrentQueue();
    queue = t_state.queue;
  }
  ms = std::clamp<UINT>(ms, USER_TIMER_MINIMUM, 0x7FFFFFFFu);
  std::lock_guard<platform::SpinMutex> lock(queue->mutex);
  // Looked at under the queue's lock, so no timer is added to a queue already marked dead.
  if (queue->dead) return 0;
  std::int64_t due = platform::ClockMillis() + ms;
  for (Timer& t : queue->timers) {
    // Setting a known timer again restarts it in place and keeps its order number. Without a
    // window, id 0 never matches, so such a call makes a new timer.
    if (t.hwnd == hwnd && t.id == id && (hwnd || id != 0)) {
      t.period = ms;
      t.due = due;
      t.proc = proc;
      queue->waiter->Signal();
      // A window's timer with id 0 answers 1, since 0 would mean failure.
      return hwnd ? (id ? id : 1) : id;
    }
  }
  // An id that matched no windowless timer is replaced by a fresh one, so the caller must keep the
  // answer for KillTimer.
  if (!hwnd) id = g_nextTimerId.fetch_add(1);
  queue->timers.push_back(Timer{hwnd, id, ms, due, proc, queue->nextTimerOrder++});
  queue->waiter->Signal();
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::shared_ptr<Queue> queue;
  if (hwnd) {
    auto window = LookupOrFail(hwnd);
    if (!window) return FALSE;
    queue = window->queue;
  } else {
    queue = t_state.queue;
    if (!queue) return FALSE;
  }
  std::lock_guard<platform::SpinMutex> lock(queue->mutex);
  auto& timers = queue->timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  timers.erase(it);
  return TRUE;
}
