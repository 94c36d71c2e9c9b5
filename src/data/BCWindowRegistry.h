#pragma once
// The open-window registry: a list of windows (or windows waiting for a
// request's answer) by kind and key, each stamped with the time it was made.
// One per user record, the pending-request table g_PendingRequests, the
// floating-window table and the pages of a wizard. Also the pool of dynamic
// window kinds handed to windows of which several may be open at once.
//
// A registry holds windows it does not own. Each entry keeps its window's
// handle, taken when the window is created if it was added before, and is
// resolved through it, so that an entry reaches a window only while the
// window lives; a window leaves every registry that lists it when it is
// destroyed (or its object deleted before it had a window).
#include "data/BCPtrVector.h"
#include "data/BCTime.h"
#include "platform/kernel/WinTypes.h"

class CWnd;

#define WM_CLOSE_DIALOG (WM_USER + 69)

constexpr int KEY_NONE = -1000;
constexpr int WK_REMOVING = -1001;
constexpr int WK_DYNAMIC_FIRST = 2060;

class BCWindowEntry : public BCTime {
 public:
  BCWindowEntry(CWnd* window, int kind, int key, int neverExpires);
  ~BCWindowEntry() override;

  void Activate();
  BOOL PostToWindow(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT SendToWindow(UINT message, WPARAM wParam, LPARAM lParam);
  // The handle messages go to: the window's, once it has one; it reaches
  // nothing once the window is gone (the window object is not touched).
  HWND Handle() const;
  // The window while it lives (also before it is created), else null.
  CWnd* Window() const;

  // The window object, kept to know the entry by; reached only through
  // Window().
  CWnd* m_window;
  // The window's handle, from its creation on: it stays safe to test after
  // the window is gone.
  HWND m_handle;
  int m_kind;
  int m_key;
};

class BCWindowRegistry {
 public:
  BCWindowRegistry();
  virtual ~BCWindowRegistry();
  BCWindowRegistry(const BCWindowRegistry&) = delete;
  BCWindowRegistry& operator=(const BCWindowRegistry&) = delete;

  int Add(CWnd* window, int kind, int key, int neverExpires);
  CWnd* FindByKind(int kind) const;
  // The live window of an entry that has this handle, else null.
  CWnd* FindByHandle(HWND handle) const;
  int IndexOfKind(int kind) const;
  bool HasKind(int kind) const;
  bool HasKey(int key) const;
  bool Contains(int kind, int key) const;
  int ActivateKind(int kind);
  int ActivateEntry(int kind, int key);
  int PostToKind(int kind, UINT message, WPARAM wParam, LPARAM lParam);
  int SendToFirstKind(int kind, UINT message, WPARAM wParam, LPARAM lParam);
  bool SendToKind(int kind, UINT message, WPARAM wParam, LPARAM lParam);
  int PostTo(int kind, int key, UINT message, WPARAM wParam, LPARAM lParam);
  int PostToFirstKey(int key, UINT message, WPARAM wParam, LPARAM lParam);
  void PostToKey(int key, UINT message, WPARAM wParam, LPARAM lParam);
  void PostToAll(UINT message, WPARAM wParam, LPARAM lParam);
  void SendToAll(UINT message, WPARAM wParam, LPARAM lParam);
  void Restamp(int kind, int key);
  void DropKind(int kind);
  void DropKey(int key);
  void Drop(int kind, int key);
  void Unregister(CWnd* window);
  void CloseKind(int kind);
  void CloseWindowEntry(CWnd* window);
  void CloseAllWithKey(int key);
  void CloseAllExceptKind(int kind);
  void Clear();
  // Forgets every entry and destroys each window still alive, by the handle
  // it had when added, without close requests. A table never deletes a
  // window: one that deletes itself does so when destroyed.
  void DestroyAll();
  typedef void (*MoveCallback)(CWnd* window, void* datum);
  void MoveEntriesTo(BCWindowRegistry& target, MoveCallback callback, void* datum);

  int GetCount() const;
  BCWindowEntry* GetEntry(int index) const;

 private:
  // What every registry does when a window it may list is created or gone.
  static void OnWindowLife(CWnd* window, bool gone);
  void TakeHandle(CWnd* window);
  void Forget(CWnd* window);

  int FindFirst(int kind, int key, bool matchKind, bool matchKey) const;
  void RemoveSilently(int index);
  void RemoveWithClose(int index);

  BCPtrVector m_entries;
};

extern BCPtrVector g_DynamicWindowKinds;
extern BCWindowRegistry g_PendingRequests;

int AllocWindowKind();
void ReleaseWindowKind(int kind);
class BCContact;
void CloseDynamicWindow(BCContact* user, int kind);
