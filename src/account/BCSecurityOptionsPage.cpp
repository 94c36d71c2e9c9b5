/*
 * Shows the owner's security settings in controls, notes in three flags what he changes, and saves
 * each kind its own way. QueryPage has to come before CommitPage, which sends the password without
 * comparing the two fields itself. CommitPage has the owner confirmed, stores the level at once
 * and leaves the rest to the server: the password goes first, and OnPasswordSaved sends the
 * options after it. The two waiting flags tell which reply is due, and Done reports the end of the
 * whole exchange to the parent dialog.
 */
#include "account/BCSecurityOptionsPage.h"

#include "core/BCLoginFlow.h"
#include "core/BCOwners.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/BCDesktopStarts.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCWindowRegistry.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"
#include "ui/BCPasswordDialog.h"
#include "ui/BCSecretText.h"

namespace {

constexpr int kPasswordLimit = 8;

BCOwner* Owner() { return g_CurrentOwner; }

// Leading blanks are not part of a password.
void TrimLeft(CString* text) {
  // The blanks are skipped in a plain copy: "  ab" gives from = 2 and leaves "ab", while a text of
  // nothing but blanks gives npos and becomes empty. Since the copy holds the password too, it is
  // overwritten before it is released.
  std::string s = static_cast<const char*>(*text);
  const std::size_t from = s.find_first_not_of(" \t");
  CString trimmed = from == std::string::npos ? "" : s.c_str() + from;
  std::fill(s.begin(), s.end(), '\0');
  // The old text is wiped before the assignment, which could otherwise leave it behind in a
  // released buffer.
  WipeText(*text);
  *text = trimmed;
  WipeText(trimmed);
}

}  // namespace

BEGIN_MESSAGE_MAP(BCSecurityOptionsPage, BCDialogPage)
  ON_CONTROL(EN_CHANGE, IDC_SEC_PASSWORD, OnPasswordEdited)
  ON_CONTROL(EN_CHANGE, IDC_SEC_CONFIRM, OnPasswordEdited)
  ON_COMMAND_RANGE(IDC_SEC_ANYONE, IDC_SEC_AUTHORIZE, OnOptionClicked)
  ON_COMMAND_RANGE(IDC_SEC_WEB_PRESENCE, IDC_SEC_WEB_PRESENCE, OnOptionClicked)
  ON_COMMAND_RANGE(IDC_SEC_HIDE_IP, IDC_SEC_HIDE_IP, OnOptionClicked)
  ON_COMMAND_RANGE(IDC_SEC_SAVE_PASSWORD, IDC_SEC_SAVE_PASSWORD, OnLevelClicked)
  ON_COMMAND_RANGE(IDC_SEC_HIGH, IDC_SEC_LOW, OnLevelClicked)
  ON_COMMAND(IDC_SEC_PASSWORD_HELP, OnPasswordHelp)
  ON_MESSAGE(WM_PASSWORD_SAVED, OnPasswordSaved)
  ON_MESSAGE(WM_SECURITY_SAVED, OnSecuritySaved)
  ON_MESSAGE(WM_REQUEST_FAILED, OnRequestFailed)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BCSecurityOptionsPage::BCSecurityOptionsPage(BCContact* owner) : BCDialogPage(owner, IDD_SECURITY_OPTIONS, 601) {}

BCSecurityOptionsPage::~BCSecurityOptionsPage() = default;

