/*
 * Fetches one file over HTTP into a new local file and tells the parent window how it goes. The
 * window's Start resets the socket, gives it the target and connects, directly or after a host
 * lookup. Once connected, the socket creates the file and sends the request; ReadResponse then
 * passes each chunk through m_answer to the file, and OnClosed decides whether the result is
 * whole. Reports are posted to the window, which posts them on to its parent. The socket's
 * m_download guards the path: bytes and a close count only in kRequestSent.
 */
#include "integration/BCHttpDownload.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "core/BCResults.h"
#include "data/BCConnectionSettings.h"
#include "data/BCContact.h"
#include "integration/BCPop3Socket.h"
#include "net/BCSessionCodes.h"
#include "platform/system/WinTrace.h"

namespace {

// Shared by all download windows and read in Connect, so a new port holds for connections made
// after the change.
int g_httpPort = 80;
constexpr BYTE kDirect = 4;

bool HasLineBreakOrBlank(const std::string& text) { return text.find_first_of("\r\n \t") != std::string::npos; }

}  // namespace

// --- the socket -----------------------------------------------------------------------------

BCHttpDownloadSocket::BCHttpDownloadSocket(UINT message, HWND owner, BCConnectionSettings* settings,
                                           BCPeerAddress* server)
    : BCTcpSocket(message, owner, settings, server) {}

BCHttpDownloadSocket::~BCHttpDownloadSocket() { Discard(); }

void BCHttpDownloadSocket::SetTarget(const std::string& host, const std::string& remotePath,
                                     const std::string& localPath, long size) {
  m_host = host;
  m_remotePath = remotePath;
  m_localPath = localPath;
  m_size = size;
}

// With the state at kFinished, a read or close that still comes in is ignored.
void BCHttpDownloadSocket::Reset() {
  BCTcpSocket::Reset();
  Discard();
  m_download = kFinished;
}

// A file that did not arrive whole goes.
void BCHttpDownloadSocket::Discard() {
  // An open m_file marks a file that this download created and has not finished. A path that could
  // not be created, or a completed file, is therefore not removed here.
  if (!m_file) return;
  std::fclose(m_file);
  m_file = nullptr;
  std::remove(m_localPath.c_str());
}

// Posted, not sent, so the receiver acts only after the socket's own code has returned.
void BCHttpDownloadSocket::Report(UINT message, int code, int value) { PostMessage(m_window, message, code, value); }

void BCHttpDownloadSocket::Fail() {
  TRACE("update download failed: %s\n", m_answer.Error().c_str());
  Discard();
  // Set before Close, so that OnClosed would return at once and not touch the file that Discard
  // has just closed.
  m_download = kFinished;
  Close();
  Report(WM_HTTP_DOWNLOAD_STATE, RESULT_NETWORK_ERROR, 0);
}

int BCHttpDownloadSocket::SendLine() {
  const std::string request = HttpRequestFor(m_host, m_remotePath);
  m_send.WriteBytes(request.data(), static_cast<int>(request.size()));
  return QueuePacket(0, 0);
}

// The file is created before the request goes out, so the first body bytes find it open. A failed
// connection leaves no file behind, as none has been made yet.
void BCHttpDownloadSocket::OnConnected(int code) {
  if (code != CONNECT_OK) {
    m_download = kConnectFailed;
    Report(WM_HTTP_DOWNLOAD_STATE, code, kConnectFailed);
    return;
  }
  m_download = kConnected;
  Report(WM_HTTP_DOWNLOAD_STATE, RESULT_OK, kConnected);
  m_answer.Start(m_size);
  // Created anew: a file of that name already there is never written over.
  int fd = ::open(m_localPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // The stream takes the descriptor over only when fdopen succeeds; otherwise it has to be closed
  // by hand below.
  m_file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!m_file) {
    if (fd >= 0) ::close(fd);
    TRACE("update download: %s cannot be created\n", m_localPath.c_str());
    m_download = kFinished;
    Close();
    Report(WM_HTTP_DOWNLOAD_STATE, RESULT_NETWORK_ERROR, 0);
    return;
  }
  if (!SendLine()) {
    m_download = kNotSent;
    Discard();
    Report(WM_HTTP_DOWNLOAD_STATE, RESULT_NETWORK_ERROR, kConnected);
    return;
  }
  // From here on ReadResponse and OnClosed treat what comes in as the answer.
  m_download = kRequestSent;
}

