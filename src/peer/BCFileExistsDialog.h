#pragma once
// BCFileExistsDialog: asks the receiving user what to do with a file that
// exists already (template 1558). It ends with the answer, 1 (stop) when
// closed, and 0 when the transfer window closes it (WM_TRANSFER_CLOSE).
#include <string>

#include "platform/afx/AfxDialog.h"

class BCFileExistsDialog : public CDialog {
 public:
  struct Local {
    long long size;
    long long time;
  };
  BCFileExistsDialog(const char* localPath, Local local, int offeredSize, int offeredTime, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override;

  // The save-as choice, when the answer is 8.
  const std::string& ChosenPath() const { return m_chosen; }

 protected:
  afx_msg void OnAnswer(UINT id);
  afx_msg LRESULT OnTransferClose(WPARAM, LPARAM);
  void SaveAs();

  std::string m_localPath;
  Local m_local;
  int m_offeredSize;
  int m_offeredTime;
  std::string m_chosen;

  DECLARE_MESSAGE_MAP()
};

// "%d Bytes . Modified on " and the time's text (" Unknown " for 0).
std::string FileStateText(long long size, long long time);
