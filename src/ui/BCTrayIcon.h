#pragma once
// BCTrayIcon: the program's picture in the desktop's tray, with its tip,
// and what its clicks do. It remembers the icon it shows, so that the
// first picture adds the icon and the next ones change it.
#include "platform/kernel/WinTypes.h"
#include "platform/shell/WinShell.h"

constexpr UINT WM_TRAY_NOTIFY = WM_USER + 31;  // wParam icon id, lParam mouse message
constexpr UINT kTrayIconId = 12345;
// Posted to the bound window on a double click.
constexpr UINT kTrayDoubleClickCommand = 106;

class BCTrayIcon {
 public:
  explicit BCTrayIcon(UINT id);
  virtual ~BCTrayIcon();
  BCTrayIcon(const BCTrayIcon&) = delete;
  BCTrayIcon& operator=(const BCTrayIcon&) = delete;

  // The window that hears the clicks (null for none) and its message.
  void Bind(HWND window, UINT message);
  // Shows the picture with the tip (null keeps the tip); a null picture
  // removes the icon. The tip keeps at most 63 bytes, cut between
  // characters. Answers what the shell answered (1 when nothing was to do).
  BOOL SetIcon(HICON icon, const char* tip);
  // The same from the resources: the icon and the tip's string (0 for none).
  BOOL SetIconFromResource(UINT iconId, UINT tipId);
  // A click on the icon: a double click brings the window forward and
  // posts command 106 to it; the menu click brings it forward and posts
  // WM_CONTEXTMENU to it at the pointer (wParam the window), for the menu
  // that the window chooses. Answers 1 when taken.
  virtual LRESULT OnTrayNotify(WPARAM id, LPARAM mouse);

  HICON GetIcon() const { return m_data.hIcon; }
  const char* GetTip() const { return m_data.szTip; }

 private:
  NOTIFYICONDATA m_data;
};
