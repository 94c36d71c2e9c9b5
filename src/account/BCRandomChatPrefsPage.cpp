/*
 * Edits the owner's random chat settings: the controls are filled from the owner when the page
 * opens and written back by CommitPage, which then informs the server. Each entry of the group box
 * carries its group number as item data, and selection, removal and commit go by that number, not
 * by position. Group changes that arrive while the page is open update the box only, not the
 * owner.
 */
#include "account/BCRandomChatPrefsPage.h"

#include <memory>

#include "core/BCRequests.h"
#include "core/BCServerConfig.h"
#include "core/seams/BCDirectoryLaunchers.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "platform/ctl/WinControls.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"

namespace {

constexpr DWORD kHelpId = 19;
constexpr int kNameLimit = 20;
constexpr int kInfoLimit = 500;
constexpr int kNoGroup = -1;

const char* OrEmpty(const char* text) { return text ? text : ""; }
// Null and "" both fall through to the other text, and a null other text becomes "".
const char* FirstNonEmpty(const char* text, const char* other) { return text && *text ? text : OrEmpty(other); }

}  // namespace

BEGIN_MESSAGE_MAP(BCRandomChatPrefsPage, BCPrefsPage)
  ON_COMMAND(IDC_RP_FIND, OnFindPartner)
  ON_MESSAGE(WM_RANDOM_GROUP_CHANGED, OnGroupChanged)
END_MESSAGE_MAP()

BCRandomChatPrefsPage::BCRandomChatPrefsPage(BCOwner* owner) : BCPrefsPage(owner, IDD_PREFS_RANDOM, kHelpId) {}

BOOL BCRandomChatPrefsPage::OnInitDialog() {
  BCPrefsPage::OnInitDialog();
  const BCOwner& o = *m_owner;
  Limit(IDC_RP_NAME, kNameLimit);
  Limit(IDC_RP_INFO, kInfoLimit);
  // An owner who has not set a random chat name or description is offered his display name and his
  // about text instead.
  SetDlgItemText(IDC_RP_NAME, FirstNonEmpty(o.m_randomName, o.GetDisplayName()));
  SetDlgItemText(IDC_RP_INFO, FirstNonEmpty(o.m_randomComment, o.m_about));
  for (int i = 0; i < o.m_randomGroups.GetCount(); ++i) {
    const BCRandomGroup* group = o.m_randomGroups.GetGroup(i);
    AddGroup(group->m_number, group->m_name);
  }
  // AddGroup has already selected the owner's group if it is in the list; only without a match is
  // the first one chosen.
  if (SendDlgItemMessage(IDC_RP_GROUP, CB_GETCURSEL) == CB_ERR) SendDlgItemMessage(IDC_RP_GROUP, CB_SETCURSEL, 0);
  LoadPage();
  return TRUE;
}

void BCRandomChatPrefsPage::LoadPage() { Check(IDC_RP_AVAILABLE, m_owner->m_randomAvailable != 0); }

void BCRandomChatPrefsPage::AddGroup(int number, const char* name) {
  const LRESULT item = SendDlgItemMessage(IDC_RP_GROUP, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(OrEmpty(name)));
  if (item < 0) return;
  SendDlgItemMessage(IDC_RP_GROUP, CB_SETITEMDATA, static_cast<WPARAM>(item), number);
  if (number == m_owner->m_randomGroupNumber) SendDlgItemMessage(IDC_RP_GROUP, CB_SETCURSEL, static_cast<WPARAM>(item));
}

void BCRandomChatPrefsPage::RemoveGroup(int number) {
  const auto count = static_cast<int>(SendDlgItemMessage(IDC_RP_GROUP, CB_GETCOUNT));
  for (int i = 0; i < count; ++i) {
    if (static_cast<int>(SendDlgItemMessage(IDC_RP_GROUP, CB_GETITEMDATA, static_cast<WPARAM>(i))) != number) continue;
    SendDlgItemMessage(IDC_RP_GROUP, CB_DELETESTRING, static_cast<WPARAM>(i));
    // Stops at the first match, as the deletion shifts the later indexes and makes count stale.
    return;
  }
}

// Deletes the record on return. Removing before adding keeps one entry per number. If the selected
// group goes away for good, nothing is selected and CommitPage stores kNoGroup.
LRESULT BCRandomChatPrefsPage::OnGroupChanged(WPARAM add, LPARAM lParam) {
  std::unique_ptr<BCRandomGroup> group(reinterpret_cast<BCRandomGroup*>(lParam));
  if (!group) return 0;
  RemoveGroup(group->m_number);
  if (add) AddGroup(group->m_number, group->m_name);
  return 0;
}

void BCRandomChatPrefsPage::OnFindPartner() { OpenRandomChatSearch(); }

// A name of blanks alone counts as empty: the user is told and the page answers 1 instead of 0.
LRESULT BCRandomChatPrefsPage::QueryPage() {
  if (!TextTrimmed(IDC_RP_NAME).IsEmpty()) return 0;
  Ask(IDS_RANDOM_NAME_EMPTY_TEXT, IDS_RANDOM_NAME_EMPTY_CAPTION, MB_OK | MB_ICONSTOP);
  return 1;
}

LRESULT BCRandomChatPrefsPage::CommitPage() {
  BCOwner& o = *m_owner;
  const auto item = static_cast<int>(SendDlgItemMessage(IDC_RP_GROUP, CB_GETCURSEL));
  const int group =
      item < 0 ? kNoGroup : static_cast<int>(SendDlgItemMessage(IDC_RP_GROUP, CB_GETITEMDATA, static_cast<WPARAM>(item)));
  o.m_randomAvailable = Checked(IDC_RP_AVAILABLE);
  o.m_randomGroupNumber = group;
  o.SetRandomChatName(Text(IDC_RP_NAME));
  o.SetRandomChatInfo(Text(IDC_RP_INFO));
  // The owner keeps the chosen group even when not available: with group 4 and the box clear, 4 is
  // stored but -1 is sent.
  RequestSetRandomGroup(o.m_randomAvailable ? group : kNoGroup);
  return 0;
}
