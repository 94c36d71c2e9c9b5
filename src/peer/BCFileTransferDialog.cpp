/*
 * Runs the progress window of one transfer: it starts the worker through m_control, then turns the
 * worker's status messages into texts, bars and questions. OnLinkEvent receives every status, lets
 * HandleStatus act on it and then frees its payload. The user's commands go the other way, through
 * m_control to the worker. Once m_stopped is set, later statuses are only freed. While a question,
 * summary or message box is open, a request to close is noted in m_closeAsked and repeated
 * afterwards, so the window is not destroyed under a running modal loop.
 */
#include "peer/BCFileTransferDialog.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/BCSharedIcons.h"
#include "core/seams/BCIntegrationSeam.h"
#include "data/BCConnectionSettings.h"
#include "data/BCFileList.h"
#include "data/BCMemoryStream.h"
#include "data/BCPacket.h"
#include "data/BCUtil.h"
#include "platform/afx/AfxControls.h"
#include "net/BCPeerCodes.h"
#include "peer/BCFileExistsDialog.h"
#include "peer/BCFileTransferDoneDialog.h"
#include "peer/BCFileTransferTexts.h"
#include "peer/BCFileTransferWindows.h"
#include "platform/ctl/WinCommonControls.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

// Codes outside this range are not shown, though OnLinkEvent still passes them to
// FreeTransferEvent.
constexpr int kFirstStatus = XFER_EVT_STARTED;
constexpr int kLastStatus = XFER_EVT_FILE_RECEIVED;
constexpr int kMsPerSecond = 1000;
const char kNotAvailable[] = "N\\A";
const char kWindowName[] = "FileTransfer";

std::string Text(UINT id) { return static_cast<const char*>(ResourceText(id)); }

// The format comes from a text resource at run time, so the arguments must match its placeholders
// in number and type. Results longer than 511 characters are cut.
template <class... Args>
std::string Format(const std::string& format, Args... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format.c_str(), args...);
  return buffer;
}

}  // namespace

BEGIN_MESSAGE_MAP(BCFileTransferDialog, BCDialog)
  ON_MESSAGE(WM_TRANSFER_LINK_EVENT, OnLinkEvent)
  ON_MESSAGE(WM_TRANSFER_TIMES, OnTimes)
  ON_MESSAGE(WM_TRANSFER_CLOSE, OnTransferClose)
  ON_MESSAGE(WM_CLIENT_REGISTRY, OnClientRegistry)
  ON_COMMAND(IDC_XFER_SKIP, OnSkip)
  ON_WM_HSCROLL()
  ON_WM_SIZE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BCFileTransferDialog::BCFileTransferDialog(bool receiving)
    : BCDialog(nullptr, IDD_FILE_TRANSFER, GetSharedIcon(ICON_FILE), kWindowName, 0), m_receiving(receiving) {}

// Normally OnDestroy has stopped the worker already, and the second Stop just returns 0.
BCFileTransferDialog::~BCFileTransferDialog() { m_control.Stop(); }

// --- starting ----------------------------------------------------------------------------------

int BCFileTransferDialog::StartSend(HWND relay, BCConnectionSettings* settings, BCPeerAddress* peer,
                                    BCFileList* files, const char* ownerPath) {
  m_ownerPath = ownerPath ? ownerPath : "";
  m_relay = relay;
  m_peerName = peer && peer->m_displayName ? peer->m_displayName : "";
  // A failed Start has already freed the settings, so only the peer and the list are left to free
  // here.
  if (!m_control.Start(m_hWnd, settings)) {
    delete peer;
    delete files;
    return 0;
  }
  SetWindowText(Format(Text(IDS_XFER_ESTABLISHING), m_peerName.c_str()).c_str());
  // The counts and sizes are copied before SendFiles, because the list belongs to the worker from
  // then on and may not be read here. The peer's name was copied above for the same reason.
  m_fileCount = files->GetCount();
  m_totalBytes = files->m_totalSize;
  m_folderCount = files->m_dirCount;
  if (!m_control.SendFiles(peer, files)) return 0;
  SetDlgItemText(IDC_XFER_FOLDER_LABEL, ResourceText(IDS_XFER_READING_FROM));
  SetDlgItemText(IDC_XFER_ALL_BYTES, TransferByteText(0, m_totalBytes).c_str());
  SetDlgItemText(IDC_XFER_NUMBER, Format(" 0/%d ", m_fileCount).c_str());
  SetStatus(IDS_XFER_LISTENING);
  // The slider runs from 0, which means paused, to XFER_SPEED_MAX, matching the initial m_speed.
  SendDlgItemMessage(IDC_XFER_SPEED, TBM_SETRANGE, TRUE, MAKELPARAM(0, XFER_SPEED_MAX));
  SendDlgItemMessage(IDC_XFER_SPEED, TBM_SETPOS, TRUE, XFER_SPEED_MAX);
  return 1;
}

