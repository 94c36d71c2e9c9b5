#pragma once
// A warning from the string table with a do-not-show-again check box. The
// caller reads m_dontShowAgain after the dialog ended and keeps the opposite
// in the warning's preference.
#include "platform/afx/AfxString.h"
#include "ui/BCDialog.h"

class BCWarningDialog : public BCDialog {
 public:
  // icon: an index of the shared image list, -1 for the default one.
  BCWarningDialog(BCContact* context, UINT captionId, UINT textId, int icon, DWORD helpId, BOOL hideCheckBox,
                  BOOL hideCancel, CWnd* parent = nullptr);
  ~BCWarningDialog() override;
  BCWarningDialog(const BCWarningDialog&) = delete;
  BCWarningDialog& operator=(const BCWarningDialog&) = delete;

  // A caption used instead of the caption string (null: the string again).
  void SetCaptionText(const char* caption);
  BOOL OnInitDialog() override;

  int m_dontShowAgain = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // Only the default handling: the warning is not counted in the usage
  // statistics.
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  void CentreOkButton();

  char* m_captionText = nullptr;
  UINT m_captionId;
  BOOL m_hideCancel;
  BOOL m_hideCheckBox;
  CString m_text;

  DECLARE_MESSAGE_MAP()
};
