/*
 * Runs the chat's small dialogs on one base, which picks the way to end them from m_modal. A modal
 * dialog ends with EndDialog and hands a result to its caller; a modeless one is destroyed and
 * deletes itself once its window is gone. WM_CLOSE and WM_CLOSE_WINDOW both lead to Close, and
 * m_closing records which of them came last. The layout dialog writes its choice to the session
 * before it ends.
 */
#include "peer/BCChatDialogs.h"

#include "peer/BCChatCodes.h"
#include "peer/BCChatSession.h"
#include "platform/res/WinResources.h"
#include "resources/ids.h"

BCModelessDialog::BCModelessDialog(UINT templateId, HICON icon, CWnd* parent)
    : CDialog(templateId, parent), m_icon(icon), m_parent(parent) {}

// The flag is set before the modal loop starts, because Close, OnCancel and PostNcDestroy choose
// by it. Without it PostNcDestroy would delete an object the caller still holds.
INT_PTR BCModelessDialog::DoModal() {
  m_modal = true;
  return CDialog::DoModal();
}

BOOL BCModelessDialog::CreateFromResource(CWnd* parent) { return Create(m_nIDTemplate, parent); }

BOOL BCModelessDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_icon) {
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
  }
  return TRUE;
}

void BCModelessDialog::Close() {
  if (m_modal) {
    EndDialog(0);
  } else {
    DestroyWindow();
  }
}

// A modeless dialog posts itself WM_CLOSE instead of ending here, so that OnWndMsg, derived
// overrides included, sees the close first.
void BCModelessDialog::OnCancel() {
  if (m_modal) {
    EndDialog(0);
  } else {
    PostMessage(WM_CLOSE);
  }
}

BOOL BCModelessDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_CLOSE_WINDOW || message == WM_CLOSE) {
    // Set before Close, since a modeless dialog may have deleted itself when Close returns; no
    // member may be touched after that call.
    m_closing = message == WM_CLOSE_WINDOW;
    Close();
    *result = 0;
    return TRUE;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

void BCModelessDialog::PostNcDestroy() {
  // A modeless dialog owns itself, so it must be made with new.
  if (!m_modal) delete this;
}

// --- status --------------------------------------------------------------------------

BCChatStatusDialog::BCChatStatusDialog(CWnd* chatWindow) : BCModelessDialog(IDD_CHAT_STATUS, nullptr, chatWindow) {}

void BCChatStatusDialog::ShowText(const char* text) { SetDlgItemText(IDC_CHAT_STATUS_TEXT, text); }

BOOL BCChatStatusDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_CHAT_LINK_EVENT) {
    ShowText("Getting Chat Info.");
    *result = 0;
    return TRUE;
  }
  // Only WM_CLOSE is reported to the window, not WM_CLOSE_WINDOW. It is reported before the base
  // handler destroys the dialog, and m_told is cleared first so that it happens once.
  if (message == WM_CLOSE && m_told && m_parent) {
    m_told = false;
    ::SendMessage(m_parent->m_hWnd, WM_CHAT_LINK_EVENT, CHAT_EVT_STATUS_DIALOG_GONE, 0);
  }
  return BCModelessDialog::OnWndMsg(message, wParam, lParam, result);
}

void BCChatStatusDialog::OnCancel() { PostMessage(WM_CLOSE); }

// --- notice -----------------------------------------------------------------------------

BCChatNoticeDialog::BCChatNoticeDialog(const char* text, const char* caption, bool twoButtons, CWnd* parent)
    : BCModelessDialog(IDD_CHAT_NOTICE, nullptr, parent), m_text(text ? text : ""), m_caption(caption ? caption : ""),
      m_twoButtons(twoButtons) {}

