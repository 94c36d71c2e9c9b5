/*
 * Edits an owner's dialing settings on private copies, so that the page's edits reach the owner
 * only through CommitPage. The constructor clones the locations, and OnInitDialog lists them in a
 * combo whose item data point at the clones. Save, Rename and Delete then change clones and combo
 * rows together; a row without item data is a placeholder that has no location yet. CommitPage
 * writes the plain settings each time, but replaces the owner's location list only after a change
 * or a deletion, and then moves the clones over instead of copying them again.
 */
#include "phone/BCPhoneLocationsPage.h"

#include <ctime>

#include "core/BCContactList.h"
#include "core/BCSessionEvents.h"
#include "core/seams/BCLaunch.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "phone/BCCustomDtmfDialog.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "ui/BCRenameDialog.h"

namespace {

void EnableItem(HWND dialog, int id, bool on) { ::EnableWindow(::GetDlgItem(dialog, id), on ? TRUE : FALSE); }

constexpr DWORD kHelpId = 20;
constexpr char kEmpty[] = "Empty";
constexpr char kDefaultCountry[] = "USA";
constexpr char kDefaultPauseChar[] = ",";
constexpr const char* kNewOwnerEntries[] = {"Home", "Office"};
constexpr const char* kPresetNames[] = {"Slow", "Medium", "Fast", "Custom"};
constexpr BCToneTiming kPresets[] = {{80, 6, 500}, {50, 40, 500}, {30, 30, 500}};
constexpr char kDefaultLongDistance[] = "1";
constexpr char kDefaultInternational[] = "011";
constexpr char kDeleteCaption[] = "Confirm delete location";

// Only a null text takes the fallback. An empty one is kept, so a prefix stored as empty is shown
// empty and not as "1" or "011".
const char* Or(const char* text, const char* fallback) { return text ? text : fallback; }

}  // namespace

// Only 0 to 2 index the table; PRESET_FAST gives 30, 30 and 500. PRESET_CUSTOM and values out of
// range, such as the -1 of a combo without a selection, take the owner's stored times.
BCToneTiming PresetTiming(int preset, const BCOwner& owner) {
  if (preset >= PRESET_SLOW && preset < PRESET_CUSTOM) return kPresets[preset];
  return {owner.m_phoneToneTime, owner.m_phoneBreakTime, owner.m_phonePauseTime};
}

BEGIN_MESSAGE_MAP(BCPhoneLocationsPage, BCDialogPage)
  ON_CONTROL(CBN_SELCHANGE, IDC_PHONE_LOCATION, OnLocationChanged)
  ON_CONTROL(CBN_SELCHANGE, IDC_PHONE_COUNTRY, OnFieldChanged)
  ON_CONTROL(EN_CHANGE, IDC_PHONE_NUMBER, OnFieldChanged)
  ON_CONTROL(EN_CHANGE, IDC_PHONE_AREA_CODE, OnFieldChanged)
  ON_CONTROL(EN_CHANGE, IDC_PHONE_EXTENSION, OnFieldChanged)
  ON_CONTROL(EN_CHANGE, IDC_PHONE_LOCAL_PREFIX, OnFieldChanged)
  ON_CONTROL(EN_CHANGE, IDC_PHONE_LONG_PREFIX, OnFieldChanged)
  ON_CONTROL(EN_CHANGE, IDC_PHONE_INTL_PREFIX, OnFieldChanged)
  ON_CONTROL(CBN_SELCHANGE, IDC_PHONE_PRESET, OnPresetChanged)
  ON_COMMAND(IDC_PHONE_EDIT_TIMING, OnEditTiming)
  ON_COMMAND(IDC_PHONE_SAVE, OnSave)
  ON_COMMAND(IDC_PHONE_RENAME, OnRename)
  ON_COMMAND(IDC_PHONE_DELETE, OnDelete)
  ON_MESSAGE(WM_PAGE_LOAD, OnPageLoad)
END_MESSAGE_MAP()

