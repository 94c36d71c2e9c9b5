#pragma once
// A contact's status text (away, occupied, not available, do not disturb,
// free for chat) with the choices its caller offers: button 1, Cancel or
// "OK" (button 2) and an optional button 3, or a don't-show box in its
// place. Runs modally; answers 1, 3 or 0.
#include "platform/afx/AfxString.h"
#include "ui/BCDialog.h"

class BCStatusNoticeDialog : public BCDialog {
 public:
  BCStatusNoticeDialog(BCContact* context, const char* statusText, int iconIndex, UINT noticeId, UINT labelId,
                       UINT button1Id, UINT button3Id, UINT captionFormatId, int button1Enabled, int button3Enabled,
                       CWnd* parent);
  ~BCStatusNoticeDialog() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  UINT m_button1Id;
  UINT m_button3Id;
  UINT m_labelId;
  UINT m_captionFormatId;
  UINT m_noticeId;
  int m_button1Enabled;
  int m_button3Enabled;
  CString m_statusText;
  int m_dontShow = 0;

 protected:
  afx_msg void OnButton2();
  afx_msg void OnButton3();
  afx_msg void OnClose();

  DECLARE_MESSAGE_MAP()
};
