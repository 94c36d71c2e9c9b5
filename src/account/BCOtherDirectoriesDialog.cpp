/*
 * Lets the user pick the main directory or a service from a list and opens the matching address on
 * OK. m_choice holds the decision, 0 for the main directory and 1 for a service; the handlers set
 * it and ShowChoice redraws both buttons from it.
 */
#include "account/BCOtherDirectoriesDialog.h"

#include <algorithm>

#include "core/BCSharedIcons.h"
#include "core/seams/BCDesktopSeam.h"
#include "data/BCListOfData.h"
#include "platform/ctl/WinControls.h"
#include "resources/ids.h"

namespace {

constexpr int kIcon = 26;
constexpr DWORD kHelpId = 538;
constexpr int kMostNames = 1000;

}  // namespace

BEGIN_MESSAGE_MAP(BCOtherDirectoriesDialog, BCDialog)
  ON_COMMAND(IDC_OTHER_MAIN, OnMain)
  ON_COMMAND(IDC_OTHER_SERVICE, OnService)
  ON_CONTROL(CBN_SETFOCUS, IDC_OTHER_SERVICES, OnServicesFocus)
END_MESSAGE_MAP()

BCOtherDirectoriesDialog::BCOtherDirectoriesDialog(const char* const* names, int count, CWnd* parent)
    : BCDialog(nullptr, IDD_OTHER_DIRECTORIES, GetSharedIcon(kIcon), nullptr, kHelpId, parent) {
  // The limit counts array places, not names kept: null entries are skipped but still use up one
  // of the 1000. A null array or a count of 0 leaves the list empty.
  for (int i = 0; names && i < std::min(count, kMostNames); ++i)
    if (names[i]) m_names.emplace_back(names[i]);
}

BOOL BCOtherDirectoriesDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  m_services.SubclassDlgItem(IDC_OTHER_SERVICES, this);
  for (const std::string& name : m_names) m_services.AddString(name.c_str());
  m_services.SetCurSel(0);
  SetDlgItemText(IDC_OTHER_MAIN, BCListOfData::DirectoryName());
  ShowChoice();
  return TRUE;
}

void BCOtherDirectoriesDialog::ShowChoice() {
  CheckDlgButton(IDC_OTHER_MAIN, m_choice == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_OTHER_SERVICE, m_choice == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void BCOtherDirectoriesDialog::OnMain() {
  m_choice = 0;
  ShowChoice();
}

void BCOtherDirectoriesDialog::OnService() {
  m_choice = 1;
  ShowChoice();
}

// Entering the list of services counts as choosing a service, so a selection there is not ignored
// on OK.
void BCOtherDirectoriesDialog::OnServicesFocus() { OnService(); }

void BCOtherDirectoriesDialog::OnOK() {
  const char* url = m_choice == 1 ? BCListOfData::ReadSearchDirListWWW(m_services.GetCurSel())
                                  : BCListOfData::OpenDirectorySearchURL();
  // Without an address nothing is opened, but the window closes all the same.
  if (url) OpenUrl(url);
  PostMessage(WM_CLOSE, 0, 0);
}