BCPhoneLocationsPage::BCPhoneLocationsPage(BCOwner* owner, CWnd* parent)
    : BCDialogPage(owner, IDD_PHONE_LOCATIONS, kHelpId, parent), m_owner(owner) {
  for (int i = 0; i < owner->m_phoneLocationList.GetCount(); ++i) {
    auto* copy = new BCPhoneLocation(*owner->m_phoneLocationList.GetLocation(i));
    m_copies.Add(copy);
    // Points into m_copies and owns nothing. If several locations carry the mark, the last one
    // wins.
    if (copy->m_isCurrent) m_currentCopy = copy;
  }
  // The stored pause character is shown and kept, so that a visit of the
  // page does not put "," back in its place.
  m_pauseChar = Or(owner->m_phonePauseChar, kDefaultPauseChar);
}

BCPhoneLocationsPage::~BCPhoneLocationsPage() { m_copies.DeleteLocations(); }

BOOL BCPhoneLocationsPage::OnInitDialog() {
  BCDialogPage::OnInitDialog();
  // Setting an edit's text raises EN_CHANGE just as typing does. While this flag is set
  // OnFieldChanged ignores it, so filling the page does not enable Save.
  m_filling = true;
  m_locations.SubclassDlgItem(IDC_PHONE_LOCATION, this);
  m_countries.SubclassDlgItem(IDC_PHONE_COUNTRY, this);
  m_presets.SubclassDlgItem(IDC_PHONE_PRESET, this);
  // PRESET_CUSTOM makes PresetTiming pass over its table, so the page starts from the owner's own
  // times whatever preset is stored. A commit without a visit to the timing controls writes the
  // same times back.
  const BCToneTiming stored = PresetTiming(PRESET_CUSTOM, *m_owner);
  m_toneTime = stored.tone, m_breakTime = stored.breakTime, m_pauseTime = stored.pause;
  FillCountryCombo(m_countries);
  FillLocations();
  FillApproval();
  for (const char* name : kPresetNames) m_presets.AddString(name);
  const int preset = m_owner->m_phoneSettings < 0 ? PRESET_MEDIUM : m_owner->m_phoneSettings;
  m_presets.SetCurSel(preset);
  EnableItem(m_hWnd, IDC_PHONE_EDIT_TIMING, preset == PRESET_CUSTOM);
  SetDlgItemText(IDC_PHONE_LOCAL_PREFIX, Or(m_owner->m_localDialPrefix, ""));
  SetDlgItemText(IDC_PHONE_LONG_PREFIX, Or(m_owner->m_longDistancePrefix, kDefaultLongDistance));
  SetDlgItemText(IDC_PHONE_INTL_PREFIX, Or(m_owner->m_internationalPrefix, kDefaultInternational));
  EnableSave(false);
  m_filling = false;
  return TRUE;
}

// Rows come in three groups: the copies with their pointers, then Home and Office if there are no
// copies, then "Empty" up to kEntries. Two copies thus get four "Empty" rows, and six or more get
// none.
void BCPhoneLocationsPage::FillLocations() {
  m_locations.ResetContent();
  for (int i = 0; i < m_copies.GetCount(); ++i) {
    BCPhoneLocation* copy = m_copies.GetLocation(i);
    int at = m_locations.AddString(Or(copy->m_location, ""));
    m_locations.SetItemData(at, reinterpret_cast<DWORD_PTR>(copy));
  }
  if (m_copies.GetCount() == 0)
    for (const char* name : kNewOwnerEntries) m_locations.AddString(name);
  while (m_locations.GetCount() < kEntries) m_locations.AddString(kEmpty);
  // The index in m_copies serves as the row number here, which needs a combo that keeps the order
  // of insertion. Without a current location the first row is shown.
  int shown = m_currentCopy ? m_copies.IndexOf(*m_currentCopy) : 0;
  m_locations.SetCurSel(shown < 0 ? 0 : shown);
  ShowLocation(SelectedLocation());
}

