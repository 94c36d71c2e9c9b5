// Window classes, the window registry, window data and texts, and
// registered message names.
#include "platform/kernel/MessagesInternal.h"

#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinSync.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <unistd.h>

namespace platform::messages {

namespace {
// The pointer is stored as given and never copied, so the hooks object must outlive its use here.
// Null means no window manager, and each caller tests both the pointer and the single hook before
// it calls.
std::atomic<const platform::WindowManagerHooks*> g_windowManager{nullptr};
}  // namespace

Registry& WindowRegistry() {
  static Registry* registry = new Registry;  // outlives every thread's exit
  return *registry;
}

namespace {

// Hook and context belong to one thread: what SetCreateHook stores is taken by the next
// CreateWindowEx on that same thread that gets as far as making its window.
thread_local platform::CreateHook t_createHook = nullptr;
thread_local void* t_createContext = nullptr;

// The high byte of each new handle's generation. With part 2, a slot whose count is 3 has
// generation 0x0203.
std::atomic<std::uint8_t> g_processPart{0};
std::atomic<const platform::RemoteWindowOps*> g_remoteOps{nullptr};

// A slot's generation: the process part above, a count of 1..255 below.
std::uint16_t NextGeneration(std::uint16_t generation) {
  // The count runs from 255 back to 1 and skips 0, so a used slot never has generation 0 and a
  // handle never has an empty upper half. With process part 1, 0x01FF is followed by 0x0101.
  auto count = static_cast<std::uint8_t>(generation & 0xFF);
  count = static_cast<std::uint8_t>(count == 0xFF ? 1 : count + 1);
  return static_cast<std::uint16_t>((g_processPart.load() << 8) | count);
}

// The generation fills the upper 16 bits and the slot's index the lower 16: index 5 with
// generation 0x0203 gives 0x02030005. SlotLocked takes the value apart the same way.
HWND MakeHandle(std::uint16_t index, std::uint16_t generation) {
  return reinterpret_cast<HWND>(static_cast<UINT_PTR>((static_cast<DWORD>(generation) << 16) | index));
}

}  // namespace

// Lower-cases ASCII letters only, whatever the locale, and leaves the bytes of multi-byte
// characters alone. Null gives an empty string, so callers that must tell null from empty test the
// pointer themselves.
std::string Lower(LPCSTR text) {
  std::string s = text ? text : "";
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The slot of a live window's handle, or null; the registry's mutex must
// be held.
static const Slot* SlotLocked(Registry& r, HWND hwnd) {
  UINT_PTR value = reinterpret_cast<UINT_PTR>(hwnd);
  // Handles use 32 bits, so a wider value cannot name a slot and is refused before the casts below
  // would cut it to one that might.
  if (value == 0 || value > 0xFFFFFFFFu) return nullptr;
  std::size_t index = value & 0xFFFF;
  auto generation = static_cast<std::uint16_t>(value >> 16);
  // Index 0 is never answered as a window, and the upper bound keeps a made-up handle from reading
  // past the slots.
  if (index == 0 || index >= r.slots.size()) return nullptr;
  const Slot& slot = r.slots[index];
  // The generation check tells a stale handle from the slot's present window. After slot 5 is
  // freed and used again, 0x00010005 no longer matches, because the slot's generation is now
  // 0x0002.
  if (slot.generation != generation || !slot.window) return nullptr;
  return &slot;
}

// The window of a handle, or null; the registry's mutex must be held.
std::shared_ptr<Window> LookupLocked(Registry& r, HWND hwnd) {
  const Slot* slot = SlotLocked(r, hwnd);
  return slot ? slot->window : nullptr;
}

namespace {

// The calling thread's last few lookups, good while no slot has changed
// since: then the registry answers as it did, and a hit takes neither its
// lock nor a write to memory it shares with other threads (beyond the
// window's own count, for a lookup that holds it). A freed window stays
// in no cache: an entry only watches it.
class LookupCache {
 public:
  ~LookupCache();
  struct Entry {
    HWND hwnd = nullptr;
    std::uint64_t changes = 0;
    std::weak_ptr<Window> window;
    bool live = false;
  };
  // The entry for hwnd while the slots are as they were when it was made.
  const Entry* Find(HWND hwnd, std::uint64_t changes) const {
    // An entry never filled has a null handle and count 0, so it can only match a null handle, for
    // which its "not live" is the right answer. Entries made at an older count stay in place but
    // no longer match.
    for (const Entry& e : m_entries)
      if (e.hwnd == hwnd && e.changes == changes) return &e;
    return nullptr;
  }
  // Overwrites the entries in turn, the oldest first. A null window is kept too, so repeated
  // questions about a dead handle are also answered without the lock.
  void Keep(HWND hwnd, std::uint64_t changes, const std::shared_ptr<Window>& window) {
    Entry& e = m_entries[m_next];
    m_next = (m_next + 1) % kEntries;
    e.hwnd = hwnd;
    e.changes = changes;
    e.window = window;
    e.live = window != nullptr;
  }

 private:
  static constexpr std::size_t kEntries = 4;
  Entry m_entries[kEntries];
  std::size_t m_next = 0;
};

thread_local LookupCache t_lookups;
// Set once the thread's cache is gone (at its exit, where destructors of
// objects with static lifetime may still look windows up).
thread_local bool t_lookupsGone = false;

// The flag is a plain bool with no destructor, so it can still be read after the cache itself is
// destroyed. LookupCached then goes straight to the registry.
LookupCache::~LookupCache() { t_lookupsGone = true; }
bool LookupsCached() { return !t_lookupsGone; }

// The registry's answer for hwnd through the calling thread's cache: the
// window (held) when wanted, and whether it is live.
bool LookupCached(HWND hwnd, std::shared_ptr<Window>* held) {
  Registry& r = WindowRegistry();
  const bool cached = LookupsCached();
  // Acquire pairs with the release in SlotsChanged: a thread that sees the new count also sees the
  // slot change made before it.
  const std::uint64_t changes = r.slotsChanged.load(std::memory_order_acquire);
  if (const LookupCache::Entry* e = cached ? t_lookups.Find(hwnd, changes) : nullptr) {
    if (!e->live) return false;
    if (!held) return true;
    // Live while the slots are unchanged; a window freed meanwhile is
    // asked of the registry itself.
    if ((*held = e->window.lock())) return true;
  }
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  std::shared_ptr<Window> window = LookupLocked(r, hwnd);
  // The count is read again under the mutex, because a slot may have changed between the first
  // read and the lock. Kept with the older count, the answer would merely never be found again;
  // the mutex already gives the ordering, so relaxed is enough.
  if (cached) t_lookups.Keep(hwnd, r.slotsChanged.load(std::memory_order_relaxed), window);
  const bool live = window != nullptr;
  if (held) *held = std::move(window);
  return live;
}

}  // namespace

// One step of the count makes every thread's cached lookups stale at once. It is needed wherever a
// handle starts or stops naming a window, as in CreateWindowEx and FreeSlot; a new style, parent
// or title needs none, since the cached entry refers to the same Window object.
static void SlotsChanged(Registry& r) { r.slotsChanged.fetch_add(1, std::memory_order_release); }

std::shared_ptr<Window> Lookup(HWND hwnd) {
  std::shared_ptr<Window> window;
  LookupCached(hwnd, &window);
  return window;
}

// The procedure is atomic and read without the registry's mutex, so SetWindowLongPtr may replace
// it at any moment. *proc is written only when a window is found.
std::shared_ptr<Window> LookupWithProc(HWND hwnd, WNDPROC* proc) {
  std::shared_ptr<Window> window = Lookup(hwnd);
  if (window) *proc = window->proc.load();
  return window;
}

std::shared_ptr<Window> LookupOrFail(HWND hwnd) {
  auto window = Lookup(hwnd);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

// Runs the procedure directly on the calling thread, with no queue involved. It must be called
// without the registry's mutex, since the procedure may look up windows, set texts or destroy
// windows, all of which can take it. A dead handle and a null procedure both answer 0, which
// CreateWindowEx reads as a refusal of WM_NCCREATE.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  // Held for the call: a window destroyed by its own procedure stays whole
  // until the procedure returns.
  auto window = LookupWithProc(hwnd, &proc);
  if (!window) return 0;
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

static std::uint16_t SlotIndex(HWND hwnd) { return static_cast<std::uint16_t>(reinterpret_cast<UINT_PTR>(hwnd) & 0xFFFF); }

namespace {

// Keeps the list sorted by slot index, which lets RemoveSlot find its entry by binary search.
void AddSlot(std::vector<std::uint16_t>& slots, std::uint16_t index) {
  slots.insert(std::lower_bound(slots.begin(), slots.end(), index), index);
}

void RemoveSlot(std::vector<std::uint16_t>& slots, std::uint16_t index) {
  auto at = std::lower_bound(slots.begin(), slots.end(), index);
  if (at != slots.end() && *at == index) slots.erase(at);
}

// A window freed meanwhile (its slot perhaps another's now) is in no index.
bool Placed(const Registry& r, const Window& w) {
  // Compares the object and not just the handle: a Window that someone still holds after its slot
  // was freed must not enter or leave an index on behalf of the slot's next window.
  const std::uint16_t index = SlotIndex(w.hwnd);
  return index < r.slots.size() && r.slots[index].window.get() == &w;
}

}  // namespace

// Files a window by its parent and, without WS_CHILD, in the unchilded list as well. Both keys
// come from the window's present fields, so whoever changes parent or style must call
// UnindexLocked first, change the field, then call this, all under one hold of the mutex.
void IndexLocked(Registry& r, const Window& w) {
  if (!Placed(r, w)) return;
  const std::uint16_t index = SlotIndex(w.hwnd);
  AddSlot(r.byParent[w.parent], index);
  if (!(w.style & WS_CHILD)) AddSlot(r.unchilded, index);
}

void UnindexLocked(Registry& r, const Window& w) {
  if (!Placed(r, w)) return;
  const std::uint16_t index = SlotIndex(w.hwnd);
  if (auto found = r.byParent.find(w.parent); found != r.byParent.end()) {
    RemoveSlot(found->second, index);
    // Empty lists are dropped, so byParent does not grow with every parent handle ever used.
    if (found->second.empty()) r.byParent.erase(found);
  }
  if (!(w.style & WS_CHILD)) RemoveSlot(r.unchilded, index);
}

// The registry's mutex must be held and hwnd must name a live window, as only its index is used
// here. Unindexing comes before the reset because Placed looks for the window in its slot. The new
// generation makes old handles fail from here on.
void FreeSlot(Registry& r, HWND hwnd) {
  std::size_t index = SlotIndex(hwnd);
  Slot& slot = r.slots[index];
  if (slot.window) UnindexLocked(r, *slot.window);
  slot.window.reset();
  slot.generation = NextGeneration(slot.generation);
  SlotsChanged(r);
  // Freed slots join at the back and CreateWindowEx takes from the front, so a slot rests as long
  // as possible before reuse. That delays the moment when its count of 255 generations comes round
  // and an old handle value appears again.
  r.freeSlots.push_back(static_cast<std::uint16_t>(index));
}

// The test runs under the registry's mutex for each live window in slot order, so it must not call
// anything that takes that mutex. The answer holds handles, not windows: any of them may be dead
// by the time the caller uses it.
std::vector<HWND> WindowsWhere(bool (*test)(const Window&, const void*), const void* arg) {
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  std::vector<HWND> found;
  for (const Slot& slot : r.slots)
    if (slot.window && test(*slot.window, arg)) found.push_back(slot.window->hwnd);
  return found;
}

// Cut to the buffer before a character's lead byte, never inside it.
void CopyText(const std::string& text, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return;
  // One byte is set aside for the terminator. For "aé" (3 bytes) and size 3, n starts at 2, where
  // the byte is the second half of "é"; the loop steps back to 1 and only "a" is copied.
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

LRESULT SendToOtherProcess(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto ops = g_remoteOps.load();
  bool handled = false;
  LRESULT result = ops ? ops->send(hwnd, message, wParam, lParam, &handled) : 0;
  // Clearing the last error lets a caller tell a handled message that answered 0 from one that
  // nobody handled.
  if (handled) SetLastError(ERROR_SUCCESS);
  return result;
}

}  // namespace platform::messages

namespace platform {

void SetWindowManagerHooks(const WindowManagerHooks* hooks) { messages::g_windowManager = hooks; }
const WindowManagerHooks* WindowManager() { return messages::g_windowManager.load(); }

}  // namespace platform

using namespace platform::messages;

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  // Classes are keyed by lower-cased name, so names differing only in ASCII case collide;
  // info.name keeps the spelling given.
  std::string key = Lower(wc->lpszClassName);
  if (r.classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  ClassInfo& info = r.classes[key];
  info.wc = *wc;
  info.name = wc->lpszClassName;
  info.menuName = wc->lpszMenuName ? wc->lpszMenuName : "";
  // The caller's strings need not outlive this call. The copied pointers are cleared, and
  // GetClassInfo points to the registry's own copies instead.
  info.wc.lpszClassName = nullptr;
  info.wc.lpszMenuName = nullptr;
  // Atoms are never handed out twice, also after UnregisterClass.
  if (r.nextClassAtom == 0) {
    // An atom counter of 0 means the numbers are used up. The entry was already added above, so it
    // is taken out again before the failure is reported.
    r.classes.erase(key);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  return r.nextClassAtom++;
}

// Windows already made are not touched: CreateWindowEx gave each its own copy of the class name,
// the procedure and the extra bytes.
BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  if (r.classes.erase(Lower(className)) == 0) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, LPWNDCLASS wc) {
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  auto it = r.classes.find(Lower(className));
  if (it == r.classes.end()) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  if (wc) {
    *wc = it->second.wc;
    // Both name pointers lead into the registry's own strings, so they hold only as long as the
    // class stays registered. The caller must not free them.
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

namespace {

// At creation the window works out its client area from its rectangle
// (WM_NCCALCSIZE with wParam FALSE).
void CalculateClient(HWND hwnd) {
  auto window = Lookup(hwnd);
  if (!window) return;
  RECT r;
  {
    std::lock_guard<platform::SpinMutex> lock(WindowRegistry().mutex);
    r = RECT{window->x, window->y, window->x + window->cx, window->y + window->cy};
  }
  // The procedure gets the window's rectangle and shrinks it in place. The old corner is kept,
  // because ClientInWindow needs it to turn the result into a position relative to the window. The
  // mutex is released around the call, so the procedure can use the registry.
  RECT origin = r;
  CallProc(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
  std::lock_guard<platform::SpinMutex> lock(WindowRegistry().mutex);
  window->client = ClientInWindow(r, origin.left, origin.top);
}

}  // namespace

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                    HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // HWND_MESSAGE is taken as no parent, so such a window is created and indexed like any other
  // parentless one.
  if (parent == HWND_MESSAGE) parent = nullptr;
  if (parent && !IsWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto window = std::make_shared<Window>();
  CurrentQueue();
  window->queue = t_state.queue;
  {
    Registry& r = WindowRegistry();
    std::lock_guard<platform::SpinMutex> lock(r.mutex);
    // The class is looked up before a slot is taken, so an unknown class leaves the slots as they
    // were.
    auto cls = r.classes.find(Lower(className));
    if (cls == r.classes.end()) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    std::uint16_t index;
    if (!r.freeSlots.empty()) {
      // The longest-freed slot is used first; the table grows only when none is free. It stops at
      // 65536 slots, since index 0xFFFF is the last that fits a handle's lower half.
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
    if (slot.generation == 0) slot.generation = NextGeneration(0);
    // Puts in the present process part and keeps the count, because the slot's generation may date
    // from before SetWindowProcessPart was called.
    slot.generation = static_cast<std::uint16_t>((g_processPart.load() << 8) | (slot.generation & 0xFF));
    window->hwnd = MakeHandle(index, slot.generation);
    window->className = cls->second.name;
    window->proc = cls->second.wc.lpfnWndProc;
    window->title = title ? title : "";
    // A window made visible is shown after WM_CREATE, as ShowWindow does.
    window->style = style & ~static_cast<DWORD>(WS_VISIBLE);
    window->exStyle = exStyle;
    window->parent = parent;
    window->menu = menu;
    window->instance = instance;
    window->extra.assign(static_cast<std::size_t>(std::max(0, cls->second.wc.cbWndExtra)), 0);
    // CW_USEDEFAULT becomes 0 for position and size alike, and negative sizes become 0. The
    // CREATESTRUCT below still carries the numbers as the caller gave them.
    window->x = x == CW_USEDEFAULT ? 0 : x;
    window->y = y == CW_USEDEFAULT ? 0 : y;
    window->cx = width == CW_USEDEFAULT ? 0 : std::max(0, width);
    window->cy = height == CW_USEDEFAULT ? 0 : std::max(0, height);
    window->z = ++r.topZ;
    window->client = DefaultClientLocked(*window);
    // From here the handle is live. The fields are filled in first, so no other thread can look up
    // a half-made window, and the count of slot changes moves last, within the same lock.
    slot.window = window;
    IndexLocked(r, *window);
    SlotsChanged(r);
  }
  HWND hwnd = window->hwnd;
  if (const platform::WindowManagerHooks* wm = platform::WindowManager(); wm && wm->created) wm->created(hwnd);
  if (auto hook = t_createHook) {
    // The hook serves one window. It is cleared before the call, so a window created inside the
    // hook does not run it again.
    t_createHook = nullptr;
    hook(hwnd, t_createContext);
  }
  // The style passed here still has WS_VISIBLE, unlike window->style, so the procedure can see
  // that the window will be shown.
  CREATESTRUCT cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), title, className,
                  exStyle};
  // WM_NCCREATE comes first and a 0 answer cancels the creation; the client area is then worked
  // out, so that WM_CREATE already finds it, and an answer of -1 there cancels too. Either way
  // DestroyWindow runs, so the procedure also gets WM_DESTROY and WM_NCDESTROY for a window it
  // refused.
  if (!CallProc(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  CalculateClient(hwnd);
  if (CallProc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // The procedure may have destroyed the window during WM_CREATE without answering -1. The same
  // can happen in WM_SIZE, WM_MOVE or ShowWindow, hence the further checks before showing and
  // returning.
  if (!IsWindow(hwnd)) return nullptr;
  RECT client{0, 0, 0, 0};
  GetClientRect(hwnd, &client);
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  POINT origin = ClientOrigin(hwnd);
  SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  if ((style & WS_VISIBLE) && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowEx(0, className, title, style, x, y, width, height, parent, menu, instance, param);
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT: {
      auto window = Lookup(hwnd);
      if (!window) return FALSE;
      std::lock_guard<platform::SpinMutex> lock(WindowRegistry().mutex);
      window->title = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      return TRUE;
    }
    case WM_GETTEXT: {
      auto window = Lookup(hwnd);
      if (!window) return 0;
      std::lock_guard<platform::SpinMutex> lock(WindowRegistry().mutex);
      // wParam is the buffer's size including the terminator; the answer below counts the bytes
      // copied without it.
      if (!lParam || wParam == 0) return 0;
      CopyText(window->title, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
      return static_cast<LRESULT>(std::strlen(reinterpret_cast<LPSTR>(lParam)));
    }
    case WM_NCCALCSIZE: {
      // The frame comes off here; the window manager takes its rows inside it.
      LRESULT result = DefaultPlacement(hwnd, message, wParam, lParam);
      if (const platform::WindowManagerHooks* wm = platform::WindowManager(); wm && wm->defWindowProc) {
        bool handled = false;
        // Unlike in the default case, the hook's result and its handled flag are not used here: it
        // only adjusts the rectangle behind lParam, and the answer stays that of DefaultPlacement.
        wm->defWindowProc(hwnd, message, wParam, lParam, &handled);
      }
      return result;
    }
    case WM_WINDOWPOSCHANGED:
    case WM_SHOWWINDOW:
      return DefaultPlacement(hwnd, message, wParam, lParam);
    case WM_GETTEXTLENGTH: {
      auto window = Lookup(hwnd);
      if (!window) return 0;
      std::lock_guard<platform::SpinMutex> lock(WindowRegistry().mutex);
      return static_cast<LRESULT>(window->title.size());
    }
    default:
      if (const platform::WindowManagerHooks* wm = platform::WindowManager(); wm && wm->defWindowProc) {
        bool handled = false;
        // The hook's answer counts only when it sets handled, as 0 is also a valid result.
        LRESULT result = wm->defWindowProc(hwnd, message, wParam, lParam, &handled);
        if (handled) return result;
      }
      return 0;
  }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// Only the thread that owns the window may destroy it. WM_DESTROY reaches the parent before its
// children are destroyed, WM_NCDESTROY after them, and the handle stays valid through both, since
// the slot is freed last.
BOOL DestroyWindow(HWND hwnd) {
  auto window = LookupOrFail(hwnd);
  if (!window) return FALSE;
  if (window->queue->threadId != CurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  {
    std::lock_guard<platform::SpinMutex> lock(WindowRegistry().mutex);
    // A call made while the window is already being destroyed, for instance from its own
    // WM_DESTROY handler, succeeds without sending the messages again.
    if (window->destroying) return TRUE;
    window->destroying = true;
  }
  CallProc(hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    Registry& r = WindowRegistry();
    std::lock_guard<platform::SpinMutex> lock(r.mutex);
    // The handles are copied first: destroying a child calls its procedure, which needs the mutex
    // free, and changes the very list walked here.
    ForEachWithParentLocked(r, hwnd, [&](const std::shared_ptr<Window>& w) { children.push_back(w->hwnd); });
  }
  for (HWND child : children) DestroyWindow(child);
  CallProc(hwnd, WM_NCDESTROY, 0, 0);
  if (const platform::WindowManagerHooks* wm = platform::WindowManager(); wm && wm->destroyed) wm->destroyed(hwnd);
  RemoveTimersOf(window->queue, hwnd);
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  // Checked again under the lock, because freeing a slot twice would put its index in the free
  // list twice and give two windows the same slot. The local window pointer outlives the lock, so
  // the Window is not destroyed while the mutex is held.
  if (LookupLocked(r, hwnd)) FreeSlot(r, hwnd);
  return TRUE;
}

// Asked for every message taken from a queue: the answer alone, with no
// hold on the window.
BOOL IsWindow(HWND hwnd) { return LookupCached(hwnd, nullptr) ? TRUE : FALSE; }

// Finds the first match in slot order, not in z-order, among windows without a live parent that
// are not being destroyed. A null class or title matches anything, and both compare without regard
// to ASCII case.
HWND FindWindow(LPCSTR className, LPCSTR title) {
  Registry& r = WindowRegistry();
  std::unique_lock<platform::SpinMutex> lock(r.mutex);
  std::string cls = Lower(className);
  std::string text = Lower(title);
  for (const Slot& slot : r.slots) {
    const auto& w = slot.window;
    if (!w || w->destroying || LookupLocked(r, w->parent)) continue;
    if (className && Lower(w->className.c_str()) != cls) continue;
    if (title && Lower(w->title.c_str()) != text) continue;
    return w->hwnd;
  }
  // The mutex is released before the other processes are asked, so this process's lookups do not
  // wait for their answer.
  lock.unlock();
  if (auto ops = g_remoteOps.load()) return ops->find(className, title);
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
  std::lock_guard<platform::SpinMutex> lock(WindowRegistry().mutex);
  return window->parent;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  Registry& r = WindowRegistry();
  // The mutex is held for the whole read, so the window cannot leave its slot meanwhile and a
  // plain pointer to it is enough.
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  const Slot* slot = SlotLocked(r, hwnd);
  if (!slot) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const Window* window = slot->window.get();
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->proc.load());
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(window->parent);
    case GWLP_ID: return reinterpret_cast<LONG_PTR>(window->menu);
    case GWL_STYLE: return static_cast<LONG_PTR>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(window->exStyle);
    case GWLP_USERDATA: return window->userData;
    default:
      break;
  }
  // The whole value must lie inside the extra bytes. With 8 extra bytes and an 8-byte LONG_PTR,
  // index 0 is accepted and index 4 refused. Negative indexes not named above fail here too.
  if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > window->extra.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LONG_PTR value;
  // Copied bytewise, since the caller's index need not be aligned for a LONG_PTR.
  std::memcpy(&value, window->extra.data() + index, sizeof value);
  return value;
}

// Answers the previous value, which may itself be 0, and success does not clear the last error.
// Values are stored directly: no message is sent and nothing is redrawn or moved.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  auto window = LookupOrFail(hwnd);
  if (!window) return 0;
  std::lock_guard<platform::SpinMutex> lock(WindowRegistry().mutex);
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(window->proc.exchange(reinterpret_cast<WNDPROC>(value)));
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(window->instance);
      window->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_HWNDPARENT: {
      // A window cannot become its own ancestor: the parent walks would
      // never end.
      HWND parent = reinterpret_cast<HWND>(value);
      Registry& r = WindowRegistry();
      // If A is B's parent, making B the parent of A walks from B to A, meets the window itself
      // and is refused. A null parent skips the walk and makes the window parentless.
      for (auto w = LookupLocked(r, parent); w; w = LookupLocked(r, w->parent))
        if (w == window) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return 0;
        }
      old = reinterpret_cast<LONG_PTR>(window->parent);
      UnindexLocked(r, *window);
      window->parent = parent;
      IndexLocked(r, *window);
      return old;
    }
    case GWLP_ID:
      old = reinterpret_cast<LONG_PTR>(window->menu);
      window->menu = reinterpret_cast<HMENU>(value);
      return old;
    case GWL_STYLE:
      old = static_cast<LONG_PTR>(window->style);
      // The unchilded list depends on WS_CHILD, so the window leaves it under its old style and is
      // filed again under the new one.
      UnindexLocked(WindowRegistry(), *window);
      window->style = static_cast<DWORD>(value);
      IndexLocked(WindowRegistry(), *window);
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

namespace {

// The 4 extra bytes at index, read or (with value) written; false when they
// lie outside the window's extra bytes.
bool ExtraLong(HWND hwnd, int index, LONG* old, const LONG* value) {
  auto window = LookupOrFail(hwnd);
  if (!window) return false;
  std::lock_guard<platform::SpinMutex> lock(WindowRegistry().mutex);
  // index must not be negative here; GetWindowLong and SetWindowLong send negative ones to the
  // pointer-sized calls. With 8 extra bytes, index 4 is the last that fits.
  if (static_cast<std::size_t>(index) + sizeof(LONG) > window->extra.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::memcpy(old, window->extra.data() + index, sizeof(LONG));
  if (value) std::memcpy(window->extra.data() + index, value, sizeof(LONG));
  return true;
}

}  // namespace

// Extra bytes are read and written 4 at a time, the named values as with
// the pointer-sized calls.
LONG GetWindowLong(HWND hwnd, int index) {
  if (index < 0) return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
  LONG old = 0;
  return ExtraLong(hwnd, index, &old, nullptr) ? old : 0;
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  if (index < 0) return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
  LONG old = 0;
  return ExtraLong(hwnd, index, &old, &value) ? old : 0;
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!LookupOrFail(hwnd)) return FALSE;
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

// A window of the calling thread is asked (WM_GETTEXT), so a control that
// keeps its own text answers; another thread's window is read directly, as
// Win32 does for windows of other processes, so that no thread waits for
// another's queue. Whatever the window answers, the copy stays inside the
// buffer and is terminated.
int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
  auto window = LookupOrFail(hwnd);
  if (!window || !buffer || size <= 0) return 0;
  if (window->queue->threadId == CurrentThreadId()) {
    buffer[0] = '\0';
    LRESULT got = SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer));
    // The procedure's answer is not relied on: for size 10, an answer of 50 becomes 9 and a
    // negative one 0, so the terminator lands inside the buffer.
    auto n = static_cast<int>(std::clamp<LRESULT>(got, 0, size - 1));
    buffer[n] = '\0';
    return static_cast<int>(std::strlen(buffer));
  }
  std::lock_guard<platform::SpinMutex> lock(WindowRegistry().mutex);
  CopyText(window->title, buffer, size);
  return static_cast<int>(std::strlen(buffer));
}

// The length is in bytes, not characters, so "aé" counts 3. As with GetWindowText, only a window
// of the calling thread is asked by message.
int GetWindowTextLength(HWND hwnd) {
  auto window = LookupOrFail(hwnd);
  if (!window) return 0;
  if (window->queue->threadId == CurrentThreadId())
    return static_cast<int>(std::max<LRESULT>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0), 0));
  std::lock_guard<platform::SpinMutex> lock(WindowRegistry().mutex);
  return static_cast<int>(window->title.size());
}

UINT RegisterWindowMessage(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  // The same name, whatever its ASCII case, gets the same number for as long as the process runs,
  // as no number is given back. The spelling first registered is the one kept in registeredNames.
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

// Formats and messages share one set of names and numbers, which is why GetClipboardFormatName
// also finds names registered as messages.
UINT RegisterClipboardFormat(LPCSTR name) { return RegisterWindowMessage(name); }

int GetClipboardFormatName(UINT format, LPSTR buffer, int size) {
  Registry& r = WindowRegistry();
  std::lock_guard<platform::SpinMutex> lock(r.mutex);
  auto it = r.registeredNames.find(format);
  if (it == r.registeredNames.end() || !buffer || size <= 0) {
    // An unknown format is reported ahead of an unusable buffer when both apply.
    SetLastError(it == r.registeredNames.end() ? ERROR_INVALID_PARAMETER : ERROR_INSUFFICIENT_BUFFER);
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  CopyText(it->second, buffer, size);
  return static_cast<int>(std::strlen(buffer));
}

// Polls the objects in short real-time steps: waits on objects and on the

namespace platform {

// Affects only generations made from now on. Handles of windows that already exist keep their part
// and stay valid.
void SetWindowProcessPart(std::uint8_t part) { g_processPart = part; }
std::uint8_t WindowProcessPart() { return g_processPart; }
void SetRemoteWindowOps(const RemoteWindowOps* ops) { g_remoteOps = ops; }

// A second call before the next window replaces the first, and a null hook cancels it. The context
// is only a pointer, so it must stay valid until the hook has run.
void SetCreateHook(CreateHook hook, void* context) {
  t_createHook = hook;
  t_createContext = context;
}

}  // namespace platform
