#pragma once
// The preferences' files and add-ons page (1563): the folder for received
// files (made when it is not there), a folder per sender, automatic
// add-ons and updates, and whether events are kept in the history. The
// system-folder group is shown disabled: this version has none.
#include "account/BCPrefsPages.h"
#include "ui/BCButtons.h"

class BCFilesPrefsPage : public BCPrefsPage {
 public:
  explicit BCFilesPrefsPage(BCOwner* owner);

  BOOL OnInitDialog() override;
  LRESULT QueryPage() override;
  LRESULT CommitPage() override;

  // Makes the folder when it is not there: true when it was made, exists
  // as a folder, or may not be looked into (access denied); a file of that
  // name, an empty text or a path that cannot be made is no folder.
  static bool MakeReceiveFolder(const char* folder);

  BCToggleButton m_choose;

 protected:
  void LoadPage() override;

  afx_msg void OnChoose();

  DECLARE_MESSAGE_MAP()
};
