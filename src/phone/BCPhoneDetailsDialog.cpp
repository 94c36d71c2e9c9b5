/*
 * Edits a user's phone locations through one combo whose rows carry pointers to the locations as
 * item data, or zero for a free slot. Choosing a row copies its location into the fields, and
 * OnSave checks the fields, writes them back, rebuilds the row and saves the contact. The
 * m_filling flag keeps changes made by code from counting as the owner's edits. Numbers can also
 * be asked from the user: the update button stays off until OnReply, which refills the combo or
 * closes the window. Closing with OK tells the user's dialing windows to fill themselves again.
 */
#include "phone/BCPhoneDetailsDialog.h"

#include <memory>

#include "core/BCContactList.h"
#include "core/BCRequests.h"
#include "core/seams/BCLaunch.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "phone/BCDialingDialog.h"
#include "phone/BCPhoneRetrieval.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"
#include "ui/BCRenameDialog.h"

namespace {

constexpr DWORD kOwnHelpId = 60;
constexpr DWORD kUserHelpId = 50;
constexpr char kWindowName[] = "Phone Info";
constexpr char kEmpty[] = "Empty";
constexpr char kDefaultCountry[] = "USA";
constexpr char kManualMark[] = "* ";
constexpr char kDeleteCaption[] = "Confirm delete location";

const char* Or(const char* text, const char* fallback) { return text ? text : fallback; }

void EnableItem(HWND dialog, int id, bool on) { ::EnableWindow(::GetDlgItem(dialog, id), on ? TRUE : FALSE); }

// Counts only the owner's own entries, because the locations the user sent take up none of the
// free slots.
int ManualCount(const BCPhoneLocationList& list) {
  int n = 0;
  for (int i = 0; i < list.GetCount(); ++i) n += list.GetLocation(i)->m_isManual ? 1 : 0;
  return n;
}

// Strips the mark only at the start and only with its space: "* Home" gives "Home", while "*Home"
// stays. The sizeof is 3 with the closing null, hence the minus 1.
std::string WithoutManualMark(const std::string& name) {
  return name.rfind(kManualMark, 0) == 0 ? name.substr(sizeof kManualMark - 1) : name;
}

}  // namespace

BEGIN_MESSAGE_MAP(BCPhoneDetailsDialog, BCDialog)
  ON_CONTROL(CBN_SELCHANGE, IDC_DETAILS_LOCATION, OnLocationChanged)
  ON_CONTROL(CBN_SELCHANGE, IDC_DETAILS_COUNTRY, OnFieldChanged)
  ON_CONTROL(EN_CHANGE, IDC_DETAILS_AREA_CODE, OnFieldChanged)
  ON_CONTROL(EN_CHANGE, IDC_DETAILS_NUMBER, OnFieldChanged)
  ON_CONTROL(EN_CHANGE, IDC_DETAILS_EXTENSION, OnFieldChanged)
  ON_COMMAND(IDC_DETAILS_SAVE, OnSave)
  ON_COMMAND(IDC_DETAILS_RENAME, OnRename)
  ON_COMMAND(IDC_DETAILS_DELETE, OnDelete)
  ON_COMMAND(IDC_DETAILS_UPDATE, OnUpdateFromUser)
  ON_MESSAGE(WM_PEER_REPLY, OnReply)
END_MESSAGE_MAP()

BCPhoneDetailsDialog::BCPhoneDetailsDialog(BCContact* user, CWnd* parent)
    : BCDialog(user, IDD_PHONE_DETAILS, nullptr, kWindowName,
               user == static_cast<BCContact*>(g_CurrentOwner) ? kOwnHelpId : kUserHelpId, parent),
      m_user(user) {}

BOOL BCPhoneDetailsDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  // Filling the fields sends EN_CHANGE, which would turn Save on through OnFieldChanged.
  m_filling = true;
  m_locations.SubclassDlgItem(IDC_DETAILS_LOCATION, this);
  m_countries.SubclassDlgItem(IDC_DETAILS_COUNTRY, this);
  SetWindowText(FormatWithName("%s Phone Details", m_user->GetDisplayName(), 128));
  SetDlgItemText(IDC_DIALING_UPDATED, LastUpdatedText(m_user->m_phoneDetailsTime, false).c_str());
  FillCountryCombo(m_countries);
  FillLocations();
  SetDlgItemText(IDC_DETAILS_STATUS, ResourceText(IDS_SEND_READY));
  EnableSave(false);
  m_filling = false;
  return TRUE;
}

