#pragma once
// The other directories: the main directory or one of the directory
// services the program lists, whose search page opens in the browser.
#include <string>
#include <vector>

#include "platform/afx/AfxControls.h"
#include "ui/BCDialog.h"

class BCOtherDirectoriesDialog : public BCDialog {
 public:
  // The window keeps a copy of the names (at most 1000).
  BCOtherDirectoriesDialog(const char* const* names, int count, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;

  std::vector<std::string> m_names;
  int m_choice = 0;
  CComboBox m_services;

 protected:
  void OnOK() override;
  afx_msg void OnMain();
  afx_msg void OnService();
  afx_msg void OnServicesFocus();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowChoice();
};
