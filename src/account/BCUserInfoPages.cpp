/*
 * Shows one record on five tab pages and, for the owner, takes his edits back. Refresh copies the
 * record into the controls and clears m_changed, an edit sets it, Validate answers -1, 0 or 1 for
 * unchanged, invalid or valid, and Commit writes the fields into the record once the dialog learns
 * that the server stored them. The pages share the base class's rules for empty values, which
 * differ between the owner and other users. Notes bypass the server: SaveNotes puts them straight
 * into the record.
 */
#include "account/BCUserInfoPages.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/BCContactList.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCContact.h"
#include "data/BCListItem.h"
#include "data/BCTime.h"
#include "data/BCUtil.h"
#include "platform/afx/AfxControls.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr const char* kNotEntered = "Not Entered";
constexpr int kNickLimit = 20;
constexpr int kEmailLimit = 60;
constexpr int kNameLimit = 20;
constexpr int kCityLimit = 50;
// These limits bound typing in the owner's edits. Three digits of age and five of zip just reach
// the upper bounds 999 and 99999 that Validate checks.
constexpr int kStateLimit = 3;
constexpr int kZipLimit = 5;
constexpr int kHomepageLimit = 100;
constexpr int kAgeLimit = 3;
constexpr int kPhoneLimit = 20;
// With its terminator such a text fills exactly the 256 bytes that the dialog's reader allows for
// one detail.
constexpr int kAboutLimit = 255;
constexpr int kZipMin = 1, kZipMax = 99999;
constexpr int kAgeMin = 0, kAgeMax = 999;
constexpr int kGenderCount = 3;
// Stored in a signed char, so the record holds 156 - 256 = -100.
constexpr BYTE kNoZone = 156;
constexpr int kNoNumber = -1;
constexpr int kTimeTextSize = 64;
constexpr int kIpTextSize = 32;

// The labels of the name fields by user type: nick, first, last.
constexpr UINT kNameLabels[3][3] = {
    {IDS_INFO_PERSON_NICK, IDS_INFO_PERSON_FIRST, IDS_INFO_PERSON_LAST},
    {IDS_INFO_GROUP_NICK, IDS_INFO_GROUP_FIRST, IDS_INFO_GROUP_LAST},
    {IDS_INFO_COMPANY, IDS_INFO_CATEGORY, IDS_INFO_DEPARTMENT},
};

// Cuts blanks and line ends at both ends only: "  Ann Lee " has its first kept character at 2 and
// its last at 8, which gives the 7 characters "Ann Lee". A text of nothing but blanks becomes
// empty.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string WindowText(HWND window) {
  const int length = ::GetWindowTextLength(window);
  // One more character than the length, for the terminator; an empty window still gets a buffer of
  // one.
  std::vector<char> buffer(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
  ::GetWindowText(window, buffer.data(), static_cast<int>(buffer.size()));
  // Built from the pointer, the string ends at the first terminator and takes no padding along
  // when the reported length was larger than the text.
  return buffer.data();
}

// The IP address is not shown for users met outside the list.
bool ShowsAddress(const BCContact* contact) {
  switch (contact->GetListKind()) {
    case KIND_NOT_IN_LIST:
    case KIND_RANDOM:
    case KIND_WEB_MESSAGE:
    case KIND_AWAITING_AUTH:
    case KIND_IGNORE_COPY:
      return false;
    default:
      // For the remaining kinds the record itself decides.
      return contact->IsAddressPublic();
  }
}

// Both 0 and -1 occur as a country that was not given.
bool HasCountry(int country) { return country != 0 && country != -1; }

// A combo box of the page by its handle, as the country helpers take it.
struct ComboOf {
  HWND combo;
  int AddString(const char* text) const {
    return static_cast<int>(::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  }
  void SetItemData(int index, DWORD_PTR data) const {
    ::SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
  }
  int GetCount() const { return static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0)); }
  DWORD_PTR GetItemData(int index) const {
    return static_cast<DWORD_PTR>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  }
};

