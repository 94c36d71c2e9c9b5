/*
 * Lets the user edit one text, with or without a port, and hands the result back in public
 * members. The constructors fill these, OnInitDialog copies them into the controls, and OnOK reads
 * them back, so the caller takes them after the dialog has ended with IDOK.
 */
#include "account/BCServerDialog.h"

#include <cstdio>
#include <cstdlib>

#include "data/BCNumberedRecords.h"
#include "data/BCUtil.h"
#include "platform/ctl/WinControls.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr DWORD kServersHelpId = 9;

}  // namespace

BCServerDialog::BCServerDialog(UINT captionId, UINT promptId, const BCServerEntry* entry, int withPort, CWnd* parent)
    : BCDialog(nullptr, IDD_SERVER_ENTRY, nullptr, nullptr, kServersHelpId, parent),
      m_withPort(withPort),
      m_captionId(captionId),
      m_promptId(promptId) {
  // Without an entry the texts stay empty and m_port stays 0.
  if (!entry) return;
  m_text = entry->m_host ? entry->m_host : "";
  char port[16];
  std::snprintf(port, sizeof port, "%d", entry->m_port);
  m_portText = port;
  m_port = entry->m_port;
}

BCServerDialog::BCServerDialog(UINT captionId, UINT promptId, const char* text, UINT fieldLabelId, CWnd* parent)
    : BCDialog(nullptr, IDD_SERVER_ENTRY, nullptr, nullptr, 0, parent),
      m_text(text ? text : ""),
      m_withPort(0),
      m_captionId(captionId),
      m_promptId(promptId),
      m_fieldLabelId(fieldLabelId) {}

void BCServerDialog::SetTextOf(int control, UINT stringId) {
  // An id of 0 leaves the text of the dialog template.
  if (stringId != 0) SetDlgItemText(control, ResourceText(stringId));
}

BOOL BCServerDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  SendDlgItemMessage(IDC_SERVER_TEXT, EM_LIMITTEXT, kServerTextLimit, 0);
  SendDlgItemMessage(IDC_SERVER_PORT, EM_LIMITTEXT, kServerPortDigits, 0);
  SetDlgItemText(IDC_SERVER_TEXT, m_text);
  SetDlgItemText(IDC_SERVER_PORT, m_portText);
  if (!m_withPort) {
    for (int id : {IDC_SERVER_PORT, IDC_SERVER_PORT_LABEL})
      if (HWND control = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(control, SW_HIDE);
  }
  SetTextOf(IDC_SERVER_PROMPT, m_promptId);
  if (m_captionId != 0) SetWindowText(ResourceText(m_captionId));
  SetTextOf(IDC_SERVER_FIELD_LABEL, m_fieldLabelId);
  return TRUE;
}

void BCServerDialog::OnOK() {
  GetDlgItemText(IDC_SERVER_TEXT, m_text);
  // A text without a port is taken exactly as typed, blanks included.
  if (m_withPort) {
    // A host name has no blanks around it.
    m_text.TrimLeft();
    m_text.TrimRight();
    GetDlgItemText(IDC_SERVER_PORT, m_portText);
    m_portText.TrimLeft();
    // Five digits still allow 99999, so the range needs its own check. On failure the return skips
    // the base OnOK, which keeps the dialog open, and m_port keeps its former value.
    if (!CheckIntegerField(m_portText, "Port", 0, kMaxServerDialogPort, m_hWnd)) return;
    m_port = std::atoi(m_portText);
  }
  BCDialog::OnOK();
}
