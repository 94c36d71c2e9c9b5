/*
 * Runs one transfer on its worker thread, between the progress window and the connection. Commands
 * arrive as WM_TRANSFER_COMMAND and act on m_connection, while the connection's events arrive as
 * WM_TRANSFER_LINK_EVENT and are posted on to m_uiWindow. Timer messages drive both the sending
 * pace, held in m_delay, and the rate measurement. m_hold suspends sending, and m_finished, once
 * set by End, stops timers and events from having further effect.
 */
#include "peer/BCFileTransferWnd.h"

#include <numeric>

#include "data/BCPacket.h"
#include "peer/BCFileTransferConnection.h"
#include "platform/kernel/WinClock.h"
#include "platform/system/WinTrace.h"

namespace {

// These two values of m_delay are markers; any other value is a wait in milliseconds.
constexpr int kPausedDelay = 0;
constexpr int kAtOnceDelay = -1;
constexpr int kFastSpeed = 98;
constexpr DWORD kReportMs = 1000;
constexpr DWORD kMeasureMs = 7000;
constexpr DWORD kMsPerSecond = 1000;

// The packet carries the pointer's own bytes, so it has meaning only inside this process.
template <class T>
T* ReadPointer(BCPacket* packet) {
  T* pointer = nullptr;
  packet->ReadBytes(&pointer, sizeof pointer);
  return pointer;
}

}  // namespace

// --- the listener ----------------------------------------------------------------------------

BCTcpSocket* BCFileTransferListener::CreateConnection(UINT message, HWND window, BCConnectionSettings* settings,
                                                      BCPeerAddress* peer) {
  auto* connection = new BCFileTransferConnection(settings, peer, message, window);
  // A connection that cannot be accepted or set up for notices is deleted here, and the caller
  // gets null.
  if (!Accept(connection, nullptr, nullptr) || !connection->AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE)) {
    delete connection;
    return nullptr;
  }
  return connection;
}

BCTcpSocket* BCFileTransferListener::CreateConnectionForHandle(SOCKET handle, HWND window, UINT message,
                                                               BCConnectionSettings* settings, BCPeerAddress* peer) {
  auto* connection = new BCFileTransferConnection(settings, peer, message, window);
  connection->AttachAccepted(handle);
  return connection;
}

// --- the thread ------------------------------------------------------------------------------

FCFileTransferThread* FCFileTransferThread::Begin(HWND* window) {
  auto* thread = new FCFileTransferThread;
  if (!StartAndWait(thread, window)) return nullptr;
  return thread;
}

// --- the window ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCFileTransferWnd, BCConnectionManagerWnd)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_MESSAGE(WM_TRANSFER_COMMAND, OnTransferCommand)
  ON_MESSAGE(WM_TRANSFER_LINK_EVENT, OnLinkEvent)
END_MESSAGE_MAP()

BCFileTransferWnd::~BCFileTransferWnd() {
  BCFileTransferConnection* connection = m_connection;
  // The member is cleared and the list entry removed before the delete, so neither refers to a
  // connection that is being destroyed. One that is absent from m_active is not deleted here.
  m_connection = nullptr;
  if (connection && m_active.Contains(connection)) {
    m_active.Remove(connection);
    delete connection;
  }
}

int BCFileTransferWnd::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  m_timer = SetTimer(XFER_PACING_TIMER, XFER_PACING_MS, nullptr);
  // Elapsed time counts from m_start, and the shared starting value puts the first report a full
  // kReportMs later.
  m_lastReport = m_start = GetTickCount();
  m_lastBytes = m_start - XFER_PACING_MS;  // the first count is told at once
  return 0;
}

BCListenSocket* BCFileTransferWnd::CreateListener(UINT message, HWND window) {
  return new BCFileTransferListener(m_settings, message, window);
}