// With no copies the approval button is checked whatever the owner has stored. The two buttons are
// set as opposites, and CommitPage reads only the first.
void BCPhoneLocationsPage::FillApproval() {
  const int approval = m_copies.GetCount() ? m_owner->m_phoneApproval : 1;
  CheckDlgButton(IDC_PHONE_APPROVAL, approval ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_PHONE_ALL_MAY, approval ? BST_UNCHECKED : BST_CHECKED);
}

// Null stands for a placeholder row: blank fields, the default country and no Delete. The former
// m_filling is put back rather than cleared, because OnInitDialog gets here through FillLocations
// and still has the prefixes to set; with the flag cleared, those would enable Save.
void BCPhoneLocationsPage::ShowLocation(const BCPhoneLocation* location) {
  const bool wasFilling = m_filling;
  m_filling = true;
  SetDlgItemText(IDC_PHONE_AREA_CODE, location ? Or(location->m_areaCode, "") : "");
  SetDlgItemText(IDC_PHONE_NUMBER, location ? Or(location->m_number, "") : "");
  SetDlgItemText(IDC_PHONE_EXTENSION, location ? Or(location->m_extension, "") : "");
  const char* country = location && location->m_country ? location->m_country : kDefaultCountry;
  m_countries.SetCurSel(m_countries.FindStringExact(-1, country));
  EnableItem(m_hWnd, IDC_PHONE_DELETE, location != nullptr);
  m_filling = wasFilling;
}

// Null means either no selection or a placeholder row, so a caller that must tell them apart
// checks GetCurSel itself.
BCPhoneLocation* BCPhoneLocationsPage::SelectedLocation() const {
  int at = m_locations.GetCurSel();
  return at < 0 ? nullptr : reinterpret_cast<BCPhoneLocation*>(m_locations.GetItemData(at));
}

std::string BCPhoneLocationsPage::ShownName() const {
  int at = m_locations.GetCurSel();
  if (at < 0) return {};
  CString text;
  m_locations.GetLBText(at, text);
  return static_cast<const char*>(text);
}

std::string BCPhoneLocationsPage::Field(int id) const {
  CString text;
  GetDlgItemText(id, text);
  return static_cast<const char*>(text);
}

void BCPhoneLocationsPage::EnableSave(bool on) {
  EnableItem(m_hWnd, IDC_PHONE_SAVE, on);
}

void BCPhoneLocationsPage::OnLocationChanged() { ShowLocation(SelectedLocation()); }

void BCPhoneLocationsPage::OnFieldChanged() {
  if (!m_filling) EnableSave(true);
}

// The times follow the combo at once but go to the owner only in CommitPage. Medium gives 50, 40
// and 500; Custom brings back the owner's stored times.
void BCPhoneLocationsPage::OnPresetChanged() {
  const int preset = m_presets.GetCurSel();
  const BCToneTiming timing = PresetTiming(preset, *m_owner);
  m_toneTime = timing.tone, m_breakTime = timing.breakTime, m_pauseTime = timing.pause;
  EnableItem(m_hWnd, IDC_PHONE_EDIT_TIMING, preset == PRESET_CUSTOM);
}

void BCPhoneLocationsPage::OnEditTiming() {
  BCCustomDtmfDialog dialog(this, m_owner, m_presets.GetCurSel(), this);
  // The member points at an object on the stack, so it has to be cleared as soon as DoModal
  // returns, or it would outlive the dialog.
  m_subDialog = &dialog;
  dialog.DoModal();
  m_subDialog = nullptr;
}

// Cancel and an empty name both answer false and leave *name as it was, so callers can return
// without undoing anything.
bool BCPhoneLocationsPage::AskName(std::string* name) {
  BCRenameDialog rename(name->c_str(), RENAME_DIALING_SETTINGS, this);
  m_subDialog = &rename;
  const INT_PTR answer = rename.DoModal();
  m_subDialog = nullptr;
  if (answer != IDOK || rename.m_newName.empty()) return false;
  *name = rename.m_newName;
  return true;
}

