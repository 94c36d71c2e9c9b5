/*
 * Implements registration wizard pages that gather a new or an existing user's details step by
 * step. The pages share one owner record: OnInitDialog fills the controls, in part from it, and
 * CommitPage checks the input, stores it there and returns the id of the page to show next, or
 * PAGE_STAY to refuse. Some pages also store their input in PreviousPage, so that going back does
 * not lose it. The line kind, the firewall choice and the wizard's mode decide which pages a user
 * passes through. Passwords pass through local strings that are wiped after use.
 */
#include "account/BCRegisterPages.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "account/BCFirewallPages.h"
#include "core/BCContactList.h"
#include "core/BCDesktopStarts.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "platform/ctl/WinControls.h"
#include "platform/dlg/WinMessageBox.h"
#include "ui/BCDialogText.h"
#include "ui/BCSecretText.h"
#include "ui/BCTextDialog.h"

namespace {

constexpr int kEmailLimit = 60;
constexpr int kNameLimit = 20;
constexpr int kNickReadLimit = 100;
constexpr int kAboutLimit = 255;
constexpr int kNumberDigits = 10;
constexpr DWORD kHighestNumber = 2147483646;
constexpr int kSmtpLimit = 100;
constexpr int kSmtpValueLimit = 255;

// The position in this list is the user type: it is stored as m_ownerUserType, picks the row of
// kUserKindLabels and steers MarkNick. The three must keep the same order.
const char* const kUserKinds[] = {"Regular User", "ChatRoom", "HelpDesk"};
// One row for each user kind; the columns are the captions of the nick, first name and last name
// fields.
const UINT kUserKindLabels[][3] = {{IDS_REG_LABEL_NICK, IDS_REG_LABEL_FIRST, IDS_REG_LABEL_LAST},
                                   {IDS_REG_CHAT_NAME, IDS_REG_CHAT_CATEGORY, IDS_REG_CHAT_LAST},
                                   {IDS_REG_DESK_COMPANY, IDS_REG_DESK_CATEGORY, IDS_REG_DESK_DEPARTMENT}};
// The owner stores the index, not the text, so a new order would change what stored values mean.
// The same holds for the two lists below.
const char* const kGenders[] = {"Not Specified", "Female", "Male"};
const char* const kOccupations[] = {"Not Specified", "I\u2019m a student or not employed", "I\u2019m employed or self employed",
                                    "I\u2019m retired"};
const char* const kWhere[] = {"Not Specified", "At Home Only", "At Work Only", "Primarily At Home", "Primarily At Work"};

// Where other mail programs keep their outgoing server, in the order asked.
struct SmtpSource {
  const char* base;
  const char* sub;
  const char* name;
};
const SmtpSource kSmtpSources[] = {
    {"Software\\Microsoft\\Internet Mail and News\\", "Mail", "Default SMTP Server"},
    {"Software\\Netscape\\Netscape Navigator\\", "Settings", "SMTP_Server"},
    {"Software\\Netscape\\Netscape Navigator\\", "Services", "SMTP_Server"},
};

// Takes the array's length from its type. The first entry ends up selected, so it serves as the
// default.
template <std::size_t N>
void FillCombo(CComboBox& combo, const char* const (&items)[N]) {
  for (const char* item : items) combo.AddString(item);
  combo.SetCurSel(0);
}

// The same for a combo box that has no control object, reached through its id on the page.
template <std::size_t N>
void FillCombo(CWnd* page, int id, const char* const (&items)[N]) {
  for (const char* item : items) ::SendDlgItemMessage(page->m_hWnd, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  ::SendDlgItemMessage(page->m_hWnd, id, CB_SETCURSEL, 0, 0);
}

}  // namespace

// ---- welcome -------------------------------------------------------------------

BOOL BCRegisterWelcomePage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  Check(IDC_REG_NEW, true);
  return TRUE;
}

// Starts the owner afresh each time the user goes on from here, before later pages store anything
// in it. Both choices lead to the user type page; m_choice keeps which one was made.
LRESULT BCRegisterWelcomePage::CommitPage() {
  Owner()->Clear(0);
  Owner()->SetNumber(0);
  m_choice = Checked(IDC_REG_NEW) ? REG_MODE_NEW : REG_MODE_EXISTING;
  return PAGE_USER_TYPE;
}

// ---- user type -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCRegisterUserTypePage, BCAccountPage)
  ON_COMMAND(IDC_REG_LAN, OnLineKind)
  ON_COMMAND(IDC_REG_MODEM, OnLineKind)