// The cast relies on the sockets being made by this window's own listener, whose factories build
// BCFileTransferConnection objects.
void BCFileTransferWnd::PrepareSocket(BCTcpSocket* socket) {
  BCConnectionManagerWnd::PrepareSocket(socket);
  auto* connection = static_cast<BCFileTransferConnection*>(socket);
  if (m_connection || m_sending || m_finished) {
    // One transfer per worker: a second peer gets nothing of it.
    TRACE("A second connection to a file transfer refused\n");
    connection->Refuse();
    ScheduleDelete(connection);
    return;
  }
  m_connection = connection;
  // The folder and speed may have been set before a peer connected, so the new connection receives
  // the stored values now.
  connection->SetReceiveFolder(m_receiveFolder.c_str());
  connection->PresetSpeed(SpeedOfDelay());
}

void BCFileTransferWnd::HandleSocketNotice(WPARAM code, BCTcpSocket* socket) {
  // Forgets the connection before the base class handles its removal, so later commands and ticks
  // cannot use a stale pointer.
  if (code == B_SOCKET_REMOVED && socket == m_connection) m_connection = nullptr;
  BCConnectionManagerWnd::HandleSocketNotice(code, socket);
}

// The inverse of PaceFromSpeed. With 20 ms ticks, a delay of 100 gives XFER_SPEED_MAX - 5. Speeds
// above kFastSpeed share one marker and all come back as XFER_SPEED_MAX.
int BCFileTransferWnd::SpeedOfDelay() const {
  if (m_delay == kAtOnceDelay) return XFER_SPEED_MAX;
  if (m_delay == kPausedDelay) return 0;
  return XFER_SPEED_MAX - m_delay / static_cast<int>(XFER_PACING_MS);
}

bool BCFileTransferWnd::IsSending() const { return m_connection && m_connection->IsSender(); }

void BCFileTransferWnd::SendNext() {
  if (m_connection) m_connection->SendNextData();
}

// Each step below XFER_SPEED_MAX adds one tick of waiting, so XFER_SPEED_MAX - 5 gives 5 × 20 =
// 100 ms.
void BCFileTransferWnd::PaceFromSpeed(int speed) {
  if (speed <= 0) {
    m_delay = kPausedDelay;
  } else if (speed > kFastSpeed) {
    m_delay = kAtOnceDelay;
    // Posting the timer message by hand sends the next data without waiting for a pacing tick.
    if (!m_hold && IsSending()) PostMessage(WM_TIMER, XFER_FAST_TIMER, 0);
  } else {
    m_delay = static_cast<int>(XFER_PACING_MS) * (XFER_SPEED_MAX - speed);
  }
}

// --- commands from the progress window -------------------------------------------------------

LRESULT BCFileTransferWnd::OnTransferCommand(WPARAM wParam, LPARAM lParam) {
  // lParam is a number, a packet pointer or unused, depending on the command. The answer command
  // deletes its packet; the connect and folder commands only read theirs.
  switch (static_cast<int>(wParam)) {
    case XFER_CMD_SPEED: {
      int speed = static_cast<int>(lParam);
      PaceFromSpeed(speed);
      if (m_connection) m_connection->SetSpeed(speed);
      return 0;
    }
    case XFER_CMD_SKIP:
      if (m_connection && !m_finished) m_connection->SkipCurrentFile();
      return 0;
    case XFER_CMD_ANSWER: {
      auto* packet = reinterpret_cast<BCPacket*>(lParam);
      try {
        packet->Seek(0);
        int answer = packet->ReadInt();
        int number = packet->ReadInt();
        char* path = packet->ReadString(-1);
        // A stop is taken even without a connection, because the worker itself must end too.
        if (answer == XFER_ANSWER_STOP) {
          StopAnswer();
        } else if (m_connection && !m_finished) {
          m_connection->OnUserAnswer(answer, number, path);
        }
        free(path);
      } catch (const ZCException&) {
        TRACE("Short answer dropped\n");
      }
      delete packet;
      return 0;
    }
    case XFER_CMD_STOP:
      StopAnswer();
      return 0;
    case XFER_CMD_CONNECT_SEND:
      return ConnectSend(reinterpret_cast<BCPacket*>(lParam));
    case XFER_CMD_RECEIVE_FOLDER: {
      auto* packet = reinterpret_cast<BCPacket*>(lParam);
      try {
        packet->Seek(0);
        char* folder = packet->ReadString(-1);
        // Reached only if the read succeeded. After a short packet the earlier folder stays and is
        // passed to the connection again below.
        m_receiveFolder = folder ? folder : "";
        free(folder);
      } catch (const ZCException&) {
        TRACE("Short receive folder dropped\n");
      }
      if (m_connection) m_connection->SetReceiveFolder(m_receiveFolder.c_str());
      return 0;
    }
    default:
      return 0;
  }
}

