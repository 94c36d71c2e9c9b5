#pragma once
// The about box: two pictures, the version text and a button that opens
// the program's web page (its caption is the address).
#include "platform/afx/AfxString.h"
#include "ui/BCDialog.h"
#include "ui/BCDialogPictures.h"

class BCAboutDialog : public BCDialog {
 public:
  explicit BCAboutDialog(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;

  BCDialogPicture m_first;
  BCDialogPicture m_second;
  int m_firstX = 0;
  int m_secondY = 0;
  int m_firstY = 0;
  CString m_version;

 protected:
  RECT ChildRect(int id) const;
  afx_msg void OnWeb();
  afx_msg void OnOKButton();
  afx_msg void OnPaint();
  afx_msg LRESULT OnQueryNewPalette(WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()
};
