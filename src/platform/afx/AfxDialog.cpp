/*
 * Runs dialogs from resource templates and moves values between their controls and the members of
 * a dialog object. DoModal and Create both find the template, arm the attachment of the coming
 * window to this object, and let the dialog manager create it; DlgProc then finds the object by
 * its handle and calls OnInitDialog. That loads the controls through UpdateData(FALSE), and OnOK
 * saves them through UpdateData(TRUE) before closing. Each pass uses its own CDataExchange, whose
 * failure flag the DDX functions set and UpdateData reports.
 */
#include "platform/afx/AfxDialog.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dlg/WinMessageBox.h"
#include "platform/res/WinResourceLoad.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {

// Modal loops of the dialog manager ask the windows of the class library,
// from the message's window up to its top-level window.
bool PreTranslate(MSG* msg) {
  // Climbing stops at the first window without WS_CHILD, because GetParent of a popup would answer
  // its owner and offer the message to a different top-level window.
  for (HWND h = msg->hwnd; h; h = (GetWindowLong(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : nullptr) {
    CWnd* wnd = CWnd::FromHandlePermanent(h);
    if (wnd && wnd->PreTranslateMessage(msg)) return true;
  }
  return false;
}

void InstallPreTranslate() {
  // The initializer of a function's static runs once, so repeated dialogs do not set the hook
  // again.
  static bool installed = [] {
    platform::SetPreTranslateHook(&PreTranslate);
    return true;
  }();
  (void)installed;
}

}  // namespace

// Failing just sets a flag and nothing is thrown, so callers must test for null themselves, and
// the exchanges that follow in DoDataExchange still run.
HWND CDataExchange::PrepareCtrl(int id) {
  HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
  if (!control) Fail();
  return control;
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareCtrl(id);
  if (!control) return;
  if (dx->m_bSaveAndValidate) {
    int n = GetWindowTextLength(control);
    // One byte more than the length leaves room for the terminator; assigning from c_str() then
    // drops the unused tail if the copy came out shorter.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    GetWindowText(control, text.data(), n + 1);
    value = text.c_str();
  } else {
    SetWindowText(control, value);
  }
}

// On saving, a text that is no integer, or is out of range, leaves value as it was, tells the user
// and fails the exchange, which keeps OnOK from closing the dialog.
void DDX_Text(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (!control) return;
  if (dx->m_bSaveAndValidate) {
    BOOL ok = FALSE;
    int v = static_cast<int>(GetDlgItemInt(dx->m_pDlgWnd->m_hWnd, id, &ok, TRUE));
    if (!ok) {
      MessageBox(dx->m_pDlgWnd->m_hWnd, "Please enter an integer.", nullptr, MB_OK | MB_ICONEXCLAMATION);
      dx->Fail();
      return;
    }
    value = v;
  } else {
    SetDlgItemInt(dx->m_pDlgWnd->m_hWnd, id, static_cast<UINT>(value), TRUE);
  }
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
  HWND control = dx->PrepareCtrl(id);
  if (!control) return;
  if (dx->m_bSaveAndValidate) {
    BOOL ok = FALSE;
    // FALSE parses without a sign, so "-5" is refused here where the int overload accepts it.
    UINT v = GetDlgItemInt(dx->m_pDlgWnd->m_hWnd, id, &ok, FALSE);
    if (!ok) {
      MessageBox(dx->m_pDlgWnd->m_hWnd, "Please enter a positive integer.", nullptr, MB_OK | MB_ICONEXCLAMATION);
      dx->Fail();
      return;
    }
    value = v;
  } else {
    SetDlgItemInt(dx->m_pDlgWnd->m_hWnd, id, value, FALSE);
  }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (!control) return;
  if (dx->m_bSaveAndValidate) value = static_cast<int>(SendMessage(control, BM_GETCHECK, 0, 0));
  else SendMessage(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// The radio buttons of the group that starts at the control, in order.
static std::vector<HWND> RadioGroup(HWND first) {
  std::vector<HWND> group;
  for (HWND c = first; c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (c != first && (GetWindowLong(c, GWL_STYLE) & WS_GROUP)) break;
    if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) group.push_back(c);
  }
  return group;
}

// value is the zero-based place within the group, or -1 for none. With three buttons and the
// second checked, saving gives 1; loading -1 clears all three.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND first = dx->PrepareCtrl(id);
  if (!first) return;
  std::vector<HWND> group = RadioGroup(first);
  if (dx->m_bSaveAndValidate) {
    value = -1;
    for (size_t i = 0; i < group.size(); ++i)
      if (SendMessage(group[i], BM_GETCHECK, 0, 0) == BST_CHECKED) value = static_cast<int>(i);
    return;
  }
  for (size_t i = 0; i < group.size(); ++i)
    SendMessage(group[i], BM_SETCHECK, static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED, 0);
}

// An object that already has a window is left alone, so the exchange may run many times. Binding
// thus happens on the first pass, normally the one from OnInitDialog.
void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (control.m_hWnd) return;
  HWND child = dx->PrepareCtrl(id);
  if (child && !control.SubclassWindow(child)) dx->Fail();
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int max) {
  if (dx->m_bSaveAndValidate && value.GetLength() > max) {
    MessageBox(dx->m_pDlgWnd->m_hWnd, "The text is too long.", nullptr, MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
  }
}

// The two commands enter through fixed handlers that call the virtual OnOK and OnCancel, so a
// derived class can override those without map entries of its own.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOKCommand)
  ON_COMMAND(IDCANCEL, OnCancelCommand)
END_MESSAGE_MAP()

INT_PTR CALLBACK CDialog::DlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hwnd));
  return dialog ? dialog->OnInitDialog() : TRUE;
}

