/*
 * Gives a combo box its own handling of dialog keys and a single text value. PreTranslateMessage
 * offers each WM_KEYDOWN to HandleKey before normal processing, and a key taken there goes no
 * further. GetText and SetText prefer a list entry and fall back to the edit field.
 */
#include "ui/BCTabComboBox.h"

#include <cstring>

#include "platform/dlg/WinDialogs.h"
#include "platform/wm/WinWindowManager.h"

int BCTabComboBox::GetText(char* buffer, int size) const {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  int chosen = GetCurSel();
  if (chosen >= 0) GetLBText(chosen, buffer, size);
  else GetWindowText(buffer, size);
  return static_cast<int>(std::strlen(buffer));
}

void BCTabComboBox::SetText(const char* text, int exact) {
  if (!text) text = "";
  int found = exact ? FindStringExact(-1, text) : FindString(-1, text);
  SetCurSel(found);
  // Comes after SetCurSel, because selecting -1 clears the edit field.
  if (found < 0) SetWindowText(text);
}

bool BCTabComboBox::HandleKey(UINT vk) {
  CWnd* parent = GetParent();
  if (!parent) return false;
  switch (vk) {
    case VK_TAB:
      ::SetFocus(GetNextDlgTabItem(parent->m_hWnd, m_hWnd, FALSE));
      return true;
    case VK_RETURN:
      ::SetFocus(parent->m_hWnd);
      return true;
    case VK_ESCAPE:
      parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(m_hWnd), CBN_SELENDCANCEL),
                          reinterpret_cast<LPARAM>(m_hWnd));
      return true;
    case VK_UP:
    case VK_DOWN:
      // With Alt or Ctrl held, or the list already open, the arrows keep their usual combo box
      // behaviour.
      if (GetKeyState(VK_MENU) < 0 || GetKeyState(VK_CONTROL) < 0 || GetDroppedState()) return false;
      ShowDropDown(TRUE);
      return true;
    default: return false;
  }
}

BOOL BCTabComboBox::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && HandleKey(static_cast<UINT>(msg->wParam))) return TRUE;
  return CComboBox::PreTranslateMessage(msg);
}
