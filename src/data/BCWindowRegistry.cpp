/*
 * Keeps tables of windows by kind and key, and passes messages, activation and close requests to
 * them through the handle in each entry. Every registry joins a shared set when built, and one
 * hook on CWnd walks that set to fill in handles at creation and drop entries when windows go.
 * Lookups go through one linear search in table order, so the earliest entry wins among
 * duplicates. Entries leave either silently or with a posted close request, and the entry's
 * destructor decides which by its kind. A small pool also hands out unused window kind numbers.
 */
#include "data/BCWindowRegistry.h"

#include <mutex>
#include <unordered_set>

#include "data/BCContact.h"
#include "platform/afx/Afx.h"
#include "platform/kernel/WinMessages.h"

namespace {

// Every registry alive, so that a window's creation and end reach each.
struct Registries {
  // Held while the set changes and for the whole walk in OnWindowLife. It is not recursive, so
  // nothing run by that walk may build or destroy a registry, or create or destroy a listed
  // window.
  std::mutex mutex;
  std::unordered_set<BCWindowRegistry*> all;
};

// Built on first use, so that registries at namespace scope can join it whatever order the source
// files are initialised in.
Registries& AllRegistries() {
  static Registries* registries = new Registries;  // outlives the static registries
  return *registries;
}

}  // namespace

// Holds the dynamic kinds in use, each stored as an integer cast to a pointer; the pointers are
// never followed.
BCPtrVector g_DynamicWindowKinds;
BCWindowRegistry g_PendingRequests;

BCWindowEntry::BCWindowEntry(CWnd* window, int kind, int key, int neverExpires)
    : m_window(window), m_handle(window ? window->m_hWnd : nullptr), m_kind(kind), m_key(key) {
  // A zero stamp marks an entry that never expires.
  if (neverExpires) m_seconds = 0;
}

BCWindowEntry::~BCWindowEntry() {
  // Deleting an entry asks its window to close unless the kind was first set to WK_REMOVING. The
  // request is posted, not sent, so the window acts on it only after the entry is gone.
  if (m_kind != WK_REMOVING) PostToWindow(WM_CLOSE_DIALOG, 0, 0);
}

HWND BCWindowEntry::Handle() const { return m_handle; }

// An entry whose window was deleted before it was created, or destroyed,
// has left its registry; one whose window went behind its object's back
// holds a handle that is no window any more.
CWnd* BCWindowEntry::Window() const {
  // No handle means the window is not created yet, so there is nothing to test and the object
  // pointer is returned as it stands, null included.
  if (m_handle == nullptr) return m_window;
  return IsWindow(m_handle) ? m_window : nullptr;
}

void BCWindowEntry::Activate() {
  HWND hwnd = Handle();
  if (hwnd == nullptr) return;
  // A minimised window must be restored first, since activating it alone would leave it minimised.
  if (IsIconic(hwnd)) ShowWindow(hwnd, SW_SHOWNORMAL);
  SetActiveWindow(hwnd);
  BringWindowToTop(hwnd);
}

BOOL BCWindowEntry::PostToWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = Handle();
  // FALSE also covers a window not created yet: the message is dropped, not kept for later.
  return hwnd == nullptr ? FALSE : PostMessage(hwnd, message, wParam, lParam);
}

LRESULT BCWindowEntry::SendToWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = Handle();
  return hwnd == nullptr ? 0 : SendMessage(hwnd, message, wParam, lParam);
}

BCWindowRegistry::BCWindowRegistry() {
  // The static initialiser runs once per process, so the first registry built installs the hook
  // for all; the comma expression only gives it a value to store.
  static const bool hooked = (CWnd::SetListHook(&BCWindowRegistry::OnWindowLife), true);
  (void)hooked;
  Registries& registries = AllRegistries();
  std::lock_guard<std::mutex> lock(registries.mutex);
  registries.all.insert(this);
}

