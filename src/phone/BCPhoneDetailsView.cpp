/*
 * Hosts the user information pages as a child dialog that fills the pane. OnCreate makes the
 * dialog and notes its natural size, OnSize stretches it, and ShowEntry and ForgetEntry change the
 * contact it shows.
 */
#include "phone/BCPhoneDetailsView.h"

#include "account/BCUserInfoDialog.h"
#include "data/BCContact.h"
#include "resources/ids.h"

IMPLEMENT_DYNCREATE(BCPhoneDetailsView, CView)

BEGIN_MESSAGE_MAP(BCPhoneDetailsView, CView)
  ON_WM_CREATE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

int BCPhoneDetailsView::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  auto* info = new BCUserInfoDialog(1, nullptr, 0, this);
  // A child of this pane: made with its parent, not as a window of its own.
  if (!info->CDialog::Create(IDD_USER_INFO_EMBEDDED, this)) {
    // The pane is still created, only without pages; m_info stays null, which the other methods
    // test for.
    delete info;
    return 0;
  }
  m_info = info;
  RECT r{};
  m_info->GetWindowRect(&r);
  // Measured before OnSize stretches the dialog to the pane. FitDetails in the frame relies on
  // this unstretched size.
  m_infoSize = SIZE{r.right - r.left, r.bottom - r.top};
  m_info->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_info->ShowWindow(SW_SHOW);
  return 0;
}

void BCPhoneDetailsView::OnSize(UINT, int cx, int cy) {
  if (m_info && m_info->m_hWnd) m_info->MoveWindow(0, 0, cx, cy, TRUE);
}

void BCPhoneDetailsView::ShowEntry(BCContact* record) {
  m_record = record;
  if (m_info && m_info->m_hWnd) m_info->SetContact(record);
}

void BCPhoneDetailsView::ForgetEntry(const BCListItem* record) {
  // Only the addresses are compared, and a null record matches nothing.
  if (record && record == static_cast<const BCListItem*>(m_record)) ShowEntry(nullptr);
}
