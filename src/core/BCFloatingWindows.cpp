/*
 * Opens, tracks and closes floating windows. A window is noted in two places, the table
 * g_FloatingWindows and the m_floatingWindow pointer of the owner's or contact's record, and the
 * two must be kept in step. ShowFloatingWindow fills both; CloseFloatingWindow and
 * CloseUserFloatingWindow clear them on request, and ForgetFloatingWindow does so when a window is
 * being destroyed.
 */
#include "core/BCFloatingWindows.h"

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCNotify.h"
#include "core/seams/BCFloatingSeam.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCMainWindowSeam.h"
#include "data/BCContact.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCWindowRegistry.h"
#include "platform/afx/AfxWnd.h"

namespace {

constexpr int kFloatingWidth = 50;
constexpr int kFloatingHeight = 22;
constexpr int kOnlineListChanged = 2;

// Lives on the heap and deletes itself in PostNcDestroy, so its pointer must not be used once the
// window is destroyed. It stores the picture number but draws nothing itself.
class BCFloatingStandIn : public CWnd {
 public:
  int m_icon = -1;

  afx_msg void OnClose() { CloseFloatingWindow(this, 0); }
  afx_msg void OnDestroy() {
    ForgetFloatingWindow(this);
    CWnd::OnDestroy();
  }
  afx_msg LRESULT OnCloseDialog(WPARAM, LPARAM) {
    if (m_hWnd) DestroyWindow();
    return 0;
  }
  afx_msg LRESULT OnSetState(WPARAM icon, LPARAM) {
    m_icon = static_cast<int>(icon);
    return 1;
  }

 protected:
  void PostNcDestroy() override { delete this; }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BCFloatingStandIn, CWnd)
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_CLOSE_DIALOG, OnCloseDialog)
  ON_MESSAGE(WM_POPUP_SET_STATE, OnSetState)
END_MESSAGE_MAP()

// The record that remembers the floating window of that UIN.
BCContact* RecordOf(DWORD uin) {
  if (g_CurrentOwner && g_CurrentOwner->m_number == uin) return g_CurrentOwner;
  return FindListedContact(uin);
}

// Clears the remembered window; a contact's tells the on-line list's
// watchers. True when one was set.
bool Forget(BCContact* record, bool notice) {
  if (!record || !record->m_floatingWindow) return false;
  record->m_floatingWindow = nullptr;
  if (notice && record != g_CurrentOwner) NotifyOnlineListChange(kOnlineListChanged);
  return true;
}

bool KeyCovers(int key, int wanted) { return key == FLOATING_ALL || key == wanted; }

// Clears the record that remembers the window, if the table holds it.
bool ForgetRecordOf(CWnd* window) {
  for (int i = 0; i < g_FloatingWindows.GetCount(); ++i) {
    BCWindowEntry* entry = g_FloatingWindows.GetEntry(i);
    if (entry->m_window != window) continue;
    // The entry's kind is the UIN, which leads back to the record. The result is true even when
    // the record is gone or was cleared before, since it tells whether the table held the window.
    Forget(RecordOf(static_cast<DWORD>(entry->m_kind)), true);
    return true;
  }
  return false;
}

}  // namespace

void PostToFloatingWindows(UINT message, WPARAM wParam, LPARAM lParam, int key) {
  if (key == FLOATING_ALL)
    g_FloatingWindows.PostToAll(message, wParam, lParam);
  else
    g_FloatingWindows.PostToKey(key, message, wParam, lParam);
}

void CloseFloatingWindow(CWnd* window, int key) {
  if (window) {
    // Must come before the entry is closed, because the record is found through the table entry.
    ForgetRecordOf(window);
    g_FloatingWindows.CloseWindowEntry(window);
  } else {
    if (KeyCovers(key, FLOATING_OWNER)) Forget(g_CurrentOwner, false);
    if (KeyCovers(key, FLOATING_CONTACTS)) {
      bool any = false;
      // The |= does not short-circuit, so Forget runs for every contact, and one notice after the
      // loop covers them all.
      for (int i = 0; i < g_Contacts.GetCount(); ++i) any |= Forget(static_cast<BCContact*>(g_Contacts.GetAt(i)), false);
      if (any) NotifyOnlineListChange(kOnlineListChanged);
    }
    if (KeyCovers(key, FLOATING_CONTACTS)) g_FloatingWindows.CloseAllWithKey(FLOATING_CONTACTS);
    if (KeyCovers(key, FLOATING_OWNER)) g_FloatingWindows.CloseAllWithKey(FLOATING_OWNER);
  }
  UpdateFloatingActivityState();
}

void CloseUserFloatingWindow(DWORD uin) {
  g_FloatingWindows.CloseKind(static_cast<int>(uin));
  Forget(RecordOf(uin), true);
}

void ForgetFloatingWindow(CWnd* window) {
  // A window that is no longer in the table stops here, so it is not unregistered a second time.
  if (!window || !ForgetRecordOf(window)) return;
  g_FloatingWindows.Unregister(window);
  UpdateFloatingActivityState();
}

int HasFloatingWindow(DWORD uin) { return g_FloatingWindows.HasKind(static_cast<int>(uin)) ? 1 : 0; }

void UpdateFloatingActivityState() {
  if (!g_CurrentOwner) return;
  // Uses the table's present count, so callers change the table before they call this.
  bool active = g_FloatingWindows.GetCount() > 0 || mainwnd::IsVisible();
  g_CurrentOwner->SetActivityState(active ? 1 : 255, 0);
}

void ShowFloatingWindow(DWORD uin, int x, int y) {
  BCOwner* owner = g_CurrentOwner;
  // One window per UIN: a second request for the same number is ignored.
  if (!owner || HasFloatingWindow(uin)) return;
  CWnd* parent = g_HiddenTopWindow ? g_HiddenTopWindow : g_MainWnd;
  if (uin == owner->m_number) {
    CWnd* window = OpenFloatingWindow(owner, CurrentTrayIcon(), x, y, parent);
    if (!window) return;
    g_FloatingWindows.Add(window, static_cast<int>(uin), FLOATING_OWNER, 1);
    owner->m_floatingWindow = window;
    return;
  }
  BCContact* contact = FindListedContact(uin);
  if (!contact) return;
  int kind = contact->GetListKind();
  // Contacts of other list kinds, such as those still awaiting authorization, get no window.
  if (kind != KIND_LISTED_ONLINE && kind != KIND_LISTED_OFFLINE) return;
  CWnd* window = OpenFloatingWindow(contact, -1, x, y, parent);
  if (!window) return;
  g_FloatingWindows.Add(window, static_cast<int>(uin), FLOATING_CONTACTS, 1);
  contact->m_floatingWindow = window;
  if (kind == KIND_LISTED_ONLINE) NotifyOnlineListChange(kOnlineListChanged);
}

namespace floating {

CWnd* MakeStandInWindow(int icon, int x, int y, CWnd* parent) {
  auto* window = new BCFloatingStandIn;
  window->m_icon = icon;
  // The given point is the centre: (100, 50) puts the top left corner at 100 - 25 = 75 and 50 - 11
  // = 39.
  if (!window->CreateEx(0, nullptr, "", WS_POPUP, x - kFloatingWidth / 2, y - kFloatingHeight / 2, kFloatingWidth,
                        kFloatingHeight, parent ? parent->m_hWnd : nullptr, nullptr)) {
    delete window;
    return nullptr;
  }
  return window;
}

}  // namespace floating
