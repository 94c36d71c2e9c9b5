/*
 * Runs the window that dials one of a user's phone locations. Filling starts in OnRefresh, which
 * rebuilds the location combo from the user's list and passes one index to ShowLocation; that
 * shows the fields and the dial text, which OnDial later reads back from its control. OnRetrieve
 * asks the user for his numbers and turns its button off until OnReply arrives, and a successful
 * answer runs OnRefresh again. The same refresh can be posted from outside as WM_DIALING_REFRESH,
 * so it must work at any time after OnInitDialog.
 */
#include "phone/BCDialingDialog.h"

#include <memory>
#include <string>

#include "core/BCRequests.h"
#include "core/seams/BCAccountLaunchers.h"
#include "core/seams/BCPhoneBookLaunchers.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "messaging/BCReminderDialogs.h"
#include "phone/BCPhoneRetrieval.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr DWORD kHelpId = 531;
constexpr char kWindowName[] = "Dialing user";
constexpr char kUnknown[] = "Unknown";
constexpr char kNoEntries[] = "No Entries";
constexpr char kMissing[] = "N\\A";
constexpr char kNotEntered[] = "Not Entered";
constexpr int kPhoneSettingsPage = 10;
constexpr int kPhoneEventKind = 20;
// The code of a send result that says the request went out.
constexpr WPARAM kRequestSent = 114;

const char* Or(const char* text, const char* fallback) { return text ? text : fallback; }
// Tells a missing text from an empty one: null gives "N\A", "" gives "Not Entered", and anything
// else is shown as it is.
const char* Shown(const char* text) { return !text ? kMissing : *text ? text : kNotEntered; }

}  // namespace

BEGIN_MESSAGE_MAP(BCDialingDialog, BCDialog)
  ON_COMMAND(IDC_DIALING_DIAL, OnDial)
  ON_COMMAND(IDC_DIALING_RETRIEVE, OnRetrieve)
  ON_COMMAND(IDC_DIALING_MANUAL, OnEnterManually)
  ON_COMMAND(IDC_DIALING_SETTINGS, OnPhoneSettings)
  ON_COMMAND(IDC_DIALING_REMINDER, OnAddToReminder)
  ON_COMMAND(IDC_DIALING_CLOSE, OnCloseButton)
  ON_CONTROL(CBN_SELCHANGE, IDC_DIALING_LOCATION, OnLocationChanged)
  ON_MESSAGE(WM_DIALING_REFRESH, OnRefresh)
  ON_MESSAGE(WM_PEER_REPLY, OnReply)
  ON_MESSAGE(WM_SEND_RESULT, OnSendResult)
END_MESSAGE_MAP()

BCDialingDialog::BCDialingDialog(BCContact* user, BCEventRecord* reminder)
    : BCDialog(user, IDD_DIALING, nullptr, kWindowName, kHelpId),
      m_user(user),
      m_reminder(reminder),
      m_fromReminder(reminder != nullptr) {}

BOOL BCDialingDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  // Both combos must be attached before OnRefresh, which fills and selects through them.
  m_locations.SubclassDlgItem(IDC_DIALING_LOCATION, this);
  m_countries.SubclassDlgItem(IDC_DIALING_COUNTRY, this);
  FillCountryCombo(m_countries);
  OnRefresh();
  return TRUE;
}

LRESULT BCDialingDialog::OnRefresh(WPARAM, LPARAM) {
  ::EnableWindow(m_locations.m_hWnd, TRUE);
  SetDlgItemText(IDC_DIALING_UIN, m_user->m_number ? std::to_string(m_user->m_number).c_str() : kMissing);
  SetDlgItemText(IDC_DIALING_EMAIL, Shown(m_user->m_email));
  SetDlgItemText(IDC_DIALING_NICK, Shown(m_user->m_nick));
  char caption[128];
  FormatTextCut(caption, sizeof caption, "Dialing To %s", m_user->GetDisplayName());
  SetWindowText(caption);
  m_locations.ResetContent();
  const BCPhoneLocationList& list = m_user->m_phoneLocations;
  for (int i = 0; i < list.GetCount(); ++i) {
    const int at = m_locations.AddString(Or(list.GetLocation(i)->m_location, ""));
    // The row carries its index in the user's list, which OnLocationChanged reads back; it goes
    // stale when the list changes, hence the full refill.
    m_locations.SetItemData(at, static_cast<DWORD_PTR>(i));
  }
  const int current = list.CurrentIndex();
  // A negative current index means that no location is current. With two locations and index -1,
  // location 0 is shown but the last location reads "Unknown".
  if (list.GetCount() > 0) {
    ShowLocation(current >= 0 ? current : 0);
    SetDlgItemText(IDC_DIALING_LAST_LOCATION, current >= 0 ? Or(list.GetLocation(current)->m_location, "") : kUnknown);
  } else {
    SetDlgItemText(IDC_DIALING_LAST_LOCATION, kUnknown);
    // The "No Entries" row stands for no location; OnLocationChanged skips it because row 0 is not
    // below a count of 0.
    m_locations.SetCurSel(m_locations.AddString(kNoEntries));
    ::EnableWindow(m_locations.m_hWnd, FALSE);
  }
  SetDlgItemText(IDC_DIALING_UPDATED, LastUpdatedText(m_user->m_phoneDetailsTime, true).c_str());
  SetDlgItemText(IDC_DIALING_STATUS, ResourceText(IDS_SEND_READY));
  // Nothing handles this yet: what a due phone reminder should start is open.
  if (m_fromReminder) PostMessage(WM_USER + 100, 0, 0);
  return 0;
}

