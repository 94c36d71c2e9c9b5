/*
 * Starts a transfer's worker thread and passes the progress window's commands to the worker's
 * window as messages. Start must come first, since the other calls do nothing without a thread
 * except free what they were given. Calls that need a result or lend a local packet use
 * SendMessage and wait; skip, speed and answers are posted. Stop ends the thread and clears both
 * members.
 */
#include "peer/BCFileTransferControl.h"

#include "data/BCConnectionSettings.h"
#include "data/BCFileList.h"
#include "data/BCPacket.h"
#include "net/BCConnectionManagerWnd.h"
#include "net/BCPeerCodes.h"
#include "peer/BCFileTransferCodes.h"
#include "peer/BCFileTransferWnd.h"
#include "platform/kernel/WinMessages.h"

BCFileTransferControl::~BCFileTransferControl() { Stop(); }

int BCFileTransferControl::Start(HWND window, BCConnectionSettings* settings) {
  // A second start is refused while a thread exists, but the settings are still freed, as the
  // caller has given them up.
  if (m_thread) {
    delete settings;
    return 0;
  }
  m_thread = FCFileTransferThread::Begin(&m_window);
  if (!m_thread) {
    delete settings;
    return 0;
  }
  auto* start = new BCPacket;
  start->WriteInt(static_cast<std::int32_t>(WM_CLIENT_REGISTRY));
  start->WriteInt(static_cast<std::int32_t>(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(window))));
  // Writes the pointer itself, not the settings behind it, so the worker must run in this process.
  // The heap packet goes along with the message and is not freed here.
  start->WriteBytes(&settings, sizeof settings);
  return static_cast<int>(::SendMessage(m_window, WM_CONNECTION_CONTROL, B_CONNECT_START, reinterpret_cast<LPARAM>(start)));
}

void BCFileTransferControl::SetReceiveFolder(const char* folder) {
  if (!m_thread) return;
  BCPacket packet;
  packet.WriteString(folder);
  ::SendMessage(m_window, WM_TRANSFER_COMMAND, XFER_CMD_RECEIVE_FOLDER, reinterpret_cast<LPARAM>(&packet));
}

int BCFileTransferControl::SendFiles(BCPeerAddress* peer, BCFileList* files) {
  if (!m_thread) {
    delete peer;
    delete files;
    return 0;
  }
  BCPacket packet;
  packet.WriteBytes(&files, sizeof files);
  packet.WriteBytes(&peer, sizeof peer);
  return static_cast<int>(::SendMessage(m_window, WM_TRANSFER_COMMAND, XFER_CMD_CONNECT_SEND,
                                        reinterpret_cast<LPARAM>(&packet)));
}

void BCFileTransferControl::SkipCurrentFile() {
  if (m_thread) ::PostMessage(m_window, WM_TRANSFER_COMMAND, XFER_CMD_SKIP, 0);
}

void BCFileTransferControl::SetSpeed(int speed) {
  if (m_thread) ::PostMessage(m_window, WM_TRANSFER_COMMAND, XFER_CMD_SPEED, speed);
}

void BCFileTransferControl::AnswerExistingFile(int answer, int number, const char* path) {
  if (!m_thread) return;
  auto* packet = new BCPacket;
  packet->WriteInt(answer);
  packet->WriteInt(number);
  packet->WriteString(path);
  // A posted packet outlives this call, hence the heap; it is freed here only when the post fails.
  if (!::PostMessage(m_window, WM_TRANSFER_COMMAND, XFER_CMD_ANSWER, reinterpret_cast<LPARAM>(packet))) delete packet;
}

int BCFileTransferControl::Stop() {
  if (!m_thread) return 0;
  ::SendMessage(m_window, WM_TRANSFER_COMMAND, XFER_CMD_STOP, 0);
  ::SendMessage(m_window, WM_CONNECTION_CONTROL, B_CONNECT_STOP, 0);
  // Both stop commands have returned by now. The members are cleared only after the wait, because
  // the wait needs the thread.
  BCWindowThread::WaitForEnd(m_thread);
  m_thread = nullptr;
  m_window = nullptr;
  return 1;
}
