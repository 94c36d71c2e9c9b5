/*
 * Puts the question about an existing file to the user and hands the choice back as the modal
 * result. OnInitDialog either answers at once from the owner's overwrite setting or fills in both
 * files' details. Commands then reach OnAnswer, which turns a button id into an answer through
 * kButtons. Save-as goes through a file picker first and leaves its path in m_chosen, so
 * ChosenPath means something only after that answer.
 */
#include "peer/BCFileExistsDialog.h"

#include <cstdio>
#include <ctime>

#include "core/BCSharedIcons.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "peer/BCFileTransferCodes.h"
#include "platform/afx/AfxFileDialog.h"
#include "platform/ctl/WinControls.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

struct AnswerButton {
  UINT id;
  int answer;
};
// Save-as is absent since it needs a path before it can answer; OnAnswer handles it ahead of this
// table.
constexpr AnswerButton kButtons[] = {
    {IDC_EXISTS_REPLACE, XFER_ANSWER_REPLACE},   {IDC_EXISTS_REPLACE_ALL, XFER_ANSWER_REPLACE_ALL},
    {IDC_EXISTS_RESUME, XFER_ANSWER_RESUME},     {IDC_EXISTS_RESUME_ALL, XFER_ANSWER_RESUME_ALL},
    {IDC_EXISTS_SKIP, XFER_ANSWER_SKIP},         {IDC_EXISTS_SKIP_ALL, XFER_ANSWER_SKIP_ALL},
};

// Cuts after the last slash of either kind: "in\a.txt" and "in/a.txt" both give "a.txt", and a
// bare name comes back whole.
std::string NameOf(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::string FileStateText(long long size, long long time) {
  char head[128];
  std::snprintf(head, sizeof head, static_cast<const char*>(ResourceText(IDS_XFER_SIZE_MODIFIED)), static_cast<int>(size));
  if (time == 0) return std::string(head) + static_cast<const char*>(ResourceText(IDS_XFER_UNKNOWN_TIME));
  std::time_t t = static_cast<std::time_t>(time);
  // Starts empty, so a failed localtime_r leaves just the size part.
  char when[64] = "";
  struct tm local;
  if (localtime_r(&t, &local)) std::strftime(when, sizeof when, "%a %b %d %H:%M:%S %Y", &local);
  return std::string(head) + when;
}

// The ranges depend on the numeric order of the ids in resources/ids.h, so renumbering there can
// cut a button off.
BEGIN_MESSAGE_MAP(BCFileExistsDialog, CDialog)
  ON_COMMAND_RANGE(IDC_EXISTS_SAVE_AS, IDC_EXISTS_REPLACE_ALL, OnAnswer)
  ON_COMMAND_RANGE(IDC_EXISTS_SKIP_ALL, IDC_EXISTS_REPLACE, OnAnswer)
  ON_COMMAND_RANGE(IDC_EXISTS_SKIP, IDC_EXISTS_SKIP, OnAnswer)
  ON_MESSAGE(WM_TRANSFER_CLOSE, OnTransferClose)
END_MESSAGE_MAP()

BCFileExistsDialog::BCFileExistsDialog(const char* localPath, Local local, int offeredSize, int offeredTime,
                                       CWnd* parent)
    : CDialog(IDD_FILE_EXISTS, parent), m_localPath(localPath ? localPath : ""), m_local(local), m_offeredSize(offeredSize),
      m_offeredTime(offeredTime) {}

BOOL BCFileExistsDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (g_CurrentOwner && g_CurrentOwner->m_overwriteExistFile) {
    EndDialog(XFER_ANSWER_REPLACE_ALL);
    return TRUE;
  }
  // Resuming needs something left to append: 400 bytes held of 1000 offered qualifies, 1000 of
  // 1000 does not.
  bool smaller = m_local.size < m_offeredSize;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_EXISTS_RESUME), smaller);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_EXISTS_RESUME_ALL), smaller);
  HICON icon = GetSharedIcon(ICON_FILE);
  SendDlgItemMessage(IDC_EXISTS_LOCAL_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon));
  SendDlgItemMessage(IDC_EXISTS_OFFERED_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon));
  std::string from = NameOf(m_localPath) + static_cast<const char*>(ResourceText(IDS_XFER_FROM_OTHER));
  SetDlgItemText(IDC_EXISTS_LOCAL_NAME, from.c_str());
  SetDlgItemText(IDC_EXISTS_LOCAL_INFO, FileStateText(m_local.size, m_local.time).c_str());
  SetDlgItemText(IDC_EXISTS_OFFERED_NAME, from.c_str());
  SetDlgItemText(IDC_EXISTS_OFFERED_INFO, FileStateText(m_offeredSize, m_offeredTime).c_str());
  return TRUE;
}

// Enter means replace. The usual IDOK result is 1, which would read as XFER_ANSWER_STOP.
void BCFileExistsDialog::OnOK() { OnAnswer(IDC_EXISTS_REPLACE); }

void BCFileExistsDialog::OnAnswer(UINT id) {
  if (id == IDC_EXISTS_SAVE_AS) {
    SaveAs();
    return;
  }
  for (const AnswerButton& b : kButtons) {
    if (b.id == id) {
      EndDialog(b.answer);
      return;
    }
  }
}

void BCFileExistsDialog::SaveAs() {
  CFileDialog dialog(FALSE, nullptr, m_localPath.c_str(), OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER, nullptr, this);
  // Cancelling the picker leaves the question open.
  if (dialog.DoModal() != IDOK) return;
  m_chosen = static_cast<const char*>(dialog.GetPathName());
  EndDialog(XFER_ANSWER_SAVE_AS);
}

// The usual IDCANCEL result is 2, which would read as XFER_ANSWER_REPLACE.
void BCFileExistsDialog::OnCancel() { EndDialog(XFER_ANSWER_STOP); }

LRESULT BCFileExistsDialog::OnTransferClose(WPARAM, LPARAM) {
  EndDialog(XFER_ANSWER_NONE);
  return 0;
}
