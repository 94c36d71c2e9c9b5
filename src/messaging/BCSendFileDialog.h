#pragma once
// BCSendFileDialog: offers files and folders to a contact. Opened with a
// description and a list (a queued request) it sends itself at once;
// opened with a list of paths, dropped files or nothing, the owner chooses
// with Select and presses Send. The window owns its list until the
// accepted transfer takes it.
#include <memory>
#include <string>
#include <vector>

#include "data/BCFileList.h"
#include "messaging/BCSendDialog.h"
#include "platform/system/WinClipboardDrop.h"

// The files text of a list: the folders and files counted, or the single
// entry's name; empty for an empty list.
std::string FileSummaryText(const BCFileList& files);

class BCSendFileDialog : public BCSendDialog {
 public:
  // A queued request: its description and a copy of its list; sends itself.
  BCSendFileDialog(BCContact* contact, const char* description, const BCFileList* files, CWnd* parent = nullptr);
  // A copy of a list another program asks to send.
  BCSendFileDialog(BCContact* contact, const BCFileList* files, CWnd* parent = nullptr);
  // A list filled from paths (dropped, or given by name).
  BCSendFileDialog(BCContact* contact, HDROP dropped, CWnd* parent = nullptr);
  BCSendFileDialog(BCContact* contact, const std::vector<std::string>& paths, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  bool Validate() override;
  std::string GetEventText() override { return m_eventText; }
  void EnableControls(int on) override;
  void Send(BCContact* contact, int route, DWORD flags) override;
  BCEventRecord* MakeQueuedEvent() override;
  void OnRequestAccepted(BCEventRecord* reply) override;

  void ShowFileSummary();
  // Adds paths to the list; the first that cannot be offered is named.
  void AddPaths(const std::vector<std::string>& paths);
  // Null once the transfer has taken the list.
  const BCFileList* Files() const { return m_files.get(); }

  afx_msg void OnSend();
  afx_msg void OnSelectFiles();
  afx_msg LRESULT OnChooseFiles(WPARAM, LPARAM);

 protected:
  std::unique_ptr<BCFileList> m_files;
  // Dropped or given paths, added when the window opens.
  std::vector<std::string> m_givenPaths;
  int m_autoSend = 0;
  std::string m_description;
  std::string m_eventText;

  DECLARE_MESSAGE_MAP()
};