int BCFileTransferDialog::StartReceive(HWND relay, BCConnectionSettings* settings, const char* folder,
                                       const char* ownerPath, const char* peerName) {
  m_ownerPath = ownerPath ? ownerPath : "";
  m_relay = relay;
  m_peerName = peerName ? peerName : "";
  int port = m_control.Start(m_hWnd, settings);
  // Only 0 is a failure. A result of -1, given when the settings ask for no listener, passes this
  // test and is returned to the caller.
  if (!port) return 0;
  SetWindowText(Format(Text(IDS_XFER_ESTABLISHING), m_peerName.c_str()).c_str());
  SetStatus(IDS_XFER_LISTENING);
  // A non-empty folder also tells ShowEntry to build its paths below it instead of taking them
  // from the entry alone.
  m_receiveFolder = folder ? folder : "";
  m_control.SetReceiveFolder(m_receiveFolder.c_str());
  SendDlgItemMessage(IDC_XFER_SPEED, TBM_SETRANGE, TRUE, MAKELPARAM(0, XFER_SPEED_MAX));
  SendDlgItemMessage(IDC_XFER_SPEED, TBM_SETPOS, TRUE, XFER_SPEED_MAX);
  return port;
}

BOOL BCFileTransferDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  SetDlgItemText(IDC_XFER_REMAINING, kNotAvailable);
  SetDlgItemText(IDC_XFER_RATE, kNotAvailable);
  SetDlgItemText(IDC_XFER_ELAPSED, TransferTimeText(0).c_str());
  return TRUE;
}

// --- status from the worker ---------------------------------------------------------------------

LRESULT BCFileTransferDialog::OnLinkEvent(WPARAM wParam, LPARAM lParam) {
  int code = static_cast<int>(wParam);
  // After a stop, statuses may still be waiting in the queue; they must not open dialogs or change
  // the display any more.
  if (!m_stopped && code >= kFirstStatus && code <= kLastStatus) HandleStatus(code, lParam);
  // Frees the payload on every path, handled or not. HandleStatus therefore has to copy whatever
  // it wants to keep, as it does with the nick.
  FreeTransferEvent(code, lParam);
  return 0;
}

