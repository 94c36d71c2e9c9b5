#pragma once
// The chat's small dialogs on one base: BCModelessDialog (a template dialog
// that runs modal or modeless and closes on WM_CLOSE_WINDOW), the status
// dialog of a chat whose first link comes up, the notice, the last-user
// dialog and the layout choice.
#include <string>

#include "platform/afx/AfxDialog.h"

class BCChatSession;

class BCModelessDialog : public CDialog {
 public:
  BCModelessDialog(UINT templateId, HICON icon, CWnd* parent);

  INT_PTR DoModal() override;
  BOOL CreateFromResource(CWnd* parent);
  BOOL OnInitDialog() override;
  bool IsModal() const { return m_modal; }
  bool IsClosing() const { return m_closing; }

 protected:
  void OnOK() override { Close(); }
  void OnCancel() override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void PostNcDestroy() override;
  void Close();

  HICON m_icon;
  CWnd* m_parent;
  bool m_modal = false;
  bool m_closing = false;
};

// Shows "Getting Chat Info." once the window reports that the chat has no
// members yet; tells the window when the user closes it.
class BCChatStatusDialog : public BCModelessDialog {
 public:
  explicit BCChatStatusDialog(CWnd* chatWindow);
  void ShowText(const char* text);
  bool m_told = true;  // false once the window forgot it: nothing is told

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnCancel() override;
};

class BCChatNoticeDialog : public BCModelessDialog {
 public:
  BCChatNoticeDialog(const char* text, const char* caption, bool twoButtons, CWnd* parent);
  BOOL OnInitDialog() override;

 protected:
  void OnOK() override;
  void OnCancel() override;

  std::string m_text;
  std::string m_caption;
  bool m_twoButtons;
};

// "Last user has left the chat": IDOK (1) is "Save Buffer".
class BCChatLastUserDialog : public BCModelessDialog {
 public:
  explicit BCChatLastUserDialog(CWnd* parent);

 protected:
  void OnOK() override { EndDialog(IDOK); }
};

class BCChatStyleDialog : public BCModelessDialog {
 public:
  BCChatStyleDialog(BCChatSession* session, CWnd* parent);
  BOOL OnInitDialog() override;
  int m_choice = -1;  // 0 IRC, 1 split, -1 none

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void Choose(int choice);

  BCChatSession* m_session;
};
