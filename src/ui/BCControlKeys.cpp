/*
 * Recognises Shift+F10 and converts the pointer's screen position into the client coordinates that
 * the posted WM_RBUTTONDOWN must carry in its lParam.
 */
#include "ui/BCControlKeys.h"

#include "platform/menu/MenuBar.h"
#include "platform/wm/WinWindowManager.h"

bool KeyCounts(int vk) { return GetAsyncKeyState(vk) != 0; }

bool PostShiftF10Click(CWnd* wnd, UINT vk) {
  if (vk != VK_F10 || !KeyCounts(VK_SHIFT)) return false;
  POINT at{};
  GetCursorPos(&at);
  ScreenToClient(wnd->m_hWnd, &at);
  wnd->PostMessage(WM_RBUTTONDOWN, MK_SHIFT, MAKELPARAM(at.x, at.y));
  return true;
}
