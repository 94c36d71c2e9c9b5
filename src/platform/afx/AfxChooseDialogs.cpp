/*
 * Fills the choosers' structures from the constructor arguments and turns their result into IDOK
 * or IDCANCEL.
 */
#include "platform/afx/AfxChooseDialogs.h"

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : CDialog(0, parent) {
  m_cc.lStructSize = sizeof(m_cc);
  m_cc.rgbResult = initial;
  m_cc.Flags = flags | (initial ? CC_RGBINIT : 0);
  m_cc.lpCustColors = m_custom;
}

INT_PTR CColorDialog::DoModal() {
  // The owner's handle is read only now, so the parent's window may be created after this object.
  m_cc.hwndOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  return ::ChooseColor(&m_cc) ? IDOK : IDCANCEL;
}

CFontDialog::CFontDialog(const LOGFONT* initial, DWORD flags, HDC printer, CWnd* parent) : CDialog(0, parent) {
  if (initial) m_lf = *initial;
  m_cf.lStructSize = sizeof(m_cf);
  m_cf.hDC = printer;
  m_cf.lpLogFont = &m_lf;
  // Without an initial font the flag stays off, and the zeroed m_lf is not offered as a starting
  // choice.
  m_cf.Flags = flags | (initial ? CF_INITTOLOGFONTSTRUCT : 0);
}

INT_PTR CFontDialog::DoModal() {
  m_cf.hwndOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  return ::ChooseFont(&m_cf) ? IDOK : IDCANCEL;
}
