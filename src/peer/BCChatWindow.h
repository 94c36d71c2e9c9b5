#pragma once
// BCChatWindow: one chat's top-level window. It owns the chat session,
// listens on a port of its own for members' links, turns its links'
// reports into changes of the member and pending lists, lays the members'
// panes out in one of four layouts and offers the chat's menu.
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "net/BCConnectionManagerWnd.h"
#include "peer/BCChatDialogList.h"
#include "peer/BCChatSession.h"

class BCChatHandshake;
class BCChatInputPane;
class BCChatOutputPane;
class BCChatPane;
class BCChatStatusDialog;
class BCChatToolbar;
class BCChatKickDialog;
class BCChatUserList;
class BCModelessDialog;
class BCPaneGrid;
class BCSplitterWnd;

constexpr int CHAT_PANE_LIMIT = 6;
constexpr UINT CHAT_SWEEP_TIMER = 1;

class BCChatWindow : public BCConnectionManagerWnd {
 public:
  // Takes the settings; the key path is copied.
  BCChatWindow(HWND relay, BCConnectionSettings* settings, const char* ownerKeyPath);
  ~BCChatWindow() override;

  // The window at 10, 10, 500 by 400 with the menu (taken).
  BOOL CreateChat(HMENU menu);

  BCListenSocket* CreateListener(UINT message, HWND window) override;
  void PrepareSocket(BCTcpSocket* connection) override;

  // Takes the address: 1 when the link started, 0 when not (the host stays
  // pending as failed).
  int ConnectToHost(BCPeerAddress* host);
  int ConnectToListed(int state);
  void PromoteToConnection(BCChatParticipant* p);
  void ShowStatusDialog(int minimised);
  void SwitchLayout(DWORD state);

  BCChatSession* GetSession() const { return m_session.get(); }
  BCChatStatusDialog* GetStatusDialog() const { return m_status; }
  BCChatToolbar* GetToolbar() const { return m_toolbar.get(); }
  BCChatKickDialog* GetKickDialog() const { return m_kick; }
  void OpenKickDialog();
  bool IsPaneLayout() const { return !m_session->InIrcLayout(); }
  BCChatOutputPane* GetOutputPane() const { return m_output; }
  BCChatUserList* GetUserList() const { return m_users.get(); }
  BCPaneGrid* GetPaneGrid() const { return m_grid.get(); }
  int GetCloseCount() const { return m_closeCount; }
  const BCChatDialogList& Notices() const { return m_notices; }
  // Whether a participant is one of this window's (its lists or its
  // accepted links).
  bool Holds(const BCChatParticipant* p) const;
  // The menu item's state as WM_INITMENU leaves it.
  void UpdateMenu(HMENU menu);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg void OnInitMenu(CMenu* menu);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnLinkEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnVoteFor(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnVoteAgainst(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnVoteRequest(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCloseWindow(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetHeight(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStyleReminder(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStyleDialog(WPARAM wParam, LPARAM lParam);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  BCChatHandshake* StartHandshake(BCChatParticipant* p, int state);
  void DropLink(BCChatParticipant* p);
  void DeleteParticipant(BCChatParticipant* p);
  void SocketClosed(BCChatParticipant* p, WPARAM code);
  void NewParticipant(BCChatParticipant* p);
  void Enter(BCChatParticipant* p);
  void Leave(BCChatParticipant* p);
  void LastUserLeft();
  void MoveToPending(BCChatParticipant* p);
  void Kicked(BCChatVoteResult* result);
  void NotKicked(BCChatVoteResult* result);
  void YouWereKicked(LPARAM counts);
  // A modal notice kept under the keys: IDOK, IDCANCEL or 0 when closed.
  INT_PTR Notice(const char* text, const char* caption, bool twoButtons, DWORD first, DWORD second);
  void NoticeReturned();
  void UserLeftText(char* text);

  void BuildPaneLayout(DWORD state);
  BCChatPane* AddMemberPane(BCChatParticipant* p);
  void BuildIrcLayout();
  void SwitchToIrc();
  void SwitchToPanes(DWORD state);
  void DestroyIrcLayout();
  void StoreListWidth();
  void Layout();
  int ToolbarTop() const;
  void ShowChatStyleChoice();
  void ApplyPlace();
  void FocusBack(HWND previous);

  void SaveBufferCommand();
  void LogCommand();
  void PasteCommand();
  void FontCommand();
  void ColourCommand(bool back);

  HWND m_relay;
  std::unique_ptr<BCChatSession> m_session;
  std::vector<BCChatParticipant*> m_accepting;
  BCChatDialogList m_notices;
  int m_closeCount = 0;
  bool m_closing = false;
  bool m_kicked = false;
  int m_inputHeight = 0;
  std::unique_ptr<BCPaneGrid> m_grid;
  BCSplitterWnd* m_splitter = nullptr;
  BCChatOutputPane* m_output = nullptr;
  BCChatInputPane* m_input = nullptr;
  std::unique_ptr<BCChatUserList> m_users;
  std::unique_ptr<BCChatToolbar> m_toolbar;
  int m_toolbarHeight = 0;
  BCChatKickDialog* m_kick = nullptr;
  BCChatStatusDialog* m_status = nullptr;
  BCModelessDialog* m_styleDialog = nullptr;
  long m_startTime = 0;
  // Kick questions that members asked this one: (requester, target).
  std::set<std::pair<DWORD, DWORD>> m_asked;

  DECLARE_MESSAGE_MAP()
};

// The window of a session, or null.
BCChatWindow* ChatWindowOf(const BCChatSession* session);
