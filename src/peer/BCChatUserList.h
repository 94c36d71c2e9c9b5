#pragma once
// BCChatUserList: the IRC layout's list of the session and its members,
// each drawn in its text colour on the session's back colour, members
// without focus in italic underlined.
#include "platform/afx/AfxControls.h"
#include "platform/afx/AfxGdi.h"

class BCChatParticipant;
class BCChatSession;

constexpr UINT IDC_CHAT_USER_LIST = 10;
constexpr int CHAT_USER_ROW_HEIGHT = 20;

class BCChatUserList : public CListBox {
 public:
  BCChatUserList(BCChatSession* session, HWND relay);
  ~BCChatUserList() override;

  BOOL CreateList(CWnd* parent);
  void Add(BCChatParticipant* p);
  int Find(const BCChatParticipant* p) const;
  void Remove(const BCChatParticipant* p);
  void RedrawEntry(const BCChatParticipant* p);
  void SetBackColour(COLORREF colour);

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OpenMenuAt(POINT client);

  BCChatSession* m_session;
  HWND m_relay;
  CBrush m_brush;
  CFont m_awayFont;
};