// Keeps an empty field, -1, apart from a typed 0.
int NumberOrNone(const std::string& text) { return text.empty() ? kNoNumber : std::atoi(text.c_str()); }

}  // namespace

// ---- BCUserInfoPage ---------------------------------------------------------

BCUserInfoPage::BCUserInfoPage(BCContact* contact, UINT templateId, CWnd* parent)
    : BCDialogPage(contact, templateId, 0, parent) {}

BOOL BCUserInfoPage::OnInitDialog() {
  BCDialogPage::OnInitDialog();
  // Must run before m_filled is set, because ShowNumber treats the first filling differently from
  // later ones.
  Refresh();
  m_filled = true;
  return TRUE;
}

BOOL BCUserInfoPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT code = HIWORD(wParam), id = LOWORD(wParam);
  const bool combo = id == IDC_INFO_COUNTRY || id == IDC_INFO_GENDER;
  // A nonzero lParam means that a control sent the message, not a menu or accelerator.
  // CBN_SELCHANGE is tested only for the two combo boxes, since the same small code has other
  // meanings for other controls.
  if (lParam && (code == EN_CHANGE || (combo && code == CBN_SELCHANGE))) OnFieldChanged();
  return BCDialogPage::OnCommand(wParam, lParam);
}

void BCUserInfoPage::SetContact(BCContact* contact) {
  m_context = contact;
  // Before the window exists only the record is kept; OnInitDialog fills the controls later.
  if (m_hWnd) Refresh();
}

bool BCUserInfoPage::ForOwner() const { return m_context && m_context->GetListKind() == KIND_OWNER; }

// Gives the trimmed text, or an empty one when the page lacks the control. Validate, the sending
// and Commit all read through it, so they see the same value.
std::string BCUserInfoPage::Field(int id) const {
  HWND control = ::GetDlgItem(m_hWnd, id);
  return control ? Trimmed(WindowText(control)) : std::string();
}

// Must know the record's kind, so the page needs its record before its window is created. For
// other users the edit is read-only and the limit 0 stands for the control's own maximum, not for
// no text.
void BCUserInfoPage::PrepareEdit(int id, int limit) {
  HWND edit = ::GetDlgItem(m_hWnd, id);
  if (!edit) return;
  ::SendMessage(edit, EM_LIMITTEXT, static_cast<WPARAM>(ForOwner() ? limit : 0), 0);
  ::SendMessage(edit, EM_SETREADONLY, ForOwner() ? FALSE : TRUE, 0);
}

// For other users a null text, not yet fetched, stays blank, while an empty one, known to be
// missing, shows "Not Entered". The owner sees a blank in both cases: the placeholder in his edit
// would be read back by Field and sent as his data.
void BCUserInfoPage::ShowText(int id, const char* text) {
  const char* shown = "";
  if (m_context && text) shown = (!*text && !ForOwner()) ? kNotEntered : text;
  ::SetDlgItemText(m_hWnd, id, shown);
}

// Another user's value of 0 is blank at the first filling and "Not Entered" at a refill, while -1
// is "Not Entered" both times and 30 is "30". The owner gets a blank for anything not above 0, so
// that no placeholder lands in his edit.
void BCUserInfoPage::ShowNumber(int id, int value) {
  std::string text;
  const std::string number = std::to_string(value);
  if (!m_context)
    text.clear();
  else if (ForOwner())
    text = value > 0 ? number : "";
  else if (m_filled)  // a refill after a reply or a new record
    text = value > 0 ? number : kNotEntered;
  else
    text = value == 0 ? "" : value == kNoNumber ? kNotEntered : number;
  ::SetDlgItemText(m_hWnd, id, text.c_str());
}

void BCUserInfoPage::EmptyEdit(int id) { ::SetDlgItemText(m_hWnd, id, ""); }

