#pragma once
// A one-line rename of a location or preset name (at most 20 characters).
// The mode says which of the caller's name slots takes the result: 0 the
// dialing settings page, 1 the phone details window, 2 the status-text
// page of the preferences; the caller reads m_newName after IDOK.
#include <string>

#include "ui/BCDialog.h"

constexpr int RENAME_DIALING_SETTINGS = 0;
constexpr int RENAME_PHONE_DETAILS = 1;
constexpr int RENAME_STATUS_TEXT = 2;

class BCRenameDialog : public BCDialog {
 public:
  static constexpr int kMaxName = 20;
  BCRenameDialog(const char* currentName, int mode, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;

  std::string m_currentName;
  std::string m_newName;
  int m_mode;

 protected:
  void OnOK() override;
};
