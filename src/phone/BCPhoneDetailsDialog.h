#pragma once
// BCPhoneDetailsDialog: the owner edits a user's phone locations (his own
// manual entries, in up to six free slots, and the ones the user sent) and
// can ask the user for his current numbers.
#include <string>

#include "platform/afx/AfxControls.h"
#include "ui/BCDialog.h"

class BCPhoneLocation;

// The manual entries a user can have; free slots show as "Empty".
constexpr int kPhoneDetailsSlots = 6;

class BCPhoneDetailsDialog : public BCDialog {
 public:
  explicit BCPhoneDetailsDialog(BCContact* user, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;

  // The combo filled again from the user's list, "Empty" slots after it.
  void FillLocations();
  void ShowLocation(const BCPhoneLocation* location);

  afx_msg void OnLocationChanged();
  afx_msg void OnFieldChanged();
  afx_msg void OnSave();
  afx_msg void OnRename();
  afx_msg void OnDelete();
  afx_msg void OnUpdateFromUser();
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM reply);
  void OnOK() override;

  BCContact* m_user;
  std::string m_newName;

 protected:
  BCPhoneLocation* SelectedLocation() const;
  std::string ShownName() const;
  std::string Field(int id) const;
  bool AskName(std::string* name);
  void ReplaceEntry(int at, const std::string& name, BCPhoneLocation* location);
  void EnableSave(bool on);

  CComboBox m_locations;
  CComboBox m_countries;
  bool m_filling = false;

  DECLARE_MESSAGE_MAP()
};
