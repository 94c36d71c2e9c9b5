/*
 * Shared helpers through which a page reads, fills and switches its controls by dialog id, shows
 * messages and runs animations.
 */
#include "account/BCAccountPage.h"

#include <cstdio>

#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "platform/ctl/WinAnimate.h"
#include "platform/ctl/WinControls.h"
#include "platform/dlg/WinMessageBox.h"
#include "ui/BCWizardDialog.h"

// The cast is unchecked: m_context must really point to a BCOwner.
BCOwner* BCAccountPage::Owner() const { return static_cast<BCOwner*>(m_context); }

CString BCAccountPage::Text(int id) const {
  CString text;
  GetDlgItemText(id, text);
  return text;
}

CString BCAccountPage::TextTrimmedLeft(int id) const {
  CString text = Text(id);
  text.TrimLeft();
  return text;
}

CString BCAccountPage::TextTrimmed(int id) const {
  CString text = TextTrimmedLeft(id);
  text.TrimRight();
  return text;
}

void BCAccountPage::Enable(int id, bool on) {
  // An id with no control on this page is skipped.
  if (HWND control = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(control, on);
}

void BCAccountPage::Show(int id, bool on) {
  if (HWND control = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(control, on ? SW_SHOW : SW_HIDE);
}

void BCAccountPage::SetNumber(int id, int value) {
  // Room for the longest 32-bit value: "-2147483648" takes 11 characters plus the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  SetDlgItemText(id, text);
}

void BCAccountPage::Limit(int id, int characters) { SendDlgItemMessage(id, EM_LIMITTEXT, characters, 0); }

int BCAccountPage::Ask(UINT textId, UINT captionId, UINT flags) { return MessageBoxById(textId, captionId, flags, m_hWnd); }

// With a null caption Windows uses its default title, "Error".
void BCAccountPage::Say(const char* text, UINT flags) { ::MessageBox(m_hWnd, text, nullptr, flags); }

// Repeat count -1 loops until Stop; the range runs from frame 0 to 0xFFFF, meaning the last frame.
void BCAccountPage::Play(int id) { SendDlgItemMessage(id, ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, 0xFFFF)); }

void BCAccountPage::Stop(int id) { SendDlgItemMessage(id, ACM_STOP, 0, 0); }

HWND BCAccountPage::Wizard() const { return ::GetParent(m_hWnd); }

// Gives the page's window pageId as its control id, so GetDlgItem on its parent can find it.
void NamePage(BCWizardDialog* wizard, int pageId) {
  if (BCDialogPage* page = wizard->FindPage(pageId)) ::SetWindowLong(page->m_hWnd, GWLP_ID, pageId);
}