// The owner chooses from the combo box; for others the same place shows the name as plain text.
void BCUserInfoPage::ShowChoice(int comboId, int nameId) {
  ::ShowWindow(::GetDlgItem(m_hWnd, comboId), ForOwner() ? SW_SHOW : SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, nameId), ForOwner() ? SW_HIDE : SW_SHOW);
}

// ---- BCUserInfoMainPage -----------------------------------------------------

BCUserInfoMainPage::BCUserInfoMainPage(BCContact* contact, CWnd* parent)
    : BCUserInfoPage(contact, IDD_USER_INFO_MAIN, parent) {}

BOOL BCUserInfoMainPage::OnInitDialog() {
  PrepareEdit(IDC_INFO_NICK, kNickLimit);
  PrepareEdit(IDC_INFO_EMAIL, kEmailLimit);
  PrepareEdit(IDC_INFO_FIRST, kNameLimit);
  PrepareEdit(IDC_INFO_LAST, kNameLimit);
  return BCUserInfoPage::OnInitDialog();
}

void BCUserInfoMainPage::Refresh() {
  BCContact* c = m_context;
  ShowText(IDC_INFO_NICK, c ? c->m_nick : nullptr);
  ShowText(IDC_INFO_EMAIL, c ? c->m_email : nullptr);
  ShowText(IDC_INFO_FIRST, c ? c->m_firstName : nullptr);
  ShowText(IDC_INFO_LAST, c ? c->m_lastName : nullptr);
  ::SetDlgItemText(m_hWnd, IDC_INFO_NUMBER, c && c->m_number ? std::to_string(c->m_number).c_str() : "");
  char ip[kIpTextSize] = "";
  if (c && ShowsAddress(c)) FormatIpAddress(c->m_ip, ip, sizeof ip);
  // A hidden address is passed as null and so stays blank; an empty text would show "Not Entered"
  // and claim something about the user.
  ShowText(IDC_INFO_IP, c && ShowsAddress(c) ? ip : nullptr);
  SetNameLabels();
  // Comes last, since setting the texts above can itself raise EN_CHANGE.
  m_changed = 0;
}

void BCUserInfoMainPage::SetNameLabels() {
  int type = m_context ? m_context->GetUserTypeFromNick() : 0;
  // The type indexes kNameLabels, which has three rows; anything outside 0 to 2 falls back to the
  // person's labels.
  if (type < 0 || type > 2) type = 0;
  ::SetDlgItemText(m_hWnd, IDC_INFO_NICK_LABEL, ResourceText(kNameLabels[type][0]));
  ::SetDlgItemText(m_hWnd, IDC_INFO_FIRST_LABEL, ResourceText(kNameLabels[type][1]));
  ::SetDlgItemText(m_hWnd, IDC_INFO_LAST_LABEL, ResourceText(kNameLabels[type][2]));
}

void BCUserInfoMainPage::ClearFields() {
  for (int id : {IDC_INFO_NICK, IDC_INFO_EMAIL, IDC_INFO_FIRST, IDC_INFO_LAST}) EmptyEdit(id);
  // Set by hand so that the emptied fields are sent even if a control raised no change notice.
  m_changed = 1;
}

// An empty email passes the format check, which is how the owner removes it. All four fields then
// go through the text check, and the first one refused ends the validation with 0.
int BCUserInfoMainPage::Validate() {
  if (!m_changed) return -1;
  const std::string email = Field(IDC_INFO_EMAIL);
  if (!email.empty() && !IsEmailAddress(email.c_str())) {
    MessageBoxById(IDS_INFO_BAD_EMAIL, 0, MB_OK | MB_ICONSTOP);
    return 0;
  }
  const struct {
    int control;
    UINT name;
  } fields[] = {{IDC_INFO_EMAIL, IDS_INFO_FIELD_EMAIL},
                {IDC_INFO_FIRST, IDS_INFO_FIELD_FIRST},
                {IDC_INFO_LAST, IDS_INFO_FIELD_LAST},
                {IDC_INFO_NICK, IDS_INFO_FIELD_NICK}};
  for (const auto& field : fields)
    if (!CheckFieldTextById(Field(field.control).c_str(), field.name, 0, 0, m_hWnd)) return 0;
  return 1;
}

