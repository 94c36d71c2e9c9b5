#pragma once
// The child dialogs of a chat window: the base that passes the focus back
// to the chat input, a member pane's name bar (name, menu, freeze, clear)
// and the own pane's bar.
#include "platform/afx/AfxDialog.h"

class BCChatParticipant;

class BCChatChildDialog : public CDialog {
 public:
  BCChatChildDialog(UINT templateId, BCChatParticipant* participant, HWND relay)
      : CDialog(templateId), m_participant(participant), m_relay(relay) {}

  BOOL CreateChild(CWnd* parent);
  virtual void ShowFocusOn() {}
  virtual void ShowFocusOff() {}
  virtual bool IsMenuOpen() const { return false; }
  // Lays the controls out for that width.
  virtual void Arrange(int) {}
  void FocusInput();
  // The height of the bar as its template lays it out.
  int GetHeight() const;

 protected:
  void OnOK() override {}
  void OnCancel() override {}

  BCChatParticipant* m_participant;
  HWND m_relay;
};

class BCChatNameBar : public BCChatChildDialog {
 public:
  BCChatNameBar(BCChatParticipant* participant, HWND relay);
  BOOL OnInitDialog() override;
  void ShowFocusOn() override;
  void ShowFocusOff() override;
  bool IsMenuOpen() const override { return m_menuOpen; }
  // The name first, the buttons at the right end: a narrow pane keeps the
  // name readable.
  void Arrange(int width) override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OpenMenu();


  bool m_menuOpen = false;
};

class BCChatOwnBar : public BCChatChildDialog {
 public:
  BCChatOwnBar(BCChatParticipant* participant, HWND relay);
  BOOL OnInitDialog() override;
};