void BCFileTransferDialog::HandleStatus(int code, LPARAM value) {
  switch (code) {
    case XFER_EVT_STARTED:
      SetStatus(IDS_XFER_INITIATING);
      ::EnableWindow(::GetDlgItem(m_hWnd, IDC_XFER_SKIP), TRUE);
      break;
    case XFER_EVT_FILE_COUNT:
      m_fileCount = static_cast<int>(value);
      SetDlgItemText(IDC_XFER_NUMBER, Format(" 0/%d ", m_fileCount).c_str());
      break;
    case XFER_EVT_FILE_NUMBER:
      m_current = static_cast<int>(value);
      SetDlgItemText(IDC_XFER_NUMBER, Format(" %d/%d ", m_current, m_fileCount).c_str());
      break;
    case XFER_EVT_TOTAL_BYTES:
      m_totalBytes = static_cast<XferBytes>(value);
      SetDlgItemText(IDC_XFER_ALL_BYTES, TransferByteText(0, m_totalBytes).c_str());
      break;
    case XFER_EVT_SPEED:
      SendDlgItemMessage(IDC_XFER_SPEED, TBM_SETPOS, TRUE, value);
      SpeedShown(static_cast<int>(value));
      break;
    case XFER_EVT_NICK:
      m_peerNick = value ? reinterpret_cast<const char*>(value) : "";
      UpdateCaption();
      ::EnableWindow(::GetDlgItem(m_hWnd, IDC_XFER_SKIP), TRUE);
      break;
    case XFER_EVT_AWAITING_ANSWER:
      SetStatus(IDS_XFER_USER_RESPONSE);
      // While this is set, SpeedShown leaves the status line alone, so that a speed change does
      // not hide that an answer is awaited. The next start of data clears it.
      m_waiting = true;
      break;
    case XFER_EVT_FILE_ENTRY:
      ShowEntry(reinterpret_cast<const BCFileEntry*>(value));
      break;
    case XFER_EVT_RECEIVE_START:
    case XFER_EVT_SEND_START:
      m_waiting = false;
      SetStatus(m_speed == 0 ? IDS_XFER_PAUSED : (m_receiving ? IDS_XFER_RECEIVING : IDS_XFER_SENDING));
      break;
    case XFER_EVT_BYTES_ALL:
      // m_doneBytes starts at -1, so a first report of 0 still gets through, while repeated values
      // are dropped. Without a known total there is nothing to measure against.
      if (m_totalBytes > 0 && value != m_doneBytes) {
        ShowBytes(IDC_XFER_ALL_BAR, IDC_XFER_ALL_BYTES, value, m_totalBytes, &m_allPercent);
        m_doneBytes = value;
        if (m_minimised) UpdateCaption();
      }
      break;
    case XFER_EVT_BYTES_FILE:
      // m_fileSize is -1 until the first entry is shown; counts that come earlier are ignored.
      if (m_fileSize >= 0) ShowBytes(IDC_XFER_FILE_BAR, IDC_XFER_FILE_BYTES, value, m_fileSize, &m_filePercent);
      break;
    case XFER_EVT_FILE_SKIPPED:
      // A question about an existing file may still be open for the skipped file, so it is closed.
      CloseOpenDialog();
      break;
    case XFER_EVT_ASK_EXISTING:
      AskExisting(reinterpret_cast<BCMemoryStream*>(value));
      break;
    case XFER_EVT_FOLDER_COUNT:
      m_folderCount = static_cast<int>(value);
      break;
    case XFER_EVT_FINISHED:
      Complete(static_cast<int>(value));
      break;
    case XFER_EVT_CLOSED:
      EndWithNotice(IDS_XFER_PEER_CLOSED);
      break;
    case XFER_EVT_FAULT:
      EndWithNotice(value == XFER_FAULT_CONNECT ? IDS_XFER_CONNECT_FAILED : IDS_XFER_FAULT);
      break;
    case XFER_EVT_FILE_RECEIVED:
      NotifyFileReceived(reinterpret_cast<const char*>(value));
      break;
    default:
      break;
  }
}

void BCFileTransferDialog::ShowEntry(const BCFileEntry* entry) {
  if (!entry) return;
  char path[FILE_PATH_BUFFER] = "";
  SetDlgItemText(IDC_XFER_NAME, entry->m_name ? entry->m_name : "");
  bool hasFolder = !m_receiveFolder.empty();
  // Keeps the path of the first entry that is not a folder, for the summary. On the receiving side
  // it is put below the receive folder: C:\In and a\b.txt give C:\In\a\b.txt.
  if (m_firstFile.empty() && !entry->IsFolder() && entry->FullPath(path, sizeof path))
    m_firstFile = hasFolder ? m_receiveFolder + "\\" + path : path;
  m_fileSize = entry->IsFolder() ? 0 : entry->m_size;
  std::string folder;
  if (hasFolder) {
    folder = m_receiveFolder;
    if (entry->m_subFolder && *entry->m_subFolder) folder += std::string("\\") + entry->m_subFolder;
  } else if (entry->FolderPath(path, sizeof path)) {
    folder = path;
  }
  SetDlgItemText(IDC_XFER_FOLDER, folder.c_str());
  // No real percentage equals -1, so the next byte count sets the bar even if it has the same
  // percentage as the previous file's last one.
  m_filePercent = -1;
  SendDlgItemMessage(IDC_XFER_FILE_BAR, PBM_SETPOS, 0);
  SetDlgItemText(IDC_XFER_FILE_BYTES, TransferByteText(0, m_fileSize).c_str());
}

