// The thread queues: posting, sending, retrieval and dispatch, waits for
// input, and the start and end of a thread's queue.
#include "platform/kernel/MessagesInternal.h"

#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/SyncInternal.h"
#include "platform/kernel/WinSync.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace platform::messages {

namespace {
// Ids start at 1000, so 0 is free to mean "no id yet" in t_state.id.
std::atomic<DWORD> g_nextThreadId{1000};
}  // namespace

// Runs as the thread's locals are torn down. It passes false, so windows still left are not put
// through DestroyWindow; EndQueue frees their slots directly.
ThreadState::~ThreadState() {
  if (queue) EndQueue(false);
}

thread_local ThreadState t_state;
// A depth rather than a flag: a procedure run by ServeSent may send in turn and serve another
// message while it waits, and the inner return must not end the outer state.
thread_local int t_servingSent = 0;
thread_local DWORD t_messageTime = 0;

namespace {
// The keyboard as it stood at the last input message this thread removed, not as it stands now.
thread_local platform::KeyboardState t_keys{};
}  // namespace

DWORD CurrentThreadId() {
  if (t_state.id == 0) t_state.id = g_nextThreadId.fetch_add(1);
  return t_state.id;
}

// Makes the thread's queue on first use. The thread's state owns the queue, while the registry's
// entry has to be locked before use, so it does not keep a finished queue alive.
Queue& CurrentQueue() {
  if (!t_state.queue) {
    DWORD id = CurrentThreadId();
    Registry& r = WindowRegistry();
    std::lock_guard<platform::SpinMutex> lock(r.mutex);
    auto it = r.prepared.find(id);
    if (it != r.prepared.end()) {
      t_state.queue = it->second;
      r.prepared.erase(it);
      // Posters signal the waiter stored in the queue, and some may have done so already. The
      // thread must therefore wait on that same one, not on one of its own.
      platform::AdoptWaiter(t_state.queue->waiter);
    } else {
      t_state.queue = std::make_shared<Queue>(id, platform::ThreadWaiter());
    }
    r.queues[id] = t_state.queue;
  }
  return *t_state.queue;
}

// Looks among the running queues first, then among the prepared ones, so a thread can be posted to
// before it has made its first queue call. Returns null when neither knows the id. The shared
// pointer keeps the queue alive after the registry lock is released.
std::shared_ptr<Queue> QueueOfThread(DWORD threadId) {
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  auto it = r.queues.find(threadId);
  if (it != r.queues.end())
    if (auto queue = it->second.lock()) return queue;
  auto prepared = r.prepared.find(threadId);
  if (prepared != r.prepared.end()) return prepared->second;
  return nullptr;
}

// Exists for its constructor, which runs during static initialisation. Waits are sized from the
// clock, so a change to it has to wake them to work out their delay anew.
struct ClockHookup {
  ClockHookup() { platform::SetClockListener(&WakeAllQueues); }
} g_clockHookup;

// Ends a sent message in one of two ways. Without a sender, from SendMessageNoWait, the callback
// runs here on the receiving thread. With one, the answer is stored for the SendMessage loop that
// waits for it.
void Complete(const std::shared_ptr<SentMessage>& sent, LRESULT result) {
  if (!sent->sender) {
    if (sent->answered) sent->answered(result);
    return;
  }
  {
    // This is the sender's queue lock, not the receiver's: SendMessage reads done and result under
    // the same one, so it never sees done without the result.
    std::lock_guard<platform::SpinMutex> lock(sent->sender->mutex);
    sent->result = result;
    sent->done = true;
  }
  sent->sender->waiter->Signal();
}

// Serves the messages other threads sent to this thread's windows.
void ServeSent(Queue& queue) {
  // Goes on until the queue is empty, so messages sent while a procedure runs are served in the
  // same call.
  for (;;) {
    // Most looks find nothing sent: they leave the queue to its posters. A
    // send that comes just after this look is found at the thread's next.
    if (!queue.sentWaiting.load()) return;
    std::shared_ptr<SentMessage> sent;
    {
      std::lock_guard<platform::SpinMutex> lock(queue.mutex);
      if (queue.sent.empty()) {
        queue.sentWaiting = false;
        return;
      }
      sent = queue.sent.front();
      queue.sent.pop_front();
      // Senders push and set the flag under this same lock, so the flag cannot stay false while a
      // message is queued.
      queue.sentWaiting = !queue.sent.empty();
    }
    // The message is already off the queue and the lock is free, so the procedure may post, send
    // or serve again without meeting this message a second time.
    ++t_servingSent;
    LRESULT result = CallProc(sent->hwnd, sent->message, sent->wParam, sent->lParam);
    --t_servingSent;
    Complete(sent, result);
  }
}

