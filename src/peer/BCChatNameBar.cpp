/*
 * Implements the small bars above the chat panes. A member's bar shows the name with its away
 * mark, passes clear and freeze on to the participant, and asks the relay window for the contact
 * menu. After a clear or freeze click the focus goes back to the chat input through the
 * participant, so typing can go on. The bar lays its controls out again whenever its width
 * changes.
 */
#include "peer/BCChatNameBar.h"

#include <algorithm>
#include <string>

#include "core/BCContactList.h"
#include "data/BCContact.h"
#include "peer/BCChatParticipant.h"
#include "resources/ids.h"
#include "ui/BCMainWnd.h"

BOOL BCChatChildDialog::CreateChild(CWnd* parent) { return Create(m_nIDTemplate, parent); }

void BCChatChildDialog::FocusInput() {
  if (m_participant) m_participant->FocusInput();
}

int BCChatChildDialog::GetHeight() const {
  RECT r{};
  GetWindowRect(&r);
  return r.bottom - r.top;
}

// --- a member's name bar ----------------------------------------------------------------

BCChatNameBar::BCChatNameBar(BCChatParticipant* participant, HWND relay)
    : BCChatChildDialog(IDD_CHAT_NAME_BAR, participant, relay) {}

BOOL BCChatNameBar::OnInitDialog() {
  CDialog::OnInitDialog();
  // The focus may have changed before the bar existed, so the participant's current state picks
  // the first text.
  if (m_participant->m_focus) {
    ShowFocusOn();
  } else {
    ShowFocusOff();
  }
  return TRUE;
}

void BCChatNameBar::ShowFocusOn() { SetDlgItemText(IDC_CHAT_BAR_NAME, m_participant->GetName()); }

void BCChatNameBar::ShowFocusOff() {
  std::string away = std::string(m_participant->GetName()) + " - User Is Away";
  SetDlgItemText(IDC_CHAT_BAR_NAME, away.c_str());
}

void BCChatNameBar::OpenMenu() {
  // Stays set while the relay handles the menu, so that IsMenuOpen can report it.
  m_menuOpen = true;
  RECT r{};
  if (CWnd* button = GetDlgItem(IDC_CHAT_BAR_MENU)) button->GetWindowRect(&r);
  // Screen coordinates of the button's lower left corner; without a button the rectangle stays
  // zero and the menu is asked for at 0, 0.
  POINT at{r.left, r.bottom};
  const BCPeerAddress* a = m_participant->GetAddress();
  // Block and point live on this stack and the name is the participant's own string. That holds
  // because SendMessage returns only when the relay has finished with them.
  BCChatParticipantBlock block{a->m_number, a->m_ip, a->m_realIp, a->m_connection, a->m_port,
                               a->m_protocolVersion, a->m_protocolVersion2, m_participant->GetName()};
  // The bar may be destroyed while the menu is open. The handle is kept in a local, so the check
  // afterwards reads no member, and the flag is touched only if the window still exists.
  HWND self = m_hWnd;
  ::SendMessage(m_relay, WM_CONTACT_POPUP_MENU, reinterpret_cast<WPARAM>(&at), reinterpret_cast<LPARAM>(&block));
  if (::IsWindow(self)) m_menuOpen = false;
}

BOOL BCChatNameBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_CHAT_BAR_CLEAR:
      m_participant->ClearBuffer(0);
      FocusInput();
      return TRUE;
    case IDC_CHAT_BAR_FREEZE:
      m_participant->SetFrozen(IsDlgButtonChecked(IDC_CHAT_BAR_FREEZE) == BST_CHECKED, 1);
      FocusInput();
      return TRUE;
    case IDC_CHAT_BAR_MENU:
      OpenMenu();
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

void BCChatNameBar::Arrange(int width) {
  // Buttons are placed from the right edge inwards with one pixel between them, clear outermost.
  // At width 200 with three buttons 20 wide, their left edges come to 179, 158 and 137.
  int right = width;
  for (UINT id : {IDC_CHAT_BAR_CLEAR, IDC_CHAT_BAR_FREEZE, IDC_CHAT_BAR_MENU}) {
    CWnd* button = GetDlgItem(static_cast<int>(id));
    if (!button) continue;
    RECT r{};
    // The rectangle comes in screen coordinates, while MoveWindow wants the bar's client
    // coordinates, so both corners are converted.
    button->GetWindowRect(&r);
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r));
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r) + 1);
    int w = r.right - r.left;
    right -= w + 1;
    button->MoveWindow(right, r.top, w, r.bottom - r.top);
  }
  if (CWnd* label = GetDlgItem(IDC_CHAT_BAR_NAME)) {
    RECT r{};
    label->GetWindowRect(&r);
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r));
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r) + 1);
    int left = 3;
    // The name takes what the buttons leave: with right at 137 it gets 137 - 3 - 2 = 132 pixels. A
    // pane narrower than its buttons gives width 0, not a negative one.
    label->MoveWindow(left, r.top, std::max(0, right - left - 2), r.bottom - r.top);
  }
}

BOOL BCChatNameBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The low word of WM_SIZE's lParam is the new client width.
  if (message == WM_SIZE) Arrange(static_cast<SHORT>(LOWORD(lParam)));
  return BCChatChildDialog::OnWndMsg(message, wParam, lParam, result);
}

// --- the own bar -------------------------------------------------------------------------

BCChatOwnBar::BCChatOwnBar(BCChatParticipant* participant, HWND relay)
    : BCChatChildDialog(IDD_CHAT_OWN_BAR, participant, relay) {}

BOOL BCChatOwnBar::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_CHAT_BAR_NAME, m_participant->GetName());
  return TRUE;
}
