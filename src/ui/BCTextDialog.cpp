/*
 * Implements two dialogs built around one text. In BCTextDialog the sign of m_limit decides the
 * mode: above 0 the field can be edited and OK hands the text back, otherwise the field is
 * read-only and OK just closes. BCLinkTextDialog holds its own caption, link caption and address,
 * any of which may be null and is then used as an empty string.
 */
#include "ui/BCTextDialog.h"

#include <cstdlib>

#include "core/BCSharedIcons.h"
#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCUtil.h"
#include "platform/ctl/WinControls.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"

namespace {

CString LoadText(UINT id) {
  CString text;
  // Id 0 stands for no text and gives an empty string without a lookup.
  if (id) text.LoadString(id);
  return text;
}

}  // namespace

HICON DialogIcon(int index) { return index < 0 ? nullptr : GetSharedIcon(index); }

// ---- BCTextDialog -----------------------------------------------------------

BCTextDialog::BCTextDialog(BCContact* context, int limit, UINT captionId, UINT labelId, const char* text, int icon,
                           CWnd* parent)
    : BCDialog(context, IDD_TEXT, DialogIcon(icon), nullptr, 0, parent),
      m_limit(limit),
      m_captionId(captionId),
      m_labelId(labelId),
      m_text(text ? text : "") {}

void BCTextDialog::DoDataExchange(CDataExchange* dx) {
  BCDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_TEXT, m_text);
}

BOOL BCTextDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  if (m_limit <= 0)
    SendDlgItemMessage(IDC_TEXT, EM_SETREADONLY, TRUE, 0);
  else
    SendDlgItemMessage(IDC_TEXT, EM_LIMITTEXT, static_cast<WPARAM>(m_limit), 0);
  SetWindowText(LoadText(m_captionId));
  SetDlgItemText(IDC_TEXT_LABEL, LoadText(m_labelId));
  return TRUE;
}

void BCTextDialog::OnOK() {
  if (m_limit > 0) {
    UpdateData(TRUE);
    // Must follow UpdateData, which overwrites m_text with the field's contents.
    m_text.Trim();
    EndDialog(IDOK);
  } else if (IsModal()) {
    EndDialog(IDOK);
  } else {
    // EndDialog works only for modal dialogs, so a modeless one takes the close path.
    OnClose();
  }
}

// ---- BCLinkTextDialog -------------------------------------------------------

BEGIN_MESSAGE_MAP(BCLinkTextDialog, BCDialog)
  ON_COMMAND(IDC_LINK, OnLink)
END_MESSAGE_MAP()

BCLinkTextDialog::BCLinkTextDialog(BCContact* context, const char* caption, const char* text, const char* linkCaption,
                                   const char* url, int icon, DWORD helpId, CWnd* parent)
    : BCDialog(context, IDD_LINK_TEXT, DialogIcon(icon), nullptr, helpId, parent),
      m_caption(StrDupOrNull(caption)),
      m_linkCaption(StrDupOrNull(linkCaption)),
      m_url(StrDupOrNull(url)),
      m_text(text ? text : "") {}

// The loaded strings are temporaries that last until the delegated constructor returns, by which
// time it has made its own copies.
BCLinkTextDialog::BCLinkTextDialog(BCContact* context, UINT captionId, UINT textId, const char* linkCaption,
                                   const char* url, int icon, DWORD helpId, CWnd* parent)
    : BCLinkTextDialog(context, LoadText(captionId), LoadText(textId), linkCaption, url, icon, helpId, parent) {}

// These three strings belong to this object alone; the class is not copyable because a copy would
// free the same pointers again.
BCLinkTextDialog::~BCLinkTextDialog() {
  std::free(m_caption);
  std::free(m_linkCaption);
  std::free(m_url);
}

void BCLinkTextDialog::DoDataExchange(CDataExchange* dx) {
  BCDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_LINK_TEXT, m_text);
}

BOOL BCLinkTextDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  SetDlgItemText(IDC_LINK, m_linkCaption ? m_linkCaption : "");
  SetWindowText(m_caption ? m_caption : "");
  return TRUE;
}

void BCLinkTextDialog::OnLink() {
  // An answer of 0 or less counts as failure and brings up an error box.
  if (OpenUrl(m_url ? m_url : "") <= 0) MessageBoxById(IDS_BROWSER_FAILED, 0, MB_OK | MB_ICONSTOP, m_hWnd);
}