END_MESSAGE_MAP()

BOOL BCRegisterUserTypePage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  SetDlgItemText(IDC_REG_OS_TEXT, g_OsKind == 95 ? "Windows 95" : g_OsKind == 4 ? "Windows NT 4" : "Windows NT 3.5");
  // A connection type other than dynamic is shown as a LAN.
  Check(g_ConnectionType == CONNECTION_DYNAMIC ? IDC_REG_MODEM : IDC_REG_LAN, true);
  Check(g_FirewallOn ? IDC_REG_BEHIND_FIREWALL : IDC_REG_NO_FIREWALL, true);
  // Called once directly so that the firewall choices match the line kind just checked.
  OnLineKind();
  return TRUE;
}

// The firewall question applies to a LAN only; for a modem both of its buttons are disabled.
void BCRegisterUserTypePage::OnLineKind() {
  bool lan = !Checked(IDC_REG_MODEM);
  Enable(IDC_REG_NO_FIREWALL, lan);
  Enable(IDC_REG_BEHIND_FIREWALL, lan);
}

// A modem sets the firewall off whatever its disabled buttons show.
LRESULT BCRegisterUserTypePage::CommitPage() {
  bool modem = Checked(IDC_REG_MODEM);
  if (modem) {
    g_FirewallOn = 0;
    g_ConnectionType = CONNECTION_DYNAMIC;
  } else {
    g_ConnectionType = CONNECTION_PERMANENT;
    g_FirewallOn = Checked(IDC_REG_BEHIND_FIREWALL) ? 1 : 0;
  }
  // Without a firewall, a new user goes on to his details and an existing one straight to the
  // usage study. Behind a firewall both get the proxy page first.
  if (modem || !g_FirewallOn) return m_mode == REG_MODE_NEW ? PAGE_USER : PAGE_STUDY;
  return PAGE_PROXY_TYPE;
}

// ---- user ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCRegisterUserPage, BCAccountPage)
  ON_CONTROL(CBN_SELCHANGE, IDC_REG_USER_KIND, OnUserKind)
END_MESSAGE_MAP()

std::string BCRegisterUserPage::MarkNick(const std::string& nick, int userType) {
  if (userType == 0) {
    // A regular user's nick loses all its leading marks: "&-Bob" becomes "Bob", and "&&" becomes
    // empty. Marks further inside stay.
    std::size_t marks = nick.find_first_not_of("&-");
    return marks == std::string::npos ? std::string() : nick.substr(marks);
  }
  const char wanted = userType == 1 ? '&' : '-';
  const char other = userType == 1 ? '-' : '&';
  // A nick that already has the right mark is returned as it is, whatever its length.
  if (!nick.empty() && nick[0] == wanted) return nick;
  // Switching between the two marked kinds swaps the first character, so "-Bob" becomes "&Bob" and
  // the length stays the same.
  if (!nick.empty() && nick[0] == other) return wanted + nick.substr(1);
  std::string marked = wanted + nick;
  // Only putting a mark in front makes the nick longer: 20 bytes become 21, over the field's
  // limit, and Utf8Fit gives the length to cut to.
  if (marked.size() > static_cast<std::size_t>(kNameLimit))
    marked.resize(Utf8Fit(marked.c_str(), kNameLimit, kNameLimit + 1));
  return marked;
}

BOOL BCRegisterUserPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  m_userKind.SubclassDlgItem(IDC_REG_USER_KIND, this);
  BCOwner* owner = Owner();
  SetDlgItemText(IDC_REG_EMAIL, owner->m_email ? owner->m_email : "");
  SetDlgItemText(IDC_REG_NICK, owner->m_nick ? owner->m_nick : "");
  SetDlgItemText(IDC_REG_FIRST, owner->m_firstName ? owner->m_firstName : "");
  SetDlgItemText(IDC_REG_LAST, owner->m_lastName ? owner->m_lastName : "");
  Limit(IDC_REG_EMAIL, kEmailLimit);
  for (int id : {IDC_REG_NICK, IDC_REG_FIRST, IDC_REG_LAST}) Limit(id, kNameLimit);
  FillCombo(m_userKind, kUserKinds);
  return TRUE;
}

