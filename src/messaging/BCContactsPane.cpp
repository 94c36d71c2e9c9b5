/*
 * Turns the text of a received contact list into rows and lets the owner look up, write to or add
 * the selected user. Loading an event replaces the rows, and a change of selection decides which
 * buttons are enabled. The commands do nothing without a selection; otherwise they run further
 * dialogs and finish with PassCloseToWindow. A row leaves the list only after its user's details
 * were fetched and the add was carried out.
 */
#include "messaging/BCContactsPane.h"

#include "core/BCContactList.h"
#include "core/seams/BCAccountSeam.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "messaging/BCPaneTexts.h"
#include "platform/ctl/WinListView.h"
#include "resources/ids.h"
#include "ui/BCFetchUserDialog.h"

namespace {

constexpr int kColumns = 6;
constexpr int kListMargin = 20;

DWORD OwnerNumber() { return g_CurrentOwner ? g_CurrentOwner->m_number : 0; }

}  // namespace

BEGIN_MESSAGE_MAP(BCContactsPane, BCIncomingPane)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_RECEIVED_CONTACTS, OnSelectionChanged)
  ON_COMMAND(IDC_CONTACT_INFO, OnUserInfo)
  ON_COMMAND(IDC_CONTACT_ADD, OnAddUser)
  ON_COMMAND(IDC_CONTACT_MESSAGE, OnSendMessage)
  ON_MESSAGE(WM_MEASUREITEM, OnMeasureItem)
END_MESSAGE_MAP()

BCContactsPane::BCContactsPane(BCContact* context, CWnd* parent)
    : BCIncomingPane(context, IDD_CONTACTS_PANE, 0, parent) {}

BOOL BCContactsPane::OnInitDialog() {
  BCIncomingPane::OnInitDialog();
  // The list must be attached to its window before columns can be inserted. The update that
  // follows finds no selection and disables the buttons.
  m_list.SubclassDlgItem(IDC_RECEIVED_CONTACTS, this);
  m_list.InsertColumns();
  UpdateButtons();
  return TRUE;
}

// An owner-drawn control asks its parent for the row height, so the pane answers on the list's
// behalf.
LRESULT BCContactsPane::OnMeasureItem(WPARAM, LPARAM lParam) {
  MeasureTextItemHeight(&m_list, reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
  return TRUE;
}

// Each event brings its own rows: those of the event before are freed.
void BCContactsPane::OnLoadEvent(BCEventRecord* event) {
  ClearListView(&m_list);
  for (const BCReceivedContact& row : ReadContactListText(event->m_text))
    m_list.AddContact(new BCContact(KIND_FOUND, row.uin, row.nick.c_str(), nullptr, nullptr, nullptr, AUTH_NOT_GIVEN));
  RECT r{};
  m_list.GetClientRect(&r);
  // The margin comes off first and the rest is shared equally: a client width of 620 gives (620 -
  // 20) / 6 = 100 for each column.
  const int width = (r.right - r.left - kListMargin) / kColumns;
  for (int column = 0; column < kColumns; ++column) m_list.SetColumnWidth(column, width);
  m_list.SortItems(CompareByName, 0);
  UpdateButtons();
}

void BCContactsPane::OnSelectionChanged(NMHDR*, LRESULT* result) {
  UpdateButtons();
  *result = 0;
}

void BCContactsPane::UpdateButtons() {
  // A list that has no window yet counts as having no selection.
  const BCContact* chosen = m_list.m_hWnd ? m_list.GetSelectedContact() : nullptr;
  Enable(IDC_CONTACT_INFO, chosen != nullptr);
  Enable(IDC_CONTACT_ADD, chosen != nullptr);
  // The owner may look himself up in a received list but cannot write to himself.
  Enable(IDC_CONTACT_MESSAGE, chosen && chosen->m_number != OwnerNumber());
}

void BCContactsPane::OnUserInfo() {
  BCContact* chosen = m_list.GetSelectedContact();
  auto* make = AccountOps().MakeUserInfoDialog;
  if (!chosen) return;
  // A missing launcher leads to a null dialog, which RunMadeModal is still given along with the
  // template id and a name.
  RunMadeModal(make ? make(chosen, 1) : nullptr, IDD_USER_INFO, &m_userInfo, "user details");
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PassCloseToWindow();
}

void BCContactsPane::OnSendMessage() {
  BCContact* chosen = m_list.GetSelectedContact();
  auto* make = MessagingOps().MakeSendMessageDialog;
  if (!chosen) return;
  RunMadeModal(make ? make(chosen, nullptr) : nullptr, IDD_SEND_MESSAGE, &m_messageWindow, "message window");
  PassCloseToWindow();
}

void BCContactsPane::OnAddUser() {
  BCContact* chosen = m_list.GetSelectedContact();
  if (!chosen) return;
  const bool own = chosen->m_number == OwnerNumber();
  // The owner himself and users already known get a notice instead of being added. A record of
  // kind KIND_NOT_IN_LIST does not count as known, so such a user can still be added.
  if (own || FindUserExceptKind(chosen->m_number, KIND_NOT_IN_LIST)) {
    ShowContactNotice(chosen, own ? NOTICE_CANNOT_ADD : NOTICE_ALREADY_LISTED, 1, m_hWnd, &m_subDialog);
    m_subDialog = nullptr;
    ::SetFocus(m_list.m_hWnd);
    PassCloseToWindow();
    return;
  }
  ::SetFocus(m_list.m_hWnd);
  BCFetchUserDialog fetch(chosen, FETCH_USER_DETAILS, this);
  const INT_PTR answer = RunSubDialog(fetch);
  // The pane may have been told to close while the fetch dialog ran, and then nothing is added
  // even if the fetch succeeded.
  if (answer == IDOK && !m_closing) {
    AddUserFromSearch(chosen, m_hWnd, &m_subDialog, 0);
    m_subDialog = nullptr;
    // The row goes before its record is freed, so no row is left pointing at freed memory. The
    // record is deleted only if the lookups do not find this very pointer among the core's users.
    m_list.RemoveContact(chosen);
    // The contact list keeps a copy of its own; the row's record is freed.
    if (!IsContactListed(chosen) && FindAnyUser(chosen->m_number) != chosen) delete chosen;
    if (m_list.GetItemCount() > 0) m_list.SetCurrentItem(0);
    UpdateButtons();
  }
  PassCloseToWindow();
}
