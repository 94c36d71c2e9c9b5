/*
 * Answers a peer's offer of files. Loading an event shows its names and size, works out m_savePath
 * and enables the buttons if the offer is still unanswered. Save uses that path and Save As a
 * chosen folder; both check the free space and end in AcceptInto, which starts the receiving side
 * before it replies, because the reply carries its port. Every answer sets the request state
 * before RequestSettled, and leaving the page unanswered sends a refusal. The free space is read
 * through a function pointer shared by all panes.
 */
#include "messaging/BCFileRequestPane.h"

#include "core/BCIncomingEvents.h"
#include "core/BCIncomingRequests.h"
#include "core/BCRequests.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "messaging/BCIncomingMessages.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/system/WinDiskSpace.h"
#include "platform/system/WinFiles.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"
#include "ui/BCDirDialog.h"
#include "ui/BCWarningDialog.h"

namespace {

constexpr DWORD kFilePaneHelp = 82;
constexpr int kNoFreePort = -2;
constexpr std::size_t kTipLimit = 79;
constexpr int kWarningIcon = 2;
constexpr int kFolderNameSize = 512;

bool ReadFreeSpace(const char* folder, std::uint64_t* bytes) {
  ULARGE_INTEGER free{};
  // The first value returned is the space available to the calling user, which a disk quota can
  // make smaller than the free space of the volume.
  if (!GetDiskFreeSpaceEx(folder, &free, nullptr, nullptr)) return false;
  *bytes = free.QuadPart;
  return true;
}

BCFreeSpaceReader g_freeSpace = &ReadFreeSpace;

}  // namespace

// "Save Path: " takes 11 of the 79 characters, so at most 68 characters of the folder are shown.
std::string SavePathTip(const std::string& folder) { return ("Save Path: " + folder).substr(0, kTipLimit); }

BCFreeSpaceReader SetFreeSpaceReader(BCFreeSpaceReader reader) {
  BCFreeSpaceReader previous = g_freeSpace;
  // Null puts the real reading back; the previous reader is returned so that a caller can restore
  // it.
  g_freeSpace = reader ? reader : &ReadFreeSpace;
  return previous;
}

bool HasRoomFor(const char* folder, std::uint64_t bytes) {
  std::uint64_t free = 0;
  // The space must exceed the size: 1000 bytes free do not hold an offer of 1000, and an offer of
  // size 0 still needs one free byte.
  return !g_freeSpace(folder, &free) || free > bytes;
}

BEGIN_MESSAGE_MAP(BCFileRequestPane, BCDecliningPane)
  ON_COMMAND(IDC_FILE_PANE_SAVE, OnSave)
  ON_COMMAND(IDC_FILE_PANE_SAVE_AS, OnSaveAs)
  ON_COMMAND(IDC_FILE_PANE_REPLY, OnReply)
  ON_COMMAND(IDC_FILE_PANE_DECLINE, OnDeclineMenu)
  ON_MESSAGE(WM_DEFERRED_PROMPT, OnVirusWarning)
END_MESSAGE_MAP()

BCFileRequestPane::BCFileRequestPane(BCContact* context, CWnd* parent)
    : BCDecliningPane(context, IDD_FILE_REQUEST_PANE, kFilePaneHelp, parent) {}

BOOL BCFileRequestPane::OnInitDialog() {
  BCDecliningPane::OnInitDialog();
  m_tips.Create(this);
  m_tips.AddTool(GetDlgItem(IDC_FILE_PANE_SAVE), SavePathTip("").c_str());
  m_tips.Activate(TRUE);
  return TRUE;
}

BOOL BCFileRequestPane::PreTranslateMessage(MSG* msg) {
  // The tooltip control sees the button's mouse messages only when they are relayed to it, so
  // without this the tip would not appear.
  if (m_tips.m_hWnd && msg->message >= WM_MOUSEMOVE && msg->message <= WM_MBUTTONDBLCLK) m_tips.RelayEvent(msg);
  return BCDecliningPane::PreTranslateMessage(msg);
}

std::string BCFileRequestPane::SaveTip() const {
  CString text;
  if (m_tips.m_hWnd) m_tips.GetText(text, GetDlgItem(IDC_FILE_PANE_SAVE));
  return static_cast<const char*>(text);
}

BCFileRequestEvent* BCFileRequestPane::Request() const { return dynamic_cast<BCFileRequestEvent*>(m_event); }

void BCFileRequestPane::OnLoadEvent(BCEventRecord* event) {
  DisableAnswerButtons();
  const BCFileRequestEvent* request = Request();
  SetDlgItemText(IDC_FILE_PANE_DESCRIPTION, event->m_text ? event->m_text : "");
  SetDlgItemText(IDC_FILE_PANE_NAMES, request && request->m_fileNames ? request->m_fileNames : "");
  char size[64] = "";
  if (request) FormatByteSize(static_cast<DWORD>(request->m_totalSize), size, sizeof size);
  SetDlgItemText(IDC_FILE_PANE_SIZE, size);
  ComputeSavePath();
  if (GetRequestState() != REQUEST_UNANSWERED) {
    PostRequestState(GetRequestState());
    return;
  }
  for (int id : {IDC_FILE_PANE_DECLINE, IDC_FILE_PANE_SAVE, IDC_FILE_PANE_SAVE_AS}) Enable(id, true);
  // The warning is posted, so its modal dialog opens from the message loop after the page has
  // finished loading.
  if (g_CurrentOwner && g_CurrentOwner->m_warnings[WARN_FT]) PostMessage(WM_DEFERRED_PROMPT, 0, 0);
}