void BCRegisterUserPage::OnUserKind() {
  int kind = m_userKind.GetCurSel();
  // The index selects a row of kUserKindLabels, so no selection (-1) must stop here.
  if (kind < 0 || kind > 2) return;
  const int labels[] = {IDC_REG_NICK_LABEL, IDC_REG_FIRST_LABEL, IDC_REG_LAST_LABEL};
  for (int i = 0; i < 3; ++i) SetDlgItemText(labels[i], ResourceText(kUserKindLabels[kind][i]));
  std::string nick(Text(IDC_REG_NICK));
  if (nick.size() > static_cast<std::size_t>(kNickReadLimit)) nick.resize(kNickReadLimit);
  std::string marked = MarkNick(nick, kind);
  // Writes the field only when the mark changed, so that an unchanged nick is not set again.
  if (marked != nick) SetDlgItemText(IDC_REG_NICK, marked.c_str());
}

// Stores the trimmed texts without checking them. CommitPage calls it after its checks,
// PreviousPage without any, so going back keeps even a malformed address.
void BCRegisterUserPage::StoreTexts() {
  BCOwner* owner = Owner();
  owner->SetEmail(TextTrimmed(IDC_REG_EMAIL));
  owner->SetFirstName(TextTrimmed(IDC_REG_FIRST));
  owner->SetLastName(TextTrimmed(IDC_REG_LAST));
  owner->SetNick(TextTrimmed(IDC_REG_NICK));
}

// Nothing reaches the owner until every check has passed. An empty address is allowed, but only
// after the question below.
LRESULT BCRegisterUserPage::CommitPage() {
  CString email = TextTrimmed(IDC_REG_EMAIL);
  CString nick = TextTrimmed(IDC_REG_NICK);
  CString first = TextTrimmed(IDC_REG_FIRST);
  CString last = TextTrimmed(IDC_REG_LAST);
  if (!email.IsEmpty() && !IsEmailAddress(email)) {
    Ask(IDS_REG_BAD_EMAIL, 0, MB_OK | MB_ICONSTOP);
    return PAGE_STAY;
  }
  if (!CheckFieldTextById(email, IDS_REG_FIELD_EMAIL, 0, 0, m_hWnd) ||
      !CheckFieldTextById(first, IDS_REG_FIELD_FIRST, 0, 0, m_hWnd) ||
      !CheckFieldTextById(last, IDS_REG_FIELD_LAST, 0, 0, m_hWnd) ||
      !CheckFieldTextById(nick, IDS_REG_FIELD_NICK, 0, 0, m_hWnd))
    return PAGE_STAY;
  if (email.IsEmpty()) {
    // Picks the wording: with a name given only the address is missing, otherwise nothing at all
    // was filled in.
    bool named = !nick.IsEmpty() || !first.IsEmpty() || !last.IsEmpty();
    // Yes means that the user wants to go back to the fields, so the page stays; any other answer
    // goes on without an address.
    if (Ask(named ? IDS_REG_NO_EMAIL : IDS_REG_NO_DETAILS, IDS_REG_NO_EMAIL_CAPTION, MB_YESNO | MB_ICONQUESTION) ==
        IDYES)
      return PAGE_STAY;
  }
  StoreTexts();
  // No selection is -1, which becomes 0, the regular user.
  Owner()->m_ownerUserType = std::max(0, m_userKind.GetCurSel());
  return PAGE_DETAILS;
}

LRESULT BCRegisterUserPage::PreviousPage() {
  StoreTexts();
  return m_previousPage;
}

// ---- personal details --------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCRegisterDetailsPage, BCAccountPage)
  ON_COMMAND(IDC_REG_ABOUT, OnAbout)
END_MESSAGE_MAP()

BOOL BCRegisterDetailsPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  m_country.SubclassDlgItem(IDC_REG_COUNTRY, this);
  m_gender.SubclassDlgItem(IDC_REG_GENDER, this);
  // The lengths for age and zip match the ranges CommitPage accepts: three digits for up to 999,
  // five for up to 99999.
  const struct { int id, limit; } limits[] = {{IDC_REG_AGE, 3}, {IDC_REG_CITY, 50}, {IDC_REG_HOMEPAGE, 100},
                                              {IDC_REG_STATE, 3}, {IDC_REG_PHONE, 20}, {IDC_REG_ZIP, 5}};
  for (auto [id, limit] : limits) Limit(id, limit);
  BCOwner* owner = Owner();
  // CommitPage stores -1 for an age or zip left empty; the test keeps that from appearing as text.
  if (owner->m_age > 0) SetNumber(IDC_REG_AGE, owner->m_age);
  if (owner->m_zip > 0) SetNumber(IDC_REG_ZIP, owner->m_zip);
  SetDlgItemText(IDC_REG_CITY, owner->m_city ? owner->m_city : "");
  SetDlgItemText(IDC_REG_STATE, owner->m_state ? owner->m_state : "");
  SetDlgItemText(IDC_REG_PHONE, owner->m_phone ? owner->m_phone : "");
  SetDlgItemText(IDC_REG_HOMEPAGE, owner->m_homepage ? owner->m_homepage : "");
  FillCountryCombo(m_country);
  // The country is looked up by the code in the item data, not by position in the list.
  m_country.SetCurSel(FindComboItemByData(m_country, owner->m_country));
  FillCombo(m_gender, kGenders);
  // A stored value of 3 or more has no entry here and leaves "Not Specified" selected.
  if (owner->m_gender < 3) m_gender.SetCurSel(owner->m_gender);
  m_about = owner->m_about ? owner->m_about : "";
  return TRUE;
}

