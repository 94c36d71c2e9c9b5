/*
 * Moves the owner's file settings between a BCOwner and the page's controls. LoadPage fills the
 * controls, QueryPage may refuse the folder, and CommitPage copies the controls into the owner
 * without a check of its own, so it relies on QueryPage having returned 0 first. Choosing a folder
 * only changes the text on the page; the owner stays as it was until CommitPage.
 */
#include "account/BCFilesPrefsPage.h"

#include "core/BCSharedIcons.h"
#include "data/BCOwner.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/kernel/WinError.h"
#include "platform/system/WinFiles.h"
#include "resources/ids.h"
#include "ui/BCDirDialog.h"

namespace {

constexpr DWORD kHelpId = 13;
constexpr int kFolderPicture = 49;  // of the shared pictures
constexpr const char* kNoSystemFolder = "Not supported in this version";

}  // namespace

BEGIN_MESSAGE_MAP(BCFilesPrefsPage, BCPrefsPage)
  ON_COMMAND(IDC_FP_CHOOSE, OnChoose)
END_MESSAGE_MAP()

BCFilesPrefsPage::BCFilesPrefsPage(BCOwner* owner) : BCPrefsPage(owner, IDD_PREFS_FILES, kHelpId) {}

BOOL BCFilesPrefsPage::OnInitDialog() {
  BCPrefsPage::OnInitDialog();
  m_choose.SubclassDlgItem(IDC_FP_CHOOSE, this);
  m_choose.UseImageList(0, GetSharedImageList(), kFolderPicture);
  SetDlgItemText(IDC_FP_SYS_FOLDER, kNoSystemFolder);
  LoadPage();
  return TRUE;
}

void BCFilesPrefsPage::LoadPage() {
  const BCOwner& o = *m_owner;
  SetDlgItemText(IDC_FP_FOLDER, o.m_defaultFileDir ? o.m_defaultFileDir : "");
  Check(IDC_FP_SAVE_USER, o.m_saveUserFile != 0);
  Check(IDC_FP_AUTO_UPDATE, o.m_autoUpdate != 0);
  // The box says the opposite of the stored flag: a flag of 0 shows it ticked, and CommitPage
  // turns a ticked box back into 0. Both places must change together.
  Check(IDC_FP_NO_LOG, o.m_logHistoryEvents == 0);
}

void BCFilesPrefsPage::OnChoose() {
  BCDirDialog chooser(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, nullptr, this);
  // This points at a local object, so it has to be cleared as soon as DoModal returns.
  m_subDialog = &chooser;
  const INT_PTR answer = chooser.DoModal();
  m_subDialog = nullptr;
  if (answer == IDOK) SetDlgItemText(IDC_FP_FOLDER, chooser.GetChosenFolder());
}

bool BCFilesPrefsPage::MakeReceiveFolder(const char* folder) {
  if (!folder || !*folder) return false;
  // Only the last part of a path is made: for C:\a\b without C:\a the call fails and the default
  // case refuses it.
  if (CreateDirectory(folder, nullptr)) return true;
  switch (GetLastError()) {
    case ERROR_ACCESS_DENIED: return true;
    case ERROR_ALREADY_EXISTS: {
      // The name is taken, but perhaps by a plain file, so its attributes decide.
      const DWORD attributes = GetFileAttributes(folder);
      return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    default: return false;
  }
}

LRESULT BCFilesPrefsPage::QueryPage() {
  if (MakeReceiveFolder(TextTrimmedLeft(IDC_FP_FOLDER))) return 0;
  Ask(IDS_NO_RECEIVE_FOLDER_TEXT, IDS_NO_RECEIVE_FOLDER_CAPTION, MB_OK | MB_ICONSTOP);
  return 1;
}

LRESULT BCFilesPrefsPage::CommitPage() {
  BCOwner& o = *m_owner;
  o.SetDefaultFileDir(TextTrimmedLeft(IDC_FP_FOLDER));
  o.m_saveUserFile = Checked(IDC_FP_SAVE_USER);
  o.m_autoUpdate = Checked(IDC_FP_AUTO_UPDATE);
  o.m_logHistoryEvents = Checked(IDC_FP_NO_LOG) ? 0 : 1;
  return 0;
}