void BCUserInfoMainPage::Commit() {
  if (!m_context) return;
  m_context->SetEmail(Field(IDC_INFO_EMAIL).c_str());
  m_context->SetFirstName(Field(IDC_INFO_FIRST).c_str());
  m_context->SetLastName(Field(IDC_INFO_LAST).c_str());
  m_context->SetNick(Field(IDC_INFO_NICK).c_str());
  // Follows SetNick, because the labels depend on the user type, which is derived from the nick.
  SetNameLabels();
  m_changed = 0;
}

// ---- BCUserInfoAddressPage --------------------------------------------------

BCUserInfoAddressPage::BCUserInfoAddressPage(BCContact* contact, CWnd* parent)
    : BCUserInfoPage(contact, IDD_USER_INFO_ADDRESS, parent) {}

BOOL BCUserInfoAddressPage::OnInitDialog() {
  PrepareEdit(IDC_INFO_CITY, kCityLimit);
  PrepareEdit(IDC_INFO_STATE, kStateLimit);
  PrepareEdit(IDC_INFO_ZIP, kZipLimit);
  return BCUserInfoPage::OnInitDialog();
}

void BCUserInfoAddressPage::Refresh() {
  BCContact* c = m_context;
  ShowText(IDC_INFO_CITY, c ? c->m_city : nullptr);
  ShowText(IDC_INFO_STATE, c ? c->m_state : nullptr);
  ShowNumber(IDC_INFO_ZIP, c ? c->m_zip : 0);
  ShowChoice(IDC_INFO_COUNTRY, IDC_INFO_COUNTRY_NAME);
  ComboOf combo{::GetDlgItem(m_hWnd, IDC_INFO_COUNTRY)};
  // The list is emptied before it is filled, as Refresh runs repeatedly and would otherwise add
  // the countries again each time. The selection is found by item data, not by position.
  if (c && ForOwner() && combo.combo) {
    ::SendMessage(combo.combo, CB_RESETCONTENT, 0, 0);
    FillCountryCombo(combo);
    ::SendMessage(combo.combo, CB_SETCURSEL, static_cast<WPARAM>(FindComboItemByData(combo, c->m_country)), 0);
  } else {
    // Country 0 gives null and so a blank name.
    const char* name = c && c->m_country != 0 ? GetCountryName(c->m_country) : nullptr;
    ShowText(IDC_INFO_COUNTRY_NAME, name);
  }
  char time[kTimeTextSize] = "";
  // Without a country the time counts as not entered. The owner's comes from this computer's
  // clock, another user's from the zone in his record.
  if (c && HasCountry(c->m_country)) {
    if (ForOwner())
      FormatTimeNowLocal(time, sizeof time);
    else
      FormatTimeNow(time, sizeof time, c->m_timeZone);
  }
  ::SetDlgItemText(m_hWnd, IDC_INFO_LOCAL_TIME, !c ? "" : time[0] ? time : kNotEntered);
  m_changed = 0;
}

void BCUserInfoAddressPage::ClearFields() {
  for (int id : {IDC_INFO_CITY, IDC_INFO_STATE, IDC_INFO_ZIP}) EmptyEdit(id);
  SendDlgItemMessage(IDC_INFO_COUNTRY, CB_SETCURSEL, 0, 0);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the country's reset would go unnoticed without this.
  m_changed = 1;
}

int BCUserInfoAddressPage::Validate() {
  if (!m_changed) return -1;
  const std::string zip = Field(IDC_INFO_ZIP);
  // An empty zip is allowed and becomes -1 in Zip; 0 lies below the range.
  if (!zip.empty() && !CheckIntegerField(zip.c_str(), "Zip", kZipMin, kZipMax, m_hWnd)) return 0;
  return 1;
}

