/*
 * Wraps the open and save file dialogs in a CDialog object. The constructor fills m_ofn with
 * pointers into the object's own buffers and strings, DoModal runs the dialog and attaches its
 * window to the object, and the getters then cut the chosen path by the offsets left in m_ofn.
 * Because of those pointers, the object must stay where it was built while m_ofn is in use.
 */
#include "platform/afx/AfxFileDialog.h"

#include <cstring>

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd* parent)
    : CDialog(0, parent), m_bOpenFileDialog(openFileDialog) {
  if (filter) {
    m_filter = filter;
    // Turns bars into terminators: "All|*.*||" becomes "All", "*.*" and an empty string. The NUL
    // pushed afterwards closes the list even if the caller left out the final bars.
    for (char& c : m_filter)
      if (c == '|') c = '\0';
    m_filter.push_back('\0');
  }
  if (defExt) m_defExt = defExt;
  if (fileName) {
    std::strncpy(m_szFileName, fileName, sizeof(m_szFileName) - 1);
    m_szFileName[sizeof(m_szFileName) - 1] = '\0';
  }
  m_ofn.lStructSize = sizeof(m_ofn);
  m_ofn.Flags = flags | OFN_ENABLEHOOK;
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = sizeof(m_szFileName);
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = sizeof(m_szFileTitle);
  // Taken after m_filter is complete, since changing the string could move its storage and leave
  // this pointer behind.
  m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
  m_ofn.nFilterIndex = 1;
  m_ofn.lpstrDefExt = m_defExt.empty() ? nullptr : m_defExt.c_str();
}

// Handles just the initial message; returning 0 for the rest leaves them to the dialog's own
// procedure.
UINT_PTR CALLBACK CFileDialog::Hook(HWND hwnd, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return 0;
  auto* dialog = dynamic_cast<CFileDialog*>(CWnd::FromHandlePermanent(hwnd));
  return dialog ? static_cast<UINT_PTR>(dialog->OnInitDialog()) : 1;
}

INT_PTR CFileDialog::DoModal() {
  // Owner and hook are set here, at the time of the run, so a parent assigned after construction
  // still counts.
  m_ofn.hwndOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  m_ofn.lpfnHook = &CFileDialog::Hook;
  AttachNextWindow();
  BOOL ok = m_bOpenFileDialog ? ::GetOpenFileName(&m_ofn) : ::GetSaveFileName(&m_ofn);
  platform::SetCreateHook(nullptr, nullptr);
  // Failure to open the dialog and the user's cancelling both come back as IDCANCEL.
  return ok ? IDOK : IDCANCEL;
}

// The file dialog's own procedure decides OK and Cancel.
void CFileDialog::OnOK() { DefWindowProc(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }
// The base version would call EndDialog, which destroys the window outright when m_modal is false,
// as it is here.
void CFileDialog::OnCancel() { DefWindowProc(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }

CString CFileDialog::GetFileName() const { return CString(m_szFileName + m_ofn.nFileOffset); }

// An offset at the terminator, as for a name without an extension, gives an empty string.
CString CFileDialog::GetFileExt() const {
  size_t n = std::strlen(m_szFileName);
  return m_ofn.nFileExtension < n ? CString(m_szFileName + m_ofn.nFileExtension) : CString("");
}