BOOL BCChatNoticeDialog::OnInitDialog() {
  BCModelessDialog::OnInitDialog();
  SetDlgItemText(IDC_CHAT_NOTICE_TEXT, m_text.c_str());
  if (!m_caption.empty()) SetWindowText(m_caption.c_str());
  if (!m_twoButtons) {
    if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->ShowWindow(SW_HIDE);
    // OK is centred in place of the pair: in a client area 300 wide, a button 80 wide moves to
    // (300 - 80) / 2 = 110. GetWindowRect answers in screen coordinates, so both corners are
    // converted before the move.
    if (CWnd* ok = GetDlgItem(IDOK)) {
      RECT client{}, button{};
      GetClientRect(&client);
      ok->GetWindowRect(&button);
      ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&button));
      ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&button) + 1);
      int width = button.right - button.left;
      ok->MoveWindow((client.right - width) / 2, button.top, width, button.bottom - button.top);
    }
  }
  return TRUE;
}

void BCChatNoticeDialog::OnOK() {
  if (m_modal) {
    EndDialog(IDOK);
  } else {
    DestroyWindow();
  }
}

void BCChatNoticeDialog::OnCancel() {
  if (m_modal) {
    EndDialog(IDCANCEL);
  } else {
    DestroyWindow();
  }
}

// --- last user -------------------------------------------------------------------------------

BCChatLastUserDialog::BCChatLastUserDialog(CWnd* parent) : BCModelessDialog(IDD_CHAT_LAST_USER, nullptr, parent) {}

// --- layout choice -----------------------------------------------------------------------------

BCChatStyleDialog::BCChatStyleDialog(BCChatSession* session, CWnd* parent)
    : BCModelessDialog(IDD_CHAT_STYLE, nullptr, parent), m_session(session) {}

BOOL BCChatStyleDialog::OnInitDialog() {
  BCModelessDialog::OnInitDialog();
  CheckDlgButton(IDC_CHAT_STYLE_REMIND, m_session->Settings().styleReminder ? BST_CHECKED : BST_UNCHECKED);
  char text[128] = {};
  DWORD state = m_session->GetLayoutState();
  UINT id = IDS_CHAT_IN_PANES;
  // The button of the layout in use is disabled, so that only a change can be chosen.
  if (state == CHAT_LAYOUT_SPLIT) {
    id = IDS_CHAT_IN_SPLIT;
    if (CWnd* b = GetDlgItem(IDC_CHAT_STYLE_SPLIT)) ::EnableWindow(b->m_hWnd, FALSE);
    if (CWnd* b = GetDlgItem(IDC_CHAT_STYLE_REMIND)) ::EnableWindow(b->m_hWnd, FALSE);
  } else if (state == CHAT_LAYOUT_IRC) {
    id = IDS_CHAT_IN_IRC;
    if (CWnd* b = GetDlgItem(IDC_CHAT_STYLE_IRC)) ::EnableWindow(b->m_hWnd, FALSE);
  }
  LoadString(nullptr, id, text, sizeof text);
  SetDlgItemText(IDC_CHAT_STYLE_TEXT, text);
  return TRUE;
}

// The stored value is the reverse of the choice: 0 (IRC) saves chatStyle 1, and 1 (split) saves 0.
void BCChatStyleDialog::Choose(int choice) {
  BCChatSettings& s = m_session->Settings();
  s.chatStyle = choice == 0 ? 1 : 0;
  m_session->SaveChatStyle();
  m_session->ResetChatStyleCounter();
  m_session->SaveChatStyleCounter();
  m_choice = choice;
  EndDialog(IDOK);
}

BOOL BCChatStyleDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_CHAT_STYLE_IRC:
      Choose(0);
      return TRUE;
    case IDC_CHAT_STYLE_SPLIT:
      Choose(1);
      return TRUE;
    case IDC_CHAT_STYLE_REMIND: {
      bool on = IsDlgButtonChecked(IDC_CHAT_STYLE_REMIND) == BST_CHECKED;
      m_session->SetChatStyleReminder(on);
      if (!on) {
        m_session->ResetChatStyleCounter();
        m_session->SaveChatStyleCounter();
      }
      return TRUE;
    }
    default:
      return BCModelessDialog::OnCommand(wParam, lParam);
  }
}
