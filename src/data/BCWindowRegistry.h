#pragma once
// The open-window registry: a list of windows (or windows waiting for a
// request's answer) by kind and key, each stamped with the time it was made.
// One per user record, the pending-request table g_PendingRequests, the
// floating-window table and the pages of a wizard. Also the pool of dynamic
// window kinds handed to windows of which several may be open at once.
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
  // The handle messages go to: the one the window had when added, which
  // reaches nothing once the window is gone (the window is not touched).
  HWND Handle() const;

  CWnd* m_window;
  // The window's handle when the entry was made: it stays safe to test after
  // the window is gone.
  HWND m_handle;
  int m_kind;
  int m_key;
};

class BCWindowRegistry {
 public:
  BCWindowRegistry() = default;
  virtual ~BCWindowRegistry();
  BCWindowRegistry(const BCWindowRegistry&) = delete;
  BCWindowRegistry& operator=(const BCWindowRegistry&) = delete;

  int Add(CWnd* window, int kind, int key, int neverExpires);
  CWnd* FindByKind(int kind) const;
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
