#pragma once
// BCListEditDialog: a list of texts edited in place, one row per text (a
// definition's servers, a parameter's values). Each text is added or
// changed through the entry dialog; the list never grows beyond what a
// definition keeps.
#include <string>
#include <vector>

#include "account/BCSubDialogHost.h"

class BCListEditDialog : public BCSubDialogHost {
 public:
  // The string ids: the label, the entry dialog's caption, prompt and
  // field label (0: none).
  BCListEditDialog(std::vector<std::string>* list, const std::string& caption, UINT labelId, UINT entryCaptionId,
                   UINT promptId, UINT fieldLabelId, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnChange();
  afx_msg void OnSelChange();
  afx_msg void OnExit();

 private:
  int Selected() const;
  void EnableButtons();

  std::vector<std::string>* m_list;
  std::string m_caption;
  UINT m_labelId;
  UINT m_entryCaptionId;
  UINT m_promptId;
  UINT m_fieldLabelId;

  DECLARE_MESSAGE_MAP()
};
