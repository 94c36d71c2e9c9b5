#pragma once
// BCDialingDialog: dials one of a user's phone locations by tone. It shows
// the location, builds the number to dial from the owner's current
// location and prefixes (the same text as the contact menu's quick dial,
// BuildDialString), lets the owner change it, and can ask the user for his
// current numbers.
#include "platform/afx/AfxControls.h"
#include "ui/BCDialog.h"

class BCEventRecord;

// Posted to a user's dialing window to fill it again (his locations changed).
constexpr UINT WM_DIALING_REFRESH = WM_USER + 0x1300;

class BCDialingDialog : public BCDialog {
 public:
  // A reminder makes it the window of a due phone reminder.
  explicit BCDialingDialog(BCContact* user, BCEventRecord* reminder = nullptr);

  BOOL OnInitDialog() override;

  // The location at that index of the user's list shown, and its number to dial.
  void ShowLocation(int index);

  afx_msg LRESULT OnRefresh(WPARAM wParam = 0, LPARAM lParam = 0);
  afx_msg void OnLocationChanged();
  afx_msg void OnDial();
  afx_msg void OnRetrieve();
  afx_msg void OnEnterManually();
  afx_msg void OnPhoneSettings();
  afx_msg void OnAddToReminder();
  afx_msg void OnCloseButton();
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM reply);
  afx_msg LRESULT OnSendResult(WPARAM code, LPARAM lParam);

  BCContact* m_user;
  BCEventRecord* m_reminder;
  bool m_fromReminder;

 protected:
  CComboBox m_locations;
  CComboBox m_countries;

  DECLARE_MESSAGE_MAP()
};
