#pragma once
// The preferences' status modes page (1538): for each of the five modes
// (Away, N/A, Occupied, DND, Free For Chat) its reply text, its named
// presets and the preset in use, and the automatic Away and N/A. The page
// works on copies of the replies, the presets and the preset numbers and
// writes them back on OK; a preset's new name is stored at once.
#include <string>

#include "account/BCPrefsPages.h"
#include "data/BCPrefs.h"
#include "ui/BCButtons.h"

class BCStatusPrefsPage : public BCPrefsPage {
 public:
  explicit BCStatusPrefsPage(BCOwner* owner);

  BOOL OnInitDialog() override;
  LRESULT QueryPage() override;
  LRESULT CommitPage() override;

  // The mode shown first: the owner's current one.
  static int ModeOfStatus(DWORD statusFlags);

  int m_mode;
  std::string m_replies[PREF_MODES];
  std::string m_presets[PREF_MODES][PREF_PRESETS];
  int m_numbers[PREF_MODES];
  BCIconStatic m_icon;

 protected:
  void LoadPage() override;
  // The copies from the owner; a stored preset number outside the presets
  // counts as the first.
  void CopyFromOwner();
  // The check boxes and the delays from the owner.
  void LoadChecks();
  void ShowMode();
  void FillPresetNames();
  void ShowPreset();
  // The edit's text into the selected preset and the mode's reply.
  void TakeEditedText();

  afx_msg void OnModeChanged();
  afx_msg void OnPresetChanged();
  afx_msg void OnTextLeft();
  afx_msg void OnRename();
  afx_msg void OnMoveToNa();
  afx_msg void OnMoveToAway();
  afx_msg void OnNaSpin(NMHDR* header, LRESULT* result);
  afx_msg void OnAwaySpin(NMHDR* header, LRESULT* result);

  DECLARE_MESSAGE_MAP()
};
