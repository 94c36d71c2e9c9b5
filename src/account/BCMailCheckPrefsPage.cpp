/*
 * Edits the owner's mail-check settings and can start a check with the values on the page before
 * they are saved. The constructor copies the owner's texts, the dialog's start moves them into the
 * edits, and from then on the edits are the source for the query, the commit and the immediate
 * check. The query must pass before the commit, which converts the minutes without checking them
 * again. Copies of the password are wiped as soon as they have been used.
 */
#include "account/BCMailCheckPrefsPage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ui/BCSecretText.h"
#include "core/seams/BCAccountLaunchers.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "platform/ctl/WinCommonControls.h"
#include "platform/ctl/WinControls.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"

namespace {

constexpr DWORD kMailCheckHelpId = 12;
constexpr int kTextLimit = 259;

const char kUserTooLong[] = "The account name is too long for the mail server (at most 93 characters).";
const char kPasswordTooLong[] = "The password is too long for the mail server (at most 93 characters).";

CString TextOr(const char* text) { return text ? text : ""; }

}  // namespace

BEGIN_MESSAGE_MAP(BCMailCheckPrefsPage, BCAccountPage)
  ON_MESSAGE(WM_PAGE_LOAD, OnPageLoad)
  ON_COMMAND(IDC_MAILCHK_PERIODIC, OnPeriodic)
  ON_COMMAND(IDC_MAILCHK_SOUND, OnSound)
  ON_COMMAND(IDC_MAILCHK_SOUNDS, OnSoundSettings)
  ON_COMMAND(IDC_MAILCHK_NOW, OnCheckNow)
  ON_NOTIFY(UDN_DELTAPOS, IDC_MAILCHK_SPIN, OnSpin)
END_MESSAGE_MAP()

BCMailCheckPrefsPage::BCMailCheckPrefsPage(BCOwner* owner)
    : BCAccountPage(owner, IDD_PREFS_MAIL_CHECK, kMailCheckHelpId),
      m_server(TextOr(owner->m_popServer)),
      m_user(TextOr(owner->m_popUser)),
      m_password(TextOr(owner->m_popPassword)) {
  m_minutes.Format("%d", owner->m_popTime);
}

BCMailCheckPrefsPage::~BCMailCheckPrefsPage() { WipeText(m_password); }

BOOL BCMailCheckPrefsPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  SetDlgItemText(IDC_MAILCHK_SERVER, m_server);
  SetDlgItemText(IDC_MAILCHK_USER, m_user);
  SetDlgItemText(IDC_MAILCHK_PASSWORD, m_password);
  SetDlgItemText(IDC_MAILCHK_MINUTES, m_minutes);
  // From here on the edit control holds the password; later steps read it from there and wipe
  // their own copy.
  WipeText(m_password);
  Load();
  return TRUE;
}

LRESULT BCMailCheckPrefsPage::OnPageLoad(WPARAM, LPARAM) {
  Load();
  return 0;
}

void BCMailCheckPrefsPage::Load() {
  BCOwner* owner = Owner();
  for (int id : {IDC_MAILCHK_SERVER, IDC_MAILCHK_USER, IDC_MAILCHK_PASSWORD}) Limit(id, kTextLimit);
  Check(IDC_MAILCHK_PERIODIC, owner->m_popCheck != 0);
  Check(IDC_MAILCHK_SOUND, owner->m_popPlaySound != 0);
  Check(IDC_MAILCHK_LAUNCH, owner->m_popAutoLaunch != 0);
  Check(IDC_MAILCHK_HEADERS, owner->m_checkHeaders != 0);
  // The enabling step runs here only when the check is off. With the check on, m_enablingRan is
  // left as it was, so a box that nobody touches raises no question in QueryPage.
  if (!owner->m_popCheck) OnPeriodic();
}

// The enabling step.
void BCMailCheckPrefsPage::OnPeriodic() {
  m_enablingRan = 1;
  const bool on = Checked(IDC_MAILCHK_PERIODIC);
  for (int id : {IDC_MAILCHK_SOUND, IDC_MAILCHK_LAUNCH, IDC_MAILCHK_SERVER, IDC_MAILCHK_USER, IDC_MAILCHK_PASSWORD,
                 IDC_MAILCHK_MINUTES, IDC_MAILCHK_SPIN, IDC_MAILCHK_NOW, IDC_MAILCHK_HEADERS})
    Enable(id, on);
  // The sound settings need both boxes: the periodic check and its sound.
  Enable(IDC_MAILCHK_SOUNDS, on && Checked(IDC_MAILCHK_SOUND));
}

void BCMailCheckPrefsPage::OnSound() { Enable(IDC_MAILCHK_SOUNDS, Checked(IDC_MAILCHK_SOUND)); }

