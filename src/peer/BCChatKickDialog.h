#pragma once
// BCChatKickDialog: the vote to remove a participant. The owner picks one;
// every other member is asked; the answers are counted (the requester and
// the target count one each way from the start) until all are in or 60
// seconds have passed, and the result goes to every member.
#include <set>
#include <string>

#include "peer/BCChatDialogs.h"

class BCChatSession;

constexpr UINT CHAT_KICK_TIMER = 1233;
constexpr UINT CHAT_KICK_WAIT_MS = 60000;

class BCChatKickDialog : public BCModelessDialog {
 public:
  BCChatKickDialog(BCChatSession* session, CWnd* chatWindow);

  BOOL OnInitDialog() override;
  void VoteFor(DWORD voter, DWORD target);
  void VoteAgainst(DWORD voter, DWORD target);
  void DropVoter(DWORD uin);
  // Asks the confirmation and, on OK, starts the vote against the user.
  void Start(DWORD target);

  DWORD Target() const { return m_target; }
  int For() const { return m_for; }
  int Against() const { return m_against; }
  int Left() const { return static_cast<int>(m_waiting.size()); }
  bool Decided() const { return m_decided; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void PostNcDestroy() override;
  void Count(DWORD voter, DWORD target, int* counter);
  void Decide(bool force);
  void ShowCounts();
  // A modal notice; true for OK. A close request meanwhile is kept.
  bool Ask(const std::string& text, const char* caption);
  void CloseWhenFree();

  BCChatSession* m_session;
  CWnd* m_chatWindow;
  std::set<DWORD> m_waiting;
  BCModelessDialog* m_notice = nullptr;
  DWORD m_target = 0;
  DWORD m_confirming = 0;
  int m_for = 1;
  int m_against = 1;
  bool m_decided = false;
  bool m_closeAsked = false;
  bool m_started = false;
};
