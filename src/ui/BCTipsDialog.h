#pragma once
// The tip of the day: one line of the tips file at a time, from the
// owner's "Tip Position" on; at the end of the file it starts again from
// the first line. Two pictures above the tip.
#include "data/BCTextFileStream.h"
#include "platform/afx/AfxString.h"
#include "ui/BCDialog.h"
#include "ui/BCDialogPictures.h"

class BCOwner;

class BCTipsDialog : public BCDialog {
 public:
  explicit BCTipsDialog(CWnd* parent = nullptr);
  ~BCTipsDialog() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

  // One tip line at most, with its end.
  static constexpr int kLineSize = 600;

  BCDialogPicture m_first;
  BCDialogPicture m_second;
  int m_firstX = 0;
  int m_secondX = 0;
  CString m_tip;
  BCTextFileStream m_file;
  int m_showAtStartup = 0;

 protected:
  BCOwner* Owner() const;
  // Reads the next tip into the text; 0 when none could be read (the text
  // then says why).
  int NextTip();
  int ReadLine();
  void CloseAndSave();
  afx_msg void OnNext();
  afx_msg void OnClose();
  afx_msg void OnPaint();
  afx_msg LRESULT OnCtlColor(WPARAM dc, LPARAM control);

  DECLARE_MESSAGE_MAP()
};