// The edited text waits in m_about and reaches the owner only in CommitPage; closing the dialog
// without OK keeps the old text. The dialog lives on the stack, so m_subDialog must be cleared
// before this method returns.
void BCRegisterDetailsPage::OnAbout() {
  BCTextDialog dialog(m_context, kAboutLimit, IDS_REG_ABOUT_CAPTION, IDS_REG_ABOUT_LABEL, m_about.c_str(), -1, this);
  m_subDialog = &dialog;
  INT_PTR answer = dialog.DoModal();
  m_subDialog = nullptr;
  if (answer == IDOK) m_about = static_cast<const char*>(dialog.m_text);
}

// Both numbers are checked before the first field is stored, so a refused page leaves the owner as
// it was.
LRESULT BCRegisterDetailsPage::CommitPage() {
  CString age = TextTrimmedLeft(IDC_REG_AGE);
  CString zip = TextTrimmedLeft(IDC_REG_ZIP);
  if (!age.IsEmpty() && !CheckIntegerField(age, "Age", 0, 999, m_hWnd)) return PAGE_STAY;
  if (!zip.IsEmpty() && !CheckIntegerField(zip, "Zip", 1, 99999, m_hWnd)) return PAGE_STAY;
  BCOwner* owner = Owner();
  owner->m_age = age.IsEmpty() ? -1 : std::atoi(age);
  owner->m_zip = zip.IsEmpty() ? -1 : std::atoi(zip);
  owner->SetCity(TextTrimmedLeft(IDC_REG_CITY));
  int country = m_country.GetCurSel();
  // Stores the item's country code, or -1 when nothing is selected.
  owner->m_country = country < 0 ? -1 : static_cast<std::int16_t>(m_country.GetItemData(country));
  owner->SetState(TextTrimmedLeft(IDC_REG_STATE));
  owner->SetPhone(TextTrimmedLeft(IDC_REG_PHONE));
  owner->SetHomepage(TextTrimmedLeft(IDC_REG_HOMEPAGE));
  owner->m_gender = static_cast<BYTE>(std::max(0, m_gender.GetCurSel()));
  owner->SetAbout(m_about.c_str());
  return PAGE_STUDY;
}

// ---- usage study ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCRegisterStudyPage, BCAccountPage)
  ON_COMMAND(IDC_REG_STATS_YES, OnStudyChoice)
  ON_COMMAND(IDC_REG_STATS_NO, OnStudyChoice)
END_MESSAGE_MAP()

BOOL BCRegisterStudyPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  FillCombo(this, IDC_REG_OCCUPATION, kOccupations);
  FillCombo(this, IDC_REG_WHERE, kWhere);
  Check(IDC_REG_STATS_YES, true);
  return TRUE;
}

// Occupation and place of use can be chosen only while Yes is checked.
void BCRegisterStudyPage::OnStudyChoice() {
  bool on = Checked(IDC_REG_STATS_YES);
  Enable(IDC_REG_OCCUPATION, on);
  Enable(IDC_REG_WHERE, on);
}

LRESULT BCRegisterStudyPage::CommitPage() {
  BCOwner* owner = Owner();
  owner->m_giveStats = Checked(IDC_REG_STATS_YES) ? 1 : 0;
  int occupation = static_cast<int>(SendDlgItemMessage(IDC_REG_OCCUPATION, CB_GETCURSEL));
  int where = static_cast<int>(SendDlgItemMessage(IDC_REG_WHERE, CB_GETCURSEL));
  // Both answers are stored even when No is checked. Without a selection they become 0, "Not
  // Specified".
  owner->SetUserTypeOcc(std::max(0, occupation));
  owner->SetUserTypeWhere(std::max(0, where));
  return m_nextPage;
}

