/*
 * Shows the chat's participants as an owner-drawn list box. Each row's item data is a raw
 * participant pointer, from which drawing, searching and the right-click menu all work. Name,
 * colours and focus are read from the participant or session at paint time, so a change needs only
 * a redraw.
 */
#include "peer/BCChatUserList.h"

#include <algorithm>
#include <cstdlib>

#include "core/BCContactList.h"
#include "data/BCContact.h"
#include "peer/BCChatSession.h"
#include "ui/BCMainWnd.h"

namespace {
constexpr int kTextLeft = 2;
constexpr COLORREF kSelectedText = 0xFFFFFF;
constexpr int kBaseDpi = 96;
}  // namespace

BCChatUserList::BCChatUserList(BCChatSession* session, HWND relay) : m_session(session), m_relay(relay) {
  m_brush.CreateSolidBrush(session->GetBackColour());
  LOGFONT lf{};
  // If the stock font can't be read, m_awayFont stays empty and DrawItem uses the plain font.
  if (::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf)) {
    lf.lfItalic = TRUE;
    lf.lfUnderline = TRUE;
    m_awayFont.CreateFontIndirect(&lf);
  }
}

BCChatUserList::~BCChatUserList() = default;

BOOL BCChatUserList::CreateList(CWnd* parent) {
  RECT none{0, 0, 0, 0};
  return Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT |
                    LBS_NOTIFY,
                none, parent, IDC_CHAT_USER_LIST);
}

void BCChatUserList::Add(BCChatParticipant* p) {
  int row = AddString(p->GetName());
  // The row does not own the participant: it must be removed before he is deleted, or painting
  // would follow a dead pointer.
  if (row >= 0) SetItemData(row, reinterpret_cast<DWORD_PTR>(p));
}

int BCChatUserList::Find(const BCChatParticipant* p) const {
  for (int i = 0; i < GetCount(); ++i)
    if (reinterpret_cast<const BCChatParticipant*>(GetItemData(i)) == p) return i;
  return -1;
}

void BCChatUserList::Remove(const BCChatParticipant* p) {
  int row = Find(p);
  if (row >= 0) DeleteString(static_cast<UINT>(row));
}

void BCChatUserList::RedrawEntry(const BCChatParticipant* p) {
  if (Find(p) >= 0) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void BCChatUserList::SetBackColour(COLORREF colour) {
  // CreateSolidBrush needs an empty brush object, so the old brush is released first. Rows take
  // their background from the session instead.
  m_brush.DeleteObject();
  m_brush.CreateSolidBrush(colour);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Rows of 20 pixels, taller where the font grows with the resolution.
void BCChatUserList::MeasureItem(LPMEASUREITEMSTRUCT item) {
  HDC screen = ::GetDC(nullptr);
  int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : kBaseDpi;
  if (screen) ::ReleaseDC(nullptr, screen);
  // At 144 dpi this gives 20 * 144 / 96 = 30; at 72 dpi it would give 15, and the maximum keeps
  // 20.
  item->itemHeight = static_cast<UINT>(std::max(CHAT_USER_ROW_HEIGHT, CHAT_USER_ROW_HEIGHT * dpi / kBaseDpi));
}

void BCChatUserList::DrawItem(LPDRAWITEMSTRUCT item) {
  // An empty list asks for item -1 when only its focus is to be drawn.
  if (static_cast<int>(item->itemID) < 0) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  auto* p = reinterpret_cast<BCChatParticipant*>(item->itemData);
  if (!p) return;
  bool selected = (item->itemState & ODS_SELECTED) != 0;
  dc->FillSolidRect(&item->rcItem, selected ? ::GetSysColor(COLOR_HIGHLIGHT) : m_session->GetBackColour());
  dc->SetTextColor(selected ? kSelectedText : p->GetTextColour());
  dc->SetBkMode(TRANSPARENT);
  // The session's own row never counts as away, whatever the focus.
  bool away = p != m_session && !p->m_focus;
  HGDIOBJ font = away && m_awayFont.m_hObject ? m_awayFont.m_hObject : ::GetStockObject(DEFAULT_GUI_FONT);
  HGDIOBJ old = dc->SelectObject(font);
  RECT r = item->rcItem;
  r.left += kTextLeft;
  ::DrawText(item->hDC, p->GetName(), -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (old) dc->SelectObject(old);
}

void BCChatUserList::OpenMenuAt(POINT client) {
  int row = static_cast<int>(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y)));
  // The high word is set for a point outside the client area. The low word is checked against the
  // count too, which also covers an empty list.
  if (HIWORD(row) || LOWORD(row) >= GetCount()) return;
  SetCurSel(LOWORD(row));
  auto* p = reinterpret_cast<BCChatParticipant*>(GetItemData(LOWORD(row)));
  if (!p || p == m_session) return;
  const BCPeerAddress* a = p->GetAddress();
  // The block and the point live on this stack, so they must go by SendMessage, which returns only
  // after the relay has handled them.
  BCChatParticipantBlock block{a->m_number, a->m_ip, a->m_realIp, a->m_connection, a->m_port,
                               a->m_protocolVersion, a->m_protocolVersion2, p->GetName()};
  POINT at = client;
  ClientToScreen(m_hWnd, &at);
  ::SendMessage(m_relay, WM_CONTACT_POPUP_MENU, reinterpret_cast<WPARAM>(&at), reinterpret_cast<LPARAM>(&block));
}

BOOL BCChatUserList::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The casts to SHORT keep the sign of coordinates left of or above the client area.
  if (message == WM_RBUTTONUP) OpenMenuAt(POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
  return CListBox::OnWndMsg(message, wParam, lParam, result);
}

BOOL BCChatUserList::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // This brush fills the part of the list box that no row covers.
  if (message == WM_CTLCOLORLISTBOX) {
    *result = reinterpret_cast<LRESULT>(m_brush.m_hObject);
    return TRUE;
  }
  return CListBox::OnChildNotify(message, wParam, lParam, result);
}
