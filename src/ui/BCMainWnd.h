#pragma once
// BCMainWnd: the contact-list window the user sees while the client runs
// (template 111), docking to a screen edge or floating as an app bar. It
// shows the owner's contacts in a tab container ("All" and "Online"), the
// owner himself in a one-row list below, the add/find strip, the menu
// button and the status button. It owns the 500 ms timer that drives the
// periodic work, installs the main window's operations for the controller
// (core/seams/BCMainWindowSeam.h), and owns the hidden relay window (child
// 10) that receives what the network threads and the client windows post to
// the user interface.
#include <memory>

#include "platform/afx/AfxControlsEx.h"
#include "ui/BCAnimatedButton.h"
#include "ui/BCAppBarDialog.h"
#include "ui/BCButtons.h"
#include "ui/BCContactTabWnd.h"

class BCContact;
class BCContactListBox;
class BCListItem;
class BCMainWnd;
class BCMenuButton;

#ifndef WM_QUERYENDSESSION
#define WM_QUERYENDSESSION 0x0011
#endif
#ifndef WM_ENDSESSION
#define WM_ENDSESSION 0x0016
#endif

// Posted to the relay window by the chat windows: a participant's menu
// (lParam the participant's block, wParam the screen point it opens at)
// and an invitation to chat (wParam the port, lParam the UIN).
#ifndef WM_CONTACT_POPUP_MENU
#define WM_CONTACT_POPUP_MENU (WM_USER + 10)
#endif
// Posted by the relay window to itself when a participant's menu closes:
// the record is forgotten unless the menu's command already took it.
#define WM_PARTICIPANT_MENU_CLOSED (WM_USER + 460)
#ifndef WM_INVITE_TO_CHAT
#define WM_INVITE_TO_CHAT (WM_USER + 12)
#endif

constexpr UINT_PTR kMainTimerId = 12345;
constexpr UINT kMainTimerMs = 500;
constexpr UINT kRelayWindowId = 10;
constexpr UINT kShowRunningCommand = 113;
// The status button's tick when the tray's picture did not change.
constexpr UINT_PTR kPlainTimerTick = kMainTimerId + 1;
// The bottom reserve below the tab container, besides the ads band, and
// the add/find strip's share of it when shown.
constexpr int kBottomReserve = 52;
constexpr int kAddFriendStrip = 20;
constexpr int kOwnerListHeight = 23;
// The menu button plays its once-through pictures for this many runs in
// advanced mode before it loops.
constexpr int kMenuCounterRuns = 19;

class BCMainRelayWnd : public CWnd {
 public:
  ~BCMainRelayWnd() override;

