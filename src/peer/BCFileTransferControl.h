#pragma once
// BCFileTransferControl: the progress window's handle on its transfer's
// worker thread. Apart from the start it only posts or sends commands to
// the worker's window; Stop ends the worker and waits for it, which cannot
// deadlock: the worker never waits on the user-interface thread.
#include "platform/kernel/WinTypes.h"

class FCFileTransferThread;
class BCFileList;
struct BCConnectionSettings;
struct BCPeerAddress;

class BCFileTransferControl {
 public:
  BCFileTransferControl() = default;
  BCFileTransferControl(const BCFileTransferControl&) = delete;
  BCFileTransferControl& operator=(const BCFileTransferControl&) = delete;
  ~BCFileTransferControl();

  // Starts the worker for the window, which gets its status, and gives it
  // the settings: the listening port in network order, -1 when the settings
  // ask for no listener, 0 on failure.
  int Start(HWND window, BCConnectionSettings* settings);
  void SetReceiveFolder(const char* folder);
  // The worker takes both: 1 connecting, 0 failed.
  int SendFiles(BCPeerAddress* peer, BCFileList* files);
  void SkipCurrentFile();
  void SetSpeed(int speed);
  void AnswerExistingFile(int answer, int number, const char* path);
  // 0 when it was not started.
  int Stop();

  bool IsStarted() const { return m_thread != nullptr; }
  HWND GetWindow() const { return m_window; }

 private:
  FCFileTransferThread* m_thread = nullptr;
  HWND m_window = nullptr;
};
