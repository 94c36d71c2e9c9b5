#pragma once
// The preferences' random chat page (1605): whether the owner may be
// found for random chat, in which group, and the name and description
// shown there; OK tells the server the group (-1 when not available).
#include "account/BCPrefsPages.h"

class BCRandomChatPrefsPage : public BCPrefsPage {
 public:
  explicit BCRandomChatPrefsPage(BCOwner* owner);

  BOOL OnInitDialog() override;
  LRESULT QueryPage() override;
  LRESULT CommitPage() override;

 protected:
  // Only the available box: the other fields keep what the owner typed.
  void LoadPage() override;
  // Appends the group; selects it when it is the owner's.
  void AddGroup(int number, const char* name);
  void RemoveGroup(int number);

  afx_msg void OnFindPartner();
  // wParam 1 add, 0 remove; lParam a group record the page deletes.
  afx_msg LRESULT OnGroupChanged(WPARAM add, LPARAM group);

  DECLARE_MESSAGE_MAP()
};