int BCUserInfoAddressPage::Country() const {
  const LRESULT selected = ::SendDlgItemMessage(m_hWnd, IDC_INFO_COUNTRY, CB_GETCURSEL, 0, 0);
  if (selected < 0) return -1;
  const LRESULT data = ::SendDlgItemMessage(m_hWnd, IDC_INFO_COUNTRY, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
  // Cut to 16 signed bits, the width the country has in the server's reply: item data of 65535
  // comes out as -1, the same as no selection.
  return static_cast<std::int16_t>(data);
}

int BCUserInfoAddressPage::Zip() const { return NumberOrNone(Field(IDC_INFO_ZIP)); }

void BCUserInfoAddressPage::Commit() {
  if (!m_context) return;
  m_context->SetCity(Field(IDC_INFO_CITY).c_str());
  m_context->m_country = Country();
  m_context->SetState(Field(IDC_INFO_STATE).c_str());
  m_context->m_zip = Zip();
  // The zone is not asked of the owner: with a country given it is taken from this computer's
  // settings, otherwise it becomes kNoZone. It depends on m_country, which is why the country is
  // stored first.
  m_context->m_timeZone = static_cast<signed char>(
      HasCountry(m_context->m_country) ? ZoneFromSeconds(static_cast<std::int32_t>(LocalTimezoneSeconds())) : kNoZone);
  m_changed = 0;
}

// ---- BCUserInfoMorePage -----------------------------------------------------

BCUserInfoMorePage::BCUserInfoMorePage(BCContact* contact, CWnd* parent)
    : BCUserInfoPage(contact, IDD_USER_INFO_MORE, parent) {}

BOOL BCUserInfoMorePage::OnInitDialog() {
  PrepareEdit(IDC_INFO_HOMEPAGE, kHomepageLimit);
  PrepareEdit(IDC_INFO_AGE, kAgeLimit);
  PrepareEdit(IDC_INFO_PHONE, kPhoneLimit);
  ComboOf combo{::GetDlgItem(m_hWnd, IDC_INFO_GENDER)};
  // The names go in before the base class runs Refresh, which selects one of them. They are added
  // in order of their number, so the position in the list is the gender itself, and Gender relies
  // on that.
  for (int i = 0; i < kGenderCount; ++i) combo.AddString(GetGenderName(i));
  return BCUserInfoPage::OnInitDialog();
}

void BCUserInfoMorePage::Refresh() {
  BCContact* c = m_context;
  ShowText(IDC_INFO_HOMEPAGE, c ? c->m_homepage : nullptr);
  ShowNumber(IDC_INFO_AGE, c ? c->m_age : 0);
  ShowText(IDC_INFO_PHONE, c ? c->m_phone : nullptr);
  ShowChoice(IDC_INFO_GENDER, IDC_INFO_GENDER_NAME);
  // A gender of 3 or more, which a reply can carry in its byte, is shown as number 0, so that it
  // does not reach GetGenderName.
  const int gender = c && c->m_gender < kGenderCount ? c->m_gender : 0;
  SendDlgItemMessage(IDC_INFO_GENDER, CB_SETCURSEL, static_cast<WPARAM>(gender), 0);
  ::SetDlgItemText(m_hWnd, IDC_INFO_GENDER_NAME, c ? GetGenderName(gender) : "");
  m_changed = 0;
}

void BCUserInfoMorePage::ClearFields() {
  for (int id : {IDC_INFO_HOMEPAGE, IDC_INFO_AGE, IDC_INFO_PHONE}) EmptyEdit(id);
  SendDlgItemMessage(IDC_INFO_GENDER, CB_SETCURSEL, 0, 0);
  m_changed = 1;
}

int BCUserInfoMorePage::Validate() {
  if (!m_changed) return -1;
  const std::string age = Field(IDC_INFO_AGE);
  // An empty age passes and is stored as -1.
  if (!age.empty() && !CheckIntegerField(age.c_str(), "Age", kAgeMin, kAgeMax, m_hWnd)) return 0;
  return 1;
}

int BCUserInfoMorePage::Age() const { return NumberOrNone(Field(IDC_INFO_AGE)); }

int BCUserInfoMorePage::Gender() const {
  const LRESULT selected = ::SendDlgItemMessage(m_hWnd, IDC_INFO_GENDER, CB_GETCURSEL, 0, 0);
  // No selection counts as gender 0, the same value that ClearExtendedDetails sets.
  return selected < 0 ? 0 : static_cast<int>(selected);
}

void BCUserInfoMorePage::Commit() {
  if (!m_context) return;
  m_context->SetHomepage(Field(IDC_INFO_HOMEPAGE).c_str());
  m_context->SetPhone(Field(IDC_INFO_PHONE).c_str());
  m_context->m_gender = static_cast<BYTE>(Gender());
  // With at most 999 from Validate, or -1 for an empty field, the value fits 16 bits.
  m_context->m_age = static_cast<std::int16_t>(Age());
  m_changed = 0;
}

// ---- BCUserInfoAboutPage ----------------------------------------------------

BCUserInfoAboutPage::BCUserInfoAboutPage(BCContact* contact, CWnd* parent)
    : BCUserInfoPage(contact, IDD_USER_INFO_TEXT, parent) {}

// The notes page uses the same template; only here is the label hidden.
BOOL BCUserInfoAboutPage::OnInitDialog() {
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_INFO_TEXT_LABEL), SW_HIDE);
  PrepareEdit(IDC_INFO_TEXT, kAboutLimit);
  return BCUserInfoPage::OnInitDialog();
}

