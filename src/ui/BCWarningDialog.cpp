/*
 * Fills in and lays out a message box built on the IDD_WARNING template. The constructor loads the
 * text at once but keeps only the id of the caption, so that OnInitDialog can choose between a
 * caption set beforehand and the string resource. OnInitDialog then hides the controls its flags
 * rule out.
 */
#include "ui/BCWarningDialog.h"

#include <cstdlib>

#include "data/BCUtil.h"
#include "resources/ids.h"
#include "ui/BCTextDialog.h"

BEGIN_MESSAGE_MAP(BCWarningDialog, BCDialog)
  ON_WM_ACTIVATE()
END_MESSAGE_MAP()

BCWarningDialog::BCWarningDialog(BCContact* context, UINT captionId, UINT textId, int icon, DWORD helpId,
                                 BOOL hideCheckBox, BOOL hideCancel, CWnd* parent)
    : BCDialog(context, IDD_WARNING, DialogIcon(icon), nullptr, helpId, parent),
      m_captionId(captionId),
      m_hideCancel(hideCancel),
      m_hideCheckBox(hideCheckBox) {
  m_text.LoadString(textId);
}

BCWarningDialog::~BCWarningDialog() { std::free(m_captionText); }

// Stores a heap copy, which the destructor frees. Only OnInitDialog reads it, so a caption set
// later does not reach the title bar.
void BCWarningDialog::SetCaptionText(const char* caption) { ReplaceString(&m_captionText, StrDupOrNull(caption)); }

void BCWarningDialog::DoDataExchange(CDataExchange* dx) {
  BCDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_WARNING_TEXT, m_text);
  DDX_Check(dx, IDC_DONT_SHOW, m_dontShowAgain);
}

BOOL BCWarningDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  if (m_captionText) {
    SetWindowText(m_captionText);
  } else {
    CString caption;
    caption.LoadString(m_captionId);
    SetWindowText(caption);
  }
  if (m_hideCancel) {
    ::ShowWindow(::GetDlgItem(m_hWnd, IDCANCEL), SW_HIDE);
    CentreOkButton();
  }
  if (m_hideCheckBox) ::ShowWindow(::GetDlgItem(m_hWnd, IDC_DONT_SHOW), SW_HIDE);
  return TRUE;
}

void BCWarningDialog::CentreOkButton() {
  HWND ok = ::GetDlgItem(m_hWnd, IDOK);
  if (!ok) return;
  RECT client;
  GetClientRect(&client);
  RECT button;
  ::GetWindowRect(ok, &button);
  // Client coordinates start at 0, so client.right is the client width: with a client 300 wide and
  // a button 80 wide, the left edge goes to 110. The height on the dialog stays as it was.
  const int width = button.right - button.left;
  POINT topLeft{button.left, button.top};
  ::ScreenToClient(m_hWnd, &topLeft);
  ::SetWindowPos(ok, nullptr, (client.right - width) / 2, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void BCWarningDialog::OnActivate(UINT state, CWnd* other, BOOL minimized) { CWnd::OnActivate(state, other, minimized); }
