/*
 * Asks a contact to call the owner, or whether the owner may call him, and handles the reply.
 * FillLocations loads the owner's phone locations into a combo box whose rows carry pointers to
 * them, and m_location is the chosen one. Validate must run before Send or MakeQueuedEvent,
 * because it builds the m_eventText that both use. Send stores the request's id; OnReply clears it
 * and ends the wait, but leaves the away, occupied and similar replies to the base class.
 */
#include "messaging/BCSendPhoneDialog.h"

#include <memory>

#include "core/BCPeerEvents.h"
#include "core/BCRequests.h"
#include "core/BCSessionEvents.h"
#include "core/seams/BCPhoneBookLaunchers.h"
#include "core/seams/BCSeamTable.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "messaging/BCEventSendDialogs.h"
#include "messaging/BCSendMessages.h"
#include "platform/ctl/WinControls.h"
#include "platform/dlg/WinDialogs.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr DWORD kPhoneHelp = 36;
constexpr char kFieldSeparator = '\xFE';
constexpr char kUnanswered = '3';

std::string Field(const char* text) { return text ? text : ""; }

// The replies the send base answers: away, not available, occupied and do
// not disturb.
bool IsStatusReply(int status) {
  return status == static_cast<int>(PEER_STATUS_AWAY) || status == static_cast<int>(PEER_STATUS_NA) ||
         status == PEER_STATUS_OCCUPIED_REFUSED || status == PEER_STATUS_DND_REFUSED;
}

}  // namespace

// Five separators come out whatever is missing, so the kind character stays in the sixth field:
// subject "Hi" without a location gives "Hi", five 0xFE bytes, then '0' or '1'.
std::string PhoneRequestText(const std::string& subject, const BCPhoneLocation* location, bool pleaseCallMe) {
  std::string text = subject;
  for (const char* field : {location ? location->m_location : nullptr, location ? location->m_areaCode : nullptr,
                            location ? location->m_number : nullptr, location ? location->m_country : nullptr}) {
    text += kFieldSeparator;
    text += Field(field);
  }
  text += kFieldSeparator;
  text += pleaseCallMe ? '1' : '0';
  return text;
}

// The first byte is tested before the second is read, so an empty text is not read past its end:
// "03" is true, "3" is false because its second byte is the terminator.
bool IsUnansweredPhoneReply(const char* text) { return text && text[0] != '\0' && text[1] == kUnanswered; }

BEGIN_MESSAGE_MAP(BCSendPhoneDialog, BCSendDialog)
  ON_COMMAND(IDC_PHONE_DIAL, OnDialUser)
  ON_COMMAND(IDC_PHONE_SETTINGS, OnPhoneSettings)
  ON_CONTROL(CBN_SELENDOK, IDC_PHONE_LOCATION, OnLocationChanged)
  ON_MESSAGE(WM_PEER_REPLY, OnReply)
  ON_MESSAGE(WM_REQUEST_DONE, OnReplyDone)
  ON_MESSAGE(WM_EVENT_QUEUED, FillLocations)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

BCSendPhoneDialog::BCSendPhoneDialog(BCContact* contact, CWnd* parent)
    : BCSendDialog(contact, EVT_PHONE_REQUEST, 1, IDD_SEND_PHONE, kPhoneHelp, nullptr, parent) {}

BOOL BCSendPhoneDialog::OnInitDialog() {
  BCSendDialog::OnInitDialog();
  SendDlgItemMessage(IDC_SEND_TEXT, EM_LIMITTEXT, kPhoneSubjectLimit, 0);
  FillLocations();
  return TRUE;
}

// Runs at opening and again on WM_EVENT_QUEUED. The rows and m_location are cleared first, since
// both hold pointers from the last filling.
LRESULT BCSendPhoneDialog::FillLocations(WPARAM, LPARAM) {
  SendDlgItemMessage(IDC_PHONE_LOCATION, CB_RESETCONTENT, 0, 0);
  m_location = nullptr;
  const BCPhoneLocationList* locations = g_CurrentOwner ? &g_CurrentOwner->m_phoneLocationList : nullptr;
  for (int i = 0; locations && i < locations->GetCount(); ++i) {
    const BCPhoneLocation* location = locations->GetLocation(i);
    const int at = static_cast<int>(SendDlgItemMessage(IDC_PHONE_LOCATION, CB_ADDSTRING, 0,
                                                       reinterpret_cast<LPARAM>(location->m_location ? location->m_location : "")));
    // The pointer goes to the row CB_ADDSTRING returned, not to row i, because a sorted box may
    // insert the name elsewhere.
    SendDlgItemMessage(IDC_PHONE_LOCATION, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(location));
  }
  ShowLocation(locations && locations->GetCount() > 0 ? locations->FindCurrent() : nullptr);
  // "May I" is the default only while "call me" is not chosen, so a refill keeps the owner's
  // choice.
  if (IsDlgButtonChecked(IDC_PHONE_CALL_ME) != BST_CHECKED) {
    CheckDlgButton(IDC_PHONE_MAY_I, BST_CHECKED);
    CheckDlgButton(IDC_PHONE_CALL_ME, BST_UNCHECKED);
  }
  SetStatusLine(IDS_SEND_READY);
  return 0;
}