// A filter window of -1 takes only thread messages (no window).
bool Matches(const MSG& msg, HWND filter, UINT filterMin, UINT filterMax) {
  HWND threadOnly = reinterpret_cast<HWND>(static_cast<INT_PTR>(-1));
  // A null filter takes everything, thread messages included. A window filter takes that exact
  // handle only, so messages for its children do not match.
  if (filter == threadOnly ? msg.hwnd != nullptr : (filter && msg.hwnd != filter)) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  // Both ends belong to the range: with 10 to 20, messages 10 and 20 match and 21 does not.
  return msg.message >= filterMin && msg.message <= filterMax;
}

// Takes the next posted message, quit request or due timer. Posted messages
// of windows that are gone are dropped on the way.
Take TakeNext(Queue& queue, MSG* out, HWND filter, UINT filterMin, UINT filterMax, bool remove, bool withIdle = true) {
  // The order of the steps below is the priority: posted messages, then quit, then what the window
  // manager's hook offers, then timers. Dropping a dead window's message starts the search again,
  // since the iterator is no longer valid.
  for (;;) {
    std::unique_lock<platform::SpinMutex> lock(queue.mutex);
    auto it = std::find_if(queue.posted.begin(), queue.posted.end(),
                           [&](const MSG& m) { return Matches(m, filter, filterMin, filterMax); });
    if (it != queue.posted.end()) {
      MSG msg = *it;
      // Copied before the erase below, which destroys the entry and its share of the keyboard
      // snapshot.
      auto keys = it->keys;
      if (remove) {
        // The window is looked up with the queue free for posters.
        queue.posted.erase(it);
        lock.unlock();
        if (msg.hwnd && !IsWindow(msg.hwnd)) continue;
      } else if (msg.hwnd && !IsWindow(msg.hwnd)) {
        // On a peek the lock has been held throughout, so the iterator is still valid. The entry
        // of a dead window is erased even though the caller asked to remove nothing.
        queue.posted.erase(it);
        continue;
      }
      // The thread's input state moves on as it takes each input message.
      if (remove && keys) t_keys = *keys;
      *out = msg;
      // A WM_QUIT that was posted like any other message counts as a quit too, so GetMessage
      // answers FALSE for both sorts.
      return msg.message == WM_QUIT ? Take::Quit : Take::Message;
    }
    // Reached only when no posted message matches, so matching posts come out before the quit. The
    // filter is not applied to the quit itself.
    if (queue.quit) {
      if (remove) queue.quit = false;
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, GetTickCount(), {0, 0}};
      return Take::Quit;
    }
    // The hook is called with the queue's lock held. PeekPosted turns this step off through
    // withIdle.
    if (const platform::WindowManagerHooks* wm = platform::WindowManager(); withIdle && wm && wm->takeIdle)
      if (wm->takeIdle(queue.threadId, filter, filterMin, filterMax, remove, out)) return Take::Message;
    std::int64_t now = platform::ClockMillis();
    Timer* best = nullptr;
    for (Timer& t : queue.timers) {
      if (t.due > now || !TimerMatches(t, filter, filterMin, filterMax)) continue;
      // The earliest due time wins, and the lower order breaks a tie. At 500, with timers due at
      // 480 (order 3), 480 (order 1) and 470 (order 9), the one due at 470 goes first, then order
      // 1.
      if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
    }
    if (!best) return Take::Nothing;
    *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), GetTickCount(), {0, 0}};
    // The next due time counts from now, not from the missed one. A timer with period 100 that was
    // due at 1000 and is taken at 1250 is next due at 1350, so late ticks fold into one. A peek
    // leaves it due.
    if (remove) best->due = now + best->period;
    return Take::Message;
  }
}