// Moves the bar only when the whole percentage changes, but renews the text each time. A total of
// 0, as for a folder or an empty file, counts as 100 percent.
void BCFileTransferDialog::ShowBytes(int barId, int textId, XferBytes value, XferBytes total, int* lastPercent) {
  int percent = TransferPercent(value, total);
  if (total == 0) percent = 100;
  if (percent != *lastPercent) {
    SendDlgItemMessage(barId, PBM_SETPOS, percent);
    *lastPercent = percent;
  }
  SetDlgItemText(textId, TransferByteText(value, total).c_str());
}

// Changes the status line only on entering or leaving pause: from 0 to 5 it shows sending or
// receiving again, from 5 to 7 it stays as it is. m_speed is set last because the test needs the
// old value.
void BCFileTransferDialog::SpeedShown(int speed) {
  if (!m_waiting) {
    if (speed == 0)
      SetStatus(IDS_XFER_PAUSED);
    else if (m_speed == 0)
      SetStatus(m_receiving ? IDS_XFER_RECEIVING : IDS_XFER_SENDING);
  }
  m_speed = speed;
}

void BCFileTransferDialog::SetStatus(UINT textId) { SetDlgItemText(IDC_XFER_STATUS, ResourceText(textId)); }

// A minimised window shows the percentage in its caption, a normal one the peer's nick. If the
// total or the nick is not known yet, the caption stays as it was. The -1 that m_doneBytes starts
// with is raised to 0 for the percentage.
void BCFileTransferDialog::UpdateCaption() {
  if (m_minimised && m_totalBytes > 0) {
    std::string way = Text(m_receiving ? IDS_XFER_RCVD_FROM : IDS_XFER_SENT_TO);
    int percent = TransferPercent(std::max<XferBytes>(m_doneBytes, 0), m_totalBytes);
    SetWindowText(Format(Text(IDS_XFER_CAPTION_MINIMISED), percent, way.c_str(), m_peerNick.c_str()).c_str());
  } else if (!m_minimised && !m_peerNick.empty()) {
    UINT id = m_receiving ? IDS_XFER_CAPTION_RECEIVING : IDS_XFER_CAPTION_SENDING;
    SetWindowText(Format(Text(id), m_peerNick.c_str()).c_str());
  }
}

LRESULT BCFileTransferDialog::OnTimes(WPARAM wParam, LPARAM lParam) {
  auto elapsed = static_cast<std::int64_t>(wParam) / kMsPerSecond;
  auto rate = static_cast<std::uint32_t>(lParam);
  SetDlgItemText(IDC_XFER_ELAPSED, TransferTimeText(elapsed).c_str());
  // A rate of 0 would divide by zero, so the last remaining time and rate stay on display.
  // Otherwise 10,000,000 bytes left at a rate of 2,000,000 give 5 seconds.
  if (rate != 0) {
    XferBytes left = m_totalBytes - std::max<XferBytes>(m_doneBytes, 0);
    SetDlgItemText(IDC_XFER_REMAINING, TransferTimeText(left / rate).c_str());
    SetDlgItemText(IDC_XFER_RATE, TransferRateText(rate).c_str());
  }
  return 0;
}

// --- the questions and the end --------------------------------------------------------------------

