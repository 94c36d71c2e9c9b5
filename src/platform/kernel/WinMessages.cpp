/*
 * Implements the Win32 window and message calls in process, with no drawing: windows are records
 * in a shared registry, and a thread gets its own message queue on first need. Posting appends to
 * the queue of the window's owner, while a send either calls the window procedure directly on the
 * owning thread or queues a SentMessage and blocks until the owner answers. Retrieval answers sent
 * messages first, then yields posted messages, a quit request and due timers, in that order.
 * Window procedures are called with no lock held, because they may call back into nearly anything
 * here. Window fields are guarded by the registry's mutex and queue contents by the queue's own
 * mutex.
 */
#include "platform/kernel/WinMessages.h"

#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinSync.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

struct Queue;

// A message from one thread to a window of another. The sender and the serving thread share it, so
// it outlives whichever lets go first, and it holds the sender's queue so that the answer has
// somewhere to go.
struct SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;  // guarded by the sender's queue
  std::shared_ptr<Queue> sender;
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT period;
  // In platform::ClockMillis time, which can be virtual; WakeAllQueues shifts it when that clock
  // is rebased.
  std::int64_t due;
  TIMERPROC proc;
  // Breaks ties between timers due at the same millisecond: the one created earlier fires first.
  std::uint64_t order;
};

// The message state of one thread. Other threads append to it under the mutex, but waiting on it
// is done by the owning thread alone.
struct Queue {
  explicit Queue(DWORD id) : threadId(id) {}
  const DWORD threadId;
  std::mutex mutex;
  // One condition serves new messages, answers to this thread's own sends, timer and clock changes
  // and resumption, so a wake-up says nothing about its cause and waiters must check their
  // condition again.
  std::condition_variable wake;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::deque<MSG> posted;
  std::vector<Timer> timers;
  std::uint64_t nextTimerOrder = 0;
  // A flag rather than a queued message, so that quit is reported after the posted messages that
  // match the filter.
  bool quit = false;
  int quitCode = 0;
  // Set once by EndQueue. Posts, sends and new timers check it under the mutex, so nothing is
  // added after the final clean-up.
  bool dead = false;
  int suspendCount = 0;
  HWND active = nullptr;
};

struct ClassInfo {
  WNDCLASS wc;
  std::string name;
  std::string menuName;
};

struct Window {
  HWND hwnd;
  std::string className;
  // Copied from the class at creation, so subclassing one window, or unregistering the class,
  // leaves other windows as they were.
  WNDPROC proc;
  std::string title;
  DWORD style;
  DWORD exStyle;
  HWND parent;
  // Also holds the child identifier: GWLP_ID reads and writes this field.
  HMENU menu;
  HINSTANCE instance;
  LONG_PTR userData = 0;
  std::vector<unsigned char> extra;
  std::shared_ptr<Queue> queue;
  // Set at the start of DestroyWindow. The handle still resolves until the slot is freed, but
  // FindWindow and the sibling searches skip the window from here on.
  bool destroying = false;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  double z = 0;  // place among siblings: higher is nearer the top
};

// A reusable place in the window table. The generation changes each time the slot is freed, so an
// old handle does not resolve to the slot's next window. Generation 0 means the slot has not been
// used yet.
struct Slot {
  std::uint16_t generation = 0;
  std::shared_ptr<Window> window;
};

// Lock order: a queue's mutex may be held while taking the registry's,
// never the other way round.
struct Registry {
  std::mutex mutex;
  std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 is never used
  // Taken from the front and refilled at the back, which puts off reuse of a slot for as long as
  // others are free.
  std::deque<std::uint16_t> freeSlots;
  std::map<std::string, ClassInfo> classes;
  // Weak, so an entry does not keep the queue of a finished thread alive; lookups must lock it and
  // cope with null.
  std::map<DWORD, std::weak_ptr<Queue>> queues;
  // Queues made before their thread first asks for one. They are held strongly because nothing
  // else owns them until CurrentQueue moves them into the thread's state.
  std::map<DWORD, std::shared_ptr<Queue>> prepared;
  std::map<std::string, UINT> registeredMessages;
  std::map<UINT, std::string> registeredNames;  // as first written
  UINT nextRegisteredMessage = 0xC000;
};

Registry& R() {
  static Registry* registry = new Registry;  // outlives every thread's exit
  return *registry;
}

std::atomic<DWORD> g_nextThreadId{1000};
HWND g_foreground = nullptr;  // guarded by the registry's mutex
// Counts upwards for windows put on top, while g_bottomZ counts down from the same 0. Raising or
// lowering a window therefore needs no renumbering of the others.
double g_topZ = 0;     // guarded by the registry's mutex
double g_bottomZ = 0;  // guarded by the registry's mutex
std::atomic<UINT_PTR> g_nextTimerId{1};

void EndQueue(bool destroyWindows);

struct ThreadState {
  DWORD id = 0;
  std::shared_ptr<Queue> queue;
  // Covers threads that exit without calling EndThreadQueue. False means no DestroyWindow calls,
  // so no window procedures run during thread teardown; the windows are just dropped.
  ~ThreadState() {
    if (queue) EndQueue(false);
  }
};

thread_local ThreadState t_state;
thread_local platform::CreateHook t_createHook = nullptr;
thread_local void* t_createContext = nullptr;
// A depth and not a flag: a procedure that is serving a sent message may itself send, and serve
// further messages while it waits.
thread_local int t_servingSent = 0;
thread_local DWORD t_messageTime = 0;

