#pragma once
// The preferences' contact list page (1539): sorting and what the lists
// show, the main and floating windows' behaviour, the auto-hide time and
// the colours of the groups and the list's background.
#include "account/BCPrefsPages.h"
#include "ui/BCButtons.h"

class BCAppBarDialog;

class BCListPrefsPage : public BCPrefsPage {
 public:
  explicit BCListPrefsPage(BCOwner* owner);

  BOOL OnInitDialog() override;
  LRESULT QueryPage() override;
  LRESULT CommitPage() override;

  // The colour buttons in the order of their ids' table.
  static constexpr int kColorButtons = 7;
  BCColorButton m_colors[kColorButtons];

 protected:
  void LoadPage() override;
  // The main window's docking options, when there is a main window.
  static BCAppBarDialog* MainBar();
  BCColorButton* ColorButton(UINT id);

  afx_msg void OnAutoHide();
  afx_msg void OnUseColor();
  afx_msg void OnColorButton(UINT id);
  afx_msg void OnHideSpin(NMHDR* header, LRESULT* result);

  DECLARE_MESSAGE_MAP()
};