void BCFileTransferDialog::AskExisting(BCMemoryStream* question) {
  int number = 0, offeredSize = 0, offeredTime = 0;
  BCFileExistsDialog::Local local{0, 0};
  std::string path;
  try {
    // The fields have to be read in exactly this order: number, path, offered size and time, one
    // value that is passed over, then the local size and time.
    question->Seek(0);
    number = question->ReadInt();
    char* text = question->ReadString(-1);
    path = text ? text : "";
    // ReadString hands over a buffer that is freed here, after the path has been copied.
    free(text);
    offeredSize = question->ReadInt();
    offeredTime = question->ReadInt();
    question->ReadInt();
    local.size = question->ReadInt();
    local.time = question->ReadInt();
  } catch (const ZCException&) {
    return;
  }
  // The transfer may have moved on while the question waited in the queue. A question about
  // another entry than the current one is dropped unanswered.
  if (number != m_current) return;
  RestoreIfMinimised();
  HWND self = m_hWnd;
  BCFileExistsDialog dialog(path.c_str(), local, offeredSize, offeredTime, this);
  m_openDialog = &dialog;
  // DoModal runs its own message loop, so further statuses, a skip or a close can arrive before it
  // returns. That is why the state is tested again below.
  int result = static_cast<int>(dialog.DoModal());
  m_openDialog = nullptr;
  if (!GoOnAfterModal(self)) return;
  if (result < XFER_ANSWER_STOP || result > XFER_ANSWER_SAVE_AS || m_stopped) return;
  if (result == XFER_ANSWER_STOP) {
    // Setting the flag first keeps OnClose from stopping the worker a second time when the posted
    // WM_CLOSE arrives.
    m_stopped = true;
    Stop();
    PostMessage(WM_CLOSE);
    return;
  }
  // With a single file in the list, for example 3 entries of which 2 are folders, the chosen path
  // replaces the place below the receive folder. The remembered file and folder no longer apply
  // and are cleared.
  if (result == XFER_ANSWER_SAVE_AS && m_fileCount - m_folderCount == 1) {
    m_firstFile.clear();
    m_receiveFolder.clear();
  }
  // The path is written into a packet before the call returns, so it need not outlive the dialog.
  // Other answers carry no path.
  m_control.AnswerExistingFile(result, number, result == XFER_ANSWER_SAVE_AS ? dialog.ChosenPath().c_str() : nullptr);
}

void BCFileTransferDialog::Complete(int completed) {
  RestoreIfMinimised();
  BCTransferSummary summary;
  summary.entries = m_fileCount;
  summary.folders = m_folderCount;
  summary.completed = completed;
  summary.firstFile = m_firstFile;
  summary.receiveFolder = m_receiveFolder;
  summary.receiving = m_receiving;
  HWND self = m_hWnd;
  BCFileTransferDoneDialog dialog(summary, this);
  m_openDialog = &dialog;
  dialog.DoModal();
  m_openDialog = nullptr;
  if (!GoOnAfterModal(self)) return;
  // If the transfer was stopped while the summary was open, whoever stopped it sees to the
  // closing.
  if (!m_stopped) {
    m_stopped = true;
    PostMessage(WM_CLOSE);
  }
}

// Looks at the passed handle before any member, as the window may be gone. A noted close is posted
// again as WM_TRANSFER_CLOSE, and the caller must then give up the rest of its step, including the
// user's answer.
bool BCFileTransferDialog::GoOnAfterModal(HWND self) {
  if (!::IsWindow(self)) return false;
  if (!m_closeAsked) return true;
  m_closeAsked = false;
  PostMessage(WM_TRANSFER_CLOSE);
  return false;
}

void BCFileTransferDialog::EndWithNotice(UINT textId) {
  CloseOpenDialog();
  RestoreIfMinimised();
  // Set before the box opens, because its message loop would otherwise go on handling statuses and
  // could stack another notice or question on top.
  m_stopped = true;
  HWND self = m_hWnd;
  m_inBox = true;
  ::MessageBox(m_hWnd, ResourceText(textId), GetAppName(), MB_OK | MB_ICONEXCLAMATION);
  m_inBox = false;
  if (::IsWindow(self)) PostMessage(WM_CLOSE);
}

// --- the user's commands ----------------------------------------------------------------------

void BCFileTransferDialog::OnSkip() { m_control.SkipCurrentFile(); }

void BCFileTransferDialog::OnHScroll(UINT, UINT, CScrollBar* bar) {
  // Scroll messages of other bars are ignored.
  if (!bar || bar->m_hWnd != ::GetDlgItem(m_hWnd, IDC_XFER_SPEED)) return;
  int speed = static_cast<int>(SendDlgItemMessage(IDC_XFER_SPEED, TBM_GETPOS));
  // Scroll messages can repeat without a change of position; the worker is told only of a new
  // speed.
  if (speed == m_speed) return;
  m_control.SetSpeed(speed);
  // Shown at once, without waiting for the worker to report it.
  SpeedShown(speed);
}