// An empty piece counts as written, since a chunk that holds only header bytes yields no body.
// Needs an open m_file, which kRequestSent guarantees to both callers.
bool BCHttpDownloadSocket::Write(const std::string& bytes) {
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size();
}

int BCHttpDownloadSocket::ReadResponse(int error) {
  if (error) return -1;
  char chunk[kDownloadChunk];
  int r = ReceiveMailBytes(this, chunk, sizeof chunk);
  if (r <= 0) return r;
  // Bytes that come outside a running request have been received already and are dropped.
  if (m_download != kRequestSent) return 1;
  std::string body;
  if (m_answer.Feed(chunk, static_cast<size_t>(r), &body) == BCHttpAnswer::kFailed || !Write(body)) {
    Fail();
    return -1;
  }
  // The whole size is reported once the connection has ended with no more.
  if (!body.empty() && m_answer.BodyBytes() < m_size)
    Report(WM_HTTP_DOWNLOAD_PROGRESS, RESULT_OK, static_cast<int>(m_answer.BodyBytes()));
  return 1;
}

void BCHttpDownloadSocket::OnClosed(int) {
  if (m_download != kRequestSent) return;
  std::string body;
  // The order matters: Finish may release held bytes, which must be written before the count is
  // compared. With 1000 bytes offered, 999 fail. The flush brings out a write error while Fail can
  // still delete the file.
  if (m_answer.Finish(&body) == BCHttpAnswer::kFailed || !Write(body) || m_answer.BodyBytes() != m_size ||
      std::fflush(m_file) != 0) {
    Fail();
    return;
  }
  std::fclose(m_file);
  // Clearing the pointer is what keeps the finished file: a later Reset or the destructor finds
  // nothing to discard.
  m_file = nullptr;
  m_download = kFinished;
  Report(WM_HTTP_DOWNLOAD_PROGRESS, RESULT_OK, static_cast<int>(m_size));
}

void BCHttpDownloadSocket::OnSent(DWORD, int) {}

// The answer is taken as plain bytes by ReadResponse, so nothing is left to do for a packet.
void BCHttpDownloadSocket::OnPacket(int) {}

// --- the window -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCHttpDownloadWnd, BCSocketWnd)
  ON_MESSAGE(WM_HOST_RESOLVED, OnHostResolved)
  ON_MESSAGE(WM_HTTP_DOWNLOAD_STATE, OnRelay)
  ON_MESSAGE(WM_HTTP_DOWNLOAD_PROGRESS, OnProgressRelay)
  ON_MESSAGE(WM_DOWNLOAD_SOCKET_EVENT, OnSocketEvent)
END_MESSAGE_MAP()

void BCHttpDownloadWnd::SetPort(int port) { g_httpPort = port; }

BCHttpDownloadWnd::BCHttpDownloadWnd(BCConnectionSettings* settings) : m_settings(settings) {}

BCHttpDownloadWnd::~BCHttpDownloadWnd() { Stop(); }