void BCUserInfoAboutPage::Refresh() {
  ShowText(IDC_INFO_TEXT, m_context ? m_context->m_about : nullptr);
  m_changed = 0;
}

void BCUserInfoAboutPage::ClearFields() {
  EmptyEdit(IDC_INFO_TEXT);
  m_changed = 1;
}

void BCUserInfoAboutPage::Commit() {
  if (!m_context) return;
  m_context->SetAbout(Field(IDC_INFO_TEXT).c_str());
  m_changed = 0;
}

// ---- BCUserInfoNotesPage ----------------------------------------------------

BCUserInfoNotesPage::BCUserInfoNotesPage(BCContact* contact, CWnd* parent)
    : BCUserInfoPage(contact, IDD_USER_INFO_TEXT, parent) {}

// The base class fills the page, but whether the text can be edited is decided in SetContact, so
// that is called as well.
BOOL BCUserInfoNotesPage::OnInitDialog() {
  BCUserInfoPage::OnInitDialog();
  SetContact(m_context);
  return TRUE;
}

void BCUserInfoNotesPage::SetContact(BCContact* contact) {
  m_context = contact;
  if (!m_hWnd) return;
  Refresh();
  // Notes belong to the person using this program, so they can be edited for any record, not only
  // the owner's own; without a record there is nowhere to keep them.
  SendDlgItemMessage(IDC_INFO_TEXT, EM_SETREADONLY, contact ? FALSE : TRUE, 0);
}

// Bypasses ShowText: "Not Entered" in this editable field could be saved as a note.
void BCUserInfoNotesPage::Refresh() {
  ::SetDlgItemText(m_hWnd, IDC_INFO_TEXT, m_context && m_context->m_notes ? m_context->m_notes : "");
  m_changed = 0;
}

// Called on a change of tab, on Done and before the record changes, so it leaves early when
// nothing was edited or no record is set.
void BCUserInfoNotesPage::SaveNotes() {
  if (!m_changed || !m_context) return;
  HWND edit = ::GetDlgItem(m_hWnd, IDC_INFO_TEXT);
  // Taken with WindowText rather than Field, so that blanks and line ends around a note are kept
  // as typed.
  m_context->SetNotes(edit ? WindowText(edit).c_str() : "");
  SaveContact(m_context, 1);
  // Cleared after saving, so that the next call does not write the same notes again.
  m_changed = 0;
}