// ---- password -------------------------------------------------------------------

BOOL BCRegisterPasswordPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  BCOwner* owner = Owner();
  // The stored password goes into both fields, so a user who returns to this page need not confirm
  // it again.
  for (int id : {IDC_REG_PASSWORD, IDC_REG_CONFIRM}) {
    Limit(id, kPasswordLimit);
    SetDlgItemText(id, owner->m_storedPassword ? owner->m_storedPassword : "");
  }
  Check(owner->m_authorization ? IDC_REG_AUTH_ANYONE : IDC_REG_AUTH_REQUIRED, true);
  Check(IDC_REG_SAVE_PASSWORD, true);
  Check(IDC_REG_WEB_AWARE, owner->m_webAware != 0);
  // The box has the opposite sense of the stored flag: checked means m_addressPublic is 0.
  // CommitPage turns it back.
  Check(IDC_REG_HIDE_IP, owner->m_addressPublic == 0);
  return TRUE;
}

// Every branch runs on to the single return at the end, because both password copies have to be
// wiped first. An early return would leave them in memory.
LRESULT BCRegisterPasswordPage::CommitPage() {
  CString password = TextTrimmedLeft(IDC_REG_PASSWORD);
  CString confirmation = TextTrimmedLeft(IDC_REG_CONFIRM);
  LRESULT answer = PAGE_STAY;
  if (password.IsEmpty()) {
    Say("You must supply a password", MB_OK | MB_ICONEXCLAMATION);
  } else if (std::strcmp(password, confirmation) != 0) {
    Say("Confirm password does not match", MB_OK | MB_ICONEXCLAMATION);
  } else {
    BCOwner* owner = Owner();
    owner->SetPassword(password);
    owner->m_authorization = Checked(IDC_REG_AUTH_ANYONE) ? AUTH_ALWAYS : AUTH_REQUIRED;
    owner->m_savePassword = owner->m_savePasswordAsEntered = Checked(IDC_REG_SAVE_PASSWORD) ? 1 : 0;
    owner->m_webAware = Checked(IDC_REG_WEB_AWARE) ? 1 : 0;
    owner->m_addressPublic = Checked(IDC_REG_HIDE_IP) ? 0 : 1;
    // The settings above are already stored when the notice is asked about, so refusing keeps them
    // and only holds the page. After one Yes the question does not come again.
    if (!m_noticePending) {
      answer = PAGE_PROGRESS;
    } else if (Ask(IDS_REG_PASSWORD_NOTICE, IDS_REG_PASSWORD_NOTICE_CAPTION, MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
      m_noticePending = 0;
      answer = PAGE_PROGRESS;
    }
  }
  WipeText(password);
  WipeText(confirmation);
  return answer;
}

// Going back keeps the password as typed, neither compared with the confirmation nor trimmed.
LRESULT BCRegisterPasswordPage::PreviousPage() {
  BCOwner* owner = Owner();
  owner->m_authorization = Checked(IDC_REG_AUTH_ANYONE) ? AUTH_ALWAYS : AUTH_REQUIRED;
  CString password = Text(IDC_REG_PASSWORD);
  owner->SetPassword(password);
  WipeText(password);
  return PAGE_STUDY;
}

// ---- existing number ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCRegisterExistingPage, BCAccountPage)
  ON_COMMAND(IDC_REG_WHITE_PAGES, OnWhitePages)
END_MESSAGE_MAP()

BCRegisterExistingPage::BCRegisterExistingPage(BCContact* context)
    : BCAccountPage(context, IDD_REG_EXISTING, 131) {
  BCOwner* owner = Owner();
  // Number and password must be copied before the owner is cleared below; OnInitDialog offers them
  // again in the fields.
  m_number = owner->m_numberText ? owner->m_numberText : "";
  m_password = owner->m_storedPassword ? owner->m_storedPassword : "";
  owner->Clear(0);
  owner->SetNumber(0);
}

// Covers a page whose dialog was not opened, where OnInitDialog never wiped the password.
BCRegisterExistingPage::~BCRegisterExistingPage() { WipeText(m_password); }

BOOL BCRegisterExistingPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  Limit(IDC_REG_NUMBER, kNumberDigits);
  Limit(IDC_REG_NUMBER_PASSWORD, kPasswordLimit);
  SetDlgItemText(IDC_REG_NUMBER, m_number);
  SetDlgItemText(IDC_REG_NUMBER_PASSWORD, m_password);
  // The edit field now holds the password, so the member copy is no longer needed.
  WipeText(m_password);
  Check(IDC_REG_NUMBER_SAVE, true);
  return TRUE;
}