// Makes the key for case-insensitive names. Only ASCII letters change, and null gives an empty
// string.
std::string Lower(LPCSTR text) {
  std::string s = text ? text : "";
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Packs the generation into the high 16 bits and the slot index into the low 16: index 5 with
// generation 2 gives 0x00020005. LookupLocked undoes this.
HWND MakeHandle(std::uint16_t index, std::uint16_t generation) {
  return reinterpret_cast<HWND>(static_cast<UINT_PTR>((static_cast<DWORD>(generation) << 16) | index));
}

// The window of a handle, or null; the registry's mutex must be held.
std::shared_ptr<Window> LookupLocked(Registry& r, HWND hwnd) {
  UINT_PTR value = reinterpret_cast<UINT_PTR>(hwnd);
  // Rejects pointer-sized values that do not fit in 32 bits, such as a 64-bit -1, before the casts
  // below could cut them down to something that looks like a handle.
  if (value == 0 || value > 0xFFFFFFFFu) return nullptr;
  std::size_t index = value & 0xFFFF;
  auto generation = static_cast<std::uint16_t>(value >> 16);
  if (index == 0 || index >= r.slots.size()) return nullptr;
  const Slot& slot = r.slots[index];
  // A freed slot has already moved to its next generation, so a stale handle fails here even after
  // a new window has taken the slot.
  if (slot.generation != generation || !slot.window) return nullptr;
  return slot.window;
}

// The returned pointer keeps the Window object alive but not its handle: another thread may free
// the slot as soon as the lock is released. Changeable fields still need the registry's mutex.
std::shared_ptr<Window> Lookup(HWND hwnd) {
  Registry& r = R();
  std::lock_guard<std::mutex> lock(r.mutex);
  return LookupLocked(r, hwnd);
}

std::shared_ptr<Window> LookupOrFail(HWND hwnd) {
  auto window = Lookup(hwnd);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

DWORD CurrentThreadId() {
  // Identifiers are given out on first need, with 0 meaning none yet. A thread that is to run
  // under a chosen identifier must call AdoptThreadId before anything here asks for one.
  if (t_state.id == 0) t_state.id = g_nextThreadId.fetch_add(1);
  return t_state.id;
}

// Finds or creates the calling thread's queue. A queue prepared under this thread's identifier is
// adopted together with the messages, timers and suspend count it has already gathered.
Queue& CurrentQueue() {
  if (!t_state.queue) {
    DWORD id = CurrentThreadId();
    Registry& r = R();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.prepared.find(id);
    if (it != r.prepared.end()) {
      t_state.queue = it->second;
      r.prepared.erase(it);
    } else {
      t_state.queue = std::make_shared<Queue>(id);
    }
    r.queues[id] = t_state.queue;
  }
  return *t_state.queue;
}

// Also looks among the prepared queues, so a thread can be posted to or suspended before it has
// touched its own queue.
std::shared_ptr<Queue> QueueOfThread(DWORD threadId) {
  Registry& r = R();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.queues.find(threadId);
  if (it != r.queues.end())
    if (auto queue = it->second.lock()) return queue;
  auto prepared = r.prepared.find(threadId);
  if (prepared != r.prepared.end()) return prepared->second;
  return nullptr;
}

// The clock listener. It gathers strong references under the registry's mutex and lets go before
// locking any queue, because the lock order forbids taking a queue's mutex while holding the
// registry's.
void WakeAllQueues(bool rebased, std::int64_t oldMillis, std::int64_t newMillis) {
  std::vector<std::shared_ptr<Queue>> queues;
  {
    Registry& r = R();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto& entry : r.queues)
      if (auto queue = entry.second.lock()) queues.push_back(queue);
  }
  for (auto& queue : queues) {
    std::lock_guard<std::mutex> lock(queue->mutex);
    // Keeps the time each timer had left, held between 0 and its period. With the clock going from
    // 1000 to 50, a timer due at 1300 with period 500 becomes due at 350, and one overdue at 900
    // becomes due at 50.
    if (rebased)
      for (Timer& t : queue->timers)
        t.due = newMillis + std::clamp<std::int64_t>(t.due - oldMillis, 0, t.period);
    queue->wake.notify_all();
  }
}

struct ClockHookup {
  ClockHookup() { platform::SetClockListener(&WakeAllQueues); }
} g_clockHookup;

// Runs a window's current procedure, or returns 0 when the window is gone. The procedure is read
// under the lock on each call, so a replacement set by SetWindowLongPtr applies from the next
// message, and is called after the lock is released, since it may use the registry itself.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto window = Lookup(hwnd);
  if (!window) return 0;
  WNDPROC proc;
  {
    std::lock_guard<std::mutex> lock(R().mutex);
    proc = window->proc;
  }
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// Answers a sent message. Result and flag are set under the sender's mutex, the one SendMessage
// holds when it tests the flag and goes to sleep, so the wake-up cannot fall between the two.
void Complete(const std::shared_ptr<SentMessage>& sent, LRESULT result) {
  std::lock_guard<std::mutex> lock(sent->sender->mutex);
  sent->result = result;
  sent->done = true;
  sent->sender->wake.notify_all();
}

// Serves the messages other threads sent to this thread's windows.
void ServeSent(Queue& queue) {
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    {
      std::lock_guard<std::mutex> lock(queue.mutex);
      if (queue.sent.empty()) return;
      sent = queue.sent.front();
      queue.sent.pop_front();
    }
    ++t_servingSent;
    LRESULT result = CallProc(sent->hwnd, sent->message, sent->wParam, sent->lParam);
    --t_servingSent;
    // Reached also when the window has gone, with result 0; without it the sender would wait for
    // ever.
    Complete(sent, result);
  }
}

// A filter window of -1 takes only thread messages (no window).
bool Matches(const MSG& msg, HWND filter, UINT filterMin, UINT filterMax) {
  HWND threadOnly = reinterpret_cast<HWND>(static_cast<INT_PTR>(-1));
  // A null filter accepts any window as well as thread messages; another handle must match
  // exactly.
  if (filter == threadOnly ? msg.hwnd != nullptr : (filter && msg.hwnd != filter)) return false;
  // Both limits 0 means no range. Otherwise the range includes both ends.
  if (filterMin == 0 && filterMax == 0) return true;
  return msg.message >= filterMin && msg.message <= filterMax;
}

bool TimerMatches(const Timer& t, HWND filter, UINT filterMin, UINT filterMax) {
  // Builds the WM_TIMER message the timer would produce, so that timers obey the same filter rules
  // as posted messages.
  return Matches(MSG{t.hwnd, WM_TIMER, t.id, 0, 0, {0, 0}}, filter, filterMin, filterMax);
}

enum class Take { Nothing, Message, Quit };