void BCPhoneDetailsDialog::FillLocations() {
  // The old value is put back at the end instead of false, so a call made while the dialog is
  // already filling does not end that state early. ShowLocation does the same when called from
  // here.
  const bool wasFilling = m_filling;
  m_filling = true;
  m_locations.ResetContent();
  const BCPhoneLocationList& list = m_user->m_phoneLocations;
  for (int i = 0; i < list.GetCount(); ++i) {
    const int at = m_locations.AddString(Or(list.GetLocation(i)->m_location, ""));
    // The row points at the location itself, so the combo must be filled again when the list's
    // locations are replaced.
    m_locations.SetItemData(at, reinterpret_cast<DWORD_PTR>(list.GetLocation(i)));
  }
  // With two manual and three received locations, 6 - 2 = 4 "Empty" rows follow, nine rows in all;
  // with six or more manual ones there are none. These rows get no item data, so it stays zero and
  // SelectedLocation returns null for them.
  for (int free = kPhoneDetailsSlots - ManualCount(list); free > 0; --free) m_locations.AddString(kEmpty);
  const int current = list.CurrentIndex();
  m_locations.SetCurSel(current >= 0 ? current : 0);
  ShowLocation(SelectedLocation());
  m_filling = wasFilling;
}

// Null clears the fields, as for an "Empty" row. The default country is then offered only while
// the user has no locations at all; otherwise no country is selected.
void BCPhoneDetailsDialog::ShowLocation(const BCPhoneLocation* location) {
  const bool wasFilling = m_filling;
  m_filling = true;
  SetDlgItemText(IDC_DETAILS_AREA_CODE, location ? Or(location->m_areaCode, "") : "");
  SetDlgItemText(IDC_DETAILS_NUMBER, location ? Or(location->m_number, "") : "");
  SetDlgItemText(IDC_DETAILS_EXTENSION, location ? Or(location->m_extension, "") : "");
  const char* country = location ? Or(location->m_country, "")
                        : m_user->m_phoneLocations.GetCount() == 0 ? kDefaultCountry : nullptr;
  m_countries.SetCurSel(country ? m_countries.FindStringExact(-1, country) : -1);
  m_filling = wasFilling;
}

BCPhoneLocation* BCPhoneDetailsDialog::SelectedLocation() const {
  const int at = m_locations.GetCurSel();
  // The row is tested first because asking for the item data of row -1 returns CB_ERR, which would
  // pass for a pointer.
  return at < 0 ? nullptr : reinterpret_cast<BCPhoneLocation*>(m_locations.GetItemData(at));
}

std::string BCPhoneDetailsDialog::ShownName() const {
  const int at = m_locations.GetCurSel();
  if (at < 0) return {};
  CString text;
  m_locations.GetLBText(at, text);
  return static_cast<const char*>(text);
}

std::string BCPhoneDetailsDialog::Field(int id) const {
  CString text;
  GetDlgItemText(id, text);
  return static_cast<const char*>(text);
}

void BCPhoneDetailsDialog::EnableSave(bool on) { EnableItem(m_hWnd, IDC_DETAILS_SAVE, on); }

void BCPhoneDetailsDialog::OnLocationChanged() {
  ShowLocation(SelectedLocation());
  // Needed here because ShowLocation sets m_filling, so its field changes do not turn Save on.
  EnableSave(true);
}

void BCPhoneDetailsDialog::OnFieldChanged() {
  if (!m_filling) EnableSave(true);
}

// Offers the name without the manual mark and returns it as typed; the callers put the mark back.
// On cancel or an empty name it returns false and leaves the name untouched.
bool BCPhoneDetailsDialog::AskName(std::string* name) {
  BCRenameDialog rename(WithoutManualMark(*name).c_str(), RENAME_PHONE_DETAILS, this);
  if (rename.DoModal() != IDOK || rename.m_newName.empty()) return false;
  m_newName = rename.m_newName;
  *name = m_newName;
  return true;
}

// A combo row's text cannot be changed in place, so the row is deleted and inserted again at the
// same position. Deleting also loses the item data and the selection, which is why both are set
// again.
void BCPhoneDetailsDialog::ReplaceEntry(int at, const std::string& name, BCPhoneLocation* location) {
  m_locations.DeleteString(at);
  m_locations.InsertString(at, name.c_str());
  m_locations.SetItemData(at, reinterpret_cast<DWORD_PTR>(location));
  m_locations.SetCurSel(at);
}

