/*
 * Lets the owner answer a request for phone locations once, with copies of the checked ones or
 * with a refusal. Both buttons and leaving the page go through Answer, where m_answered blocks a
 * second reply. The rows point at the owner's own location objects, so these must stay alive while
 * the pane is open.
 */
#include "phone/BCPhoneSettingsRequestPane.h"

#include "core/BCRequests.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "resources/ids.h"

namespace {

constexpr DWORD kPaneHelp = 94;

}  // namespace

BEGIN_MESSAGE_MAP(BCPhoneSettingsRequestPane, BCRequestPane)
  ON_COMMAND(IDC_PSET_SEND, OnSendDetails)
  ON_COMMAND(IDC_PSET_DECLINE, OnDecline)
END_MESSAGE_MAP()

BCPhoneSettingsRequestPane::BCPhoneSettingsRequestPane(BCContact* context, CWnd* parent)
    : BCRequestPane(context, IDD_PHONE_SETTINGS_PANE, kPaneHelp, parent) {}

BOOL BCPhoneSettingsRequestPane::OnInitDialog() {
  BCRequestPane::OnInitDialog();
  m_locations.SubclassDlgItem(IDC_PSET_LOCATIONS, this);
  const BCOwner* owner = g_CurrentOwner;
  CheckDlgButton(IDC_PSET_APPROVAL, owner && owner->m_phoneApproval ? BST_CHECKED : BST_UNCHECKED);
  for (int i = 0; owner && i < owner->m_phoneLocationList.GetCount(); ++i) {
    BCPhoneLocation* location = owner->m_phoneLocationList.GetLocation(i);
    const int row = m_locations.AddString(location->m_location ? location->m_location : "");
    m_locations.SetItemData(row, reinterpret_cast<DWORD_PTR>(location));
    m_locations.SetCheck(row, BST_CHECKED);
  }
  return TRUE;
}

void BCPhoneSettingsRequestPane::OnLoadEvent(BCEventRecord*) {
  // A request settled earlier opens as answered, so neither the buttons nor leaving the page can
  // reply to it again.
  m_answered = GetRequestState() != REQUEST_UNANSWERED;
  if (m_answered) PostRequestState(GetRequestState());
}

short BCPhoneSettingsRequestPane::RequestId() const {
  // The request shown, which need not be the latest one received.
  return m_event ? static_cast<short>(m_event->m_requestId) : g_PhoneDetailsRequestId;
}

void BCPhoneSettingsRequestPane::Answer(bool send) {
  if (m_answered || !m_context) return;
  m_answered = true;
  if (!send) {
    SendPhoneDetails(m_context, nullptr, EVF_NORMAL, RequestId(), "", 1);
    return;
  }
  // The sending builder deletes the copies.
  BCPtrVector chosen;
  // The rows' objects remain the owner's, so the send gets copies of the checked ones.
  for (int i = 0; i < m_locations.GetCount(); ++i)
    if (m_locations.GetCheck(i) == BST_CHECKED)
      chosen.Add(new BCPhoneLocation(*reinterpret_cast<BCPhoneLocation*>(m_locations.GetItemData(i))));
  SendPhoneDetails(m_context, &chosen, EVF_NORMAL, RequestId(), "", 0);
  chosen.DeleteAll<BCPhoneLocation>();
}

void BCPhoneSettingsRequestPane::OnSendDetails() {
  if (m_answered) return;
  Answer(true);
  Settle();
}

void BCPhoneSettingsRequestPane::OnDecline() {
  if (m_answered) return;
  Answer(false);
  Settle();
}

LRESULT BCPhoneSettingsRequestPane::CommitPage() {
  // Leaving without an answer counts as a decline; after an answer this call returns at once.
  if (m_event) Answer(false);
  // The approval box is read only here, so a change to it takes effect on leaving the page,
  // whatever the answer was.
  if (g_CurrentOwner) g_CurrentOwner->m_phoneApproval = IsDlgButtonChecked(IDC_PSET_APPROVAL) == BST_CHECKED ? 1 : 0;
  return 0;
}
