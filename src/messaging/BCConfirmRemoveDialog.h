#pragma once
// BCConfirmRemoveDialog: the yes/no question before a user (or an owner's
// record) is removed, optionally with a check box (mode 0 none, 1 shown and
// ticked, any other shown and not ticked). Modeless, Yes hands the removal
// to the core (for good as the box says, or always without a box); No and
// the close box close it through its registry. Run modal it answers 1 for
// Yes and 0 otherwise.
#include "ui/BCDialog.h"

class BCConfirmRemoveDialog : public BCDialog {
 public:
  BCConfirmRemoveDialog(BCContact* record, UINT captionId, UINT textId, UINT checkBoxId, int kind, int checkMode,
                        CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  int GetKind() const { return m_kind; }

 protected:
  void OnOK() override;
  void OnCancel() override;

  afx_msg void OnClose();

 private:
  UINT m_captionId;
  UINT m_textId;
  UINT m_checkBoxId;
  int m_kind;
  int m_checkMode;

  DECLARE_MESSAGE_MAP()
};
