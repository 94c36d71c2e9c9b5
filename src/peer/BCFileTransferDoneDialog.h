#pragma once
// BCFileTransferDoneDialog: the summary at a transfer's end (template 104),
// with Open for the one file received and Folder for the receive folder.
// Open never starts a received program: a desktop entry, a script or an
// executable is shown in its folder instead.
#include <string>

#include "platform/afx/AfxDialog.h"

struct BCTransferSummary {
  int entries = 0;
  int folders = 0;
  int completed = 0;
  std::string firstFile;      // the full local path of the first file, or empty
  std::string receiveFolder;  // empty on the sending side, or after a save-as
  bool receiving = false;
};

class BCFileTransferDoneDialog : public CDialog {
 public:
  explicit BCFileTransferDoneDialog(BCTransferSummary summary, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnOpen();
  afx_msg void OnFolder();
  afx_msg LRESULT OnTransferClose(WPARAM, LPARAM);

  BCTransferSummary m_summary;

  DECLARE_MESSAGE_MAP()
};

// Whether opening the file could start it as a program.
bool RunsAsProgram(const char* winPath);
// Opens the received file, or its folder when it could run as a program.
bool OpenReceivedFile(const char* winPath);
