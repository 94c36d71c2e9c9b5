#pragma once
// BCFileTransferDialog: a transfer's progress window (template 101), one
// per transfer on either side. It starts the transfer's worker, shows the
// names, counts, bytes, times, rate and status the worker reports, changes
// the speed, skips the current file or stops, asks the receiving user about
// files that exist already and ends with the summary. It deletes itself
// after its window is gone, and stops its worker then at the latest.
#include <string>

#include "peer/BCFileTransferCodes.h"
#include "peer/BCFileTransferControl.h"
#include "ui/BCDialog.h"

class BCFileList;
struct BCFileEntry;
class BCMemoryStream;
struct BCConnectionSettings;
struct BCPeerAddress;

class BCFileTransferDialog : public BCDialog {
 public:
  explicit BCFileTransferDialog(bool receiving);
  ~BCFileTransferDialog() override;

  // Each takes the settings (and the peer and the list); 0 when the worker
  // could not start or the send could not begin.
  int StartSend(HWND relay, BCConnectionSettings* settings, BCPeerAddress* peer, BCFileList* files,
                const char* ownerPath);
  // Answers the worker's listening port in network order.
  int StartReceive(HWND relay, BCConnectionSettings* settings, const char* folder, const char* ownerPath,
                   const char* peerName);

  BOOL OnInitDialog() override;
  void OnCancel() override;
  // Ends the worker at once (the window closes by itself afterwards).
  void StopTransfer();

  bool IsReceiving() const { return m_receiving; }
  bool IsStopped() const { return m_stopped; }
  // The window's own copy of what it shows, for tests and the driver.
  XferBytes DoneBytes() const { return m_doneBytes; }
  XferBytes TotalBytes() const { return m_totalBytes; }

 protected:
  afx_msg LRESULT OnLinkEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTimes(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTransferClose(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnClientRegistry(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSkip();
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnDestroy();

 private:
  void HandleStatus(int code, LPARAM value);
  void ShowEntry(const BCFileEntry* entry);
  void ShowBytes(int barId, int textId, XferBytes value, XferBytes total, int* lastPercent);
  void SpeedShown(int speed);
  void SetStatus(UINT textId);
  void UpdateCaption();
  void AskExisting(BCMemoryStream* question);
  void Complete(int completed);
  void EndWithNotice(UINT textId);
  // After a modal step: false when the window is gone, or was asked to
  // close meanwhile (the close then comes again, now that nothing is open).
  bool GoOnAfterModal(HWND self);
  void Stop();
  void CloseOpenDialog();
  void RestoreIfMinimised();
  void Leave();
  // Frees what status messages still wait in the queue.
  void DrainQueue();

  bool m_receiving;
  bool m_waiting = false;
  bool m_minimised = false;
  bool m_stopped = false;
  bool m_closeAsked = false;
  std::string m_ownerPath;
  std::string m_receiveFolder;
  std::string m_peerNick;
  std::string m_peerName;
  std::string m_firstFile;
  int m_folderCount = 0;
  int m_speed = XFER_SPEED_MAX;
  int m_fileCount = 0;
  int m_current = 0;
  XferBytes m_totalBytes = 0;
  XferBytes m_doneBytes = -1;
  XferBytes m_fileSize = -1;
  int m_allPercent = -1;
  int m_filePercent = -1;
  HWND m_relay = nullptr;
  BCFileTransferControl m_control;
  CWnd* m_openDialog = nullptr;
  bool m_inBox = false;

  DECLARE_MESSAGE_MAP()
};