bool BCPhoneLocationsPage::SaveShownFields() {
  const int at = m_locations.GetCurSel();
  if (at < 0) return false;
  std::string name = ShownName();
  // The question comes before any change, so a refusal leaves copies and combo untouched. Home and
  // Office are placeholders too, but their text already serves as a name and nothing is asked.
  if (name == kEmpty && !AskName(&name)) return false;
  BCPhoneLocation* location = SelectedLocation();
  if (!location) {
    location = new BCPhoneLocation;
    // A new location goes to the end of m_copies whatever its row: with two copies, saving in row
    // 4 makes it copy 2. From then on the item data, not the row number, leads from a row to its
    // location.
    m_copies.Add(location);
  }
  location->SetLocation(name.c_str());
  location->SetAreaCode(Field(IDC_PHONE_AREA_CODE).c_str());
  location->SetNumber(Field(IDC_PHONE_NUMBER).c_str());
  CString country;
  const int chosen = m_countries.GetCurSel();
  if (chosen >= 0) m_countries.GetLBText(chosen, country);
  location->SetCountry(chosen >= 0 ? static_cast<const char*>(country) : kDefaultCountry);
  location->SetExtension(Field(IDC_PHONE_EXTENSION).c_str());
  // A combo has no call to change a row's text, so the row is deleted and inserted again at the
  // same place. That loses its item data and the selection, and both have to be set anew.
  m_locations.DeleteString(at);
  m_locations.InsertString(at, name.c_str());
  m_locations.SetItemData(at, reinterpret_cast<DWORD_PTR>(location));
  m_locations.SetCurSel(at);
  return true;
}

// Works on the copies only. When the name is refused Save is enabled again, so the edits still
// count as unsaved for CommitPage.
void BCPhoneLocationsPage::OnSave() {
  m_changed = 1;
  EnableSave(false);
  if (!SaveShownFields()) {
    EnableSave(true);
    return;
  }
  EnableItem(m_hWnd, IDC_PHONE_DELETE, TRUE);
}

void BCPhoneLocationsPage::OnRename() {
  const int at = m_locations.GetCurSel();
  if (at < 0) return;
  std::string name = ShownName();
  if (!AskName(&name)) return;
  // A placeholder has no location to rename, so only its row text changes and the item data stay
  // null. SaveShownFields later creates the location under that text and no longer asks, as the
  // row is not called "Empty" any more.
  BCPhoneLocation* location = SelectedLocation();
  if (location) location->SetLocation(name.c_str());
  m_locations.DeleteString(at);
  m_locations.InsertString(at, name.c_str());
  m_locations.SetItemData(at, reinterpret_cast<DWORD_PTR>(location));
  m_locations.SetCurSel(at);
  EnableSave(true);
  m_changed = 1;
}

void BCPhoneLocationsPage::OnDelete() {
  CString question;
  question.LoadString(IDS_CONFIRM_DELETE_LOCATION);
  if (MessageBox(m_hWnd, question, kDeleteCaption, MB_YESNO | MB_ICONQUESTION) == IDNO) return;
  m_deleted = 1;
  const int at = m_locations.GetCurSel();
  BCPhoneLocation* location = SelectedLocation();
  if (location) {
    // The location was fetched beforehand because its pointer goes with the row. The added "Empty"
    // row keeps the number of rows the same.
    m_locations.DeleteString(at);
    m_locations.AddString(kEmpty);
    m_copies.RemoveAt(m_copies.IndexOf(*location));
    // The current pointer is cleared before the delete; CommitPage would otherwise write the old
    // mark into freed memory.
    if (m_currentCopy == location) m_currentCopy = nullptr;
    delete location;
    m_locations.SetCurSel(at < m_locations.GetCount() ? at : 0);
    ShowLocation(nullptr);
  }
  EnableItem(m_hWnd, IDC_PHONE_DELETE, FALSE);
  EnableSave(false);
}

LRESULT BCPhoneLocationsPage::OnPageLoad(WPARAM, LPARAM) {
  FillApproval();
  return 0;
}

