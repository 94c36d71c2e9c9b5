#pragma once
// The state that the message layer's sources share: thread queues
// (WinQueues.cpp), timers (WinTimers.cpp), the window registry
// (WinWindows.cpp) and window geometry (WinGeometry.cpp). Not for use
// outside src/platform/kernel.
#include "platform/kernel/SpinMutex.h"
#include "platform/kernel/WinMessages.h"
#include "platform/kernel/WinWaiter.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::messages {

struct Queue;

struct SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;  // guarded by the sender's queue
  std::shared_ptr<Queue> sender;  // null: nobody waits (SendMessageNoWait)
  std::function<void(LRESULT)> answered;  // for a send nobody waits for
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT period;
  std::int64_t due;
  TIMERPROC proc;
  std::uint64_t order;
};

// A posted message; input messages carry the key state they were made in.
struct PostedMessage : MSG {
  std::shared_ptr<const platform::KeyboardState> keys;
};

struct Queue {
  Queue(DWORD id, std::shared_ptr<platform::Waiter> w) : threadId(id), waiter(std::move(w)) {}
  const DWORD threadId;
  // The owning thread's one waiter: signalled after each change that may
  // let the thread go on.
  const std::shared_ptr<platform::Waiter> waiter;
  platform::SpinMutex mutex;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::deque<PostedMessage> posted;
  std::vector<Timer> timers;
  std::uint64_t nextTimerOrder = 0;
  bool quit = false;
  int quitCode = 0;
  bool dead = false;
  // Read without the lock by the queue's own thread at every look (a
  // change made meanwhile is seen at the next), changed under it.
  std::atomic<int> suspendCount{0};
  std::atomic<bool> sentWaiting{false};  // sent is not empty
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
  // Read without the registry's lock by the calls that dispatch.
  std::atomic<WNDPROC> proc{nullptr};
  std::string title;
  DWORD style;
  DWORD exStyle;
  HWND parent;
  HMENU menu;
  HINSTANCE instance;
  LONG_PTR userData = 0;
  std::vector<unsigned char> extra;
  std::shared_ptr<Queue> queue;
  bool destroying = false;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  double z = 0;  // place among siblings: higher is nearer the top
  // The client area in window coordinates, as WM_NCCALCSIZE last gave it.
  RECT client{0, 0, 0, 0};
  // Hidden because its owner was minimised; shown again when it is restored.
  bool hiddenByOwner = false;
};

struct Slot {
  std::uint16_t generation = 0;
  std::shared_ptr<Window> window;
};

// Lock order: a queue's mutex may be held while taking the registry's,
// never the other way round.
struct Registry {
  platform::SpinMutex mutex;
  // Counts the changes of the slots (a window placed or freed); written
  // under the mutex, read without it by the threads' lookup caches.
  std::atomic<std::uint64_t> slotsChanged{0};
  std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 is never used
  std::deque<std::uint16_t> freeSlots;
  // The slots of the windows whose parent field is each handle (null
  // included), in rising order: kept with the field, so that a window's
  // children and owned windows are found without walking every slot.
  std::unordered_map<HWND, std::vector<std::uint16_t>> byParent;
  // The slots of the placed windows without WS_CHILD, in rising order:
  // they and the children of no live window are the top-level windows.
  std::vector<std::uint16_t> unchilded;
  std::map<std::string, ClassInfo> classes;
  std::map<DWORD, std::weak_ptr<Queue>> queues;
  std::map<DWORD, std::shared_ptr<Queue>> prepared;
  std::map<std::string, UINT> registeredMessages;
  std::map<UINT, std::string> registeredNames;  // as first written
  UINT nextRegisteredMessage = 0xC000;
  ATOM nextClassAtom = 0xC001;
  HWND foreground = nullptr;
  double topZ = 0;     // place of the window last put on top
  double bottomZ = 0;  // place of the window last put at the bottom
};

// The one registry of the process; it outlives every thread's exit.
Registry& WindowRegistry();

struct ThreadState {
  DWORD id = 0;
  std::shared_ptr<Queue> queue;
  ~ThreadState();
};

extern thread_local ThreadState t_state;
extern thread_local int t_servingSent;
extern thread_local DWORD t_messageTime;

enum class Take { Nothing, Message, Quit };

