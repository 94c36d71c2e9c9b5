/*
 * Reshapes the old-style file dialog into a folder chooser. The constructor selects the template,
 * OnInitDialog hides the file controls, widens the folder column and enters the dummy name, and
 * the first paint selects a folder. After OK, GetChosenFolder removes the file name again.
 */
#include "ui/BCDirDialog.h"

#include <algorithm>
#include <cstring>

#include "platform/ctl/WinControls.h"
#include "platform/res/WinResourceLoad.h"
#include "platform/system/WinFiles.h"
#include "platform/wm/WinPaint.h"
#include "resources/ids.h"
#include "ui/BCInputDialog.h"

namespace {

// The file part of the dialog, hidden: only the folders are chosen.
constexpr int kFileControls[] = {stc2, stc3, edt1, lst1, cmb1};
constexpr int kCreateDirButton = 4;
// The file name OK needs; GetChosenFolder cuts it off.
constexpr const char* kDummyFileName = "Junk";
constexpr const char* kTitle = "Choose Folder";

RECT ClientRectOf(HWND dialog, int id) {
  RECT r{};
  HWND item = ::GetDlgItem(dialog, id);
  ::GetWindowRect(item, &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The folder column (its label, the current folder and the list) takes the
// room of the hidden file column too, and the list reaches down to where
// the file types were.
void WidenFolderColumn(HWND dialog) {
  // All three measurements are taken before the loop, because moving the controls would change the
  // bounds they are compared with.
  const RECT folders = ClientRectOf(dialog, lst2);
  const int left = ClientRectOf(dialog, edt1).left;
  // With the file types at 200 and an edit field 20 high, the list reaches down to 220.
  const int bottom = ClientRectOf(dialog, cmb1).top + (ClientRectOf(dialog, edt1).bottom - ClientRectOf(dialog, edt1).top);
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // Tests the control's own style bit, since IsWindowVisible also depends on the parent. The
    // file controls, hidden beforehand, are skipped here.
    if (!(::GetWindowLong(child, GWL_STYLE) & WS_VISIBLE)) continue;  // the dialog itself shows later
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    // Only controls that lie wholly within the list's left and right edges belong to the folder
    // column.
    if (r.left < folders.left || r.right > folders.right) continue;
    const int low = child == ::GetDlgItem(dialog, lst2) ? std::max<int>(bottom, r.bottom) : r.bottom;
    ::MoveWindow(child, left, r.top, r.right - left, low - r.top, TRUE);
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(BCDirDialog, CFileDialog)
  ON_WM_PAINT()
  ON_COMMAND(kCreateDirButton, OnCreateDir)
END_MESSAGE_MAP()

BCDirDialog::BCDirDialog(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd* parent)
    : CFileDialog(openFileDialog, defExt, fileName, flags, filter, parent) {
  // Explorer style must be off, because the controls used here, such as lst2 and stc1, belong to
  // the old-style dialog.
  m_ofn.Flags = (m_ofn.Flags | OFN_ENABLETEMPLATE) & ~static_cast<DWORD>(OFN_EXPLORER);
  m_ofn.lpTemplateName = MAKEINTRESOURCE(IDD_FILE_CREATE);
  m_ofn.lpstrTitle = kTitle;
}

BOOL BCDirDialog::OnInitDialog() {
  for (int id : kFileControls) ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
  WidenFolderColumn(m_hWnd);
  SetDlgItemText(edt1, kDummyFileName);
  ::SetFocus(::GetDlgItem(m_hWnd, lst2));
  m_firstPaint = true;
  CFileDialog::OnInitDialog();
  return TRUE;
}

void BCDirDialog::OnPaint() {
  if (m_firstPaint) {
    // Done at the first paint, after initialization has finished, and once only, so later repaints
    // leave the user's selection alone.
    SendDlgItemMessage(lst2, LB_SETCURSEL, 0, 0);
    m_firstPaint = false;
  }
  Default();
}

void BCDirDialog::OnCreateDir() {
  BCInputDialog input("", "Create Dir", "Enter directory name", this);
  if (input.DoModal() != IDOK) return;
  CString folder;
  GetDlgItemText(stc1, folder);
  std::string path = static_cast<const char*>(folder);
  // Both "C:\" and "C:\docs" end in exactly one backslash before the new name is added.
  if (path.empty() || path.back() != '\\') path += '\\';
  path += static_cast<const char*>(input.m_text);
  CreateDirectory(path.c_str(), nullptr);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

CString BCDirDialog::GetChosenFolder() const {
  std::string path = static_cast<const char*>(GetPathName());
  const size_t offset = m_ofn.nFileOffset;
  if (offset == 0 || offset > path.size()) return CString(path.c_str());
  // For "C:\docs\Junk" the offset is 8, and keeping 7 characters leaves "C:\docs". "/Junk" has
  // offset 1 and leaves nothing, hence the special case below.
  path.resize(offset - 1);
  if (path.empty()) return CString("/");
  return CString(path.c_str());
}
