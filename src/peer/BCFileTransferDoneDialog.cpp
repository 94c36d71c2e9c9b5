/*
 * Shows how a transfer ended and lets the user open what arrived. OnInitDialog works from the
 * stored summary, sets the texts and switches the two buttons on or off. OnOpen and OnFolder both
 * hand a path to the desktop and then close the dialog. OnOpen goes through OpenReceivedFile,
 * which asks RunsAsProgram whether to open the file or its folder.
 */
#include "peer/BCFileTransferDoneDialog.h"

#include <strings.h>

#include <cstring>
#include <fstream>

#include "core/BCSharedIcons.h"
#include "peer/BCFileTransferCodes.h"
#include "peer/BCFileTransferTexts.h"
#include "platform/ctl/WinControls.h"
#include "platform/shell/ShellOpen.h"
#include "platform/system/FolderFiles.h"
#include "platform/system/WinFiles.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

// Kinds a desktop starts rather than shows.
const char* const kProgramKinds[] = {".desktop", ".sh", ".bash", ".py", ".pl", ".run", ".bin", ".appimage", ".exe",
                                     ".bat", ".com", ".cmd", ".jar", ".command"};

std::string NameOf(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A path without a separator gives ".", so the caller still has a folder to open.
std::string FolderOf(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

}  // namespace

// Tests the name's ending first, ignoring case, so "Setup.SH" matches without the file being read.
// Otherwise the first four bytes decide. A file that cannot be opened yields no bytes and so
// counts as neither script nor binary.
bool RunsAsProgram(const char* winPath) {
  std::string name = NameOf(winPath ? winPath : "");
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) {
    for (const char* kind : kProgramKinds)
      if (strcasecmp(name.c_str() + dot, kind) == 0) return true;
  }
  std::ifstream in(platform::HostPath(winPath ? winPath : ""), std::ios::binary);
  char head[4] = {};
  in.read(head, sizeof head);
  bool script = in.gcount() >= 2 && head[0] == '#' && head[1] == '!';
  // The literal is split because E is a hex digit and would otherwise be read as part of the \x7F
  // escape.
  bool binary = in.gcount() == 4 && std::memcmp(head, "\x7F" "ELF", 4) == 0;
  return script || binary;
}

bool OpenReceivedFile(const char* winPath) {
  std::string path = winPath ? winPath : "";
  std::string target = RunsAsProgram(path.c_str()) ? FolderOf(path) : path;
  return platform::OpenWithDesktop(platform::HostPath(target.c_str()));
}

BEGIN_MESSAGE_MAP(BCFileTransferDoneDialog, CDialog)
  ON_COMMAND(IDC_DONE_OPEN, OnOpen)
  ON_COMMAND(IDC_DONE_FOLDER, OnFolder)
  ON_MESSAGE(WM_TRANSFER_CLOSE, OnTransferClose)
END_MESSAGE_MAP()

BCFileTransferDoneDialog::BCFileTransferDoneDialog(BCTransferSummary summary, CWnd* parent)
    : CDialog(IDD_FILE_TRANSFER_DONE, parent), m_summary(std::move(summary)) {}

BOOL BCFileTransferDoneDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  int files = m_summary.entries - m_summary.folders;
  // Open needs exactly one received and completed file with a known path. With entries 3, folders
  // 2 and completed 1, files is 1 and the button is on.
  bool one = m_summary.receiving && files == 1 && m_summary.completed == 1 && !m_summary.firstFile.empty();
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DONE_OPEN), one);
  SendDlgItemMessage(IDC_DONE_ICON, STM_SETICON, reinterpret_cast<WPARAM>(GetSharedIcon(one ? ICON_FILE : ICON_MAIN)));
  if (m_summary.receiving) {
    SetDlgItemText(IDC_DONE_TITLE, ResourceText(IDS_XFER_RECEIVED_TITLE));
    SetDlgItemText(IDC_DONE_FOLDER_TEXT, m_summary.receiveFolder.c_str());
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DONE_FOLDER), !m_summary.receiveFolder.empty());
  } else {
    SetDlgItemText(IDC_DONE_TITLE, ResourceText(IDS_XFER_SENT_TITLE));
    SetDlgItemText(IDC_DONE_FOLDER_LABEL, "");
    SetDlgItemText(IDC_DONE_FOLDER_TEXT, "");
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DONE_FOLDER), FALSE);
  }
  std::string summary = TransferSummary(files, m_summary.folders, m_summary.completed, NameOf(m_summary.firstFile));
  SetDlgItemText(IDC_DONE_SUMMARY, summary.c_str());
  return TRUE;
}

// The dialog closes whatever OpenReceivedFile answers.
void BCFileTransferDoneDialog::OnOpen() {
  OpenReceivedFile(m_summary.firstFile.c_str());
  EndDialog(IDOK);
}

void BCFileTransferDoneDialog::OnFolder() {
  platform::OpenWithDesktop(platform::HostPath(m_summary.receiveFolder.c_str()));
  EndDialog(IDOK);
}

// Ends with 0 rather than IDOK, so a close from outside differs from a button press.
LRESULT BCFileTransferDoneDialog::OnTransferClose(WPARAM, LPARAM) {
  EndDialog(0);
  return 0;
}
