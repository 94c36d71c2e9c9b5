/*
 * Fetches an update and then its signature, and starts the update only when the signature
 * verifies. The downloader's messages drive the work, and m_phase tells what they refer to: 0 the
 * update, 1 the signature, 2 finished. OnOK begins phase 0, ShowProgress moves on to the signature
 * when the last byte is in, Finished asks the user, and RunUpdate checks and starts the file.
 * After a failed download or start the buttons come back, and OK begins again from phase 0.
 */
#include "integration/BCPatchDownloadDialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCLoginFlow.h"
#include "core/BCResults.h"
#include "core/BCSharedIcons.h"
#include "data/BCConnectionSettings.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "integration/BCHttpDownload.h"
#include "integration/BCIntegrationMessages.h"
#include "integration/BCMailEntries.h"
#include "integration/BCUpdateSignature.h"
#include "platform/ctl/WinAnimate.h"
#include "platform/ctl/WinCommonControls.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/shell/ShellOpen.h"
#include "platform/system/WinFiles.h"
#include "platform/system/WinTrace.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr int kIcon = 2;
constexpr DWORD kHelpId = 102;
constexpr UINT kDownloadChildId = 10;
constexpr long kSignatureBytes = 64;
constexpr int kSocksUnreachable = 9;
constexpr char kSignatureSuffix[] = ".sig";

// Its own folder, readable by the owner alone; empty when none was made.
std::string MakePrivateFolder() {
  std::string temp = platform::CurrentFileRoots().temp;
  std::string pattern = (temp.empty() ? std::string("/tmp") : temp) + "/zel-update-XXXXXX";
  // mkdtemp replaces the X letters in place, so it needs a writable copy with a closing zero.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) return {};
  ::chmod(buffer.data(), 0700);
  return buffer.data();
}

}  // namespace

std::string UpdateSizeText(long size) {
  char text[64] = "";
  FormatByteSize(static_cast<DWORD>(size), text, sizeof text);
  return text;
}

BEGIN_MESSAGE_MAP(BCPatchDownloadDialog, BCDialog)
  ON_COMMAND(IDC_PATCH_WEB_SITE, OnWebSite)
  ON_WM_CLOSE()
  ON_MESSAGE(WM_HTTP_DOWNLOAD_STATE, OnStatus)
  ON_MESSAGE(WM_DOWNLOAD_STATE, OnStatus)
  ON_MESSAGE(WM_HTTP_DOWNLOAD_PROGRESS, OnProgress)
  ON_MESSAGE(WM_DOWNLOAD_PROGRESS, OnProgress)
END_MESSAGE_MAP()

BCPatchDownloadDialog::BCPatchDownloadDialog(const BCUpdateOffer& offer, CWnd* parent)
    : BCDialog(g_CurrentOwner, IDD_PATCH_DOWNLOAD, GetSharedIcon(kIcon), "Patch", kHelpId, parent),
      m_offer(offer),
      m_folder(MakePrivateFolder()) {
  const std::string name = RemoteFileName(offer.path);
  // Without a folder or a file name the path stays empty. OnOK then reports a failure instead of
  // downloading, and DeleteFiles does nothing.
  if (!m_folder.empty() && !name.empty()) m_localPath = m_folder + "/" + name;
  // For a mandatory update the program goes offline as soon as the dialog object is made, before
  // any answer of the user.
  if (offer.mandatory) GoOffline(1, 0, 0);
}

BCPatchDownloadDialog::~BCPatchDownloadDialog() {
  // What was not started goes with the window; a started update keeps its
  // file.
  if (!m_folder.empty() && !m_localPath.empty() && ::access(m_localPath.c_str(), X_OK) != 0) {
    // The execute bit is the mark of a started update: RunUpdate sets it just before the start and
    // takes it back when that fails. A file without it, or none at all, leads here.
    DeleteFiles();
    std::error_code ignored;
    // Removes the folder only when it is empty; a failure is ignored.
    std::filesystem::remove(m_folder, ignored);
  }
}

BOOL BCPatchDownloadDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  SetDlgItemText(IDC_PATCH_SIZE, UpdateSizeText(m_offer.size).c_str());
  SetDlgItemText(IDC_PATCH_NEW_VERSION, m_offer.newVersion);
  SetDlgItemText(IDC_PATCH_OWN_VERSION, m_offer.version ? m_offer.version : "");
  SetDlgItemText(IDC_PATCH_NOTICE, ResourceText(m_offer.mandatory ? IDS_PATCH_MANDATORY : IDS_PATCH_OFFERED));
  SetDlgItemText(IDC_PATCH_DESCRIPTION, m_offer.description);
  // The bar counts in percent.
  SendDlgItemMessage(IDC_PATCH_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  SendDlgItemMessage(IDC_PATCH_PROGRESS, PBM_SETSTEP, 1, 0);
  SendDlgItemMessage(IDC_PATCH_ANIMATION, ACM_OPEN, 0, static_cast<LPARAM>(IDA_WAITING));
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PATCH_WEB_SITE), m_offer.site[0] != 0);
  MakeDownloadWindow();
  return TRUE;
}

