/*
 * Keeps its own copies of the caption and prompt while the dialog lives, and closes with OK only
 * once the trimmed text passes the file name check.
 */
#include "ui/BCInputDialog.h"

#include <cstdlib>

#include "data/BCUtil.h"
#include "resources/ids.h"

BCInputDialog::BCInputDialog(const char* text, const char* caption, const char* prompt, CWnd* parent)
    : BCDialog(nullptr, IDD_INPUT, nullptr, nullptr, 0, parent),
      m_caption(StrDupOrNull(caption)),
      m_prompt(StrDupOrNull(prompt)),
      m_text(text ? text : "") {}

BCInputDialog::~BCInputDialog() {
  std::free(m_caption);
  std::free(m_prompt);
}

void BCInputDialog::DoDataExchange(CDataExchange* dx) {
  BCDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_INPUT_TEXT, m_text);
}

BOOL BCInputDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  SetWindowText(m_caption ? m_caption : "");
  SetDlgItemText(IDC_INPUT_PROMPT, m_prompt ? m_prompt : "");
  return TRUE;
}

void BCInputDialog::OnOK() {
  UpdateData(TRUE);
  m_text.TrimLeft(' ');
  // After a rejection the edit box still shows its leading blanks; the next OK reads it afresh.
  if (!CheckFileName(m_text, m_hWnd)) return;
  EndDialog(IDOK);
}
