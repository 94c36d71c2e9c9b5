/*
 * Opens the progress windows for sending and receiving, and keeps a list of their handles so that
 * all can be closed together. Each opener creates the window, starts the transfer on it, and only
 * then shows and registers it. CloseAllFileTransfers empties that list, stops each transfer and
 * posts a close to each window.
 */
#include "peer/BCFileTransferWindows.h"

#include <algorithm>
#include <mutex>

#include "core/seams/BCPeerSeam.h"
#include "data/BCConnectionSettings.h"
#include "data/BCFileList.h"
#include "data/BCUtil.h"
#include "peer/BCFileTransferCodes.h"
#include "peer/BCFileTransferDialog.h"
#include "platform/kernel/WinMessages.h"
#include "resources/ids.h"

namespace {

constexpr int kNotMade = -1;
constexpr int kNotStarted = -2;

// Windows of the user-interface thread alone: no lock.
std::vector<HWND>& Registry() {
  static std::vector<HWND> windows;
  return windows;
}

// Copies field by field. The display name goes through StrDupOrNull instead of having its pointer
// assigned like a plain value.
BCPeerAddress* CopyAddress(const BCPeerAddress& from) {
  auto* copy = new BCPeerAddress;
  copy->m_number = from.m_number;
  copy->m_ip = from.m_ip;
  copy->m_realIp = from.m_realIp;
  copy->m_connection = from.m_connection;
  copy->m_connectPort = from.m_connectPort;
  copy->m_port = from.m_port;
  copy->m_protocolVersion = from.m_protocolVersion;
  copy->m_protocolVersion2 = from.m_protocolVersion2;
  copy->m_displayName = StrDupOrNull(from.m_displayName);
  copy->m_managerPort = from.m_managerPort;
  return copy;
}

}  // namespace

void RegisterTransferWindow(HWND window) {
  auto& windows = Registry();
  if (std::find(windows.begin(), windows.end(), window) == windows.end()) windows.push_back(window);
}

void UnregisterTransferWindow(HWND window) { std::erase(Registry(), window); }

// Handles that are no longer windows are left out of the answer but stay in the registry.
std::vector<HWND> TransferWindows() {
  std::vector<HWND> open;
  for (HWND w : Registry())
    if (IsWindow(w)) open.push_back(w);
  return open;
}

// If the window cannot be made, settings and files are deleted here. Once StartSend has been
// called, this function deletes neither, whatever the result. The caller's address is only read.
int OpenTransferSendWindow(HWND relay, BCConnectionSettings* settings, BCPeerAddress* address, int number,
                       BCFileList* files, const char* ownerPath) {
  auto* window = new BCFileTransferDialog(false);
  if (!window->CreateModeless(IDD_FILE_TRANSFER)) {
    delete window;
    delete settings;
    delete files;
    return kNotMade;
  }
  BCPeerAddress* peer = CopyAddress(*address);
  // The transfer goes to the port of the answer, not to the peer's own.
  peer->m_connectPort = peer->m_port;
  // The request's value reaches the connection layer with the address.
  peer->m_managerPort = number;
  if (!window->StartSend(relay, settings, peer, files, ownerPath)) {
    window->DestroyWindow();
    return kNotStarted;
  }
  window->ShowWindow(SW_SHOWNORMAL);
  RegisterTransferWindow(window->m_hWnd);
  return 1;
}

// StartReceive answers the listening port, and 0 means it failed, which becomes kNotStarted. A
// minimized window is shown without taking the focus.
int OpenTransferReceiveWindow(HWND relay, BCConnectionSettings* settings, const char* folder, int minimized,
                          const char* ownerPath, const char* peerName) {
  auto* window = new BCFileTransferDialog(true);
  if (!window->CreateModeless(IDD_FILE_TRANSFER)) {
    delete window;
    delete settings;
    return kNotMade;
  }
  int port = window->StartReceive(relay, settings, folder, ownerPath, peerName);
  if (!port) {
    window->DestroyWindow();
    return kNotStarted;
  }
  window->ShowWindow(minimized ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
  RegisterTransferWindow(window->m_hWnd);
  return port;
}

void CloseAllFileTransfers() {
  std::vector<HWND> windows;
  // The list is emptied before the loop, so an UnregisterTransferWindow call made while a transfer
  // stops cannot disturb the iteration.
  windows.swap(Registry());
  for (HWND w : windows) {
    // The workers end now, also behind a question or a notice: none may
    // outlive the owner or the program.
    if (auto* window = dynamic_cast<BCFileTransferDialog*>(CWnd::FromHandlePermanent(w))) window->StopTransfer();
    PostMessage(w, WM_TRANSFER_CLOSE, 0, 0);
  }
}

// Sets these two entries alone and leaves the rest of the table as it was.
void FillFileEntries(BCPeerOps& ops) {
  ops.OpenFileReceiveWindow = &OpenTransferReceiveWindow;
  ops.OpenFileSendWindow = &OpenTransferSendWindow;
}