BOOL BCSecurityOptionsPage::OnInitDialog() {
  CDialog::OnInitDialog();
  SendDlgItemMessage(IDC_SEC_PASSWORD, EM_LIMITTEXT, kPasswordLimit, 0);
  SendDlgItemMessage(IDC_SEC_CONFIRM, EM_LIMITTEXT, kPasswordLimit, 0);
  BCOwner* owner = Owner();
  // Without an owner the controls keep the template's state.
  if (!owner) return TRUE;
  // An owner who never chose (the byte not given) is taken as the server
  // takes him: anyone may add him.
  CheckDlgButton(IDC_SEC_ANYONE, owner->m_authorization != AUTH_REQUIRED ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_SEC_AUTHORIZE, owner->m_authorization == AUTH_REQUIRED ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_SEC_SAVE_PASSWORD, owner->m_savePassword ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_SEC_WEB_PRESENCE, owner->m_webAware ? BST_CHECKED : BST_UNCHECKED);
  // The box says the opposite of the field: a public address leaves it unchecked. SendOptions and
  // OnSecuritySaved turn it round again.
  CheckDlgButton(IDC_SEC_HIDE_IP, owner->m_addressPublic ? BST_UNCHECKED : BST_CHECKED);
  const struct {
    BYTE level;
    int id;
  } levels[] = {{SECURITY_HIGH, IDC_SEC_HIGH}, {SECURITY_MEDIUM, IDC_SEC_MEDIUM}, {SECURITY_LOW, IDC_SEC_LOW}};
  // A stored level that is none of the three checks no button, and ChosenLevel then answers low.
  for (const auto& l : levels) CheckDlgButton(l.id, owner->m_securityLevel == l.level ? BST_CHECKED : BST_UNCHECKED);
  // Filling the edits is no change of the owner's.
  m_passwordChanged = m_optionsChanged = m_levelChanged = 0;
  return TRUE;
}

bool BCSecurityOptionsPage::Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }

BYTE BCSecurityOptionsPage::ChosenLevel() const {
  if (Checked(IDC_SEC_HIGH)) return SECURITY_HIGH;
  if (Checked(IDC_SEC_MEDIUM)) return SECURITY_MEDIUM;
  return SECURITY_LOW;
}

void BCSecurityOptionsPage::OnPasswordEdited() { m_passwordChanged = 1; }

void BCSecurityOptionsPage::OnOptionClicked(UINT id) {
  m_optionsChanged = 1;
  // The notice is for a click that has just checked the box. Unchecking it, or a command that
  // comes while the focus is elsewhere, stays silent.
  if (id == IDC_SEC_HIDE_IP && Checked(IDC_SEC_HIDE_IP) && ::GetFocus() == ::GetDlgItem(m_hWnd, IDC_SEC_HIDE_IP))
    MessageBoxById(IDS_HIDE_IP, IDS_HIDE_IP_CAPTION, MB_OK | MB_ICONSTOP);
}

void BCSecurityOptionsPage::OnLevelClicked(UINT) { m_levelChanged = 1; }

void BCSecurityOptionsPage::OnPasswordHelp() {
  if (!OpenHelpTopic("Password")) MessageBoxById(IDS_BROWSER_FAILED, IDS_PASSWORD_CAPTION, MB_OK | MB_ICONSTOP);
}

void BCSecurityOptionsPage::ReadPasswords(CString* password, CString* confirm) const {
  // Room for eight characters and the terminator, with one byte to spare. The buffer serves both
  // fields and is cleared once both strings are filled.
  char text[kPasswordLimit + 2] = "";
  ::GetDlgItemText(m_hWnd, IDC_SEC_PASSWORD, text, sizeof text);
  *password = text;
  ::GetDlgItemText(m_hWnd, IDC_SEC_CONFIRM, text, sizeof text);
  *confirm = text;
  std::fill(std::begin(text), std::end(text), '\0');
  TrimLeft(password);
  TrimLeft(confirm);
}