void BCFileTransferDialog::OnSize(UINT type, int cx, int cy) {
  BCDialog::OnSize(type, cx, cy);
  // Must be set before UpdateCaption, which chooses the kind of caption by it.
  m_minimised = type == SIZE_MINIMIZED;
  UpdateCaption();
}

void BCFileTransferDialog::OnCancel() {
  HWND self = m_hWnd;
  m_inBox = true;
  int answer = ::MessageBox(m_hWnd, ResourceText(IDS_XFER_STOP_QUESTION), ResourceText(IDS_XFER_WARNING),
                            MB_YESNO | MB_ICONQUESTION);
  m_inBox = false;
  if (!GoOnAfterModal(self)) return;
  // The transfer goes on behind the question and may have ended by the time the user says yes;
  // then there is nothing left to stop.
  if (answer != IDYES || m_stopped) return;
  CloseOpenDialog();
  m_stopped = true;
  Stop();
  PostMessage(WM_CLOSE);
}

void BCFileTransferDialog::OnClose() {
  // The window may not be destroyed while a modal loop started by one of its methods is running.
  // The wish is noted, and GoOnAfterModal takes it up when the loop ends.
  if (m_openDialog || m_inBox) {
    m_closeAsked = true;
    CloseOpenDialog();
    return;
  }
  Leave();
  // The placement has to be saved while the window still exists.
  SavePlacement();
  if (!m_stopped) {
    m_stopped = true;
    Stop();
  }
  DestroyWindow();
}

LRESULT BCFileTransferDialog::OnTransferClose(WPARAM, LPARAM) {
  if (m_openDialog || m_inBox) {
    // Only the question closes; the window waits for its end.
    m_closeAsked = true;
    CloseOpenDialog();
    return 0;
  }
  // The worker need not be stopped here, since OnDestroy does that.
  DestroyWindow();
  return 0;
}

// The control gave the worker this window and message at the start. The message is passed on to
// the relay window and its result returned. With no relay left nobody takes the packet, so it is
// freed here if wParam says that it is owned.
LRESULT BCFileTransferDialog::OnClientRegistry(WPARAM wParam, LPARAM lParam) {
  if (m_relay && ::IsWindow(m_relay)) return ::SendMessage(m_relay, WM_CLIENT_REGISTRY, wParam, lParam);
  if (ClientRegistryOwnsPacket(wParam)) delete reinterpret_cast<BCPacket*>(lParam);
  return 0;
}

void BCFileTransferDialog::CloseOpenDialog() {
  // Posted, not sent, so the dialog closes from its own loop and DoModal returns in the usual way.
  // A message box is not reached by this, as m_openDialog is null then.
  if (m_openDialog && m_openDialog->m_hWnd) m_openDialog->PostMessage(WM_TRANSFER_CLOSE);
}

void BCFileTransferDialog::RestoreIfMinimised() {
  if (::IsIconic(m_hWnd)) ShowWindow(SW_RESTORE);
}

void BCFileTransferDialog::Stop() { m_control.Stop(); }

void BCFileTransferDialog::StopTransfer() {
  // The flag comes first, so that statuses still queued from the worker are freed without being
  // shown.
  m_stopped = true;
  CloseOpenDialog();
  Stop();
}

void BCFileTransferDialog::Leave() { UnregisterTransferWindow(m_hWnd); }

void BCFileTransferDialog::OnDestroy() {
  // Repeated here for windows destroyed without passing through OnClose.
  Leave();
  m_stopped = true;
  Stop();
  // Only after Stop, when the worker has ended and can post nothing more; drained earlier, the
  // queue could fill again.
  DrainQueue();
  BCDialog::OnDestroy();
}

void BCFileTransferDialog::DrainQueue() {
  MSG msg;
  // Messages left for a destroyed window are never dispatched, so their payloads would leak. The
  // filter takes status messages only and leaves the others in the queue.
  while (::PeekMessage(&msg, m_hWnd, WM_TRANSFER_LINK_EVENT, WM_TRANSFER_LINK_EVENT, PM_REMOVE))
    FreeTransferEvent(static_cast<int>(msg.wParam), msg.lParam);
}