// Entries still held are discarded without close requests.
BCWindowRegistry::~BCWindowRegistry() {
  {
    // Leaving the set comes first, in its own scope, so the hook cannot reach this registry while
    // its entries are being deleted.
    Registries& registries = AllRegistries();
    std::lock_guard<std::mutex> lock(registries.mutex);
    registries.all.erase(this);
  }
  for (int i = GetCount() - 1; i >= 0; --i) {
    BCWindowEntry* entry = GetEntry(i);
    // Stops the destructor from posting a close request.
    entry->m_kind = WK_REMOVING;
    delete entry;
  }
  m_entries.FreeStorage();
}

// Called by CWnd for a window's creation (gone is false) and its end (gone is true). Several
// registries may list the same window, so each one is told.
void BCWindowRegistry::OnWindowLife(CWnd* window, bool gone) {
  Registries& registries = AllRegistries();
  std::lock_guard<std::mutex> lock(registries.mutex);
  for (BCWindowRegistry* registry : registries.all) {
    if (gone)
      registry->Forget(window);
    else
      registry->TakeHandle(window);
  }
}

// Covers entries added before their window was created. Every entry of the window is updated, as
// one window may be listed under several kinds or keys.
void BCWindowRegistry::TakeHandle(CWnd* window) {
  for (int i = 0; i < GetCount(); ++i)
    if (GetEntry(i)->m_window == window) GetEntry(i)->m_handle = window->m_hWnd;
}

// Compares the pointer only and posts nothing, so the window object is not touched while it is
// going away.
void BCWindowRegistry::Forget(CWnd* window) {
  for (int i = GetCount() - 1; i >= 0; --i)
    if (GetEntry(i)->m_window == window) RemoveSilently(i);
}

int BCWindowRegistry::GetCount() const { return m_entries.GetCount(); }

BCWindowEntry* BCWindowRegistry::GetEntry(int index) const {
  return static_cast<BCWindowEntry*>(m_entries.GetAt(index));
}

// Returns the lowest index that matches, or -1. A criterion whose flag is false is ignored, so
// callers pass 0 for it: FindFirst(0, 7, false, true) finds the first entry with key 7 of whatever
// kind.
int BCWindowRegistry::FindFirst(int kind, int key, bool matchKind, bool matchKey) const {
  for (int i = 0; i < GetCount(); ++i) {
    const BCWindowEntry* e = GetEntry(i);
    if ((!matchKind || e->m_kind == kind) && (!matchKey || e->m_key == key)) return i;
  }
  return -1;
}

void BCWindowRegistry::RemoveSilently(int index) {
  BCWindowEntry* entry = static_cast<BCWindowEntry*>(m_entries.RemoveAt(index));
  // Must be set before the delete, because the destructor reads it to decide whether to post
  // WM_CLOSE_DIALOG.
  entry->m_kind = WK_REMOVING;
  delete entry;
}

// The kind is left alone, so the destructor posts the close request. The entry is gone at once,
// though the window may live on until it handles the message.
void BCWindowRegistry::RemoveWithClose(int index) {
  delete static_cast<BCWindowEntry*>(m_entries.RemoveAt(index));
}

// Does not look for duplicates: the same window, kind or key may be added again, and single
// lookups then find the earlier entry.
int BCWindowRegistry::Add(CWnd* window, int kind, int key, int neverExpires) {
  if (window != nullptr) window->MarkListed();
  return m_entries.Add(new BCWindowEntry(window, kind, key, neverExpires));
}

CWnd* BCWindowRegistry::FindByKind(int kind) const {
  int i = IndexOfKind(kind);
  return i < 0 ? nullptr : GetEntry(i)->Window();
}

CWnd* BCWindowRegistry::FindByHandle(HWND handle) const {
  // A null handle matches nothing; otherwise it would match entries whose windows are not created
  // yet.
  for (int i = 0; handle != nullptr && i < GetCount(); ++i)
    if (GetEntry(i)->m_handle == handle) return GetEntry(i)->Window();
  return nullptr;
}

int BCWindowRegistry::IndexOfKind(int kind) const { return FindFirst(kind, 0, true, false); }
bool BCWindowRegistry::HasKind(int kind) const { return IndexOfKind(kind) >= 0; }
bool BCWindowRegistry::HasKey(int key) const { return FindFirst(0, key, false, true) >= 0; }
bool BCWindowRegistry::Contains(int kind, int key) const { return FindFirst(kind, key, true, true) >= 0; }