void BCFileTransferWnd::StopAnswer() {
  if (m_finished) return;  // after the end a stop changes nothing
  // Ending first means that events the stop sets off are freed in OnLinkEvent instead of being
  // relayed.
  End();
  if (m_connection) m_connection->OnUserAnswer(XFER_ANSWER_STOP, 0, nullptr);
}

// Answers 1 once the connection attempt has begun, otherwise 0. The packet holds the file list
// pointer first and the peer pointer second.
LRESULT BCFileTransferWnd::ConnectSend(BCPacket* request) {
  BCFileList* files = nullptr;
  BCPeerAddress* peer = nullptr;
  try {
    request->Seek(0);
    files = ReadPointer<BCFileList>(request);
    peer = ReadPointer<BCPeerAddress>(request);
  } catch (const ZCException&) {
    return 0;
  }
  // A worker takes one send. The objects of a declined request are deleted here, and deleting a
  // null pointer does nothing.
  if (!files || !peer || m_sending) {
    delete files;
    delete peer;
    return 0;
  }
  if (m_connection) {
    // Whoever reached the listener first is no part of a send.
    m_connection->Refuse();
    ScheduleDelete(m_connection);
    m_connection = nullptr;
  }
  // Set before connecting, so PrepareSocket refuses any peer that reaches the listener from now
  // on.
  m_sending = true;
  auto* connection = new BCFileTransferConnection(files, WM_SOCKET_NOTIFY, m_hWnd, m_settings, peer);
  connection->PresetSpeed(SpeedOfDelay());
  // m_connection is set only after both calls succeed, so a failed connection is never visible to
  // the other methods.
  if (!connection->CreateHandle(0) || connection->ConnectTo(1) != 0) {
    delete connection;
    return 0;
  }
  m_connection = connection;
  return 1;
}

// --- status from the connection ------------------------------------------------------------

void BCFileTransferWnd::PostToWindow(int code, LPARAM value) {
  // If the post fails, no window will receive the event, so its value is released here.
  if (!::PostMessage(m_uiWindow, WM_TRANSFER_LINK_EVENT, static_cast<WPARAM>(code), value))
    FreeTransferEvent(code, value);
}

void BCFileTransferWnd::FlushBytes() {
  // The tick counts from the last count told: the first one after other
  // news goes at once.
  if (m_bytesAll < 0 && m_bytesFile < 0) return;
  m_lastBytes = GetTickCount();
  if (m_bytesAll >= 0) PostToWindow(XFER_EVT_BYTES_ALL, static_cast<LPARAM>(m_bytesAll));
  if (m_bytesFile >= 0) PostToWindow(XFER_EVT_BYTES_FILE, static_cast<LPARAM>(m_bytesFile));
  // -1 means that nothing is waiting; 0 is a real count and is passed on.
  m_bytesAll = m_bytesFile = -1;
}

// Timer messages already in the queue can still arrive afterwards; OnTimer drops them by checking
// m_finished.
void BCFileTransferWnd::End() {
  if (m_timer) KillTimer(m_timer);
  m_timer = 0;
  m_finished = true;
}