// Whether a retrieval with the filter would find something.
bool HasInputLocked(Queue& queue, HWND filter, UINT filterMin, UINT filterMax) {
  // Sent messages and a quit count whatever the filter. The tests here have to agree with what
  // ServeSent and TakeNext take: a true answer for something they pass over would make Retrieve
  // loop without waiting.
  if (!queue.sent.empty() || queue.quit) return true;
  if (std::any_of(queue.posted.begin(), queue.posted.end(),
                  [&](const MSG& m) { return Matches(m, filter, filterMin, filterMax); }))
    return true;
  if (const platform::WindowManagerHooks* wm = platform::WindowManager(); wm && wm->takeIdle) {
    MSG paint;
    // Passing false for remove makes this a look only; paint is scratch space and is thrown away.
    if (wm->takeIdle(queue.threadId, filter, filterMin, filterMax, false, &paint)) return true;
  }
  std::int64_t now = platform::ClockMillis();
  return std::any_of(queue.timers.begin(), queue.timers.end(), [&](const Timer& t) {
    return t.due <= now && TimerMatches(t, filter, filterMin, filterMax);
  });
}

// Waits once until something may have arrived: a message, a clock change,
// a watched descriptor, or (on the real clock) the due time of the first
// timer the filter takes. limitMs, when not negative, bounds the wait in
// real time. Called with the lock held; waits without it.
void WaitForInput(Queue& queue, std::unique_lock<platform::SpinMutex>& lock, HWND filter = nullptr, UINT filterMin = 0,
                  UINT filterMax = 0, std::int64_t limitMs = -1) {
  std::int64_t delay = NextTimerDelayLocked(queue, filter, filterMin, filterMax);
  // A negative delay means no timer bounds the wait. With a limit of 50, a delay of -1 gives 50
  // and a delay of 30 stays 30.
  if (limitMs >= 0) delay = delay < 0 ? limitMs : std::min(delay, limitMs);
  lock.unlock();
  // A delay of zero means a timer is due already, so there is nothing to wait for. The wait may
  // also end for no useful reason, so callers look at the queue again.
  if (delay != 0) platform::WaitOnce(delay, nullptr, true);
  lock.lock();
}

void WaitWhileSuspendedLocked(Queue& queue, std::unique_lock<platform::SpinMutex>& lock) {
  // Posts and sends signal the same waiter, so waking does not prove the thread was resumed and
  // the count is read again. Sent messages are not served while suspended.
  while (queue.suspendCount > 0) {
    lock.unlock();
    platform::WaitOnce(-1);
    lock.lock();
  }
}

// One round of message retrieval; wait says whether to block for input.
BOOL Retrieve(LPMSG msg, HWND filter, UINT filterMin, UINT filterMax, bool remove, bool wait, Take* taken) {
  Queue& queue = CurrentQueue();
  for (;;) {
    // The count is read without the lock first, so a thread that is not suspended does not pay for
    // one here.
    if (queue.suspendCount.load() > 0) {
      std::unique_lock<platform::SpinMutex> lock(queue.mutex);
      WaitWhileSuspendedLocked(queue, lock);
    }
    platform::RunReadyWatches(true);
    // Comes before the look at the queue, so whatever the procedures post can be taken in this
    // same round.
    ServeSent(queue);
    *taken = TakeNext(queue, msg, filter, filterMin, filterMax, remove);
    if (*taken != Take::Nothing) {
      t_messageTime = msg->time;
      return TRUE;
    }
    if (!wait) return FALSE;
    std::unique_lock<platform::SpinMutex> lock(queue.mutex);
    // TakeNext gave up the lock when it returned, so something may have arrived since. Looking
    // again under the lock keeps the thread from going to sleep on it.
    if (HasInputLocked(queue, filter, filterMin, filterMax)) continue;
    WaitForInput(queue, lock, filter, filterMin, filterMax);
  }
}

// The queue alone, as it stands: nothing sent is served, no descriptor looked at.
BOOL PeekPosted(LPMSG msg, HWND filter, UINT filterMin, UINT filterMax, bool remove) {
  // Besides posted messages this can still return a quit or a due timer; only the hook's messages
  // are left out.
  if (TakeNext(CurrentQueue(), msg, filter, filterMin, filterMax, remove, false) == Take::Nothing) return FALSE;
  t_messageTime = msg->time;
  return TRUE;
}

BOOL PostTo(Queue& queue, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
            std::shared_ptr<const platform::KeyboardState> keys = nullptr) {
  {
    std::lock_guard<platform::SpinMutex> lock(queue.mutex);
    // EndQueue sets dead and clears the posts under this same lock, so no message can slip in
    // behind the clearing.
    if (queue.dead) {
      SetLastError(hwnd ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_THREAD_ID);
      return FALSE;
    }
    PostedMessage posted{MSG{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}}, std::move(keys)};
    queue.posted.push_back(std::move(posted));
  }
  // Signalled after the lock is released, so the woken thread does not run straight into it.
  queue.waiter->Signal();
  return TRUE;
}

