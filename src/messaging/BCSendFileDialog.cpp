/*
 * Offers files to a contact and starts the transfer when he accepts. The list in m_files comes
 * from the caller, from dropped paths or from the file selector, and its summary feeds the window,
 * the request and the outbox event alike. OnSend checks text and list before it hands over to the
 * base, while an automatic send goes out directly from OnInitDialog. On acceptance the list passes
 * to the transfer and the window no longer has one, so the methods that use m_files test it for
 * null.
 */
#include "messaging/BCSendFileDialog.h"

#include <algorithm>
#include <cstdio>

#include "core/BCRequests.h"
#include "core/seams/BCLaunch.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCUtil.h"
#include "messaging/BCSendChatDialog.h"
#include "messaging/BCSendMessages.h"
#include "platform/afx/AfxFileDialog.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr DWORD kFileHelp = 32;
constexpr int kNoFreePort = -2;
// A dropped path is taken up to this length.
constexpr UINT kDroppedPathLimit = 260;
constexpr char kNoFilesText[] = "You didn't choose any files";
constexpr char kCannotOfferText[] = "\"%s\" cannot be offered: it cannot be read, or it is 2 GB or larger.";
constexpr char kSelectFilter[] = "All Files (*.*)|*.*||";

// The window works on its own clone and the caller keeps his list. A null list becomes an empty
// one, so m_files is set from the start.
std::unique_ptr<BCFileList> CopyOf(const BCFileList* files) {
  return std::unique_ptr<BCFileList>(files ? files->Clone() : new BCFileList);
}

std::vector<std::string> DroppedPaths(HDROP dropped) {
  std::vector<std::string> paths;
  if (!dropped) return paths;
  // The index 0xFFFFFFFF asks for the number of dropped files instead of a name.
  const UINT count = DragQueryFile(dropped, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    char path[kDroppedPathLimit + 1] = "";
    // A return of 0 means no name was copied, and that entry is left out.
    if (DragQueryFile(dropped, i, path, sizeof path) > 0) paths.emplace_back(path);
  }
  return paths;
}

// The wire carries the total in 32 bits; a larger total shows as the most
// it can say.
DWORD ShownSize(std::int64_t total) { return static_cast<DWORD>(std::clamp<std::int64_t>(total, 0, 0xFFFFFFFF)); }

}  // namespace

// An empty list gives an empty text and a single file its own name. Five files give "5 Files", two
// directories with three files give "2 Directories ,3 Files", and directories without files give
// only the first part.
std::string FileSummaryText(const BCFileList& files) {
  const int count = files.GetCount();
  if (count == 0) return "";
  char text[96];
  if (files.m_dirCount > 0) {
    if (files.FileCount() == 0) std::snprintf(text, sizeof text, "%d Directories", files.m_dirCount);
    else std::snprintf(text, sizeof text, "%d Directories ,%d Files", files.m_dirCount, files.FileCount());
    return text;
  }
  if (count < 2) {
    const BCFileEntry* entry = files.GetEntry(0);
    return entry && entry->m_name ? entry->m_name : "";
  }
  std::snprintf(text, sizeof text, "%d Files", count);
  return text;
}

BEGIN_MESSAGE_MAP(BCSendFileDialog, BCSendDialog)
  ON_COMMAND(IDC_SEND, OnSend)
  ON_COMMAND(IDC_FILE_SEND_SELECT, OnSelectFiles)
  ON_MESSAGE(WM_CHOOSE_FILES, OnChooseFiles)
END_MESSAGE_MAP()

BCSendFileDialog::BCSendFileDialog(BCContact* contact, const char* description, const BCFileList* files, CWnd* parent)
    : BCSendDialog(contact, EVT_FILE_REQUEST, 1, IDD_SEND_FILE, kFileHelp, nullptr, parent),
      m_files(CopyOf(files)),
      m_autoSend(1),
      m_description(description ? description : "") {}

BCSendFileDialog::BCSendFileDialog(BCContact* contact, const BCFileList* files, CWnd* parent)
    : BCSendDialog(contact, EVT_FILE_REQUEST, 1, IDD_SEND_FILE, kFileHelp, nullptr, parent),
      m_files(CopyOf(files)) {}

// The dropped names are copied into strings before the constructor returns; the drop handle itself
// is not kept.
BCSendFileDialog::BCSendFileDialog(BCContact* contact, HDROP dropped, CWnd* parent)
    : BCSendFileDialog(contact, DroppedPaths(dropped), parent) {}

BCSendFileDialog::BCSendFileDialog(BCContact* contact, const std::vector<std::string>& paths, CWnd* parent)
    : BCSendDialog(contact, EVT_FILE_REQUEST, 1, IDD_SEND_FILE, kFileHelp, nullptr, parent),
      m_files(new BCFileList) {
  // A path of 260 characters is still taken; a longer one is left out without a message.
  for (const std::string& path : paths)
    if (path.size() <= kDroppedPathLimit) m_givenPaths.push_back(path);
}