bool BCPatchDownloadDialog::MakeDownloadWindow() {
  // Each retry and the signature get a fresh download window, so the former one goes first.
  if (m_download) m_download->DestroyWindow();
  auto* settings = new BCConnectionSettings;
  if (g_CurrentOwner) g_CurrentOwner->FillConnectionSettings(settings);
  m_download = new BCHttpDownloadWnd(settings);
  if (!m_download->CreateChild(this, kDownloadChildId)) {
    delete m_download;
    // The other methods take null to mean that there is no download to stop or start.
    m_download = nullptr;
    return false;
  }
  return true;
}

void BCPatchDownloadDialog::Animate(bool on) {
  if (on) {
    // Plays from the first frame to the last, and the -1 repeats it until ACM_STOP.
    SendDlgItemMessage(IDC_PATCH_ANIMATION, ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, 0xFFFF));
  } else {
    SendDlgItemMessage(IDC_PATCH_ANIMATION, ACM_STOP, 0, 0);
  }
}

void BCPatchDownloadDialog::EnableButtons(BOOL on) {
  ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), on);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PATCH_WEB_SITE), on && m_offer.site[0] != 0);
}

void BCPatchDownloadDialog::DeleteFiles() {
  if (m_localPath.empty()) return;
  std::remove(m_localPath.c_str());
  std::remove((m_localPath + kSignatureSuffix).c_str());
}

void BCPatchDownloadDialog::OnOK() {
  // The first attempt uses the window made in OnInitDialog, and later ones need a new one.
  if (!m_firstAttempt && !MakeDownloadWindow()) {
    // Posted to this dialog, so OnStatus deals with it like a failure from the downloader.
    PostMessage(WM_HTTP_DOWNLOAD_STATE, RESULT_NETWORK_ERROR, 0);
    return;
  }
  EnableButtons(FALSE);
  if (m_firstAttempt) {
    SetDlgItemText(IDOK, "Retry");
    m_firstAttempt = 0;
  }
  SetDlgItemText(IDC_PATCH_STATUS, "Connecting To Update Server");
  SendDlgItemMessage(IDC_PATCH_PROGRESS, PBM_SETPOS, 0, 0);
  // Nothing of an earlier attempt may count for this one: the old files go, and m_signed is
  // cleared so that an earlier signature cannot vouch for the new file.
  DeleteFiles();
  m_phase = 0;
  m_signed = false;
  // May be empty. The update is then still downloaded, but StartSignature declines and RunUpdate
  // will not start the file.
  m_key = ReadUpdateSigningKey();
  if (m_download && !m_localPath.empty() &&
      m_download->Start(m_offer.host, m_offer.path, m_localPath, m_offer.size)) {
    Animate(true);
  } else {
    PostMessage(WM_HTTP_DOWNLOAD_STATE, RESULT_NETWORK_ERROR, 0);
  }
}

void BCPatchDownloadDialog::OnWebSite() {
  if (OpenMailPageAddress(m_offer.site) > 0) {
    // The browser has the page now, so the dialog closes.
    PostMessage(WM_CLOSE, 0, 0);
  } else {
    MessageBoxById(IDS_BROWSER_FAILED, 0, MB_OK | MB_ICONSTOP, m_hWnd);
  }
}

void BCPatchDownloadDialog::OnClose() {
  if (m_download) m_download->Stop();
  BCDialog::OnClose();
}

LRESULT BCPatchDownloadDialog::OnStatus(WPARAM code, LPARAM value) {
  // RESULT_OK reports a stage of the connection, not the end. Every other code is a failure.
  if (static_cast<int>(code) == RESULT_OK) {
    if (m_phase == 0 && value == 1) SetDlgItemText(IDC_PATCH_STATUS, "Connected To Update Server");
    if (m_phase == 0 && value == 2) SetDlgItemText(IDC_PATCH_STATUS, "Negotiating Download");
    return 0;
  }
  if (m_download) m_download->Stop();
  if (m_phase == 1) {
    // No signature there: the file stays unsigned and will not run.
    Finished();
    return 0;
  }
  Animate(false);
  DeleteFiles();
  SetDlgItemText(IDC_PATCH_STATUS, "Patch download Error");
  UINT text = static_cast<int>(code) == kSocksUnreachable          ? IDS_SOCKS_UNREACHABLE
              : static_cast<int>(code) == RESULT_SOCKS_AUTH_FAILED ? IDS_SOCKS_REFUSED
                                                                   : IDS_PATCH_DOWNLOAD_ERROR;
  MessageBoxById(text, IDS_PATCH_DOWNLOAD_CAPTION, MB_OK | MB_ICONSTOP, m_hWnd);
  // Lets the user try again with the button that OnOK has renamed to Retry.
  EnableButtons(TRUE);
  return 0;
}