// Works only on the calling thread's own queue, and a second call finds none and returns. The
// local pointer keeps the queue alive to the end, past the reset of the thread's own. The order
// matters: windows go while the queue still works, then the queue is closed, then its senders are
// answered.
void EndQueue(bool destroyWindows) {
  auto queue = t_state.queue;
  if (!queue) return;
  DWORD self = queue->threadId;
  // Collects only windows whose parent is not a live window; child windows go when their parent is
  // destroyed. The callback captures nothing, so the thread id travels through the pointer
  // argument.
  auto mine = WindowsWhere(
      [](const Window& w, const void* id) {
        return w.queue->threadId == *static_cast<const DWORD*>(id) && !LookupLocked(WindowRegistry(), w.parent);
      },
      &self);
  if (destroyWindows) {
    for (HWND hwnd : mine) DestroyWindow(hwnd);
  }
  std::deque<std::shared_ptr<SentMessage>> unanswered;
  {
    std::lock_guard<platform::SpinMutex> lock(queue->mutex);
    // From here on PostTo and both kinds of send refuse the queue. The sent messages are moved out
    // in the same locked step, so none is left without an answer.
    queue->dead = true;
    unanswered.swap(queue->sent);
    queue->sentWaiting = false;
    queue->posted.clear();
    queue->timers.clear();
  }
  // Done outside the queue's lock, because Complete takes the sender's lock or runs a callback. A
  // thread blocked in SendMessage gets 0 instead of waiting for ever.
  for (auto& sent : unanswered) Complete(sent, 0);
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  for (std::size_t i = 1; i < r.slots.size(); ++i) {
    auto& window = r.slots[i].window;
    // Frees every window still tied to this queue. When destroyWindows is false, that is all of
    // the thread's windows, children included.
    if (window && window->queue == queue) FreeSlot(r, window->hwnd);
  }
  r.queues.erase(self);
  t_state.queue.reset();
}

}  // namespace platform::messages

using namespace platform::messages;

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // With no window the message goes to the caller's own queue as a thread message.
  if (!hwnd) return PostTo(CurrentQueue(), nullptr, message, wParam, lParam);
  auto window = LookupOrFail(hwnd);
  if (!window) return FALSE;
  return PostTo(*window->queue, hwnd, message, wParam, lParam);
}

BOOL platform::PostInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const KeyboardState& keys) {
  auto window = LookupOrFail(hwnd);
  if (!window) return FALSE;
  // The key state is copied into the message. TakeNext installs it when the message is removed, so
  // ThreadKeyboardState matches the input being handled even if keys have changed since.
  return PostTo(*window->queue, hwnd, message, wParam, lParam, std::make_shared<const KeyboardState>(keys));
}

platform::KeyboardState platform::ThreadKeyboardState() { return t_keys; }

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  auto queue = QueueOfThread(threadId);
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return PostTo(*queue, nullptr, message, wParam, lParam);
}

// Takes one of three ways: an unknown window is passed to SendToOtherProcess, a window of this
// thread is called directly, and another thread's window gets a queued message whose answer is
// awaited here.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  auto window = LookupWithProc(hwnd, &proc);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return SendToOtherProcess(hwnd, message, wParam, lParam);
  }
  // On the window's own thread the call is direct; the window is held for it.
  if (window->queue->threadId == CurrentThreadId()) return proc ? proc(hwnd, message, wParam, lParam) : 0;
  // Needed before the message is built: it makes sure t_state.queue is set, and a null sender
  // would make Complete treat the message as one nobody waits for.
  Queue& self = CurrentQueue();
  auto sent = std::make_shared<SentMessage>();
  *sent = SentMessage{hwnd, message, wParam, lParam, 0, false, t_state.queue, nullptr};
  {
    std::lock_guard<platform::SpinMutex> lock(window->queue->mutex);
    if (window->queue->dead) return 0;
    window->queue->sent.push_back(sent);
    window->queue->sentWaiting = true;
  }
  window->queue->waiter->Signal();
  for (;;) {
    // Serving while waiting prevents a deadlock: if this thread sends to another whose procedure
    // sends back here, both would otherwise wait for each other.
    ServeSent(self);
    {
      std::lock_guard<platform::SpinMutex> lock(self.mutex);
      if (sent->done) return sent->result;
      // A message sent here after ServeSent looked is served at once instead of being slept on.
      if (!self.sent.empty()) continue;
    }
    platform::WaitOnce(-1);
  }
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  Take taken;
  Retrieve(msg, hwnd, filterMin, filterMax, true, true, &taken);
  // The retrieval blocks until it has something, so FALSE can only mean quit.
  return taken == Take::Quit ? FALSE : TRUE;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  const bool remove = (removeFlags & PM_REMOVE) != 0;
  if (removeFlags & PM_QS_POSTMESSAGE) return PeekPosted(msg, hwnd, filterMin, filterMax, remove);
  Take taken;
  // A quit also counts as found: the result is TRUE with WM_QUIT in msg, so a peeking loop must
  // check for it itself.
  return Retrieve(msg, hwnd, filterMin, filterMax, remove, false, &taken);
}

