#pragma once
// BCMainWnd: the main window, the receiver of the log-in replies and the
// owner of the 500 ms timer that drives the periodic work, with its hidden
// relay window (child 10) that receives what the network threads and the
// client windows post to the user interface.
//
// Until the dialog platform brings its template, it is a plain hidden
// window: its lists, caption and status keep their state (for tests) and
// caption and status changes are printed on standard error. It installs the
// main window's operations for the controller (core/BCCoreOps.h) and owns
// the tray icon (BCTrayIcon), whose picture and tip the core sets; the
// icon's menu click comes back as WM_CONTEXTMENU from the window itself.
#include <string>
#include <vector>

#include "platform/afx/AfxWnd.h"
#include "ui/BCTrayIcon.h"

class BCContact;
class BCMainWnd;

#ifndef WM_QUERYENDSESSION
#define WM_QUERYENDSESSION 0x0011
#endif
#ifndef WM_ENDSESSION
#define WM_ENDSESSION 0x0016
#endif

constexpr UINT_PTR kMainTimerId = 12345;
constexpr UINT kMainTimerMs = 500;
constexpr UINT kRelayWindowId = 10;
constexpr UINT kShowRunningCommand = 113;

class BCMainRelayWnd : public CWnd {
 public:
  BCContact* m_participant = nullptr;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  afx_msg LRESULT OnClientRegistry(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCoreQuery(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPeerEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSessionEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMailCheckResult(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()
};

class BCMainWnd : public CWnd {
 public:
  BCMainWnd();
  ~BCMainWnd() override;

  // Makes the window hidden, with its relay window, and installs the main
  // window's operations. FALSE when a window cannot be made.
  BOOL CreateMain();

  void AddContact(BCContact* contact);
  void RemoveContact(BCContact* contact);
  void ChangeContactKind(BCContact* contact, int newKind);
  void RebuildLists();
  void ShowStatus(int code);
  void SetCaption(const char* text);
  void RestorePlacement(int minimize);
  void SaveWindowState();
  void ExitProgram();
  void StartTimer();
  // The tray icon shows the picture with the tip.
  void SetTrayIcon(HICON icon, int number, const char* tip);
  // Shown without activation and raised above the other windows.
  void BringToFront();
  BCTrayIcon* GetTrayIcon() const { return m_tray; }
  // A contact with a new event goes first in the lists (group order comes
  // with the list boxes).
  void MoveContactToTop(BCContact* contact);
  HWND GetRelayWindow() const { return m_relay ? m_relay->m_hWnd : nullptr; }
  BCMainRelayWnd* GetRelay() const { return m_relay; }

  // What the commands act on and ask of the window.
  // The selected contact of the current tab list; null when no contact
  // row is selected (nothing, a separator or a button row).
  BCContact* GetSelectedContact();
  // The owner when the owner list's row is selected, else null.
  BCContact* GetSelectedOwner();
  // The screen rectangle of the selected row of the current tab list
  // (ownerList 0) or of the owner list (1); FALSE when none is selected.
  BOOL GetSelectionScreenRect(RECT* rect, int ownerList);
  // Renames the selected contact in place in the current list.
  void StartRename();
  // The main menu at the menu button (command 1109).
  void ShowMainMenu();
  // Auto-hide and always-on-top flip; the edge stays (61429, 61430).
  void FlipAutoHide();
  void FlipAlwaysOnTop();

  // State kept for tests.
  std::vector<BCContact*> m_allList;
  std::vector<BCContact*> m_onlineList;
  std::vector<BCContact*> m_ownerList;
  int m_modalCounter = 0;
  int m_status = -1;
  int m_listMode = 1;
  int m_sorted = 1;
  int m_addFriendHeight = 0;
  int m_minimized = 0;
  UINT_PTR m_timer = 0;
  int m_ticks = 0;
  int m_exited = 0;
  // -- presence, timers and the tray (notify) --
  BCContact* m_selected = nullptr;
  int m_trayIcon = -1;
  int m_trayChanges = 0;
  // The tray's menu requests and where the last one was (the popup menus
  // open there: the status menu in simple mode, else the window menu).
  int m_trayMenuRequests = 0;
  POINT m_trayMenuAt{};
  UINT_PTR m_statusButtonTimer = 0;
  int m_listTimerPosts = 0;

  afx_msg void OnClose();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnAskOwnerPassword(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPeerEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSessionEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnConnectionEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAutoSleep(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMailCheckReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnQueryEndSession(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnContextMenu(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOpenFloatingContact(WPARAM wParam, LPARAM lParam);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Enter opens the selected contact; every other command goes to the
  // command table (ui/BCMainCommands.h), then the class library's routing.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg LRESULT OnEndSession(WPARAM wParam, LPARAM lParam);

 protected:
  void PostNcDestroy() override;

 private:
  // The main timer's work while an owner is current, in its fixed order.
  void RunPeriodicWork();

  BCMainRelayWnd* m_relay = nullptr;
  BCTrayIcon* m_tray = nullptr;

  DECLARE_MESSAGE_MAP()
};

// The one main window while it exists.
BCMainWnd* GetMainWindow();
// Its handle, safe to read from any thread; null when there is none.
HWND GetMainWindowHandle();