LRESULT BCPatchDownloadDialog::OnProgress(WPARAM, LPARAM bytes) {
  if (m_phase == 1) {
    // Only the full 64 bytes count; at 63 nothing happens yet. m_signed then says that a signature
    // has arrived, not that it is valid, which RunUpdate finds out.
    if (bytes == kSignatureBytes) {
      m_signed = true;
      Finished();
    }
    return 0;
  }
  ShowProgress(static_cast<long>(bytes));
  return 0;
}

bool BCPatchDownloadDialog::StartSignature() {
  if (m_key.empty() || !MakeDownloadWindow()) return false;
  // Set before the start, so that messages of the new transfer are taken for the signature's. If
  // the start fails, the caller goes to Finished, which sets 2.
  m_phase = 1;
  return m_download->Start(m_offer.host, std::string(m_offer.path) + kSignatureSuffix, m_localPath + kSignatureSuffix,
                           kSignatureBytes) == 1;
}

void BCPatchDownloadDialog::ShowProgress(long n) {
  const std::string done = UpdateSizeText(n) + " Downloaded";
  SetDlgItemText(IDC_PATCH_BYTES, done.c_str());
  // Only the exact size counts as complete.
  if (n == m_offer.size) {
    // The signature comes next; without a key nothing would check it.
    if (!StartSignature()) Finished();
    return;
  }
  // Also keeps a size of 0 out of the division below.
  if (n <= 0 || m_offer.size <= 0) {
    SendDlgItemMessage(IDC_PATCH_PROGRESS, PBM_SETPOS, 0, 0);
    return;
  }
  const LRESULT before = SendDlgItemMessage(IDC_PATCH_PROGRESS, PBM_GETPOS, 0, 0);
  // 50000 of 200000 bytes give 25.
  SendDlgItemMessage(IDC_PATCH_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(n * 100 / m_offer.size), 0);
  // The text changes as data begins to arrive. It is set again until the bar has passed 0, that
  // is, until the first full percent.
  if (before == 0) SetDlgItemText(IDC_PATCH_STATUS, "Downloading patch from Update Server");
}

void BCPatchDownloadDialog::Finished() {
  // Reached with or without a signature. The question is asked in both cases, and RunUpdate
  // decides whether the file may start.
  m_phase = 2;
  SetDlgItemText(IDC_PATCH_STATUS, "Patch download done");
  SendDlgItemMessage(IDC_PATCH_PROGRESS, PBM_SETPOS, 100, 0);
  Animate(false);
  SendDlgItemMessage(IDC_PATCH_ANIMATION, ACM_OPEN, 0, static_cast<LPARAM>(IDA_WAITING));
  if (MessageBoxById(IDS_PATCH_DONE, IDS_PATCH_DONE_CAPTION, MB_YESNO | MB_ICONQUESTION, m_hWnd) != IDYES) {
    // On No the files are left to the destructor, which deletes them because the execute bit was
    // never set.
    PostMessage(WM_CLOSE, 0, 0);
    return;
  }
  RunUpdate();
}

// Only a file whose signature holds is started: directly, without a shell.
void BCPatchDownloadDialog::RunUpdate() {
  const std::string signature = m_localPath + kSignatureSuffix;
  // Checked before the file is made executable. On failure both files are deleted, so a retry has
  // to download them again.
  if (!m_signed || !VerifyUpdateSignature(m_localPath, signature, m_key)) {
    TRACE("update not started: no key, no signature or a signature that does not hold\n");
    DeleteFiles();
    MessageBoxById(IDS_PATCH_NOT_STARTED, IDS_PATCH_NOT_STARTED_CAPTION, MB_OK | MB_ICONSTOP, m_hWnd);
    EnableButtons(TRUE);
    return;
  }
  ::chmod(m_localPath.c_str(), 0700);
  // The path is passed as the program and as its first argument, with the private folder as the
  // last one. When the start fails, the execute bit is taken back, so the destructor cleans up.
  if (platform::StartProgram(m_localPath, {m_localPath}, m_folder) < 0) {
    ::chmod(m_localPath.c_str(), 0600);
    MessageBoxById(IDS_PATCH_NOT_STARTED, IDS_PATCH_NOT_STARTED_CAPTION, MB_OK | MB_ICONSTOP, m_hWnd);
    EnableButtons(TRUE);
    return;
  }
  // The update is running now. Its execute bit stays set, so the destructor leaves the file in
  // place while the program closes.
  CloseMainWindow();
}