BOOL WaitMessage() {
  Queue& queue = CurrentQueue();
  // Served once at the start, without ending the wait. A message sent later does end it, and the
  // next retrieval serves it.
  ServeSent(queue);
  std::unique_lock<platform::SpinMutex> lock(queue.mutex);
  while (!HasInputLocked(queue)) WaitForInput(queue, lock);
  return TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

// A WM_TIMER whose lParam is not a procedure of this thread's timers (one
// that was posted, say) is an ordinary message for its window.
LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // The lParam is compared with this thread's timer procedures before it is called as a function,
  // since a posted message can carry any number there.
  if (msg->message == WM_TIMER && msg->lParam && IsTimerProcOfThisThread(msg->lParam)) {
    if (msg->hwnd && !IsWindow(msg->hwnd)) return 0;
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  // One lookup gives the window (held for the call) and its procedure.
  WNDPROC proc = nullptr;
  auto window = LookupWithProc(msg->hwnd, &proc);
  // A message for another thread's window is not delivered here; the result is 0.
  if (!window || window->queue->threadId != CurrentThreadId()) return 0;
  return proc ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

void PostQuitMessage(int exitCode) {
  Queue& queue = CurrentQueue();
  std::lock_guard<platform::SpinMutex> lock(queue.mutex);
  // Sets a flag instead of posting, so matching posts still come out first. Two calls before a
  // retrieval leave one quit, with the later code. No signal is needed, as the queue is the
  // caller's own.
  queue.quit = true;
  queue.quitCode = exitCode;
}

// A SendMessage within one thread calls the procedure directly and does not raise this count.
BOOL InSendMessage() { return t_servingSent > 0 ? TRUE : FALSE; }
DWORD GetMessageTime() { return t_messageTime; }

// Input comes first, then the objects; one wait covers the queue, the
// objects, the watched descriptors and the first timer.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, DWORD) {
  Queue& queue = CurrentQueue();
  std::optional<platform::sync::ObjectWait> objects;
  if (count > 0) {
    objects.emplace(count, handles, waitAll != FALSE);
    if (!objects->Valid()) return WAIT_FAILED;
  }
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    platform::RunReadyWatches(true);
    std::unique_lock<platform::SpinMutex> lock(queue.mutex);
    // Input is reported as the index just past the handles: with 2 handles, WAIT_OBJECT_0 + 2.
    if (HasInputLocked(queue)) return WAIT_OBJECT_0 + count;
    if (objects) {
      // The queue's lock is given up before the objects are tried, so the two locks are not held
      // together. Input may arrive meanwhile, hence the second look below.
      lock.unlock();
      DWORD result = objects->TryAcquire();
      if (result != WAIT_TIMEOUT) return result;
      lock.lock();
      if (HasInputLocked(queue)) return WAIT_OBJECT_0 + count;
    }
    std::int64_t left = -1;
    if (ms != INFINITE) {
      auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      left = static_cast<std::int64_t>(ms) - waited.count();
      // With ms at 200 and 150 waited, 50 are left. With ms at 0 everything is tried once before
      // the timeout.
      if (left <= 0) return WAIT_TIMEOUT;
    }
    WaitForInput(queue, lock, nullptr, 0, 0, left);
  }
}