void BCSendPhoneDialog::ShowLocation(const BCPhoneLocation* location) {
  m_location = location;
  int index = 0;
  const int count = static_cast<int>(SendDlgItemMessage(IDC_PHONE_LOCATION, CB_GETCOUNT, 0, 0));
  // Rows are matched by pointer, so two locations with the same name are told apart and the box's
  // order does not matter.
  for (int i = 0; location && i < count; ++i)
    if (SendDlgItemMessage(IDC_PHONE_LOCATION, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) ==
        reinterpret_cast<LRESULT>(location))
      index = i;
  SendDlgItemMessage(IDC_PHONE_LOCATION, CB_SETCURSEL, static_cast<WPARAM>(count > 0 ? index : -1), 0);
  // "212" and "5551234" show as "212-5551234"; without a location the field is emptied.
  const std::string number = location ? Field(location->m_areaCode) + "-" + Field(location->m_number) : std::string();
  SetDlgItemText(IDC_PHONE_NUMBER, number.c_str());
}

void BCSendPhoneDialog::OnLocationChanged() {
  const LRESULT at = SendDlgItemMessage(IDC_PHONE_LOCATION, CB_GETCURSEL, 0, 0);
  // CB_ERR is negative: nothing is selected, and there is no row whose item data could be read as
  // a pointer.
  if (at < 0) return;
  ShowLocation(reinterpret_cast<const BCPhoneLocation*>(
      SendDlgItemMessage(IDC_PHONE_LOCATION, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
}

bool BCSendPhoneDialog::Validate() {
  CString text;
  GetDlgItemText(IDC_SEND_TEXT, text);
  // Blanks go before the cut, so they do not use up the 100 characters.
  std::string subject = WithoutLeadingBlanks(static_cast<const char*>(text)).substr(0, kPhoneSubjectLimit);
  if (!CheckFieldText(subject.c_str(), "Subject", 0, 0, m_hWnd)) return false;
  m_eventText = PhoneRequestText(subject, m_location, IsDlgButtonChecked(IDC_PHONE_CALL_ME) == BST_CHECKED);
  return true;
}

void BCSendPhoneDialog::EnableControls(int on) {
  BCSendDialog::EnableControls(on);
  for (int id : {IDC_PHONE_LOCATION, IDC_PHONE_MAY_I, IDC_PHONE_CALL_ME}) EnableItem(id, on);
}

void BCSendPhoneDialog::Send(BCContact* contact, int route, DWORD flags) {
  BCSendDialog::Send(contact, route, flags);
  m_requestId = static_cast<short>(SendPhoneRequest(contact, m_eventText.c_str(), flags, this));
  SetStatusLine(IDS_SEND_WAITING);
}

BCEventRecord* BCSendPhoneDialog::MakeQueuedEvent() {
  BCContact* target = QueueTarget();
  return target ? new BCEventRecord(EVT_PHONE_REQUEST, target->m_number, m_eventText.c_str()) : nullptr;
}

LRESULT BCSendPhoneDialog::OnReply(WPARAM wParam, LPARAM lParam) {
  auto* reply = reinterpret_cast<BCEventRecord*>(lParam);
  if (!reply) return 0;
  // This test comes before the unique_ptr takes the record: the base class gets status replies
  // still alive, and the others are freed on each return below.
  if (IsStatusReply(reply->m_result)) return BCSendDialog::OnReply(wParam, lParam);
  std::unique_ptr<BCEventRecord> owned(reply);
  // The request is marked as over before the message box below, which lets other messages be
  // handled while it is up.
  m_waiting = 0;
  m_requestId = 0;
  StopAnimation();
  SetStatusLine(IDS_SEND_READY);
  RestoreIfIconic();
  if (IsUnansweredPhoneReply(reply->m_text)) {
    // The window may be destroyed while the box is open, so its handle is kept aside and checked
    // before the close is posted.
    HWND self = m_hWnd;
    MessageBoxById(IDS_SEND_NO_REASON, IDS_SEND_DECLINED, MB_OK | MB_ICONEXCLAMATION, m_hWnd);
    if (::IsWindow(self)) PostMessage(WM_CLOSE, 0, 0);
    return 0;
  }
  // The reply's own window closes this one once the owner has read it;
  // without it the request is over.
  if (!OpenPhoneReply(Contact(), reply->m_text, m_hWnd)) PostMessage(WM_CLOSE, 0, 0);
  return 0;
}

LRESULT BCSendPhoneDialog::OnReplyDone(WPARAM, LPARAM) {
  PostMessage(WM_CLOSE, 0, 0);
  return 0;
}

void BCSendPhoneDialog::OnDialUser() {
  if (BCContact* contact = Contact()) OpenDialing(contact);
}

void BCSendPhoneDialog::OnPhoneSettings() { least::Say(0, "phone settings not opened"); }

void BCSendPhoneDialog::OnCancel() { PostMessage(WM_CLOSE, 0, 0); }