LRESULT BCSecurityOptionsPage::QueryPage() {
  // The entries are compared after trimming, so " abc" and "abc" agree. Only the three results are
  // kept, so both texts can be wiped before a message box holds up the method.
  if (m_passwordChanged) {
    CString password, confirm;
    ReadPasswords(&password, &confirm);
    const bool newEmpty = password.IsEmpty(), confirmEmpty = confirm.IsEmpty();
    const bool same = password == confirm;
    WipeText(password);
    WipeText(confirm);
    if (newEmpty && !confirmEmpty) {
      ::MessageBox(m_hWnd, "You must supply a password", "Password", MB_OK | MB_ICONEXCLAMATION);
      return 0;
    }
    if (newEmpty && confirmEmpty) {
      // Both fields empty means no new password, even if something was typed and deleted again.
      // Clearing the flag keeps CommitPage from sending an empty one.
      m_passwordChanged = 0;
    } else if (!same) {
      ::MessageBox(m_hWnd, "Confirm password does not match", "Password", MB_OK | MB_ICONEXCLAMATION);
      return 0;
    }
  }
  BCOwner* owner = Owner();
  // The question comes only on a step up to high. An owner already at high who clicks about and
  // returns there is not asked again.
  if (m_levelChanged && owner && ChosenLevel() == SECURITY_HIGH && owner->m_securityLevel != SECURITY_HIGH &&
      MessageBoxById(IDS_HIGH_SECURITY, IDS_HIGH_SECURITY_CAPTION, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
    return 0;
  return 1;
}

bool BCSecurityOptionsPage::OwnerConfirmed() {
  BCOwner* owner = Owner();
  if (!owner) return false;
  // Both the stored and the chosen level must be low to skip the question. From low to high asks,
  // and so does high to low, as the stored level still guards the owner until CommitPage replaces
  // it.
  if (!m_passwordChanged && owner->m_securityLevel == SECURITY_LOW && ChosenLevel() == SECURITY_LOW) return true;
  auto* runModal = UiDialogOps().RunModal;
  if (!runModal) return false;
  // The dialog checks the password itself; it is never copied out of it.
  auto* check = new BCPasswordDialog(owner->GetDisplayName(), nullptr, 0, IDS_PASSWORD_CAPTION, IDS_PASSWORD_PROMPT,
                                     0, 0, this);
  // While the dialog runs, m_subDialog lets others reach it. It must be reset right after, because
  // the dialog is deleted by then.
  m_subDialog = check;
  const int answer = runModal(check, IDD_PASSWORD);  // deletes it
  m_subDialog = nullptr;
  if (answer == IDOK) return true;
  // A close asked for while the password dialog was open is posted again now that it has ended.
  if (m_closing)
    if (CWnd* dialog = GetParent()) dialog->PostMessage(WM_CLOSE_DIALOG);
  return false;
}

LRESULT BCSecurityOptionsPage::CommitPage() {
  if (!m_optionsChanged && !m_passwordChanged && !m_levelChanged) return 1;
  // This comes before anything is stored, so a refusal leaves the owner and all the flags as they
  // were and the page can be committed again.
  if (!OwnerConfirmed()) return -1;
  BCOwner* owner = Owner();
  if (m_levelChanged) {
    owner->m_securityLevel = ChosenLevel();
    owner->m_savePassword = owner->m_savePasswordAsEntered = Checked(IDC_SEC_SAVE_PASSWORD) ? 1 : 0;
    SaveOwnerPart(PART_NAME);
    // The level is done with here, whatever the server answers later. A retry after a failed
    // password does not store it twice.
    m_levelChanged = 0;
  }
  // Options changed together with a password are only marked as waiting here; OnPasswordSaved
  // sends them once the password is accepted.
  m_optionsWaiting = m_optionsChanged;
  if (m_passwordChanged) {
    CString password, confirm;
    ReadPasswords(&password, &confirm);
    // Set before the request goes out, since OnPasswordSaved ignores a reply that finds the flag
    // clear.
    m_passwordWaiting = 1;
    RequestChangePassword(password, this);
    WipeText(password);
    WipeText(confirm);
    return 0;
  }
  if (m_optionsChanged) {
    SendOptions();
    return 0;
  }
  return 1;
}

void BCSecurityOptionsPage::SendOptions() {
  m_optionsWaiting = 1;
  RequestUpdateSecurity(Checked(IDC_SEC_ANYONE) ? 1 : 0, Checked(IDC_SEC_WEB_PRESENCE) ? 1 : 0,
                        Checked(IDC_SEC_HIDE_IP) ? 0 : 1, this);
}

// Posted rather than sent, so the parent acts on it only after the handler that called this has
// returned.
void BCSecurityOptionsPage::Done(int success) {
  if (CWnd* dialog = GetParent()) dialog->PostMessage(WM_REQUEST_DONE, static_cast<WPARAM>(success), 0);
}

LRESULT BCSecurityOptionsPage::OnPasswordSaved(WPARAM code, LPARAM) {
  // A reply that nobody waits for, such as a second one for the same request, ends here.
  if (!m_passwordWaiting) return 0;
  m_passwordWaiting = 0;
  const bool saved = code == static_cast<WPARAM>(RESULT_DONE);
  // With options still to send the exchange is not over, so Done is left to OnSecuritySaved. If
  // the password failed, or was the only change, this is the end.
  if (!(m_optionsWaiting && saved)) Done(saved ? 1 : 0);
  if (!saved) {
    // The options are given up for this attempt, but m_optionsChanged stays set, so the next
    // commit sends them again.
    m_optionsWaiting = 0;
    ShowErrorBox(static_cast<int>(code), m_hWnd);
    return 0;
  }
  // The page kept no copy of the password during the wait; it is read from the fields again.
  CString password, confirm;
  ReadPasswords(&password, &confirm);
  if (BCOwner* owner = Owner()) {
    owner->SetPassword(password);
    SaveOwnerPart(PART_NAME);
  }
  WipeText(password);
  WipeText(confirm);
  SetDlgItemText(IDC_SEC_PASSWORD, "");
  SetDlgItemText(IDC_SEC_CONFIRM, "");
  // Must follow the emptying of the fields: setting their text raises EN_CHANGE, and
  // OnPasswordEdited sets the flag again.
  m_passwordChanged = 0;
  if (m_optionsWaiting) SendOptions();
  return 0;
}

LRESULT BCSecurityOptionsPage::OnSecuritySaved(WPARAM code, LPARAM) {
  if (!m_optionsWaiting) return 0;
  m_optionsWaiting = 0;
  const bool saved = code == static_cast<WPARAM>(RESULT_DONE);
  Done(saved ? 1 : 0);
  if (!saved) {
    ShowErrorBox(static_cast<int>(code), m_hWnd);
    return 0;
  }
  // The owner's fields change only after the server's consent. On failure the method has returned
  // above with m_optionsChanged still set, so a new commit repeats the request.
  if (BCOwner* owner = Owner()) {
    owner->m_authorization = Checked(IDC_SEC_ANYONE) ? AUTH_ALWAYS : AUTH_REQUIRED;
    owner->m_webAware = Checked(IDC_SEC_WEB_PRESENCE) ? 1 : 0;
    owner->m_addressPublic = Checked(IDC_SEC_HIDE_IP) ? 0 : 1;
    SaveOwnerPart(PART_NAME);
    ResendStatus();
  }
  m_optionsChanged = 0;
  return 0;
}

// A page that goes while it waits takes its requests out of the table.
void BCSecurityOptionsPage::OnDestroy() {
  g_PendingRequests.Unregister(this);
  BCDialogPage::OnDestroy();
}

LRESULT BCSecurityOptionsPage::OnRequestFailed(WPARAM code, LPARAM request) {
  // A failure takes the same path as a reply, with its code in place of RESULT_DONE. The password
  // is tested first because both flags are set while options wait behind it, and the failed
  // request is then the password's.
  if (m_passwordWaiting)
    PostMessage(WM_PASSWORD_SAVED, code, request);
  else if (m_optionsWaiting)
    PostMessage(WM_SECURITY_SAVED, code, request);
  return 0;
}