// Takes the next posted message, quit request or due timer. Posted messages
// of windows that are gone are dropped on the way.
Take TakeNext(Queue& queue, MSG* out, HWND filter, UINT filterMin, UINT filterMax, bool remove) {
  for (;;) {
    std::unique_lock<std::mutex> lock(queue.mutex);
    auto it = std::find_if(queue.posted.begin(), queue.posted.end(),
                           [&](const MSG& m) { return Matches(m, filter, filterMin, filterMax); });
    if (it != queue.posted.end()) {
      MSG msg = *it;
      // A message for a vanished window is erased even when only peeking, otherwise the search
      // would find it again for ever. IsWindow takes the registry's mutex while the queue's is
      // held, which the lock order allows.
      if (remove || (msg.hwnd && !IsWindow(msg.hwnd))) queue.posted.erase(it);
      if (msg.hwnd && !IsWindow(msg.hwnd)) continue;
      *out = msg;
      return msg.message == WM_QUIT ? Take::Quit : Take::Message;
    }
    // Reached when no posted message passes the filter. The quit request itself ignores the
    // filter, and peeking leaves it pending.
    if (queue.quit) {
      if (remove) queue.quit = false;
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, GetTickCount(), {0, 0}};
      return Take::Quit;
    }
    std::int64_t now = platform::ClockMillis();
    Timer* best = nullptr;
    for (Timer& t : queue.timers) {
      // An overdue timer is an entry in the list rather than a queued message, so it stays
      // available until it is taken with remove set.
      if (t.due > now || !TimerMatches(t, filter, filterMin, filterMax)) continue;
      if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
    }
    if (!best) return Take::Nothing;
    *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), GetTickCount(), {0, 0}};
    // Counted from now, not from the old due time, so missed periods merge into one message. With
    // period 100 and due time 1000, a timer taken at 1350 is next due at 1450.
    if (remove) best->due = now + best->period;
    return Take::Message;
  }
}

// Whether a retrieval with the filter would find something.
bool HasInputLocked(Queue& queue, HWND filter = nullptr, UINT filterMin = 0, UINT filterMax = 0) {
  // Sent messages and quit count whatever the filter, because retrieval handles them whatever the
  // filter.
  if (!queue.sent.empty() || queue.quit) return true;
  if (std::any_of(queue.posted.begin(), queue.posted.end(),
                  [&](const MSG& m) { return Matches(m, filter, filterMin, filterMax); }))
    return true;
  std::int64_t now = platform::ClockMillis();
  return std::any_of(queue.timers.begin(), queue.timers.end(), [&](const Timer& t) {
    return t.due <= now && TimerMatches(t, filter, filterMin, filterMax);
  });
}

// Waits until something may have arrived: a message, a clock change, or
// (on the real clock) the due time of the first timer the filter takes.
// limitMs, when not negative, bounds the wait in real time.
void WaitForInput(Queue& queue, std::unique_lock<std::mutex>& lock, HWND filter = nullptr, UINT filterMin = 0,
                  UINT filterMax = 0, std::int64_t limitMs = -1) {
  std::int64_t delay = INT64_MAX;
  // On a virtual clock real time says nothing about when a timer falls due; the wake-up then comes
  // from the clock listener.
  if (!platform::IsVirtualClock())
    for (const Timer& t : queue.timers)
      if (TimerMatches(t, filter, filterMin, filterMax))
        delay = std::min(delay, std::max<std::int64_t>(0, t.due - platform::ClockMillis()));
  if (limitMs >= 0) delay = std::min(delay, limitMs);
  // No timer and no limit: sleep until notified. A delay of 0 skips both waits and lets the caller
  // look again at once.
  if (delay == INT64_MAX)
    queue.wake.wait(lock);
  else if (delay > 0)
    queue.wake.wait_for(lock, std::chrono::milliseconds(delay));
}

void WaitWhileSuspendedLocked(Queue& queue, std::unique_lock<std::mutex>& lock) {
  queue.wake.wait(lock, [&] { return queue.suspendCount <= 0; });
}

// One round of message retrieval; wait says whether to block for input.
BOOL Retrieve(LPMSG msg, HWND filter, UINT filterMin, UINT filterMax, bool remove, bool wait, Take* taken) {
  Queue& queue = CurrentQueue();
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(queue.mutex);
      WaitWhileSuspendedLocked(queue, lock);
    }
    ServeSent(queue);
    *taken = TakeNext(queue, msg, filter, filterMin, filterMax, remove);
    if (*taken != Take::Nothing) {
      t_messageTime = msg->time;
      return TRUE;
    }
    if (!wait) return FALSE;
    std::unique_lock<std::mutex> lock(queue.mutex);
    // Something may have arrived after TakeNext let go of the lock. Testing again under the lock
    // that the wait releases means no notification is missed.
    if (HasInputLocked(queue, filter, filterMin, filterMax)) continue;
    WaitForInput(queue, lock, filter, filterMin, filterMax);
  }
}

BOOL PostTo(Queue& queue, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> lock(queue.mutex);
  if (queue.dead) {
    // Without a window the post was aimed at a thread, so the error names the thread instead.
    SetLastError(hwnd ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  queue.posted.push_back(MSG{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}});
  queue.wake.notify_all();
  return TRUE;
}

// Retires the handle and recycles its slot; the registry's mutex must be held. The generation
// wraps from 0xFFFF to 1, skipping 0, which marks an unused slot.
void FreeSlot(Registry& r, HWND hwnd) {
  std::size_t index = reinterpret_cast<UINT_PTR>(hwnd) & 0xFFFF;
  Slot& slot = r.slots[index];
  slot.window.reset();
  slot.generation = static_cast<std::uint16_t>(slot.generation == 0xFFFF ? 1 : slot.generation + 1);
  r.freeSlots.push_back(static_cast<std::uint16_t>(index));
}

void RemoveTimersOf(const std::shared_ptr<Queue>& queue, HWND hwnd) {
  std::lock_guard<std::mutex> lock(queue->mutex);
  auto& timers = queue->timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
               timers.end());
}

// Returns handles instead of acting on the windows, so the caller can destroy or message them
// unlocked. The test runs with the registry's mutex held and must therefore use LookupLocked, not
// Lookup.
std::vector<HWND> WindowsWhere(bool (*test)(const Window&, const void*), const void* arg) {
  Registry& r = R();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::vector<HWND> found;
  for (const Slot& slot : r.slots)
    if (slot.window && test(*slot.window, arg)) found.push_back(slot.window->hwnd);
  return found;
}

