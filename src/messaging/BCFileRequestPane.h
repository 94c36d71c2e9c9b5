#pragma once
// BCFileRequestPane: answers a contact's offer of files. Save receives
// into the owner's receive folder (or a folder of the sender's own below it
// when "Save User File" is on), Save As into a folder the owner picks; the
// folder must be writable and hold the offer; the decline menu refuses.
// The receive folder is worked out here and the owner's "Default File Dir"
// is never changed. Leaving the offer unanswered refuses it.
#include <cstdint>
#include <string>

#include "messaging/BCRequestPaneMenus.h"
#include "platform/afx/AfxControlsEx.h"

class BCFileRequestEvent;

// The Save button's tooltip: "Save Path: %s", at most 79 characters.
std::string SavePathTip(const std::string& folder);
// Whether a folder's file system holds the bytes; a folder whose space
// cannot be read passes. Tests replace the reading.
using BCFreeSpaceReader = bool (*)(const char* folder, std::uint64_t* bytes);
BCFreeSpaceReader SetFreeSpaceReader(BCFreeSpaceReader reader);
bool HasRoomFor(const char* folder, std::uint64_t bytes);

class BCFileRequestPane : public BCDecliningPane {
 public:
  BCFileRequestPane(BCContact* context, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void DisableAnswerButtons() override;
  const std::string& SavePath() const { return m_savePath; }
  // The Save button's tooltip as it reads.
  std::string SaveTip() const;

 protected:
  void OnLoadEvent(BCEventRecord* event) override;
  LRESULT CommitPage() override;
  void Decline(const char* text, DWORD status) override;

  // The folder Save receives into.
  void ComputeSavePath();
  bool CheckFreeSpace(const std::string& folder);
  void AcceptInto(const std::string& folder);

  afx_msg void OnSave();
  afx_msg void OnSaveAs();
  afx_msg void OnReply();
  afx_msg void OnDeclineMenu();
  afx_msg LRESULT OnVirusWarning(WPARAM wParam, LPARAM lParam);

 private:
  BCFileRequestEvent* Request() const;
  void Answer(const char* text, DWORD status, int port, int value);

  std::string m_savePath;
  CToolTipCtrl m_tips;

  DECLARE_MESSAGE_MAP()
};