// The index must lie within the user's list, since the location is used without a null test; both
// callers make sure of it. The index also serves as the combo row to select. Selecting by code
// sends no CBN_SELCHANGE, so this does not call itself through OnLocationChanged.
void BCDialingDialog::ShowLocation(int index) {
  const BCPhoneLocation* shown = m_user->m_phoneLocations.GetLocation(index);
  SetDlgItemText(IDC_DIALING_AREA_CODE, Or(shown->m_areaCode, ""));
  SetDlgItemText(IDC_DIALING_NUMBER, Or(shown->m_number, ""));
  SetDlgItemText(IDC_DIALING_EXTENSION, Or(shown->m_extension, ""));
  // A country that is not in the combo gives -1, which clears the selection instead of leaving the
  // former location's country.
  m_countries.SetCurSel(m_countries.FindStringExact(-1, Or(shown->m_country, "")));
  m_locations.SetCurSel(index);
  char dial[256];
  // When no number can be built the text is emptied, so the former location's number does not stay
  // in the field.
  if (!BuildDialString(m_user, index, dial)) dial[0] = '\0';
  SetDlgItemText(IDC_DIALING_DIAL_TEXT, dial);
}

void BCDialingDialog::OnLocationChanged() {
  const int at = m_locations.GetCurSel();
  if (at >= 0 && at < m_user->m_phoneLocations.GetCount())
    ShowLocation(static_cast<int>(m_locations.GetItemData(at)));
}

void BCDialingDialog::OnDial() {
  CString dial;
  // Taken from the control and not built again, so a number the owner changed there is the one
  // dialed.
  GetDlgItemText(IDC_DIALING_DIAL_TEXT, dial);
  ShowDialUserNote();
  StartToneDialing(dial);
}

void BCDialingDialog::OnAddToReminder() {
  BCAddReminderDialog reminder(m_user, kPhoneEventKind, nullptr, 0, this, 0);
  reminder.DoModal();
}

void BCDialingDialog::OnRetrieve() {
  // A refusal leaves the caption, the button and the status as they were.
  if (!MayRetrievePhoneDetails(m_user, m_hWnd)) return;
  char caption[128];
  FormatTextCut(caption, sizeof caption, "Retrieving numbers from %s", m_user->GetDisplayName());
  SetWindowText(caption);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DIALING_RETRIEVE), FALSE);
  RequestPhoneLocations(m_user, this);
  SetDlgItemText(IDC_DIALING_STATUS, ResourceText(IDS_SEND_CONNECTING));
}

LRESULT BCDialingDialog::OnReply(WPARAM, LPARAM lParam) {
  // The message hands over ownership of the record, which is freed on each way out. A null reply
  // only turns the retrieve button on again.
  std::unique_ptr<BCEventRecord> reply(reinterpret_cast<BCEventRecord*>(lParam));
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DIALING_RETRIEVE), TRUE);
  if (!reply) return 0;
  if (IsIconic()) ShowWindow(SW_SHOWNOACTIVATE);
  // Other outcomes leave the fields as they are, and the caption too, which only OnRefresh sets
  // back to "Dialing To".
  if (TakePhoneDetailsReply(m_user, reply.get(), this) == BCRetrievalOutcome::Retrieved) OnRefresh();
  return 0;
}

LRESULT BCDialingDialog::OnSendResult(WPARAM code, LPARAM) {
  // Other codes leave the status text unchanged.
  if (code == kRequestSent) SetDlgItemText(IDC_DIALING_STATUS, ResourceText(IDS_SEND_WAITING));
  return 0;
}

void BCDialingDialog::OnEnterManually() { OpenPhoneDetails(m_user, m_hWnd); }

void BCDialingDialog::OnPhoneSettings() { OpenPreferences(kPhoneSettingsPage); }

void BCDialingDialog::OnCloseButton() {
  // The owner's mark is cleared before the window closes, and only by this button's handler.
  if (g_CurrentOwner) g_CurrentOwner->m_eventWindowMark = 0;
  OnCancel();
}