void BCMailCheckPrefsPage::OnSoundSettings() { OpenSoundSettings(Owner()); }

// The text must start with a digit, which shuts out the blanks and signs strtol would take, and
// must end where the number ends. "30" with a delta of 1 gives 29, and with -1 gives 31; "5" with
// 1 stays 5; "12x" and "2000" are invalid and give 5. The range is tested on the long, before the
// cast to int.
int BCMailCheckPrefsPage::SpinMinutes(const char* text, int delta, bool* valid) {
  char* end = nullptr;
  const long value = text && *text >= '0' && *text <= '9' ? std::strtol(text, &end, 10) : 0;
  *valid = end && *end == '\0' && value >= kMinMailMinutes && value <= kMaxMailMinutes;
  if (!*valid) return kMinMailMinutes;
  return std::clamp(static_cast<int>(value) - delta, kMinMailMinutes, kMaxMailMinutes);
}

// A nonzero result keeps the up-down control from moving its own position, as the edit's number is
// the one that counts. An invalid text is replaced by 5 and gives the result 0.
void BCMailCheckPrefsPage::OnSpin(NMHDR* header, LRESULT* result) {
  auto* note = reinterpret_cast<NMUPDOWN*>(header);
  bool valid = false;
  SetNumber(IDC_MAILCHK_MINUTES, SpinMinutes(Text(IDC_MAILCHK_MINUTES), note->iDelta, &valid));
  *result = valid ? 1 : 0;
}

bool BCMailCheckPrefsPage::CredentialsFit() {
  if (Text(IDC_MAILCHK_USER).GetLength() > kMaxMailCredential) {
    Say(kUserTooLong, MB_OK | MB_ICONSTOP);
    return false;
  }
  // Only the length outlives the wipe, so no copy is held here while the message box waits for the
  // user.
  CString password = Text(IDC_MAILCHK_PASSWORD);
  const bool fits = password.GetLength() <= kMaxMailCredential;
  WipeText(password);
  if (!fits) Say(kPasswordTooLong, MB_OK | MB_ICONSTOP);
  return fits;
}

void BCMailCheckPrefsPage::OnCheckNow() {
  if (!CredentialsFit()) return;
  CString server = Text(IDC_MAILCHK_SERVER);
  CString user = Text(IDC_MAILCHK_USER);
  CString password = Text(IDC_MAILCHK_PASSWORD);
  OpenMailCheckProgress(server, user, password, Checked(IDC_MAILCHK_HEADERS) ? 1 : 0, m_hWnd);
  WipeText(password);
  if (m_closing) ::PostMessage(::GetParent(m_hWnd), WM_CLOSE_DIALOG, 0, 0);
}

LRESULT BCMailCheckPrefsPage::QueryPage() {
  CString minutes = TextTrimmedLeft(IDC_MAILCHK_MINUTES);
  if (!CheckIntegerField(minutes, "Check Time", kMinMailMinutes, kMaxMailMinutes, m_hWnd)) return 1;
  if (!CredentialsFit()) return 1;
  // Asked last, once the fields are valid, and only when the box is on and the enabling step has
  // run, as when the check was just turned on or was switched off and on again. Cancel refuses the
  // page.
  if (Checked(IDC_MAILCHK_PERIODIC) && m_enablingRan &&
      Ask(IDS_MAIL_CHECK_BUSY, IDS_MAIL_CHECK_BUSY_CAPTION, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL)
    return 1;
  return 0;
}

LRESULT BCMailCheckPrefsPage::CommitPage() {
  BCOwner* owner = Owner();
  // QueryPage has already accepted this text as a number from 5 to 1000, trimmed the same way.
  owner->m_popTime = std::atoi(TextTrimmedLeft(IDC_MAILCHK_MINUTES));
  CString password = Text(IDC_MAILCHK_PASSWORD);
  owner->SetPopPassword(password);
  WipeText(password);
  owner->SetPopServer(Text(IDC_MAILCHK_SERVER));
  owner->SetPopUser(Text(IDC_MAILCHK_USER));
  owner->m_popPlaySound = Checked(IDC_MAILCHK_SOUND) ? 1 : 0;
  owner->m_popCheck = Checked(IDC_MAILCHK_PERIODIC) ? 1 : 0;
  owner->m_checkHeaders = Checked(IDC_MAILCHK_HEADERS) ? 1 : 0;
  const bool launch = Checked(IDC_MAILCHK_LAUNCH);
  // The old value is compared before it is overwritten, so the note appears only when the launch
  // goes from off to on.
  if (!owner->m_popAutoLaunch && launch) Ask(IDS_MAIL_LAUNCH_NOTE, IDS_MAIL_LAUNCH_CAPTION, MB_OK | MB_ICONEXCLAMATION);
  owner->m_popAutoLaunch = launch ? 1 : 0;
  return 0;
}
