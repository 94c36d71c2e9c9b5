#pragma once
// The chat's panes: a child window with a text control and, in the pane
// layouts, a name bar across its top. A member pane shows one member as he
// types; the own pane is the local user's input; the IRC layout's output
// pane shows everyone's completed lines and its input pane the own line.
#include "peer/BCChatOutputView.h"
#include "peer/BCChatPaneLink.h"
#include "platform/afx/AfxWnd.h"

class BCChatChildDialog;
class BCChatSession;
class BCChatUserList;

class BCChatPane : public CWnd, public BCChatPaneLink {
 public:
  BCChatPane(BCChatParticipant* participant, HWND relay);
  ~BCChatPane() override;

  BOOL CreatePane(CWnd* parent, UINT id);

  virtual BCChatChildDialog* CreateNameBar(HWND relay);
  virtual BCChatOutputView* CreateTextControl() = 0;

  void PutChar(BCChatParticipant* who, BYTE byte) override;
  void PutText(BCChatParticipant* who, const char* text) override;
  void SetTextColour(BCChatParticipant* who, COLORREF colour) override;
  void SetFontHeight(BCChatParticipant* who, int points) override;
  void SetEffects(BCChatParticipant* who, DWORD effects) override;
  void SetFont(BCChatParticipant* who, const char* face, BYTE charset, BYTE pitch) override;
  void ApplyStyleAtCaret(BCChatParticipant* who, const BCChatStyle& style) override;
  void SetBackColour(BCChatParticipant* who, COLORREF colour) override;
  void ApplyStyleToAll(BCChatParticipant* who, const BCChatStyle& style) override;
  void ScrollToEnd(BCChatParticipant* who) override;
  void SetFocusOff(BCChatParticipant* who) override;
  void SetFocusOn(BCChatParticipant* who) override;
  void NewLine(BCChatParticipant* who) override;
  void Backspace(BCChatParticipant* who) override;
  void WriteName(const char* name) override;
  void AppendText(const char* text) override;
  void Clear(BCChatParticipant* who) override;
  void FocusText() override;

  void ShowNameBar();
  BCChatOutputView* GetTextControl() const { return m_text; }
  BCChatParticipant* GetParticipant() const { return m_participant; }
  BCChatChildDialog* GetNameBar() const { return m_nameBar; }

 protected:
  // Changes a part of the format of what comes next at the end.
  void SetAtEnd(DWORD mask, const CHARFORMAT& values);
  void Layout();
  bool BarShown() const;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // A pane deletes itself with its window, as the grid destroys it.
  void PostNcDestroy() override { delete this; }

  BCChatParticipant* m_participant;
  HWND m_relay;
  BCChatChildDialog* m_nameBar = nullptr;
  int m_nameBarHeight = 0;
  BCChatOutputView* m_text = nullptr;

  DECLARE_MESSAGE_MAP()
};

class BCChatMemberPane : public BCChatPane {
 public:
  using BCChatPane::BCChatPane;
  BCChatOutputView* CreateTextControl() override;
};

class BCChatOwnPane : public BCChatPane {
 public:
  BCChatOwnPane(BCChatSession* session, HWND relay);
  BCChatChildDialog* CreateNameBar(HWND relay) override;
  BCChatOutputView* CreateTextControl() override;

 private:
  BCChatSession* m_session;
};

// Everyone's completed lines, in each one's style, beside the user list.
class BCChatOutputPane : public BCChatPane {
 public:
  explicit BCChatOutputPane(BCChatSession* session);
  BCChatChildDialog* CreateNameBar(HWND) override { return nullptr; }
  BCChatOutputView* CreateTextControl() override;
  void SetUserList(BCChatUserList* list) { m_users = list; }

  void PutChar(BCChatParticipant*, BYTE) override {}
  void PutText(BCChatParticipant*, const char*) override {}
  void SetFontHeight(BCChatParticipant*, int) override {}
  void SetEffects(BCChatParticipant*, DWORD) override {}
  void SetFont(BCChatParticipant*, const char*, BYTE, BYTE) override {}
  void Backspace(BCChatParticipant*) override {}
  void SetTextColour(BCChatParticipant* who, COLORREF colour) override;
  void SetFocusOff(BCChatParticipant* who) override;
  void SetFocusOn(BCChatParticipant* who) override;
  void SetBackColour(BCChatParticipant* who, COLORREF colour) override;
  void ApplyStyleToAll(BCChatParticipant* who, const BCChatStyle& style) override;
  void NewLine(BCChatParticipant* who) override;
  void WriteName(const char* name) override;
  // A whole line of the transcript, in the writer's effective style.
  void ShowLine(BCChatParticipant* who, const char* name, const char* text);

 private:
  void Redraw(BCChatParticipant* who);

  BCChatSession* m_session;
  BCChatUserList* m_users = nullptr;
};

// The IRC layout's input line.
class BCChatInputPane : public BCChatPane {
 public:
  BCChatInputPane(BCChatSession* session, HWND chatWindow);
  BCChatChildDialog* CreateNameBar(HWND) override { return nullptr; }
  BCChatOutputView* CreateTextControl() override;
  void SetFontHeight(BCChatParticipant* who, int points) override;
  void AppendText(const char* text) override;

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  BCChatSession* m_session;
  HWND m_chatWindow;
};