BOOL BCHttpDownloadWnd::CreateChild(CWnd* parent, UINT id) {
  if (!CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 0, 0, parent ? parent->GetSafeHwnd() : nullptr,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
    return FALSE;
  // Called by hand, as the message map has no entry for it. It has to follow CreateEx because the
  // socket is given m_hWnd.
  return OnCreate(nullptr) == 0;
}

// The window frees itself, so it must be made with new and not deleted again once destroyed.
void BCHttpDownloadWnd::PostNcDestroy() { delete this; }

int BCHttpDownloadWnd::OnCreate(LPCREATESTRUCT) {
  auto* server = new BCPeerAddress;
  server->m_connection = kDirect;
  // The socket borrows the settings. They outlive it because m_settings is declared first and so
  // destroyed last.
  m_socket = std::make_unique<BCHttpDownloadSocket>(WM_DOWNLOAD_SOCKET_EVENT, m_hWnd, m_settings.get(), server);
  return 0;
}

void BCHttpDownloadWnd::Stop() {
  // The lookup goes first, so that its answer cannot start a connection on the socket just reset.
  CancelLookup();
  if (m_socket) m_socket->Reset();
}

int BCHttpDownloadWnd::Start(const std::string& host, const std::string& remotePath, const std::string& localPath,
                             long size) {
  CancelLookup();
  // The host goes into the request as it stands, where a line break would start another header
  // line. Blanks in the path are allowed, since HttpRequestFor encodes them.
  if (!m_socket || host.empty() || HasLineBreakOrBlank(host) || remotePath.find_first_of("\r\n") != std::string::npos)
    return 0;
  m_host = host;
  m_remotePath = remotePath;
  m_localPath = localPath;
  m_size = size;
  // Must come before SetTarget: Reset deletes an unfinished file by the old local path, which
  // SetTarget overwrites.
  m_socket->Reset();
  m_socket->SetTarget(host, remotePath, localPath, size);
  if (!m_socket->CreateHandle(0)) return 0;
  // A host in dotted numbers connects at once; INADDR_NONE means a name to look up, and the work
  // goes on in OnHostResolved.
  DWORD dotted = g_SocketApi.inet_addr(host.c_str());
  if (dotted != INADDR_NONE) return Connect(dotted);
  return StartLookup(WM_HOST_RESOLVED, host.c_str()) ? 1 : 0;
}

int BCHttpDownloadWnd::Connect(DWORD address) {
  BCPeerAddress* server = m_socket->GetPeer();
  server->m_ip = server->m_realIp = address;
  server->m_connectPort = server->m_port = g_httpPort;
  // ConnectTo gives 0 when the attempt has begun. A failure is posted as well as returned, because
  // OnHostResolved does not use the result.
  if (m_socket->ConnectTo(0) == 0) return 1;
  if (CWnd* parent = GetParent())
    ::PostMessage(parent->GetSafeHwnd(), WM_HTTP_DOWNLOAD_STATE, RESULT_NETWORK_ERROR, 0);
  return 0;
}

LRESULT BCHttpDownloadWnd::OnHostResolved(WPARAM wParam, LPARAM lParam) {
  // An answer to a lookup that was cancelled or replaced is dropped here.
  if (!IsOutstanding(wParam)) return 0;
  const auto* host = reinterpret_cast<const HOSTENT*>(LookupBuffer());
  if (WSAGETASYNCERROR(lParam) || !host->h_addr_list || !host->h_addr_list[0]) {
    if (CWnd* parent = GetParent())
      ::PostMessage(parent->GetSafeHwnd(), WM_HTTP_DOWNLOAD_STATE, RESULT_NETWORK_ERROR, 0);
    return 0;
  }
  DWORD address = 0;
  // Copied bytewise, as the address list holds char pointers; only the first address is tried.
  std::memcpy(&address, host->h_addr_list[0], sizeof address);
  Connect(address);
  return 0;
}

LRESULT BCHttpDownloadWnd::OnRelay(WPARAM code, LPARAM value) {
  if (CWnd* parent = GetParent()) ::PostMessage(parent->GetSafeHwnd(), WM_HTTP_DOWNLOAD_STATE, code, value);
  return 0;
}

LRESULT BCHttpDownloadWnd::OnProgressRelay(WPARAM code, LPARAM value) {
  if (CWnd* parent = GetParent()) ::PostMessage(parent->GetSafeHwnd(), WM_HTTP_DOWNLOAD_PROGRESS, code, value);
  return 0;
}

// The socket's own notices (added, removed): nothing to keep.
LRESULT BCHttpDownloadWnd::OnSocketEvent(WPARAM, LPARAM) { return 0; }
