/*
 * Presents a status text with buttons whose captions, like the notice, label and title, come from
 * resource ids passed to the constructor. The constructor only stores its arguments; OnInitDialog
 * loads the texts and picks one of two layouts by m_button3Id. Leaving through button 2 or the
 * close box first copies the controls into m_statusText and m_dontShow, where they can be read
 * from the object afterwards.
 */
#include "ui/BCStatusNoticeDialog.h"

#include "core/BCSharedIcons.h"
#include "data/BCContact.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

BEGIN_MESSAGE_MAP(BCStatusNoticeDialog, BCDialog)
  ON_COMMAND(IDCANCEL, OnButton2)
  ON_COMMAND(IDC_STATUS_THIRD, OnButton3)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

BCStatusNoticeDialog::BCStatusNoticeDialog(BCContact* context, const char* statusText, int iconIndex, UINT noticeId,
                                           UINT labelId, UINT button1Id, UINT button3Id, UINT captionFormatId,
                                           int button1Enabled, int button3Enabled, CWnd* parent)
    : BCDialog(context, IDD_STATUS_NOTICE, GetSharedIcon(iconIndex), nullptr, 537, parent),
      m_button1Id(button1Id),
      m_button3Id(button3Id),
      m_labelId(labelId),
      m_captionFormatId(captionFormatId),
      m_noticeId(noticeId),
      m_button1Enabled(button1Enabled),
      m_button3Enabled(button3Enabled),
      m_statusText(statusText ? statusText : "") {}

BCStatusNoticeDialog::~BCStatusNoticeDialog() = default;

void BCStatusNoticeDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_STATUS_TEXT, m_statusText);
  DDX_Check(dx, IDC_DONT_SHOW_STATUS, m_dontShow);
}

BOOL BCStatusNoticeDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  SetDlgItemText(IDOK, ResourceText(m_button1Id));
  HWND third = ::GetDlgItem(m_hWnd, IDC_STATUS_THIRD);
  HWND box = ::GetDlgItem(m_hWnd, IDC_DONT_SHOW_STATUS);
  // An id of 0 means there is no third button: the don't-show box is used in its place, and
  // m_button3Enabled then applies to the box.
  if (m_button3Id != 0) {
    SetDlgItemText(IDC_STATUS_THIRD, ResourceText(m_button3Id));
    ::ShowWindow(box, SW_HIDE);
    SetDlgItemText(IDCANCEL, "Cancel");
    ::EnableWindow(third, m_button3Enabled);
  } else {
    ::ShowWindow(third, SW_HIDE);
    ::EnableWindow(box, m_button3Enabled);
  }
  ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), m_button1Enabled);
  // Return presses the default button; a first button that cannot be used
  // leaves that to the second ("OK" or "Cancel").
  if (!m_button1Enabled) SetDefID(IDCANCEL);
  SetWindowText(FormatWithName(ResourceText(m_captionFormatId), m_context ? m_context->GetName() : "", 260));
  SetDlgItemText(IDC_NOTICE, ResourceText(m_noticeId));
  SetDlgItemText(IDC_NOTICE_LABEL, ResourceText(m_labelId));
  return TRUE;
}

void BCStatusNoticeDialog::OnButton2() {
  // Cancelling a dialog transfers no data by itself, so the controls are fetched here while they
  // still exist.
  UpdateData(TRUE);
  OnCancel();
}

// The control id becomes the dialog's result; unlike button 2, this does not call UpdateData.
void BCStatusNoticeDialog::OnButton3() { EndDialog(IDC_STATUS_THIRD); }

void BCStatusNoticeDialog::OnClose() {
  UpdateData(TRUE);
  BCDialog::OnClose();
}