LRESULT BCPhoneLocationsPage::QueryPage() {
  struct Check {
    int id;
    const char* name;
    int kind;
  };
  // Checked in this order up to the first refusal, so a bad extension is told only once the fields
  // before it pass.
  const Check checks[] = {{IDC_PHONE_AREA_CODE, "Area Code", 1},
                          {IDC_PHONE_LOCAL_PREFIX, "Local Dial Prefix", 1},
                          {IDC_PHONE_LONG_PREFIX, "Long Distance Dial Prefix", 1},
                          {IDC_PHONE_INTL_PREFIX, "International Dial Prefix", 1},
                          {IDC_PHONE_NUMBER, "Phone Number", 0},
                          {IDC_PHONE_EXTENSION, "Extension", 1}};
  for (const Check& c : checks)
    if (!CheckPhoneField(Field(c.id).c_str(), c.name, m_hWnd, c.kind)) return 1;
  return 0;
}

LRESULT BCPhoneLocationsPage::CommitPage() {
  m_owner->m_phoneApproval = IsDlgButtonChecked(IDC_PHONE_APPROVAL) == BST_CHECKED ? 1 : 0;
  m_owner->m_phoneToneTime = m_toneTime;
  m_owner->m_phonePauseTime = m_pauseTime;
  m_owner->m_phoneBreakTime = m_breakTime;
  // Only the first character of the pause text is stored, and an empty text gives a comma.
  m_owner->SetDtmfPauseChar(m_pauseChar.empty() ? ',' : m_pauseChar[0]);
  m_owner->SetLocalDialPrefix(Field(IDC_PHONE_LOCAL_PREFIX).c_str());
  m_owner->SetLongDistancePrefix(Field(IDC_PHONE_LONG_PREFIX).c_str());
  m_owner->SetInternationalPrefix(Field(IDC_PHONE_INTL_PREFIX).c_str());
  m_owner->m_phoneSettings = m_presets.GetCurSel();
  // An enabled Save button is the sign of edits not yet saved. The prefix fields enable it too, so
  // editing a prefix alone also leads to the location list being replaced.
  if (::IsWindowEnabled(::GetDlgItem(m_hWnd, IDC_PHONE_SAVE))) m_changed = 1;
  const bool selected = m_locations.GetCurSel() >= 0 && !ShownName().empty();
  // The settings above are already stored at this point; only the locations are left out. A
  // deletion goes on even without a selected row and skips SaveShownFields, so no name is asked
  // for.
  if (!m_deleted && !(m_changed && selected)) return 0;
  if (!m_deleted && !SaveShownFields()) return 0;
  // The current mark goes to the selected entry's location, also one that
  // was saved just now.
  if (BCPhoneLocation* chosen = selected ? SelectedLocation() : nullptr) {
    // The old mark is cleared before the new one is set, so a chosen location that was already
    // current ends up marked.
    if (m_currentCopy) m_currentCopy->m_isCurrent = 0;
    chosen->m_isCurrent = 1;
    m_currentCopy = chosen;
  }
  BCPhoneLocationList& owned = m_owner->m_phoneLocationList;
  // The owner's old locations go first, then the copies' pointers are added as they are. From the
  // loop on both lists hold the same objects, so FreeStorage must drop the page's pointers without
  // deleting the locations.
  owned.DeleteLocations();
  for (int i = 0; i < m_copies.GetCount(); ++i) owned.Add(m_copies.GetLocation(i));
  m_copies.FreeStorage();
  m_currentCopy = nullptr;
  owned.m_lastUpdate = static_cast<std::int32_t>(std::time(nullptr));
  // The phone request windows of the contacts are told because the owner's location objects have
  // just been replaced.
  for (int i = 0; i < g_Contacts.GetCount(); ++i)
    static_cast<BCContact*>(g_Contacts.GetAt(i))->m_windows.PostToKind(WK_PHONE_REQUEST, WM_EVENT_QUEUED, 1, 0);
  return 0;
}