INT_PTR CDialog::DoModal() {
  const platform::res::DialogTemplate* t = platform::res::FindDialog(m_nIDTemplate);
  if (!t) return -1;
  InstallPreTranslate();
  // Must be set before the loop starts, since EndDialog and PreTranslateMessage choose their path
  // by it while the dialog runs.
  m_modal = true;
  AttachNextWindow();
  INT_PTR result = ::DialogBoxIndirectParam(nullptr, t, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, &CDialog::DlgProc, 0);
  // Clears the creation hook once the call is over, so that it cannot catch an unrelated window
  // made later.
  platform::SetCreateHook(nullptr, nullptr);
  m_modal = false;
  return result;
}

// Leaves m_modal false, so EndDialog will destroy the window, and its result code goes nowhere.
BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_nIDTemplate = templateId;
  m_pParentWnd = parent;
  const platform::res::DialogTemplate* t = platform::res::FindDialog(templateId);
  if (!t) return FALSE;
  InstallPreTranslate();
  AttachNextWindow();
  HWND hwnd = ::CreateDialogIndirectParam(nullptr, t, parent ? parent->m_hWnd : nullptr, &CDialog::DlgProc, 0);
  platform::SetCreateHook(nullptr, nullptr);
  return hwnd != nullptr;
}

void CDialog::EndDialog(int result) {
  if (m_modal) ::EndDialog(m_hWnd, result);
  else ::DestroyWindow(m_hWnd);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

// A failed save leaves the dialog open for the user to correct the entry.
void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return dx.Failed() ? FALSE : TRUE;
}

// For a modeless dialog this supplies the keyboard handling, such as Tab, Enter and Escape, that a
// modal loop has built in.
BOOL CDialog::PreTranslateMessage(MSG* msg) {
  // A modal dialog's loop asks IsDialogMessage itself.
  if (m_modal || !m_hWnd) return FALSE;
  return ::IsDialogMessage(m_hWnd, msg);
}

CWnd* CDialog::GetDlgItem(int id) const { return CWnd::FromHandle(::GetDlgItem(m_hWnd, id)); }

// A missing control gives an empty text and 0.
int CDialog::GetDlgItemText(int id, CString& text) const {
  HWND control = ::GetDlgItem(m_hWnd, id);
  int n = control ? ::GetWindowTextLength(control) : 0;
  std::string buffer(static_cast<size_t>(n) + 1, '\0');
  if (control) ::GetWindowText(control, buffer.data(), n + 1);
  text = buffer.c_str();
  return n;
}

// The low word is the id of the default button and the high word DC_HASDEFID; the whole is 0 when
// there is none.
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0)); }