// Running, waiting and byte events are absorbed here. The others are relayed, including the one
// that ends the transfer, since m_finished is tested only on entry.
LRESULT BCFileTransferWnd::OnLinkEvent(WPARAM wParam, LPARAM lParam) {
  int code = static_cast<int>(wParam);
  if (m_finished) {
    FreeTransferEvent(code, lParam);
    return 1;
  }
  switch (code) {
    case XFER_EVT_RUNNING:
      m_hold = false;
      return 1;
    case XFER_EVT_WAITING:
      m_hold = true;
      return 1;
    case XFER_EVT_BYTES_ALL:
      m_bytesAll = static_cast<XferBytes>(lParam);
      return 1;
    case XFER_EVT_BYTES_FILE:
      // The second of the pair that every packet brings.
      m_bytesFile = static_cast<XferBytes>(lParam);
      // Unsigned subtraction stays right when the tick counter wraps. A count arriving 15 ms after
      // the last one told waits, and one at 20 ms goes out.
      if (GetTickCount() - m_lastBytes >= XFER_PACING_MS) FlushBytes();
      return 1;
    case XFER_EVT_SPEED:
      // Only the local pace changes here; unlike the speed command, this does not call SetSpeed on
      // the connection.
      PaceFromSpeed(static_cast<int>(lParam));
      break;
    case XFER_EVT_FINISHED:
    case XFER_EVT_CLOSED:
    case XFER_EVT_FAULT:
      End();
      break;
    default:
      break;
  }
  FlushBytes();
  PostToWindow(code, lParam);
  return 1;
}

// --- pacing and the rate ---------------------------------------------------------------------

void BCFileTransferWnd::OnTimer(UINT_PTR id) {
  if (id != XFER_PACING_TIMER && id != XFER_FAST_TIMER) {
    CWnd::OnTimer(id);
    return;
  }
  if (m_finished) return;
  if (id == XFER_FAST_TIMER) {
    if (!m_hold && m_delay != kPausedDelay) SendNext();
    RateStep(true);
    return;
  }
  RateStep(false);
  // Sends on counts that OnLinkEvent held back, so the last one does not wait for another packet.
  if (m_bytesAll >= 0 || m_bytesFile >= 0) FlushBytes();
  if (m_hold || !IsSending()) return;
  if (m_delay == kAtOnceDelay) {
    SendNext();
  } else if (m_delay > 1) {
    // Waiting is counted in ticks, not by the clock: a delay of 100 sends on every fifth tick.
    m_pacingTime += static_cast<int>(XFER_PACING_MS);
    if (m_pacingTime >= m_delay) {
      m_pacingTime = 0;
      SendNext();
    }
  }
}

// Reports at most once a second. Elapsed time includes waiting, but the rate counts only active
// time. The posted rate stays 0 in reports that complete no measurement.
void BCFileTransferWnd::RateStep(bool newest) {
  DWORD now = GetTickCount();
  if (now - m_lastReport < kReportMs) return;
  DWORD elapsed = now - m_start;
  DWORD rate = 0;
  if (!m_hold) {
    m_activeTime += now - m_lastReport;
    if (m_activeTime > kMeasureMs) {
      XferBytes carried = m_connection ? m_connection->GetCarriedBytes() : m_bytesAtMeasure;
      // Active time is above 7000 here, so the divisor is at least 7. For example, 819200 bytes in
      // 8000 ms give 819200 / 8 = 102400 bytes a second.
      DWORD measured = static_cast<DWORD>((carried - m_bytesAtMeasure) / (m_activeTime / kMsPerSecond));
      m_rates[static_cast<size_t>(m_slot)] = measured;
      m_slot = (m_slot + 1) % kRateSlots;
      // Summed in 64 bits, because ten DWORD rates can exceed 32. Slots not yet filled count as
      // zero in the average.
      std::uint64_t sum = std::accumulate(m_rates.begin(), m_rates.end(), std::uint64_t{0});
      rate = newest ? measured : static_cast<DWORD>(sum / kRateSlots);
      m_activeTime = 0;
      m_bytesAtMeasure = carried;
    }
  }
  ::PostMessage(m_uiWindow, WM_TRANSFER_TIMES, elapsed, static_cast<LPARAM>(rate));
  m_lastReport = now;
}