LRESULT BCRegisterExistingPage::CommitPage() {
  CString number = TextTrimmedLeft(IDC_REG_NUMBER);
  CString password = TextTrimmedLeft(IDC_REG_NUMBER_PASSWORD);
  LRESULT answer = PAGE_STAY;
  // The empty branch leaves the answer at PAGE_STAY for a number outside 1001..2147483646 and
  // skips the other tests, yet still reaches the wipe below. A number that passes also fits the
  // DWORD conversion for FindOwner.
  if (!CheckIntegerField(number, "UIN", 1001, kHighestNumber, m_hWnd)) {
  } else if (password.IsEmpty()) {
    Say("You must supply a password", MB_OK | MB_ICONEXCLAMATION);
  } else if (FindOwner(static_cast<DWORD>(std::strtoul(number, nullptr, 10)))) {
    Say("User is already registerd on that machine", MB_OK | MB_ICONEXCLAMATION);
  } else {
    // The owner is changed only here, once the number is valid, a password is given and no owner
    // with that number exists on this machine.
    BCOwner* owner = Owner();
    owner->m_savePassword = owner->m_savePasswordAsEntered = Checked(IDC_REG_NUMBER_SAVE) ? 1 : 0;
    owner->SetPassword(password);
    owner->SetNumberText(number);
    answer = PAGE_PROGRESS;
  }
  WipeText(password);
  return answer;
}

void BCRegisterExistingPage::OnWhitePages() {
  if (!OpenHelpTopic("Whitepages")) Ask(IDS_BROWSER_FAILED, 0, MB_OK | MB_ICONSTOP);
}

// ---- outgoing mail server -------------------------------------------------------------

BOOL BCRegisterSmtpPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  m_servers.SubclassDlgItem(IDC_REG_SMTP_COMBO, this);
  m_servers.LimitText(kSmtpLimit);
  Limit(IDC_REG_SMTP_EDIT, kSmtpLimit);
  // Both the count of servers added and the position for the next one, so the list keeps the order
  // of kSmtpSources.
  int inserted = 0;
  for (const SmtpSource& source : kSmtpSources) {
    // Room for 255 characters and the terminating zero. A value that is missing or empty is passed
    // over.
    char value[kSmtpValueLimit + 1] = "";
    if (!RegReadStringAt(HKEY_CURRENT_USER, source.base, source.sub, source.name, value, sizeof value) || !value[0])
      continue;
    bool known = false;
    for (int i = 0; i < m_servers.GetCount() && !known; ++i) {
      CString item;
      m_servers.GetLBText(i, item);
      // Two mail programs often share a server: a name that differs only in case from one in the
      // list is not added again.
      known = strcasecmp(item, value) == 0;
    }
    if (!known) m_servers.InsertString(inserted++, value);
  }
  // Decides which of the two controls the user sees: the list if a server was found, otherwise a
  // plain edit field. CommitPage reads the same flag, so it takes the text from the visible
  // control.
  m_found = inserted > 0;
  m_servers.SetCurSel(0);
  Show(IDC_REG_SMTP_COMBO, m_found);
  Show(IDC_REG_SMTP_EDIT, !m_found);
  if (!m_found) SetDlgItemText(IDC_REG_SMTP_NOTE, ResourceText(IDS_REG_SMTP_NOTE));
  return TRUE;
}

LRESULT BCRegisterSmtpPage::CommitPage() {
  CString server;
  if (!m_found) {
    server = Text(IDC_REG_SMTP_EDIT);
  } else if (int chosen = m_servers.GetCurSel(); chosen >= 0) {
    m_servers.GetLBText(chosen, server);
  } else {
    server = Text(IDC_REG_SMTP_COMBO);
  }
  // The server name is stored as entered: an empty one is accepted too.
  Owner()->SetSmtpAddress(server);
  ::SendMessage(Wizard(), WM_WIZARD_CAPTION_DONE, 0, 0);
  return PAGE_DONE;
}

// ---- done --------------------------------------------------------------------------

BOOL BCRegisterDonePage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  // No directory library offers a name here: its button and text stay hidden.
  Show(IDC_REG_DIRECTORY, false);
  Show(IDC_REG_DIRECTORY_TEXT, false);
  return TRUE;
}
