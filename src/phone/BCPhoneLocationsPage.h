#pragma once
// The dialing settings page of the preferences: the owner's phone locations
// with the current one, the three dialing prefixes, the tone timing and who
// may retrieve his numbers. The page works on copies of the locations, which
// it owns until the preferences dialog's OK hands them to the owner.
#include <string>

#include "data/BCNumberedRecords.h"
#include "platform/afx/AfxControls.h"
#include "ui/BCDialogPage.h"

class BCOwner;

// Tone, break and pause times of the timing presets Slow, Medium and Fast;
// Custom is the owner's own.
enum BCTimingPreset { PRESET_SLOW = 0, PRESET_MEDIUM = 1, PRESET_FAST = 2, PRESET_CUSTOM = 3 };
struct BCToneTiming {
  int tone, breakTime, pause;
};
BCToneTiming PresetTiming(int preset, const BCOwner& owner);

class BCPhoneLocationsPage : public BCDialogPage {
 public:
  static constexpr int kEntries = 6;
  explicit BCPhoneLocationsPage(BCOwner* owner, CWnd* parent = nullptr);
  ~BCPhoneLocationsPage() override;

  BOOL OnInitDialog() override;
  // Nonzero (the first bad field told) when a field is not a phone field.
  LRESULT QueryPage() override;
  // The preferences dialog's OK: the settings and, when something changed,
  // the locations go to the owner.
  LRESULT CommitPage() override;

  // The times and pause character the custom timing dialog edits.
  int m_toneTime = 0;
  int m_pauseTime = 0;
  int m_breakTime = 0;
  std::string m_pauseChar;

  BCOwner* m_owner;
  BCPhoneLocationList m_copies;
  BCPhoneLocation* m_currentCopy = nullptr;
  int m_changed = 0;
  int m_deleted = 0;

 protected:
  afx_msg void OnLocationChanged();
  afx_msg void OnFieldChanged();
  afx_msg void OnPresetChanged();
  afx_msg void OnEditTiming();
  afx_msg void OnSave();
  afx_msg void OnRename();
  afx_msg void OnDelete();
  afx_msg LRESULT OnPageLoad(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void FillLocations();
  void FillApproval();
  void ShowLocation(const BCPhoneLocation* location);
  BCPhoneLocation* SelectedLocation() const;
  std::string ShownName() const;
  std::string Field(int id) const;
  // The shown fields into the selected entry's location, or into a new one
  // appended to the copies; false when a name was asked for and not given.
  bool SaveShownFields();
  bool AskName(std::string* name);
  void EnableSave(bool on);

  CComboBox m_locations;
  CComboBox m_countries;
  CComboBox m_presets;
  bool m_filling = false;
};