void BCFileRequestPane::ComputeSavePath() {
  const BCOwner* owner = g_CurrentOwner;
  m_savePath = owner && owner->m_defaultFileDir ? owner->m_defaultFileDir : "";
  // With a receive folder "C:\In" and a sender part "Ann" the path becomes "C:\In\Ann"; with the
  // option off, or without a contact, it stays "C:\In".
  if (owner && owner->m_saveUserFile && m_context) {
    char part[kFolderNameSize];
    SenderFolderName(m_context, part, sizeof part);
    m_savePath += "\\";
    m_savePath += part;
  }
  if (m_tips.m_hWnd) m_tips.UpdateTipText(SavePathTip(m_savePath).c_str(), GetDlgItem(IDC_FILE_PANE_SAVE));
}

void BCFileRequestPane::DisableAnswerButtons() {
  for (int id : {IDC_FILE_PANE_DECLINE, IDC_FILE_PANE_SAVE, IDC_FILE_PANE_SAVE_AS}) Enable(id, false);
}

void BCFileRequestPane::Answer(const char* text, DWORD status, int port, int value) {
  if (!m_context || !m_event) return;
  ReplyFileRequest(m_context->m_number, text, status, static_cast<short>(m_event->m_requestId), port, value);
}

bool BCFileRequestPane::CheckFreeSpace(const std::string& folder) {
  const BCFileRequestEvent* request = Request();
  // A negative size counts as 0, since converting it directly to unsigned would ask for an
  // enormous amount of space.
  const std::uint64_t size = request && request->m_totalSize > 0 ? static_cast<std::uint64_t>(request->m_totalSize) : 0;
  if (HasRoomFor(folder.c_str(), size)) return true;
  MessageBoxById(IDS_DISK_FULL_TEXT, IDS_DISK_FULL_CAPTION, MB_OK | MB_ICONSTOP, m_hWnd);
  return false;
}

void BCFileRequestPane::AcceptInto(const std::string& folder) {
  BCFileRequestEvent* request = Request();
  if (!request || !m_context || GetRequestState() != REQUEST_UNANSWERED) return;
  int result = 0;
  int port = 0;
  const int value = StartFileReceive(m_context, folder.c_str(), &result, &port, 0);
  // A positive value means the receiver is running, and it goes back to the peer with the port.
  // Zero or less refuses the offer, and -2 selects the message about no free port.
  if (value > 0) {
    Answer("", PEER_STATUS_ACCEPTED, port, value);
    SetRequestState(0);
    request->SetSavePath(folder.c_str());
  } else {
    Answer("", PEER_STATUS_REFUSED, 0, 0);
    SetRequestState(1);
    MessageBoxById(value == kNoFreePort ? IDS_NO_FREE_PORT : IDS_FILES_NOT_OPENED, 0, MB_OK | MB_ICONSTOP, m_hWnd);
  }
  RequestSettled();
}

void BCFileRequestPane::OnSave() {
  const BCOwner* owner = g_CurrentOwner;
  const std::string receive = owner && owner->m_defaultFileDir ? owner->m_defaultFileDir : "";
  // The receive folder itself is tested, because the sender's folder below it may not exist yet.
  if (!CanWriteFolder(receive)) {
    MessageBoxById(IDS_NO_RECEIVE_FOLDER_TEXT, IDS_NO_RECEIVE_FOLDER_CAPTION, MB_OK | MB_ICONSTOP, m_hWnd);
    // Only Save goes off; the offer stays unanswered, so Save As and the decline menu remain open
    // to the owner.
    Enable(IDC_FILE_PANE_SAVE, false);
    return;
  }
  // The sender's folder is made before the space check, which reads the space through that very
  // path. CreateDirectory makes one level, which is all that can be missing below the tested
  // receive folder.
  if (m_savePath != receive && GetFileAttributes(m_savePath.c_str()) == INVALID_FILE_ATTRIBUTES)
    CreateDirectory(m_savePath.c_str(), nullptr);
  if (!CheckFreeSpace(m_savePath)) return;
  AcceptInto(m_savePath);
}

void BCFileRequestPane::OnSaveAs() {
  BCDirDialog chooser(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, nullptr, this);
  const INT_PTR answer = chooser.DoModal();
  if (PassCloseToWindow() || answer != IDOK) return;
  const std::string folder = static_cast<const char*>(chooser.GetChosenFolder());
  if (folder.empty() || !CheckFreeSpace(folder)) return;
  AcceptInto(folder);
}

void BCFileRequestPane::OnReply() {
  if (m_context) OpenMessageSend(m_context);
}

void BCFileRequestPane::OnDeclineMenu() { ShowDeclineMenu(this, IDC_FILE_PANE_DECLINE); }

void BCFileRequestPane::Decline(const char* text, DWORD status) {
  if (GetRequestState() != REQUEST_UNANSWERED) return;
  Answer(text, status, 0, 0);
  SetRequestState(1);
  RequestSettled();
}

LRESULT BCFileRequestPane::OnVirusWarning(WPARAM, LPARAM) {
  BCWarningDialog warning(m_context, IDS_FT_WARNING_CAPTION, IDS_FT_WARNING_TEXT, kWarningIcon, 0, FALSE, TRUE, this);
  const INT_PTR answer = RunSubDialog(warning);
  if (PassCloseToWindow()) return 0;
  // The choice is kept only when the warning was closed with OK; the saved 0 stops OnLoadEvent
  // from posting it for later offers.
  if (answer == IDOK && warning.m_dontShowAgain && g_CurrentOwner) g_CurrentOwner->SaveFtWarning(0);
  return 0;
}

LRESULT BCFileRequestPane::CommitPage() {
  // An event without an answer is refused here, so the peer is not left waiting once the page is
  // gone.
  if (GetRequestState() == REQUEST_UNANSWERED && m_event) {
    Answer("", PEER_STATUS_REFUSED, 0, 0);
    SetRequestState(1);
  }
  return 0;
}
