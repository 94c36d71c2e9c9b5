#pragma once
// The folder chooser: the old-style file dialog on template 1536 with its
// file controls hidden, so that only the folders show, and a "Create Dir"
// button. OK always has a file name (a dummy one), which GetChosenFolder
// cuts off again.
#include "platform/afx/AfxFileDialog.h"

class BCDirDialog : public CFileDialog {
 public:
  BCDirDialog(BOOL openFileDialog, LPCSTR defExt = nullptr, LPCSTR fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  // The chosen folder without its last backslash: "C:" for a drive's root,
  // "/" for the host's root.
  CString GetChosenFolder() const;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnCreateDir();

  bool m_firstPaint = false;

  DECLARE_MESSAGE_MAP()
};