// 1 means an entry was found, even if its window has no handle yet and nothing was activated.
int BCWindowRegistry::ActivateKind(int kind) {
  int i = IndexOfKind(kind);
  if (i < 0) return 0;
  GetEntry(i)->Activate();
  return 1;
}

int BCWindowRegistry::ActivateEntry(int kind, int key) {
  int i = FindFirst(kind, key, true, true);
  if (i < 0) return 0;
  GetEntry(i)->Activate();
  return 1;
}

// The result tells whether an entry exists, not whether the message was posted.
int BCWindowRegistry::PostToKind(int kind, UINT message, WPARAM wParam, LPARAM lParam) {
  int i = IndexOfKind(kind);
  if (i < 0) return 0;
  GetEntry(i)->PostToWindow(message, wParam, lParam);
  return 1;
}

int BCWindowRegistry::SendToFirstKind(int kind, UINT message, WPARAM wParam, LPARAM lParam) {
  int i = IndexOfKind(kind);
  if (i < 0) return 0;
  GetEntry(i)->SendToWindow(message, wParam, lParam);
  return 1;
}

// Reaches all entries of the kind, unlike SendToFirstKind. A sent message runs the window's
// handler before returning, so the count and entry are fetched anew at each step instead of being
// kept across the call.
bool BCWindowRegistry::SendToKind(int kind, UINT message, WPARAM wParam, LPARAM lParam) {
  bool found = false;
  for (int i = 0; i < GetCount(); ++i) {
    if (GetEntry(i)->m_kind != kind) continue;
    GetEntry(i)->SendToWindow(message, wParam, lParam);
    found = true;
  }
  return found;
}

int BCWindowRegistry::PostTo(int kind, int key, UINT message, WPARAM wParam, LPARAM lParam) {
  int i = FindFirst(kind, key, true, true);
  if (i < 0) return 0;
  GetEntry(i)->PostToWindow(message, wParam, lParam);
  return 1;
}

int BCWindowRegistry::PostToFirstKey(int key, UINT message, WPARAM wParam, LPARAM lParam) {
  int i = FindFirst(0, key, false, true);
  if (i < 0) return 0;
  GetEntry(i)->PostToWindow(message, wParam, lParam);
  return 1;
}

void BCWindowRegistry::PostToKey(int key, UINT message, WPARAM wParam, LPARAM lParam) {
  for (int i = 0; i < GetCount(); ++i)
    if (GetEntry(i)->m_key == key) GetEntry(i)->PostToWindow(message, wParam, lParam);
}

void BCWindowRegistry::PostToAll(UINT message, WPARAM wParam, LPARAM lParam) {
  for (int i = 0; i < GetCount(); ++i) GetEntry(i)->PostToWindow(message, wParam, lParam);
}

void BCWindowRegistry::SendToAll(UINT message, WPARAM wParam, LPARAM lParam) {
  for (int i = 0; i < GetCount(); ++i) GetEntry(i)->SendToWindow(message, wParam, lParam);
}

void BCWindowRegistry::Restamp(int kind, int key) {
  int i = FindFirst(kind, key, true, true);
  if (i >= 0) GetEntry(i)->SetNow();
}

// Removes only the first entry of the kind, as DropKey does for a key; Drop removes every match.
void BCWindowRegistry::DropKind(int kind) {
  int i = IndexOfKind(kind);
  if (i >= 0) RemoveSilently(i);
}

void BCWindowRegistry::DropKey(int key) {
  int i = FindFirst(0, key, false, true);
  if (i >= 0) RemoveSilently(i);
}

void BCWindowRegistry::Drop(int kind, int key) {
  // Runs from the end so that a removal shifts only entries already checked: taking out index 2
  // moves index 3 into its place, and the loop goes on to 1.
  for (int i = GetCount() - 1; i >= 0; --i)
    if (GetEntry(i)->m_kind == kind && GetEntry(i)->m_key == key) RemoveSilently(i);
}

