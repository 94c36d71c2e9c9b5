/*
 * Keeps one tray icon in step with a single NOTIFYICONDATA: SetIcon chooses between adding,
 * changing and removing by the icon that structure still holds. Bind belongs before the first
 * SetIcon, because the callback message reaches the shell only with such a call. OnTrayNotify then
 * turns the shell's reports for this id into messages posted to the bound window.
 */
#include "ui/BCTrayIcon.h"

#include <cstring>

#include "data/BCUtil.h"
#include "platform/afx/AfxThread.h"
#include "platform/kernel/WinMessages.h"
#include "platform/res/WinResourceLoad.h"
#include "platform/res/WinResources.h"
#include "platform/wm/WinWindowManager.h"

BCTrayIcon::BCTrayIcon(UINT id) {
  std::memset(&m_data, 0, sizeof m_data);
  m_data.cbSize = 88;
  m_data.uID = id;
}

BCTrayIcon::~BCTrayIcon() { SetIconFromResource(0, 0); }

void BCTrayIcon::Bind(HWND window, UINT message) {
  m_data.hWnd = window;
  m_data.uCallbackMessage = message;
}

BOOL BCTrayIcon::SetIcon(HICON icon, const char* tip) {
  DWORD action;
  m_data.uFlags = 0;
  if (icon) {
    action = m_data.hIcon ? NIM_MODIFY : NIM_ADD;
    m_data.uFlags |= NIF_ICON;
  } else if (!m_data.hIcon) {
    return TRUE;
  } else {
    action = NIM_DELETE;
  }
  m_data.hIcon = icon;
  if (tip) CopyTextCut(m_data.szTip, sizeof m_data.szTip, tip);
  // The tip buffer outlives the call, so a null tip sends the kept text again.
  if (m_data.szTip[0]) m_data.uFlags |= NIF_TIP;
  if (m_data.uCallbackMessage && m_data.hWnd) m_data.uFlags |= NIF_MESSAGE;
  BOOL result = Shell_NotifyIcon(action, &m_data);
  // After a refused call the icon counts as not shown, so the next picture goes out with NIM_ADD,
  // not NIM_MODIFY.
  if (action == NIM_DELETE || !result) m_data.hIcon = nullptr;
  return result;
}

BOOL BCTrayIcon::SetIconFromResource(UINT iconId, UINT tipId) {
  HICON icon = iconId ? LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(iconId)) : nullptr;
  char tip[64] = "";
  if (tipId) LoadString(AfxGetResourceHandle(), tipId, tip, sizeof tip);
  return SetIcon(icon, tipId ? tip : nullptr);
}

LRESULT BCTrayIcon::OnTrayNotify(WPARAM id, LPARAM mouse) {
  if (id != m_data.uID) return 0;
  HWND window = m_data.hWnd;
  if (mouse == WM_LBUTTONDBLCLK) {
    SetForegroundWindow(window);
    PostMessage(window, WM_COMMAND, kTrayDoubleClickCommand, 0);
    return 1;
  }
  if (mouse == WM_RBUTTONUP) {
    SetForegroundWindow(window);
    POINT at{};
    GetCursorPos(&at);
    PostMessage(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(at.x, at.y));
    return 1;
  }
  return 0;
}
