#pragma once
// The HTTP download of an update file.
//
// BCHttpDownloadSocket: one GET on the socket layer. The file is created
// anew (never over an existing one) and written as the body arrives; it is
// deleted again unless exactly the size offered arrived. Reports to its
// window: WM_HTTP_DOWNLOAD_STATE (RESULT_OK, 1) when connected, (code, 6)
// when connecting failed, (RESULT_NETWORK_ERROR, 0) when the download
// failed; WM_HTTP_DOWNLOAD_PROGRESS (RESULT_OK, bytes of the file so far),
// the last one with the whole size once the connection ended.
//
// BCHttpDownloadWnd: a hidden child window that looks the host up, owns
// the socket and posts its reports on to its parent.
#include <cstdio>
#include <memory>
#include <string>

#include "integration/BCHttpAnswer.h"
#include "integration/BCIntegrationMessages.h"
#include "net/BCSocketWnd.h"
#include "net/BCTcpSocket.h"

// Pieces of the file are received this big at most.
constexpr int kDownloadChunk = 2060;

class BCHttpDownloadSocket : public BCTcpSocket {
 public:
  enum State { kConnected = 1, kRequestSent = 3, kNotSent = 5, kConnectFailed = 6, kFinished = 7 };

  BCHttpDownloadSocket(UINT message, HWND owner, BCConnectionSettings* settings, BCPeerAddress* server);
  ~BCHttpDownloadSocket() override;

  void SetTarget(const std::string& host, const std::string& remotePath, const std::string& localPath, long size);
  void Reset() override;
  void OnConnected(int code) override;
  void OnClosed(int error) override;
  void OnSent(DWORD tag, int error) override;
  void OnPacket(int error) override;
  int ReadFrames(int error) override { return ReadResponse(error); }

  int ReadResponse(int error);
  int GetDownloadState() const { return m_download; }
  long GetReceived() const { return m_answer.BodyBytes(); }

 private:
  int SendLine();
  bool Write(const std::string& bytes);
  void Fail();
  void Discard();
  void Report(UINT message, int code, int value);

  int m_download = kFinished;
  std::FILE* m_file = nullptr;
  std::string m_host;
  std::string m_remotePath;
  std::string m_localPath;
  long m_size = 0;
  BCHttpAnswer m_answer;
};

class BCHttpDownloadWnd : public BCSocketWnd {
 public:
  // Takes the settings.
  explicit BCHttpDownloadWnd(BCConnectionSettings* settings);
  ~BCHttpDownloadWnd() override;

  BOOL CreateChild(CWnd* parent, UINT id);
  // 1 when the connection or the host lookup started.
  int Start(const std::string& host, const std::string& remotePath, const std::string& localPath, long size);
  void Stop();
  BCHttpDownloadSocket* GetSocket() const { return m_socket.get(); }

  // The update server's port, 80; tests and the driver move it.
  static void SetPort(int port);

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  int Connect(DWORD address);
  afx_msg LRESULT OnHostResolved(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRelay(WPARAM code, LPARAM value);
  afx_msg LRESULT OnProgressRelay(WPARAM code, LPARAM value);
  afx_msg LRESULT OnSocketEvent(WPARAM code, LPARAM value);
  void PostNcDestroy() override;

  std::unique_ptr<BCConnectionSettings> m_settings;
  std::unique_ptr<BCHttpDownloadSocket> m_socket;
  std::string m_host;
  std::string m_remotePath;
  std::string m_localPath;
  long m_size = 0;

  DECLARE_MESSAGE_MAP()
};