void BCPhoneDetailsDialog::OnSave() {
  struct Check {
    int id;
    const char* name;
    int kind;
  };
  constexpr Check kChecks[] = {
      {IDC_DETAILS_AREA_CODE, "Area Code", 1}, {IDC_DETAILS_NUMBER, "Phone Number", 0}, {IDC_DETAILS_EXTENSION, "Extension", 1}};
  // All three fields are checked before anything is changed, so a refused field leaves the
  // location as it was.
  for (const Check& c : kChecks)
    if (!CheckPhoneField(Field(c.id).c_str(), c.name, m_hWnd, c.kind)) return;
  const int at = m_locations.GetCurSel();
  if (at < 0) return;
  EnableSave(false);
  std::string name = ShownName();
  // Only a row still called "Empty" asks for a name; a free slot that was renamed first already
  // has one.
  if (name == kEmpty && !AskName(&name)) return;
  BCPhoneLocation* location = SelectedLocation();
  // A free slot becomes a new manual location, added to the user's list. OnDelete later takes it
  // out of the list and frees it.
  if (!location) {
    location = new BCPhoneLocation;
    location->m_isManual = 1;
    m_user->m_phoneLocations.Add(location);
  }
  // Only the first character is tested, so "* Home" is kept and "Home" becomes "* Home".
  if (location->m_isManual && name.rfind('*', 0) != 0) name = kManualMark + name;
  location->SetLocation(name.c_str());
  location->SetAreaCode(Field(IDC_DETAILS_AREA_CODE).c_str());
  location->SetNumber(Field(IDC_DETAILS_NUMBER).c_str());
  CString country;
  const int chosen = m_countries.GetCurSel();
  if (chosen >= 0) m_countries.GetLBText(chosen, country);
  // With no country selected, the default is stored instead of an empty text.
  location->SetCountry(chosen >= 0 ? static_cast<const char*>(country) : kDefaultCountry);
  location->SetExtension(Field(IDC_DETAILS_EXTENSION).c_str());
  ReplaceEntry(at, name, location);
  SaveContact(m_user, 1);
}

void BCPhoneDetailsDialog::OnRename() {
  const int at = m_locations.GetCurSel();
  if (at < 0) return;
  std::string name = ShownName();
  if (!AskName(&name)) return;
  BCPhoneLocation* location = SelectedLocation();
  // A free slot has no location, so only its row gets the new name. If "Empty" is renamed to
  // "Work", the next OnSave finds that name, asks for none and creates "* Work".
  if (location) {
    if (location->m_isManual) name = kManualMark + name;
    location->SetLocation(name.c_str());
  }
  ReplaceEntry(at, name, location);
}

void BCPhoneDetailsDialog::OnDelete() {
  if (::MessageBox(m_hWnd, ResourceText(IDS_CONFIRM_DELETE_LOCATION), kDeleteCaption, MB_YESNO | MB_ICONQUESTION) ==
      IDNO)
    return;
  const int at = m_locations.GetCurSel();
  BCPhoneLocation* location = SelectedLocation();
  // An "Empty" row has nothing to delete and stays in the combo.
  if (at < 0 || !location) return;
  m_locations.DeleteString(at);
  BCPhoneLocationList& list = m_user->m_phoneLocations;
  // The location must leave the list before it is freed, since IndexOf still needs the object.
  list.RemoveAt(list.IndexOf(*location));
  delete location;
  ShowLocation(nullptr);
}

void BCPhoneDetailsDialog::OnUpdateFromUser() {
  if (!MayRetrievePhoneDetails(m_user, m_hWnd)) return;
  // Stays off until OnReply, so a second request cannot be started from this button while one is
  // waiting.
  EnableItem(m_hWnd, IDC_DETAILS_UPDATE, false);
  RequestPhoneLocations(m_user, this);
  SetDlgItemText(IDC_DETAILS_STATUS, ResourceText(IDS_SEND_WAITING));
}

LRESULT BCPhoneDetailsDialog::OnReply(WPARAM, LPARAM lParam) {
  // Takes ownership of the record, so each return below frees it.
  std::unique_ptr<BCEventRecord> reply(reinterpret_cast<BCEventRecord*>(lParam));
  EnableItem(m_hWnd, IDC_DETAILS_UPDATE, true);
  if (!reply) return 0;
  if (IsIconic()) ShowWindow(SW_SHOWNOACTIVATE);
  const BCRetrievalOutcome outcome = TakePhoneDetailsReply(m_user, reply.get(), this);
  if (outcome == BCRetrievalOutcome::BusyResent) {
    // Asked again: the window waits for the second answer.
    EnableItem(m_hWnd, IDC_DETAILS_UPDATE, false);
    return 0;
  }
  // Any outcome other than a retrieval or a repeated request closes the window.
  if (outcome != BCRetrievalOutcome::Retrieved) {
    OnCancel();
    return 0;
  }
  SetDlgItemText(IDC_DETAILS_STATUS, ResourceText(IDS_SEND_READY));
  SetDlgItemText(IDC_DIALING_UPDATED, LastUpdatedText(m_user->m_phoneDetailsTime, false).c_str());
  // The rows still point at the locations from before the answer, so they are built again from the
  // list.
  FillLocations();
  return 0;
}

// Does not save the fields, which only OnSave writes. The refresh is posted, so the dialing
// windows handle it later from their message queue.
void BCPhoneDetailsDialog::OnOK() {
  m_user->m_windows.PostToKind(WK_DIAL_COMMAND, WM_DIALING_REFRESH, 0, 0);
  OnCancel();
}
