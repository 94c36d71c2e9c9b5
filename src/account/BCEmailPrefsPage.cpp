/*
 * Lets the user choose between the desktop's mailer and a program of his own, and edits the
 * outgoing server and recipient separator. The constructor copies the owner's stored texts, with
 * fallbacks, into members that OnInitDialog puts into the fields. From then on the controls hold
 * the edits: CommitPage reads them straight into the owner and leaves the members as they were.
 */
#include "account/BCEmailPrefsPage.h"

#include "data/BCExternalLaunch.h"
#include "data/BCOwner.h"
#include "platform/afx/AfxFileDialog.h"
#include "platform/ctl/WinControls.h"
#include "resources/ids.h"

const char kDefaultMailCommand[] = "mailto:%e";

namespace {

constexpr DWORD kEmailHelpId = 11;
constexpr int kCommandLimit = 100;
constexpr int kPathLimit = 260;
constexpr int kSmtpLimit = 100;
constexpr int kSeparatorLimit = 1;
constexpr char kAddressMark[] = "%e";
// Mail programs here have no extension to filter on.
constexpr char kProgramFilter[] = "All Files (*)|*||";

// Null and empty both count as not set, so a stored empty separator shows as ";" and an empty
// command line as "mailto:%e".
CString TextOr(const char* text, const char* fallback) { return text && *text ? text : fallback; }

}  // namespace

BEGIN_MESSAGE_MAP(BCEmailPrefsPage, BCAccountPage)
  ON_MESSAGE(WM_PAGE_LOAD, OnPageLoad)
  ON_COMMAND(IDC_EMAIL_SYSTEM_MAILER, OnMailerChoice)
  ON_COMMAND(IDC_EMAIL_OTHER_MAILER, OnMailerChoice)
  ON_COMMAND(IDC_EMAIL_BROWSE, OnBrowse)
  ON_COMMAND(IDC_EMAIL_INSERT_ADDRESS, OnInsertAddress)
END_MESSAGE_MAP()

BCEmailPrefsPage::BCEmailPrefsPage(BCOwner* owner)
    : BCAccountPage(owner, IDD_PREFS_EMAIL, kEmailHelpId),
      m_commandLine(TextOr(owner->m_mailCommandLine, kDefaultMailCommand)),
      m_programPath(TextOr(owner->m_mailProgramPath, "")),
      m_smtpServer(TextOr(owner->m_smtpAddress, "")),
      m_separator(TextOr(owner->m_mailSeparator, ";")) {}

BOOL BCEmailPrefsPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  SetDlgItemText(IDC_EMAIL_COMMAND, m_commandLine);
  SetDlgItemText(IDC_EMAIL_PATH, m_programPath);
  SetDlgItemText(IDC_EMAIL_SMTP, m_smtpServer);
  SetDlgItemText(IDC_EMAIL_SEPARATOR, m_separator);
  LoadChoices(m_programPath);
  return TRUE;
}

// The texts keep what they show.
LRESULT BCEmailPrefsPage::OnPageLoad(WPARAM, LPARAM) {
  LoadChoices(Owner()->m_mailProgramPath);
  return 0;
}

// Shared by the first showing and by a later page load; the caller passes the path because the
// first uses the page's copy and the second the owner's current value.
void BCEmailPrefsPage::LoadChoices(const char* path) {
  ShowProgramIcon(path);
  const bool system = Owner()->m_defaultMailer != 0;
  Check(IDC_EMAIL_SYSTEM_MAILER, system);
  Check(IDC_EMAIL_OTHER_MAILER, !system);
  Limit(IDC_EMAIL_COMMAND, kCommandLimit);
  Limit(IDC_EMAIL_PATH, kPathLimit);
  Limit(IDC_EMAIL_SMTP, kSmtpLimit);
  Limit(IDC_EMAIL_SEPARATOR, kSeparatorLimit);
  // The enabled state depends on the radios just set, so this has to come after them.
  OnMailerChoice();
}

void BCEmailPrefsPage::ShowProgramIcon(const char* path) {
  HICON icon = GetFileIcon(path);
  SendDlgItemMessage(IDC_EMAIL_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  Show(IDC_EMAIL_ICON, icon != nullptr);
}

void BCEmailPrefsPage::OnMailerChoice() {
  const bool other = Checked(IDC_EMAIL_OTHER_MAILER);
  // The server and separator fields are left out because they apply to both choices, and
  // CommitPage stores them either way.
  for (int id : {IDC_EMAIL_BROWSE, IDC_EMAIL_PATH, IDC_EMAIL_COMMAND, IDC_EMAIL_INSERT_ADDRESS}) Enable(id, other);
}

void BCEmailPrefsPage::OnBrowse() {
  CString current = Text(IDC_EMAIL_PATH);
  CFileDialog dialog(TRUE, nullptr, current.IsEmpty() ? nullptr : static_cast<const char*>(current),
                     OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR, kProgramFilter, this);
  // The pointer refers to a dialog on this stack frame, so it must be cleared as soon as the modal
  // loop ends, before any return.
  m_subDialog = &dialog;
  INT_PTR answer = dialog.DoModal();
  m_subDialog = nullptr;
  if (answer != IDOK) return;
  CString path = dialog.GetPathName();
  SetDlgItemText(IDC_EMAIL_PATH, path);
  ShowProgramIcon(path);
}

void BCEmailPrefsPage::OnInsertAddress() {
  char text[kCommandLimit] = "";
  ::GetDlgItemText(m_hWnd, IDC_EMAIL_COMMAND, text, sizeof text);
  CString command = text;
  // The mark goes at the end of the text, not at the caret: "mail -to " becomes "mail -to %e".
  command += kAddressMark;
  SetDlgItemText(IDC_EMAIL_COMMAND, command);
}

void BCEmailPrefsPage::OnOK() {
  HWND focus = ::GetFocus();
  if (focus && focus == ::GetDlgItem(m_hWnd, IDC_EMAIL_PATH)) {
    ShowProgramIcon(Text(IDC_EMAIL_PATH));
    return;
  }
  BCAccountPage::OnOK();
}

LRESULT BCEmailPrefsPage::CommitPage() {
  BCOwner* owner = Owner();
  if (Checked(IDC_EMAIL_SYSTEM_MAILER)) {
    // The owner's program path and command line are left untouched here, so they are still there
    // when the user goes back to his own program.
    owner->m_defaultMailer = 1;
  } else {
    owner->m_defaultMailer = 0;
    owner->SetMailProgramPath(Text(IDC_EMAIL_PATH));
    owner->SetMailCommandLine(Text(IDC_EMAIL_COMMAND));
  }
  owner->SetMailSeparator(Text(IDC_EMAIL_SEPARATOR));
  owner->SetSmtpAddress(Text(IDC_EMAIL_SMTP));
  return 0;
}