BOOL BCSendFileDialog::OnInitDialog() {
  BCSendDialog::OnInitDialog();
  SendDlgItemMessage(IDC_SEND_TEXT, EM_LIMITTEXT, kRequestTextLimit, 0);
  SetStatusLine(IDS_SEND_READY);
  // The given paths are added once there is a window to name the ones
  // that cannot be offered.
  AddPaths(m_givenPaths);
  // The paths are in the list by now, or have been reported as refused.
  m_givenPaths.clear();
  if (m_autoSend) {
    // Validate does not run on this path, so the text is cut to the limit and stored here before
    // Send reads it.
    m_eventText = m_description.substr(0, kRequestTextLimit);
    SetDlgItemText(IDC_SEND_TEXT, m_eventText.c_str());
    // The files are already settled in an automatic send, so the user may not pick others.
    EnableItem(IDC_FILE_SEND_SELECT, FALSE);
    Send(Contact(), ROUTE_ONLINE, DELIVERY_NORMAL);
  }
  return TRUE;
}

void BCSendFileDialog::ShowFileSummary() {
  if (!m_hWnd) return;
  char size[32] = "";
  // A negative total shows as 0, and one of 5,000,000,000 bytes as 4,294,967,295.
  if (m_files) FormatByteSize(ShownSize(m_files->m_totalSize), size, sizeof size);
  SetDlgItemText(IDC_FILE_SEND_SIZE, size);
  SetDlgItemText(IDC_FILE_SEND_NAMES, m_files ? FileSummaryText(*m_files).c_str() : "");
}

// Adds to the current list. A refused path gets its own message and does not stop the ones after
// it; the summary is refreshed once at the end.
void BCSendFileDialog::AddPaths(const std::vector<std::string>& paths) {
  if (!m_files) m_files = std::make_unique<BCFileList>();
  for (const std::string& path : paths) {
    if (m_files->AddPath(path.c_str())) continue;
    // The list names a file refused for its size; else the path itself.
    char text[600];
    std::snprintf(text, sizeof text, kCannotOfferText, m_files->m_tooLarge ? m_files->m_tooLarge : path.c_str());
    ::MessageBox(m_hWnd, text, "", MB_OK | MB_ICONEXCLAMATION);
  }
  ShowFileSummary();
}

bool BCSendFileDialog::Validate() { return ReadRequestText(this, "File Request", &m_eventText); }

void BCSendFileDialog::EnableControls(int on) {
  BCSendDialog::EnableControls(on);
  // The base may switch controls back on after a failure; the select button must stay off for an
  // automatic send.
  EnableItem(IDC_FILE_SEND_SELECT, on && !m_autoSend);
}

void BCSendFileDialog::Send(BCContact* contact, int route, DWORD flags) {
  BCSendDialog::Send(contact, route, flags);
  // The list is gone once OnRequestAccepted has handed it over, and then no request is made.
  if (!m_files) return;
  const std::string names = FileSummaryText(*m_files);
  m_requestId = static_cast<short>(SendFileRequest(contact, m_eventText.c_str(), names.c_str(),
                                                   static_cast<int>(m_files->m_totalSize), flags, this));
}

BCEventRecord* BCSendFileDialog::MakeQueuedEvent() {
  BCContact* target = QueueTarget();
  if (!target || !m_files) return nullptr;
  // The event is given the list's address while the window remains its owner, so the list can
  // still be sent from here.
  return new BCFileRequestEvent(target->m_number, m_eventText.c_str(), FileSummaryText(*m_files).c_str(),
                                m_files.get());
}

// A failed check returns before anything is disabled, so the user can correct the input and press
// Send again.
void BCSendFileDialog::OnSend() {
  if (!Validate()) return;
  if (!m_files || m_files->GetCount() == 0) {
    ::MessageBox(m_hWnd, kNoFilesText, "", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  m_sendLaterMode = GetSendLaterMode();
  if (!CheckReachable(false)) return;
  // Locks the selection so that the list stays as it was offered while the answer is awaited.
  EnableItem(IDC_FILE_SEND_SELECT, FALSE);
  SendOrQueue();
}

void BCSendFileDialog::OnSelectFiles() {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR, kSelectFilter, this);
  INT_PTR answer = IDCANCEL;
  // The order matters: a false from RunFollowUp means the window is gone, so it has to be tested
  // before CarryOutPendingClose touches a member. The answer counts only if no close was pending.
  if (!RunFollowUp(dialog, &answer) || CarryOutPendingClose() || answer != IDOK) return;
  // A new choice replaces the old list, while a cancelled selector leaves it as it was.
  m_files = std::make_unique<BCFileList>();
  AddPaths({static_cast<const char*>(dialog.GetPathName())});
}

// Opens the selector in response to a message, with the same effect as the select button.
LRESULT BCSendFileDialog::OnChooseFiles(WPARAM, LPARAM) {
  OnSelectFiles();
  return 0;
}

void BCSendFileDialog::OnRequestAccepted(BCEventRecord* reply) {
  auto* file = dynamic_cast<BCFileRequestEvent*>(reply);
  // A reply of another class starts nothing, and neither does a second acceptance, because the
  // first left m_files null.
  if (!file || !m_files) return;
  RestoreIfIconic();
  // The transfer takes the list whatever it answers.
  const int result = StartFileSend(Contact(), m_files.release(), file->m_port, file->m_reply2);
  // Zero and negative results are failures: -2 shows the text about no free port, others such as 0
  // or -1 the one about files not opened.
  if (result <= 0)
    ::MessageBox(m_hWnd, ResourceText(result == kNoFreePort ? IDS_NO_FREE_PORT : IDS_FILES_NOT_OPENED), "",
                 MB_OK | MB_ICONSTOP);
}