// Ends the calling thread's queue. Windows go first, while the queue still works for their
// WM_DESTROY handlers. Then the queue is marked dead, waiting senders are answered, and slots
// still owned by the queue are freed without messages. Does nothing if the thread has no queue.
void EndQueue(bool destroyWindows) {
  auto queue = t_state.queue;
  if (!queue) return;
  DWORD self = queue->threadId;
  auto mine = WindowsWhere(
      [](const Window& w, const void* id) {
        // Picks windows without a living parent; DestroyWindow reaches their children by itself.
        return w.queue->threadId == *static_cast<const DWORD*>(id) && !LookupLocked(R(), w.parent);
      },
      &self);
  if (destroyWindows) {
    for (HWND hwnd : mine) DestroyWindow(hwnd);
  }
  std::deque<std::shared_ptr<SentMessage>> unanswered;
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->dead = true;
    // Taken in the same locked step that sets dead, so a sender either has its message in this
    // batch or sees dead and gives up.
    unanswered.swap(queue->sent);
    queue->posted.clear();
    queue->timers.clear();
  }
  // Done after the queue's own mutex is released, since Complete locks the sender's queue and two
  // queue mutexes should not be held together.
  for (auto& sent : unanswered) Complete(sent, 0);
  Registry& r = R();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (std::size_t i = 1; i < r.slots.size(); ++i) {
    auto& window = r.slots[i].window;
    if (window && window->queue == queue) FreeSlot(r, window->hwnd);
  }
  r.queues.erase(self);
  t_state.queue.reset();
}

// Cuts the text to fit and always terminates it when there is room: "abcdef" into size 5 gives
// "abcd" plus the terminator. A null buffer or a size of 0 or less leaves everything untouched.
void CopyText(const std::string& text, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return;
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Registry& r = R();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::string key = Lower(wc->lpszClassName);
  if (r.classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  ClassInfo& info = r.classes[key];
  info.wc = *wc;
  info.name = wc->lpszClassName;
  info.menuName = wc->lpszMenuName ? wc->lpszMenuName : "";
  // The caller's strings may not outlive this call. The copies in ClassInfo replace them, and
  // GetClassInfo points at those copies.
  info.wc.lpszClassName = nullptr;
  info.wc.lpszMenuName = nullptr;
  return static_cast<ATOM>(0xC000 + r.classes.size());
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
  Registry& r = R();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Windows of the class carry on, having copied its procedure and name when they were created.
  if (r.classes.erase(Lower(className)) == 0) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, LPWNDCLASS wc) {
  Registry& r = R();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.classes.find(Lower(className));
  if (it == r.classes.end()) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  if (wc) {
    *wc = it->second.wc;
    // These pointers lead into the registry's own strings and hold only until the class is
    // unregistered.
    wc->lpszClassName = it->second.name.c_str();
    wc->lpszMenuName = it->second.menuName.empty() ? nullptr : it->second.menuName.c_str();
  }
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
  auto window = LookupOrFail(hwnd);
  if (!window || !buffer || size <= 0) return 0;
  CopyText(window->className, buffer, size);
  return static_cast<int>(std::strlen(buffer));
}

// Creates the record and publishes its handle under the registry's mutex, then unlocks to run the
// create hook, WM_NCCREATE and WM_CREATE in that order. The handle is thus already usable inside
// those calls. The calling thread becomes the owner.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                    HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // A message-only window is kept as an ordinary window without a parent.
  if (parent == HWND_MESSAGE) parent = nullptr;
  if (parent && !IsWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto window = std::make_shared<Window>();
  CurrentQueue();
  window->queue = t_state.queue;
  {
    Registry& r = R();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The class is found before a slot is taken, so an unknown class uses up no slot.
    auto cls = r.classes.find(Lower(className));
    if (cls == r.classes.end()) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    std::uint16_t index;
    if (!r.freeSlots.empty()) {
      index = r.freeSlots.front();
      r.freeSlots.pop_front();
    } else if (r.slots.size() <= 0xFFFF) {
      index = static_cast<std::uint16_t>(r.slots.size());
      r.slots.emplace_back();
    } else {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    Slot& slot = r.slots[index];
    if (slot.generation == 0) slot.generation = 1;
    window->hwnd = MakeHandle(index, slot.generation);
    window->className = cls->second.name;
    window->proc = cls->second.wc.lpfnWndProc;
    window->title = title ? title : "";
    window->style = style;
    window->exStyle = exStyle;
    window->parent = parent;
    window->menu = menu;
    window->instance = instance;
    // Zero-filled bytes that GetWindowLongPtr and SetWindowLongPtr address by offset; a negative
    // class value counts as none.
    window->extra.assign(static_cast<std::size_t>(std::max(0, cls->second.wc.cbWndExtra)), 0);
    window->x = x == CW_USEDEFAULT ? 0 : x;
    window->y = y == CW_USEDEFAULT ? 0 : y;
    window->cx = width == CW_USEDEFAULT ? 0 : std::max(0, width);
    window->cy = height == CW_USEDEFAULT ? 0 : std::max(0, height);
    window->z = ++g_topZ;
    slot.window = window;
  }
  HWND hwnd = window->hwnd;
  if (auto hook = t_createHook) {
    // Cleared before the call, so the hook runs for one window and not again for windows created
    // inside it.
    t_createHook = nullptr;
    hook(hwnd, t_createContext);
  }
  // Lives on this stack frame, so procedures may use it only while they handle the two creation
  // messages. It carries the position and size as the caller gave them, CW_USEDEFAULT included.
  CREATESTRUCT cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), title, className,
                  exStyle};
  // Zero from WM_NCCREATE refuses the window, whereas WM_CREATE refuses with -1.
  if (!CallProc(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (CallProc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // The procedure may have destroyed its own window during creation without reporting failure.
  return IsWindow(hwnd) ? hwnd : nullptr;
}

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowEx(0, className, title, style, x, y, width, height, parent, menu, instance, param);
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      // CreateWindowEx takes 0 as a refusal, so this message needs its own case instead of the
      // default 0.
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT: {
      auto window = Lookup(hwnd);
      if (!window) return FALSE;
      std::lock_guard<std::mutex> lock(R().mutex);
      window->title = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      return TRUE;
    }
    case WM_GETTEXT: {
      auto window = Lookup(hwnd);
      if (!window) return 0;
      std::lock_guard<std::mutex> lock(R().mutex);
      CopyText(window->title, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
      return wParam ? static_cast<LRESULT>(std::strlen(reinterpret_cast<LPSTR>(lParam))) : 0;
    }
    case WM_GETTEXTLENGTH: {
      auto window = Lookup(hwnd);
      if (!window) return 0;
      std::lock_guard<std::mutex> lock(R().mutex);
      return static_cast<LRESULT>(window->title.size());
    }
    default:
      return 0;
  }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// Only the owning thread may destroy a window. The window hears WM_DESTROY before its children go
// and WM_NCDESTROY after them, and its handle resolves throughout. Messages still posted to it are
// dropped later by TakeNext.
BOOL DestroyWindow(HWND hwnd) {
  auto window = LookupOrFail(hwnd);
  if (!window) return FALSE;
  if (window->queue->threadId != CurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(R().mutex);
    // A handler that destroys its window again gets success here, instead of a second round of
    // messages.
    if (window->destroying) return TRUE;
    window->destroying = true;
  }
  CallProc(hwnd, WM_DESTROY, 0, 0);
  // Gathered after WM_DESTROY, so children created or removed by that handler are accounted for.
  auto children = WindowsWhere([](const Window& w, const void* parent) { return w.parent == *static_cast<const HWND*>(parent); },
                               &hwnd);
  for (HWND child : children) DestroyWindow(child);
  CallProc(hwnd, WM_NCDESTROY, 0, 0);
  // Locks the queue's mutex, so it must come before the registry's mutex is taken below.
  RemoveTimersOf(window->queue, hwnd);
  Registry& r = R();
  std::lock_guard<std::mutex> lock(r.mutex);
  // A handler may have ended the thread's queue and freed the slot already. Freeing it twice would
  // list the index twice and let two windows share it.
  if (LookupLocked(r, hwnd)) FreeSlot(r, hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Lookup(hwnd) ? TRUE : FALSE; }

// Searches windows without a living parent, in slot order rather than z-order. A null class or
// title matches anything, and both comparisons ignore ASCII case.
HWND FindWindow(LPCSTR className, LPCSTR title) {
  Registry& r = R();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::string cls = Lower(className);
  std::string text = Lower(title);
  for (const Slot& slot : r.slots) {
    const auto& w = slot.window;
    if (!w || w->destroying || LookupLocked(r, w->parent)) continue;
    if (className && Lower(w->className.c_str()) != cls) continue;
    if (title && Lower(w->title.c_str()) != text) continue;
    return w->hwnd;
  }
  return nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  auto window = LookupOrFail(hwnd);
  if (!window) return 0;
  if (processId) *processId = GetCurrentProcessId();
  return window->queue->threadId;
}

DWORD GetCurrentThreadId() { return CurrentThreadId(); }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

HWND GetParent(HWND hwnd) {
  auto window = LookupOrFail(hwnd);
  if (!window) return nullptr;
  std::lock_guard<std::mutex> lock(R().mutex);
  return window->parent;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  auto window = LookupOrFail(hwnd);
  if (!window) return 0;
  std::lock_guard<std::mutex> lock(R().mutex);
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(window->parent);
    case GWLP_ID: return reinterpret_cast<LONG_PTR>(window->menu);
    case GWL_STYLE: return static_cast<LONG_PTR>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(window->exStyle);
    case GWLP_USERDATA: return window->userData;
    default:
      break;
  }
  // Other indexes are byte offsets into the extra bytes, and the whole value must fit. With 16
  // extra bytes and an 8-byte LONG_PTR, offset 8 is accepted and 9 is not. The sign is tested
  // first because the cast would turn a negative index into a huge one.
  if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > window->extra.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LONG_PTR value;
  // Copied bytewise because the offset need not be aligned for a LONG_PTR.
  std::memcpy(&value, window->extra.data() + index, sizeof value);
  return value;
}

// Returns the former value, which is how subclassing code obtains the procedure to hand to
// CallWindowProc. A result of 0 may be a former value of 0 or a failure.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  auto window = LookupOrFail(hwnd);
  if (!window) return 0;
  std::lock_guard<std::mutex> lock(R().mutex);
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(window->proc);
      window->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(window->instance);
      window->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_HWNDPARENT:
      old = reinterpret_cast<LONG_PTR>(window->parent);
      window->parent = reinterpret_cast<HWND>(value);
      return old;
    case GWLP_ID:
      old = reinterpret_cast<LONG_PTR>(window->menu);
      window->menu = reinterpret_cast<HMENU>(value);
      return old;
    case GWL_STYLE:
      old = static_cast<LONG_PTR>(window->style);
      window->style = static_cast<DWORD>(value);
      return old;
    case GWL_EXSTYLE:
      old = static_cast<LONG_PTR>(window->exStyle);
      window->exStyle = static_cast<DWORD>(value);
      return old;
    case GWLP_USERDATA:
      old = window->userData;
      window->userData = value;
      return old;
    default:
      break;
  }
  if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > window->extra.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::memcpy(&old, window->extra.data() + index, sizeof old);
  std::memcpy(window->extra.data() + index, &value, sizeof value);
  return old;
}

LONG GetWindowLong(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtr(hwnd, index)); }
LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!LookupOrFail(hwnd)) return FALSE;
  // Goes through the window procedure, which may handle the text its own way. From another thread
  // this blocks until the owner answers, so the pointer stays valid meanwhile.
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

