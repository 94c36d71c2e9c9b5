#pragma once
// BCPatchDownloadDialog: the update offer of the network's server (dialog
// 227). Download fetches the file over HTTP into a private folder of its
// own with a progress bar, and its signature beside it; once both are
// there the owner may close the program and start the update, which runs
// only when the signature holds (BCUpdateSignature.h). A failed download
// can be tried again (Retry), each time with a new download window.
#include <string>

#include "core/seams/BCIntegrationSeam.h"
#include "ui/BCDialog.h"

class BCHttpDownloadWnd;

class BCPatchDownloadDialog : public BCDialog {
 public:
  BCPatchDownloadDialog(const BCUpdateOffer& offer, CWnd* parent = nullptr);
  ~BCPatchDownloadDialog() override;

  BOOL OnInitDialog() override;

  const std::string& GetLocalPath() const { return m_localPath; }
  BCHttpDownloadWnd* GetDownloadWindow() const { return m_download; }

 protected:
  void OnOK() override;
  afx_msg void OnWebSite();
  afx_msg void OnClose();
  afx_msg LRESULT OnStatus(WPARAM code, LPARAM value);
  afx_msg LRESULT OnProgress(WPARAM code, LPARAM bytes);

 private:
  void ShowProgress(long n);
  void Animate(bool on);
  void EnableButtons(BOOL on);
  bool MakeDownloadWindow();
  bool StartSignature();
  void Finished();
  void RunUpdate();
  void DeleteFiles();

  BCUpdateOffer m_offer;
  std::string m_folder;
  std::string m_localPath;
  std::string m_key;
  int m_firstAttempt = 1;
  // 0 the file, 1 its signature.
  int m_phase = 0;
  bool m_signed = false;
  BCHttpDownloadWnd* m_download = nullptr;

  DECLARE_MESSAGE_MAP()
};

// "%d Bytes", "%d Kb" or "%.2f Mb".
std::string UpdateSizeText(long size);