namespace platform {

void EnsureMessageQueue() { CurrentQueue(); }

int PumpMessages() {
  int handled = 0;
  MSG msg;
  Take taken;
  while (Retrieve(&msg, nullptr, 0, 0, true, false, &taken)) {
    if (taken == Take::Quit) {
      Queue& queue = CurrentQueue();
      std::lock_guard<platform::SpinMutex> lock(queue.mutex);
      // The retrieval took the quit, so it is put back for the loop outside this one. It is not
      // counted as handled.
      queue.quit = true;
      queue.quitCode = static_cast<int>(msg.wParam);
      break;
    }
    DispatchMessage(&msg);
    ++handled;
  }
  return handled;
}

// Queues the message even for a window of the calling thread. The callback runs on the window's
// thread, with 0 if that queue ends first; when this returns FALSE it is not called.
BOOL SendMessageNoWait(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::function<void(LRESULT)> answered) {
  auto window = LookupOrFail(hwnd);
  if (!window) return FALSE;
  auto sent = std::make_shared<SentMessage>();
  *sent = SentMessage{hwnd, message, wParam, lParam, 0, false, nullptr, std::move(answered)};
  {
    std::lock_guard<platform::SpinMutex> lock(window->queue->mutex);
    if (window->queue->dead) return FALSE;
    window->queue->sent.push_back(sent);
    window->queue->sentWaiting = true;
  }
  window->queue->waiter->Signal();
  return TRUE;
}

void ServeSentMessages() { ServeSent(CurrentQueue()); }

int QueuedSentMessages() {
  Queue& queue = CurrentQueue();
  std::lock_guard<platform::SpinMutex> lock(queue.mutex);
  return static_cast<int>(queue.sent.size());
}

bool QuitPending() {
  Queue& queue = CurrentQueue();
  std::lock_guard<platform::SpinMutex> lock(queue.mutex);
  return queue.quit;
}

bool PostedMessageWaiting(HWND hwnd, UINT message, WPARAM wParam, WORD lowLParam) {
  auto window = Lookup(hwnd);
  if (!window) return false;
  std::lock_guard<platform::SpinMutex> lock(window->queue->mutex);
  return std::any_of(window->queue->posted.begin(), window->queue->posted.end(), [&](const MSG& m) {
    // Only the low word of lParam is compared: 0x00050002 matches a lowLParam of 2.
    return m.hwnd == hwnd && m.message == message && m.wParam == wParam && LOWORD(m.lParam) == lowLParam;
  });
}

DWORD AllocateThreadId() { return g_nextThreadId.fetch_add(1); }

// Has to come before the thread's first queue call, which registers the queue under the id held at
// that moment.
void AdoptThreadId(DWORD threadId) { t_state.id = threadId; }

void PrepareThreadQueue(DWORD threadId) {
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  // The queue gets a waiter of its own, because the thread that will wait on it has not claimed it
  // yet. CurrentQueue on the thread with this id takes over both.
  r.prepared[threadId] = std::make_shared<Queue>(threadId, std::make_shared<platform::Waiter>());
}

void DiscardThreadQueue(DWORD threadId) {
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  // Affects only a queue that no thread has taken over, as after a failed start; once taken over,
  // it has left this map.
  r.prepared.erase(threadId);
}

namespace {
std::atomic<bool> g_failNextStart{false};
}  // namespace

bool StartThread(std::function<void()> body) {
  // The exchange clears the request as it reads it, so just one start fails.
  if (g_failNextStart.exchange(false)) return false;
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void FailNextThreadStart() { g_failNextStart = true; }

void EndThreadQueue() { EndQueue(true); }

int SuspendThreadQueue(DWORD threadId) {
  auto queue = QueueOfThread(threadId);
  if (!queue) return -1;
  std::lock_guard<platform::SpinMutex> lock(queue->mutex);
  // Returns the count before the call. A procedure already running is not interrupted; the thread
  // stops at its next retrieval or WaitWhileSuspended.
  return queue->suspendCount++;
}

int ResumeThreadQueue(DWORD threadId) {
  auto queue = QueueOfThread(threadId);
  if (!queue) return -1;
  int previous;
  {
    std::lock_guard<platform::SpinMutex> lock(queue->mutex);
    previous = queue->suspendCount;
    // The count stops at zero, so extra resumes do not build up credit against a later suspend.
    if (queue->suspendCount > 0) --queue->suspendCount;
  }
  queue->waiter->Signal();
  return previous;
}

void WaitWhileSuspended() {
  Queue& queue = CurrentQueue();
  std::unique_lock<platform::SpinMutex> lock(queue.mutex);
  WaitWhileSuspendedLocked(queue, lock);
}

std::shared_ptr<Waiter> WindowWaiter(HWND hwnd) {
  auto window = Lookup(hwnd);
  return window ? window->queue->waiter : nullptr;
}

}  // namespace platform

void platform::WakeThreadQueue(DWORD threadId) {
  if (auto queue = QueueOfThread(threadId)) queue->waiter->Signal();
}