// Read directly, as Win32 does for windows of other processes, so that any
// thread can ask without waiting for the owner's queue.
int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
  auto window = LookupOrFail(hwnd);
  if (!window || !buffer || size <= 0) return 0;
  std::lock_guard<std::mutex> lock(R().mutex);
  CopyText(window->title, buffer, size);
  return static_cast<int>(std::strlen(buffer));
}

int GetWindowTextLength(HWND hwnd) {
  auto window = LookupOrFail(hwnd);
  if (!window) return 0;
  std::lock_guard<std::mutex> lock(R().mutex);
  return static_cast<int>(window->title.size());
}

namespace {

// The style after a show command: visibility and the minimised and
// maximised states.
DWORD StyleAfterShow(DWORD style, int command) {
  constexpr DWORD kStates = WS_MINIMIZE | WS_MAXIMIZE;
  switch (command) {
    case SW_HIDE:
      return style & ~static_cast<DWORD>(WS_VISIBLE);
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      return (style & ~kStates) | WS_MINIMIZE | WS_VISIBLE;
    case SW_SHOWMAXIMIZED:
      return (style & ~kStates) | WS_MAXIMIZE | WS_VISIBLE;
    case SW_SHOW:
    case SW_SHOWNA:
      // Keeps a minimised or maximised state, unlike the default case, which clears it. Hiding
      // keeps it too.
      return style | WS_VISIBLE;
    default:  // normal, restore, no-activate, default
      return (style & ~kStates) | WS_VISIBLE;
  }
}

bool HasStyle(HWND hwnd, DWORD bits) {
  Registry& r = R();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto window = LookupLocked(r, hwnd);
  return window && (window->style & bits) != 0;
}

// The window itself, or its last ancestor; the registry's mutex must be held.
std::shared_ptr<Window> TopLevelLocked(Registry& r, std::shared_ptr<Window> window) {
  while (window)
    if (auto parent = LookupLocked(r, window->parent))
      window = parent;
    else
      break;
  return window;
}

// Siblings of a window (same parent), the window itself included; the
// registry's mutex must be held.
std::vector<std::shared_ptr<Window>> SiblingsLocked(Registry& r, HWND parent) {
  std::vector<std::shared_ptr<Window>> found;
  for (const Slot& slot : r.slots)
    if (slot.window && !slot.window->destroying && slot.window->parent == parent) found.push_back(slot.window);
  return found;
}

// The topmost flag decides before z does, so a topmost window at z 2 is above an ordinary one at z
// 9.
bool Above(const Window& a, const Window& b) {
  bool aTop = (a.exStyle & WS_EX_TOPMOST) != 0, bTop = (b.exStyle & WS_EX_TOPMOST) != 0;
  return aTop != bTop ? aTop : a.z > b.z;
}

// Moves the window in z-order as SetWindowPos's insert-after says.
void PlaceLocked(Registry& r, Window& window, HWND after) {
  if (after == HWND_TOPMOST) {
    window.exStyle |= WS_EX_TOPMOST;
    window.z = ++g_topZ;
  } else if (after == HWND_NOTOPMOST) {
    window.exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
    window.z = ++g_topZ;
  } else if (after == HWND_TOP) {
    window.z = ++g_topZ;
  } else if (after == HWND_BOTTOM) {
    window.exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
    // Sending to the bottom gives up topmost as well; otherwise the flag would still hold the
    // window above ordinary ones.
    window.z = --g_bottomZ;
  } else if (auto above = LookupLocked(r, after); above && above->parent == window.parent) {
    // Just below the given sibling: halfway to the next one down.
    double below = above->z - 1;
    for (const auto& sibling : SiblingsLocked(r, window.parent))
      if (sibling.get() != &window && sibling.get() != above.get() && sibling->z < above->z)
        below = std::max(below, sibling->z);
    window.z = (above->z + below) / 2;
    // Takes over the sibling's topmost flag; with differing flags Above would ignore the z just
    // chosen.
    window.exStyle = (window.exStyle & ~static_cast<DWORD>(WS_EX_TOPMOST)) | (above->exStyle & WS_EX_TOPMOST);
  }
}

}  // namespace