// Window registry (WinWindows.cpp).
std::string Lower(LPCSTR text);
// The window of a handle, or null; the registry's mutex must be held.
std::shared_ptr<Window> LookupLocked(Registry& r, HWND hwnd);
std::shared_ptr<Window> Lookup(HWND hwnd);
std::shared_ptr<Window> LookupOrFail(HWND hwnd);
// The window of a handle and its procedure, read under one hold of the
// registry's mutex; null when there is no such window.
std::shared_ptr<Window> LookupWithProc(HWND hwnd, WNDPROC* proc);
// A message sent to a handle that names no window here: another process's
// window, when the inter-program layer is installed; else 0.
LRESULT SendToOtherProcess(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void FreeSlot(Registry& r, HWND hwnd);
// Keep the registry's byParent and unchilded with a placed window's parent
// field and style: called as the window is placed, freed, and on either side
// of a change of them; the mutex held.
void IndexLocked(Registry& r, const Window& w);
void UnindexLocked(Registry& r, const Window& w);
// The placed windows whose parent field is parent, in slot order; the
// mutex held, and visit changes no window's parent or style.
template <class Visit>
void ForEachWithParentLocked(Registry& r, HWND parent, Visit visit) {
  auto found = r.byParent.find(parent);
  if (found == r.byParent.end()) return;
  for (std::uint16_t index : found->second)
    if (const std::shared_ptr<Window>& w = r.slots[index].window) visit(w);
}
// The placed windows that are no live window's child (WS_CHILD under a live
// parent): those without WS_CHILD, then the children of a parent that is
// null or gone. Not in slot order; as for ForEachWithParentLocked.
template <class Visit>
void ForEachTopLevelLocked(Registry& r, Visit visit) {
  for (std::uint16_t index : r.unchilded)
    if (const std::shared_ptr<Window>& w = r.slots[index].window) visit(w);
  for (const auto& [parent, placed] : r.byParent) {
    if (LookupLocked(r, parent)) continue;
    for (std::uint16_t index : placed)
      if (const std::shared_ptr<Window>& w = r.slots[index].window; w && (w->style & WS_CHILD)) visit(w);
  }
}
std::vector<HWND> WindowsWhere(bool (*test)(const Window&, const void*), const void* arg);
void CopyText(const std::string& text, LPSTR buffer, int size);

// Geometry (WinGeometry.cpp).
// The client area a window of this style has by default (window
// coordinates), from the window manager's frame widths.
RECT DefaultClientLocked(const Window& window);
// Answers WM_NCCALCSIZE, WM_WINDOWPOSCHANGED and WM_SHOWWINDOW for
// DefWindowProc.
LRESULT DefaultPlacement(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A client rectangle answered in the parent's coordinates, made relative to
// the window's origin and never of negative size.
RECT ClientInWindow(const RECT& answered, LONG originX, LONG originY);
// Where WM_MOVE says the client area is: in the parent's client
// coordinates, or on the screen for a top-level window.
POINT ClientOrigin(HWND hwnd);

// Queues (WinQueues.cpp).
DWORD CurrentThreadId();
Queue& CurrentQueue();
std::shared_ptr<Queue> QueueOfThread(DWORD threadId);
void EndQueue(bool destroyWindows);
bool Matches(const MSG& msg, HWND filter, UINT filterMin, UINT filterMax);
// Whether a retrieval with the filter would find something; the queue's
// mutex must be held.
bool HasInputLocked(Queue& queue, HWND filter = nullptr, UINT filterMin = 0, UINT filterMax = 0);

// Timers (WinTimers.cpp).
bool TimerMatches(const Timer& t, HWND filter, UINT filterMin, UINT filterMax);
void RemoveTimersOf(const std::shared_ptr<Queue>& queue, HWND hwnd);
// Whether proc is the procedure of one of the calling thread's timers.
bool IsTimerProcOfThisThread(LPARAM proc);
void WakeAllQueues(bool rebased, std::int64_t oldMillis, std::int64_t newMillis);
// Real milliseconds until the first timer the filter takes is due (0 when
// one is due), or -1 when none is, or the clock is virtual (its moves wake
// the queues); the queue's mutex must be held.
std::int64_t NextTimerDelayLocked(const Queue& queue, HWND filter, UINT filterMin, UINT filterMax);

}  // namespace platform::messages
