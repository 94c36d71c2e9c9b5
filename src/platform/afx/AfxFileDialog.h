#pragma once
// CFileDialog: the file dialog of ours (old style) run as a dialog object,
// so that a derived class's message map and OnInitDialog see its messages.
// Filters are given as "Text files (*.txt)|*.txt|All files|*.*||".
#include <string>

#include "platform/afx/AfxDialog.h"
#include "platform/dlg/WinFileDialogs.h"

class CFileDialog : public CDialog {
 public:
  CFileDialog(BOOL openFileDialog, LPCSTR defExt = nullptr, LPCSTR fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr, CWnd* parent = nullptr);

  INT_PTR DoModal() override;
  CString GetPathName() const { return CString(m_szFileName); }
  CString GetFileName() const;
  CString GetFileExt() const;

  OPENFILENAME m_ofn{};

 protected:
  void OnOK() override;
  void OnCancel() override;

 private:
  static UINT_PTR CALLBACK Hook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  BOOL m_bOpenFileDialog;
  std::string m_filter;
  std::string m_defExt;
  char m_szFileName[1024] = "";
  char m_szFileTitle[260] = "";
};