void BCWindowRegistry::Unregister(CWnd* window) {
  for (int i = GetCount() - 1; i >= 0; --i)
    if (GetEntry(i)->m_window == window) RemoveSilently(i);
}

void BCWindowRegistry::CloseKind(int kind) {
  int i = IndexOfKind(kind);
  if (i >= 0) RemoveWithClose(i);
}

void BCWindowRegistry::CloseWindowEntry(CWnd* window) {
  for (int i = 0; i < GetCount(); ++i) {
    // Only the first entry of the window is removed, so it gets one close request.
    if (GetEntry(i)->m_window != window) continue;
    RemoveWithClose(i);
    return;
  }
}

void BCWindowRegistry::CloseAllWithKey(int key) {
  for (int i = GetCount() - 1; i >= 0; --i)
    if (GetEntry(i)->m_key == key) RemoveWithClose(i);
}

void BCWindowRegistry::CloseAllExceptKind(int kind) {
  for (int i = GetCount() - 1; i >= 0; --i)
    if (GetEntry(i)->m_kind != kind) RemoveWithClose(i);
}

void BCWindowRegistry::Clear() {
  for (int i = GetCount() - 1; i >= 0; --i) RemoveSilently(i);
}

void BCWindowRegistry::DestroyAll() {
  // A window destroyed here may take others of the table with it (those it
  // owns), and those leave the table on their way: always the last entry.
  while (GetCount() > 0) {
    // The handle is copied out because the next step deletes the entry. Removing before destroying
    // also means the hook finds this entry already gone.
    HWND handle = GetEntry(GetCount() - 1)->m_handle;
    RemoveSilently(GetCount() - 1);
    if (handle != nullptr && IsWindow(handle)) DestroyWindow(handle);
  }
}

// Moves entries from last to first, so they arrive in the target in reverse order. A kind the
// target already has is closed instead, and this includes kinds moved a moment ago: of two source
// entries of one kind, the later moves and the earlier is closed.
void BCWindowRegistry::MoveEntriesTo(BCWindowRegistry& target, MoveCallback callback, void* datum) {
  for (int i = GetCount() - 1; i >= 0; --i) {
    BCWindowEntry* entry = GetEntry(i);
    if (entry->m_kind == WK_REMOVING || target.HasKind(entry->m_kind)) {
      RemoveWithClose(i);
      continue;
    }
    // Runs while the entry is still in this registry; the window passed is null if it no longer
    // lives.
    if (callback != nullptr) callback(entry->Window(), datum);
    // The entry object itself changes hands, keeping its time stamp, and must not be deleted here.
    m_entries.RemoveAt(i);
    target.m_entries.Add(entry);
  }
}

static int IndexOfDynamicKind(int kind) {
  for (int i = g_DynamicWindowKinds.GetCount() - 1; i >= 0; --i)
    if (static_cast<int>(reinterpret_cast<INT_PTR>(g_DynamicWindowKinds.GetAt(i))) == kind) return i;
  return -1;
}

// Hands out the lowest free number from WK_DYNAMIC_FIRST up. With 2060 and 2061 in use it returns
// 2062; once 2060 is released, the next call returns 2060 again.
int AllocWindowKind() {
  int n = WK_DYNAMIC_FIRST;
  while (IndexOfDynamicKind(n) >= 0) ++n;
  g_DynamicWindowKinds.Add(reinterpret_cast<void*>(static_cast<INT_PTR>(n)));
  return n;
}

// A kind not in the pool is ignored, so releasing twice does no harm unless the number was handed
// out again in between.
void ReleaseWindowKind(int kind) {
  int i = IndexOfDynamicKind(kind);
  if (i >= 0) g_DynamicWindowKinds.RemoveAt(i);
}

void CloseDynamicWindow(BCContact* user, int kind) {
  // The entry goes before the number is released, so a new window cannot be given this kind while
  // the old entry still holds it. Without a user only the number is released.
  if (user != nullptr) user->m_windows.CloseKind(kind);
  ReleaseWindowKind(kind);
}