  // The chat participant whose menu is open or whose command is due; the
  // record stays registered with this window so the purge keeps it.
  BCContact* m_participant = nullptr;
  // The participant is forgotten (his menu closed without a command).
  void ForgetParticipant();

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  afx_msg LRESULT OnClientRegistry(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCoreQuery(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnContactPopupMenu(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnInviteToChat(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPeerEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSessionEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMailCheckResult(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCloseRelay(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnParticipantMenuClosed(WPARAM wParam, LPARAM lParam);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void KeepParticipant(BCContact* record);

  DECLARE_MESSAGE_MAP()
};

class BCMainWnd : public BCAppBarDialog {
 public:
  BCMainWnd();
  ~BCMainWnd() override;

  // Makes the window from its template, hidden, with its relay window and
  // controls, and installs the main window's operations. FALSE when the
  // window cannot be made.
  BOOL CreateMain();

  // -- what the core asks of the window --
  void AddContact(BCContact* contact);
  void RemoveContact(BCContact* contact);
  void ChangeContactKind(BCContact* contact, int newKind);
  void MoveContactToTop(BCContact* contact);
  void SelectContact(BCContact* contact);
  void RefreshContact(BCContact* contact);
  void RepaintList();
  void RebuildLists();
  void SetListsSorted(int sorted);
  void SetListMode(int mode);
  void ShowAddFriendItems(int remove);
  void UpdateModeItems();
  void ShowStatus(int code);
  void SetCaption(const char* text);
  void ApplyAutoHide();
  void RestorePlacement(int minimize);
  int LoadWindowState();
  void SaveWindowState();
  void ExitProgram();
  void StartTimer();
  void ResetMenuButton();
  // The tray icon shows the picture with the tip (number: the picture's
  // shared-icon index).
  using BCAppBarDialog::SetTrayIcon;
  void SetTrayIcon(HICON icon, int number, const char* tip);
  HWND GetRelayWindow() const { return m_relay ? m_relay->m_hWnd : nullptr; }
  BCMainRelayWnd* GetRelay() const { return m_relay.get(); }
  int IsMinimizedSaved() const { return m_minimized; }

  // -- what the commands act on and ask of the window --
  // The selected contact of the current tab list; null when no contact
  // row is selected (nothing, a separator or a button row).
  BCContact* GetSelectedContact();
  // Whether the contact has a row in the "All" list or the owner list.
  bool IsListed(const BCContact* contact) const;
  // The owner when the owner list's row is selected, else null.
  BCContact* GetSelectedOwner();
  // The screen rectangle of the selected row of the current tab list
  // (ownerList 0) or of the owner list (1); FALSE when none is selected.
  BOOL GetSelectionScreenRect(RECT* rect, int ownerList);
  // Renames the selected contact in place in the current list.
  void StartRename();
  // The main menu at the menu button (command 1109).
  void ShowMainMenu();
  // Where the main menu opens for the menu button's screen rectangle.
  static POINT MainMenuPoint(const RECT& button, int novice);
  // Auto-hide and always-on-top flip; the edge stays (ID_AUTO_HIDE, ID_ALWAYS_ON_TOP).
  void FlipAutoHide();
  void FlipAlwaysOnTop();

  // -- the parts, for the commands and for inspection --
  BCContactTabWnd& GetTabs() { return m_tabs; }
  BCContactListBox* GetAllList() const { return m_allList; }
  BCContactListBox* GetOnlineList() const { return m_onlineList; }
  BCContactListBox* GetOwnerList() const { return m_ownerList.get(); }
  BCContactListBox* GetCurrentList() const { return m_tabs.GetCurrentList(); }
  BCMenuButton* GetStatusButton() const { return m_statusButton.get(); }
  BCAnimatedButton& GetMenuButton() { return m_menuButton; }
  BCToggleButton& GetAddFindButton() { return m_addFind; }
  int GetBottomReserve() const { return m_bottomReserve; }
  int GetAddFriendHeight() const { return m_addFriendHeight; }
  int GetAdsHeight() const { return m_adsHeight; }
  int GetStatusCode() const { return m_statusCode; }

  int m_modalCounter = 0;
  UINT_PTR m_timer = 0;
  int m_ticks = 0;
  int m_exited = 0;
  // The tray's picture as last set, and how often it changed.
  int m_trayIcon = -1;
  int m_trayChanges = 0;
  // The tray's menu requests and where the last one was (the popup menus
  // open there: the status menu in simple mode, else the window menu).
  int m_trayMenuRequests = 0;
  POINT m_trayMenuAt{};
  // The tick id last posted to the status button, and how many ticks went
  // to the lists.
  UINT_PTR m_statusButtonTimer = 0;
  int m_listTimerPosts = 0;

  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnEdgeChanged(int dragging, int edge) override;

  afx_msg void OnClose();
  afx_msg LRESULT OnMainTimer(WPARAM id, LPARAM lParam);
  afx_msg LRESULT OnSizeMain(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMinMaxInfo(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnInitMenuMain(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowMain(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSysColorChangeMain(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDisplayChangeMain(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetCursorMain(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnClearOtherSelection(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowWorkMode(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMciNotify(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnAskOwnerPassword(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPeerEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSessionEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnConnectionEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAutoSleep(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMailCheckReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnQueryEndSession(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTrayNotifyMain(WPARAM wParam, LPARAM lParam);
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
  // Lays the controls out again for the present client size.
  void Relayout();
  void Layout(int width, int height);
  void AddListRows();
  void MeasureMargins();
  BOOL MakeOwnerList();
  void MakeStatusButton();
  void MakeToolTips();
  // The first-use placement: floating at the right edge, on top.
  void PlaceFirstTime();
  bool InOnlineList(const BCContact* contact) const;
  // Fills a tip request of the status button's tool; false for another tool.
  bool OnStatusTipText(NMHDR* header);
  // Redraws the item's row in the current list while the window shows.
  void RefreshRow(BCListItem* item);

  std::unique_ptr<BCMainRelayWnd> m_relay;
  int m_left = 0;
  int m_top = 0;
  int m_right = 0;
  int m_bottomReserve = 0;
  std::unique_ptr<BCMenuButton> m_statusButton;
  BCContactTabWnd m_tabs;
  BCContactListBox* m_allList = nullptr;
  BCContactListBox* m_onlineList = nullptr;
  std::unique_ptr<BCContactListBox> m_ownerList;
  int m_addFriendHeight = 0;
  int m_adsHeight = 0;
  int m_minimized = 0;
  int m_firstModeUpdate = 1;
  int m_statusCode = -1;
  BCAnimatedButton m_menuButton;
  BCToggleButton m_addFind;
  CToolTipCtrl m_tips;
  HWND m_cursorWindow = nullptr;

  DECLARE_MESSAGE_MAP()
};

// The one main window while it exists.
BCMainWnd* GetMainWindow();
// Its handle, safe to read from any thread; null when there is none.
HWND GetMainWindowHandle();
