/*
 * Carries out the steps the launchers share: find an open window, or register, create and show a
 * new one, and report the outcome. A launcher calls ActivateOpen first and OpenMade only if that
 * finds nothing, since OpenMade itself does not look for duplicates. The owner helpers supply the
 * registry and turn an index into an owner.
 */
#include "core/seams/BCLaunch.h"

#include "core/BCController.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "platform/afx/AfxWnd.h"
#include "platform/wm/WinWindowManager.h"

namespace {

void Show(HWND hwnd, BCLaunchShow show) {
  switch (show) {
    case BCLaunchShow::TemplateVisible: break;
    case BCLaunchShow::Show: ShowWindow(hwnd, SW_SHOW); break;
    case BCLaunchShow::ShowAndRaise:
      ShowWindow(hwnd, SW_SHOW);
      BringWindowToTop(hwnd);
      break;
    case BCLaunchShow::ShowThenForeground:
      ShowWindow(hwnd, SW_SHOW);
      SetForegroundWindow(hwnd);
      break;
    case BCLaunchShow::ForegroundThenShow:
      SetForegroundWindow(hwnd);
      ShowWindow(hwnd, SW_SHOW);
      break;
    case BCLaunchShow::MinimizedInactive: {
      // The focus is noted before showing and given back afterwards; IsWindow is asked because
      // that window may have gone meanwhile.
      HWND focus = GetFocus();
      ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
      if (focus && IsWindow(focus)) SetFocus(focus);
      break;
    }
  }
}

}  // namespace

namespace launch {

bool ActivateOpen(BCWindowRegistry& registry, const BCLaunchRow& row) {
  // Without a key any window of the kind will do; with one, only the entry of that kind and key.
  return (row.key == KEY_NONE ? registry.ActivateKind(row.kind) : registry.ActivateEntry(row.kind, row.key)) != 0;
}

int OpenMade(BCWindowRegistry* registry, const BCLaunchRow& row, CWnd* window) {
  if (!window) return row.quietWithoutMaker ? 0 : least::Say(0, "%s not opened", row.what);
  // Registered before creation, so code that runs while the window is being made already finds it;
  // a failure must therefore take the entry out again.
  if (registry) registry->Add(window, row.kind, row.key, 0);
  // CreateModeless takes the object over: one that could not be made is
  // gone when it answers FALSE.
  const BCUiDialogOps& ui = UiDialogOps();
  if (!ui.CreateModeless || !ui.CreateModeless(window, row.templateId)) {
    if (registry) registry->Unregister(window);
    return least::Say(0, "%s not opened: window %u not made", row.what, row.templateId);
  }
  Show(window->m_hWnd, row.show);
  // Said also where it shows: without a display nothing else tells of it.
  return least::Say(1, "%s opened", row.what);
}

BCWindowRegistry* OwnerWindows() { return g_CurrentOwner ? &g_CurrentOwner->m_windows : nullptr; }

int NoOwner(const char* what) { return least::Say(0, "%s not opened: no owner", what); }

BCOwner* OwnerAt(int i) {
  // Both ends are checked, so with two owners only 0 and 1 give one and every other index gives
  // null.
  return i >= 0 && i < g_Owners.GetCount() ? static_cast<BCOwner*>(g_Owners.GetAt(i)) : nullptr;
}

}  // namespace launch