BOOL ShowWindow(HWND hwnd, int command) {
  auto window = LookupOrFail(hwnd);
  if (!window) return FALSE;
  bool was, show;
  {
    std::lock_guard<std::mutex> lock(R().mutex);
    was = (window->style & WS_VISIBLE) != 0;
    window->style = StyleAfterShow(window->style, command);
    show = (window->style & WS_VISIBLE) != 0;
  }
  // Sent only when visibility flips, so minimising a visible window sends nothing. The lock is
  // already released, because the send takes it again.
  if (was != show) SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  return was ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) { return HasStyle(hwnd, WS_MINIMIZE) ? TRUE : FALSE; }
BOOL IsZoomed(HWND hwnd) { return HasStyle(hwnd, WS_MAXIMIZE) ? TRUE : FALSE; }

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Registry& r = R();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto window = LookupLocked(r, hwnd);
  if (!window || !rect) {
    SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  LONG left = 0, top = 0;
  // Positions are relative to the parent, so the offsets of the window and its ancestors are added
  // up. A 30 by 40 child at (10, 20) in a parent at (100, 50) gives (110, 70, 140, 110).
  for (auto w = window; w; w = LookupLocked(r, w->parent)) {
    left += w->x;
    top += w->y;
  }
  *rect = RECT{left, top, left + window->cx, top + window->cy};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Registry& r = R();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto window = LookupLocked(r, hwnd);
  if (!window || !rect) {
    SetLastError(window ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = RECT{0, 0, window->cx, window->cy};
  return TRUE;
}

// Changes position, size and z-order in one locked step and copies the results, then sends the
// messages unlocked. WM_MOVE and WM_SIZE go out only for a real change, and negative sizes become
// 0.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto window = LookupOrFail(hwnd);
  if (!window) return FALSE;
  bool moved = false, sized = false, topLevel;
  LONG newX, newY, newCx, newCy;
  DWORD style;
  {
    Registry& r = R();
    std::lock_guard<std::mutex> lock(r.mutex);
    topLevel = !LookupLocked(r, window->parent);
    if (!(flags & SWP_NOMOVE) && (window->x != x || window->y != y)) {
      window->x = x;
      window->y = y;
      moved = true;
    }
    if (!(flags & SWP_NOSIZE) && (window->cx != std::max(0, cx) || window->cy != std::max(0, cy))) {
      window->cx = std::max(0, cx);
      window->cy = std::max(0, cy);
      sized = true;
    }
    if (!(flags & SWP_NOZORDER)) PlaceLocked(r, *window, insertAfter);
    newX = window->x;
    newY = window->y;
    newCx = window->cx;
    newCy = window->cy;
    style = window->style;
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  if (moved) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(newX, newY));
  if (sized)
    SendMessage(hwnd, WM_SIZE, (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(newCx, newCy));
  // Activation is limited to top-level windows of the calling thread, since SetActiveWindow
  // refuses others. IsWindow is asked again because a handler above may have destroyed the window.
  if (!(flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) && topLevel && window->queue->threadId == CurrentThreadId() &&
      IsWindow(hwnd))
    SetActiveWindow(hwnd);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND GetTopWindow(HWND parent) {
  Registry& r = R();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (parent && !LookupLocked(r, parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::shared_ptr<Window> top;
  for (const auto& w : SiblingsLocked(r, parent))
    if (parent || !LookupLocked(r, w->parent))
      if (!top || Above(*w, *top)) top = w;
  return top ? top->hwnd : nullptr;
}

// Activates the top-level ancestor of the given window, or nothing when given null, and returns
// the previously active window if it still exists. The queue is updated before the messages go
// out, so their handlers already see the new state through GetActiveWindow.
HWND SetActiveWindow(HWND hwnd) {
  std::shared_ptr<Window> target;
  if (hwnd) {
    Registry& r = R();
    std::lock_guard<std::mutex> lock(r.mutex);
    target = TopLevelLocked(r, LookupLocked(r, hwnd));
    if (!target) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  Queue& queue = CurrentQueue();
  if (target && target->queue.get() != &queue) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  HWND next = target ? target->hwnd : nullptr;
  HWND previous;
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    previous = queue.active;
    queue.active = next;
  }
  if (previous && !IsWindow(previous)) previous = nullptr;
  if (previous == next) return previous;
  // The old window is told first, and each message names the other window in lParam.
  if (previous) SendMessage(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(previous)), reinterpret_cast<LPARAM>(next));
  if (next) SendMessage(next, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(next)), reinterpret_cast<LPARAM>(previous));
  return previous;
}

HWND GetActiveWindow() {
  Queue& queue = CurrentQueue();
  HWND active;
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    active = queue.active;
  }
  return IsWindow(active) ? active : nullptr;
}

BOOL BringWindowToTop(HWND hwnd) {
  std::shared_ptr<Window> window;
  bool activate;
  {
    Registry& r = R();
    std::lock_guard<std::mutex> lock(r.mutex);
    window = LookupLocked(r, hwnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    window->z = ++g_topZ;
    // Reads the thread's identifier without creating one: a thread that has none cannot own a
    // window.
    activate = !LookupLocked(r, window->parent) && window->queue->threadId == t_state.id && t_state.id != 0;
  }
  if (activate) SetActiveWindow(hwnd);
  return TRUE;
}

BOOL IsWindowVisible(HWND hwnd) {
  Registry& r = R();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto window = LookupLocked(r, hwnd);
  if (!window) return FALSE;
  // A window counts as visible only if all its living ancestors are visible too.
  for (; window; window = LookupLocked(r, window->parent))
    if (!(window->style & WS_VISIBLE)) return FALSE;
  return TRUE;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return PostTo(CurrentQueue(), nullptr, message, wParam, lParam);
  auto window = LookupOrFail(hwnd);
  if (!window) return FALSE;
  return PostTo(*window->queue, hwnd, message, wParam, lParam);
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  auto queue = QueueOfThread(threadId);
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return PostTo(*queue, nullptr, message, wParam, lParam);
}

// On the owner's thread this is a plain procedure call. Otherwise the message is queued and the
// caller blocks until it is answered, with no time limit; a queue that has ended gives 0.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto window = LookupOrFail(hwnd);
  if (!window) return 0;
  if (window->queue->threadId == CurrentThreadId()) return CallProc(hwnd, message, wParam, lParam);
  Queue& self = CurrentQueue();
  auto sent = std::make_shared<SentMessage>();
  *sent = SentMessage{hwnd, message, wParam, lParam, 0, false, t_state.queue};
  {
    std::lock_guard<std::mutex> lock(window->queue->mutex);
    if (window->queue->dead) return 0;
    window->queue->sent.push_back(sent);
    window->queue->wake.notify_all();
  }
  for (;;) {
    // Keeps answering other threads while waiting. Without this, two threads sending to each other
    // would both block for ever. Posted messages are left alone until the caller retrieves them.
    ServeSent(self);
    std::unique_lock<std::mutex> lock(self.mutex);
    if (sent->done) return sent->result;
    // A message that arrived after ServeSent returned must be served before sleeping, as its
    // notification has already passed.
    if (!self.sent.empty()) continue;
    self.wake.wait(lock);
  }
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  Take taken;
  Retrieve(msg, hwnd, filterMin, filterMax, true, true, &taken);
  return taken == Take::Quit ? FALSE : TRUE;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  Take taken;
  // WM_QUIT also returns TRUE here, so the caller must look at the message itself.
  return Retrieve(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, false, &taken);
}

BOOL WaitMessage() {
  Queue& queue = CurrentQueue();
  ServeSent(queue);
  std::unique_lock<std::mutex> lock(queue.mutex);
  while (!HasInputLocked(queue)) WaitForInput(queue, lock);
  return TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

namespace {

// Whether proc is the procedure of one of the calling thread's timers.
bool IsTimerProcOfThisThread(LPARAM proc) {
  // Looks at the existing queue instead of creating one; a thread without a queue has no timers.
  auto queue = t_state.queue;
  if (!queue) return false;
  std::lock_guard<std::mutex> lock(queue->mutex);
  return std::any_of(queue->timers.begin(), queue->timers.end(),
                     [&](const Timer& t) { return reinterpret_cast<LPARAM>(t.proc) == proc; });
}

}  // namespace

// A WM_TIMER whose lParam is not a procedure of this thread's timers (one
// that was posted, say) is an ordinary message for its window.
LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // The number in lParam is called as a function only when a live timer of this thread holds it.
  // If the timer was killed between retrieval and dispatch, the message goes to the window
  // procedure instead.
  if (msg->message == WM_TIMER && msg->lParam && IsTimerProcOfThisThread(msg->lParam)) {
    if (msg->hwnd && !IsWindow(msg->hwnd)) return 0;
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  auto window = Lookup(msg->hwnd);
  if (!window || window->queue->threadId != CurrentThreadId()) return 0;
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
  Queue& queue = CurrentQueue();
  std::lock_guard<std::mutex> lock(queue.mutex);
  // A second call before the quit is taken just replaces the exit code.
  queue.quit = true;
  queue.quitCode = exitCode;
  queue.wake.notify_all();
}

BOOL InSendMessage() { return t_servingSent > 0 ? TRUE : FALSE; }
DWORD GetMessageTime() { return t_messageTime; }

// Gives the same number for the same name, ignoring ASCII case, to any thread. Numbers run from
// 0xC000 to 0xFFFF and are not given back.
UINT RegisterWindowMessage(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Registry& r = R();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.registeredMessages.find(Lower(name));
  if (it != r.registeredMessages.end()) return it->second;
  if (r.nextRegisteredMessage > 0xFFFF) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  UINT number = r.nextRegisteredMessage++;
  r.registeredMessages.emplace(Lower(name), number);
  r.registeredNames.emplace(number, name);
  return number;
}

// Formats and window messages share one table, so a name registered both ways has one number, and
// GetClipboardFormatName finds either.
UINT RegisterClipboardFormat(LPCSTR name) { return RegisterWindowMessage(name); }

int GetClipboardFormatName(UINT format, LPSTR buffer, int size) {
  Registry& r = R();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.registeredNames.find(format);
  if (it == r.registeredNames.end() || !buffer || size <= 0) {
    SetLastError(it == r.registeredNames.end() ? ERROR_INVALID_PARAMETER : ERROR_INSUFFICIENT_BUFFER);
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  CopyText(it->second, buffer, size);
  return static_cast<int>(std::strlen(buffer));
}

// Polls the objects in short real-time steps: waits on objects and on the
// queue do not share one wake-up.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, DWORD) {
  Queue& queue = CurrentQueue();
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(queue.mutex);
      if (HasInputLocked(queue)) return WAIT_OBJECT_0 + count;
      if (count == 0) {
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (ms != INFINITE && waited.count() >= static_cast<std::int64_t>(ms)) return WAIT_TIMEOUT;
        // With no objects to poll, the thread can sleep on the queue itself for the time that
        // remains.
        WaitForInput(queue, lock, nullptr, 0, 0, ms == INFINITE ? -1 : static_cast<std::int64_t>(ms) - waited.count());
        if (HasInputLocked(queue)) return WAIT_OBJECT_0;
      }
    }
    if (count > 0) {
      // Each step lasts up to 5 ms with the queue unlocked, so others can post meanwhile. Objects
      // get one look even when ms is 0, because the time limit is tested afterwards.
      DWORD result = WaitForMultipleObjects(count, handles, waitAll, 5);
      if (result != WAIT_TIMEOUT) return result;
    }
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (ms != INFINITE && waited.count() >= static_cast<std::int64_t>(ms)) return WAIT_TIMEOUT;
  }
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT ms, TIMERPROC proc) {
  std::shared_ptr<Queue> queue;
  if (hwnd) {
    auto window = LookupOrFail(hwnd);
    if (!window) return 0;
    // The timer belongs to the queue of the window's owner, so it fires on that thread even if
    // another thread sets it.
    queue = window->queue;
  } else {
    CurrentQueue();
    queue = t_state.queue;
  }
  ms = std::clamp<UINT>(ms, USER_TIMER_MINIMUM, 0x7FFFFFFFu);
  std::lock_guard<std::mutex> lock(queue->mutex);
  if (queue->dead) return 0;
  std::int64_t due = platform::ClockMillis() + ms;
  // Setting an existing timer again restarts it with a full new period and keeps its order number.
  for (Timer& t : queue->timers) {
    if (t.hwnd == hwnd && t.id == id && (hwnd || id != 0)) {
      t.period = ms;
      t.due = due;
      t.proc = proc;
      queue->wake.notify_all();
      return hwnd ? (id ? id : 1) : id;
    }
  }
  // Without a window, an identifier that matched no timer above is ignored and a new one is
  // returned; the caller needs that one for KillTimer.
  if (!hwnd) id = g_nextTimerId.fetch_add(1);
  queue->timers.push_back(Timer{hwnd, id, ms, due, proc, queue->nextTimerOrder++});
  // The owner may be asleep with a delay worked out before this timer existed, and must work it
  // out again.
  queue->wake.notify_all();
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::shared_ptr<Queue> queue;
  if (hwnd) {
    auto window = LookupOrFail(hwnd);
    if (!window) return FALSE;
    queue = window->queue;
  } else {
    // A thread without a queue has no timers to kill, so none is created here.
    queue = t_state.queue;
    if (!queue) return FALSE;
  }
  std::lock_guard<std::mutex> lock(queue->mutex);
  auto& timers = queue->timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  timers.erase(it);
  return TRUE;
}

BOOL SetForegroundWindow(HWND hwnd) {
  HWND top;
  {
    Registry& r = R();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto window = TopLevelLocked(r, LookupLocked(r, hwnd));
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    top = window->hwnd;
    // Recorded for the whole process even when another thread owns the window; BringWindowToTop
    // then activates it only for its owner.
    g_foreground = top;
  }
  return BringWindowToTop(top);
}

HWND GetForegroundWindow() {
  HWND foreground;
  {
    std::lock_guard<std::mutex> lock(R().mutex);
    foreground = g_foreground;
  }
  return IsWindow(foreground) ? foreground : nullptr;
}

namespace platform {

void EnsureMessageQueue() { CurrentQueue(); }

// Dispatches what is waiting and returns the number handled without waiting for more, though a
// suspended thread is still held in Retrieve.
int PumpMessages() {
  int handled = 0;
  MSG msg;
  Take taken;
  while (Retrieve(&msg, nullptr, 0, 0, true, false, &taken)) {
    if (taken == Take::Quit) {
      Queue& queue = CurrentQueue();
      std::lock_guard<std::mutex> lock(queue.mutex);
      // Retrieval consumed the quit request, so it is put back for the message loop further out;
      // it is not counted as handled.
      queue.quit = true;
      queue.quitCode = static_cast<int>(msg.wParam);
      break;
    }
    DispatchMessage(&msg);
    ++handled;
  }
  return handled;
}

int QueuedSentMessages() {
  Queue& queue = CurrentQueue();
  std::lock_guard<std::mutex> lock(queue.mutex);
  return static_cast<int>(queue.sent.size());
}

bool QuitPending() {
  Queue& queue = CurrentQueue();
  std::lock_guard<std::mutex> lock(queue.mutex);
  return queue.quit;
}

// Applies to the next window this thread creates. A creation that fails before its handle exists
// leaves the hook in place for the following one.
void SetCreateHook(CreateHook hook, void* context) {
  t_createHook = hook;
  t_createContext = context;
}

DWORD AllocateThreadId() { return g_nextThreadId.fetch_add(1); }

// Must run before the thread first uses its queue, since CurrentQueue finds a prepared queue by
// this identifier and registers the queue under it.
void AdoptThreadId(DWORD threadId) { t_state.id = threadId; }

void PrepareThreadQueue(DWORD threadId) {
  Registry& r = R();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.prepared[threadId] = std::make_shared<Queue>(threadId);
}

void EndThreadQueue() { EndQueue(true); }

// Returns the former count, or -1 for an unknown thread. The thread is not stopped at once: it
// halts at its next message retrieval or WaitWhileSuspended.
int SuspendThreadQueue(DWORD threadId) {
  auto queue = QueueOfThread(threadId);
  if (!queue) return -1;
  std::lock_guard<std::mutex> lock(queue->mutex);
  return queue->suspendCount++;
}

// Suspensions nest and the count does not drop below 0. After two suspensions, the first resume
// returns 2 and the thread stays held; the second returns 1 and frees it.
int ResumeThreadQueue(DWORD threadId) {
  auto queue = QueueOfThread(threadId);
  if (!queue) return -1;
  std::lock_guard<std::mutex> lock(queue->mutex);
  int previous = queue->suspendCount;
  if (queue->suspendCount > 0) --queue->suspendCount;
  queue->wake.notify_all();
  return previous;
}

void WaitWhileSuspended() {
  Queue& queue = CurrentQueue();
  std::unique_lock<std::mutex> lock(queue.mutex);
  WaitWhileSuspendedLocked(queue, lock);
}

}  // namespace platform
