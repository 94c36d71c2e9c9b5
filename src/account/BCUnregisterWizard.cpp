/*
 * Removes a user in three steps: number and password, confirmation, then the removal itself. The
 * pages' CommitPage answers choose the next page, and entering the progress page makes
 * OnPageChanged hand it the number and password kept by the login page. The progress page then
 * either checks the password locally or, when m_network is set, sends a request and waits for
 * WM_UNREGISTER_REPLY. The current owner is removed through a posted message, because the wizard
 * closes along with him.
 */
#include "account/BCUnregisterWizard.h"

#include <cstdlib>

#include "account/BCAccountMessages.h"
#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCOwners.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/BCSharedIcons.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "platform/ctl/WinAnimate.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinSysColors.h"
#include "ui/BCDialogText.h"
#include "ui/BCSecretText.h"

namespace {

constexpr int kUnregisterIcon = 10;
constexpr int kPasswordLimit = 8;
// The highest number accepted when typed; it fits a DWORD, so the conversion after the check
// cannot overflow.
constexpr DWORD kHighestNumber = 2147483646;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

}  // namespace

// ---- number and password ------------------------------------------------------

BCUnregisterLoginPage::~BCUnregisterLoginPage() { WipeText(m_password); }

// With m_localUin set the owner is fixed and only his name is shown; otherwise a combo offers the
// owners and also accepts a typed number.
BOOL BCUnregisterLoginPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  Limit(IDC_UNREG_PASSWORD, kPasswordLimit);
  if (m_localUin) {
    BCOwner* owner = FindOwner(m_localUin);
    SetDlgItemText(IDC_UNREG_OWNER, owner ? owner->GetDisplayName() : "");
    SetDlgItemText(IDC_UNREG_FRAME, "Enter Password:");
    return TRUE;
  }
  Show(IDC_UNREG_OWNER, false);
  Show(IDC_UNREG_NUMBER, true);
  m_owners.SubclassDlgItem(IDC_UNREG_NUMBER, this);
  for (int i = 0; i < g_Owners.GetCount(); ++i) {
    auto* owner = static_cast<BCOwner*>(g_Owners.GetAt(i));
    int row = m_owners.AddString(owner->GetDisplayName());
    // The number travels with the row, so CommitPage need not look the owner up by his display
    // name.
    m_owners.SetItemData(row, owner->m_number);
  }
  for (int i = 0; i < m_owners.GetCount(); ++i)
    if (g_CurrentOwner && m_owners.GetItemData(i) == g_CurrentOwner->m_number) m_owners.SetCurSel(i);
  return TRUE;
}

LRESULT BCUnregisterLoginPage::CommitPage() {
  // The page can be committed again after coming back from the confirmation, so the earlier
  // password is wiped before the field is read anew.
  WipeText(m_password);
  m_password = TextTrimmedLeft(IDC_UNREG_PASSWORD);
  if (m_localUin) {
    m_number = m_localUin;
    return PAGE_UNREG_CONFIRM;
  }
  // A chosen row is taken while the combo still shows its name; anything
  // else typed is read as a number.
  CString typed = TextTrimmedLeft(IDC_UNREG_NUMBER);
  int row = m_owners.GetCurSel();
  if (row >= 0) {
    CString name;
    m_owners.GetLBText(row, name);
    // A row whose name was overwritten in the edit no longer matches, so typing 12345 over a
    // chosen name gives the number 12345 and not that row's.
    if (name == typed) {
      m_number = static_cast<DWORD>(m_owners.GetItemData(row));
      return PAGE_UNREG_CONFIRM;
    }
  }
  // Below 1001, above the limit or not a number: the user stays on this page, and m_number keeps
  // its old value.
  if (!CheckIntegerField(typed, "UIN", 1001, kHighestNumber, m_hWnd)) return PAGE_STAY;
  m_number = static_cast<DWORD>(std::strtoul(typed, nullptr, 10));
  return PAGE_UNREG_CONFIRM;
}

// ---- confirmation -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCUnregisterConfirmPage, BCAccountPage)
  ON_COMMAND(IDC_UNREG_YES, OnChoice)
  ON_COMMAND(IDC_UNREG_NO, OnChoice)
END_MESSAGE_MAP()

BOOL BCUnregisterConfirmPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  m_yes.SubclassDlgItem(IDC_UNREG_YES, this);
  m_no.SubclassDlgItem(IDC_UNREG_NO, this);
  m_warning.SubclassDlgItem(IDC_UNREG_WARNING, this);
  m_warning.SetColors(kRed, ::GetSysColor(COLOR_3DFACE));
  SetDlgItemText(IDC_UNREG_WARNING, ResourceText(m_localUin ? IDS_UNREG_LOCAL_WARNING : IDS_UNREG_NETWORK_WARNING));
  // No is chosen beforehand, so going on without reading leads back to the login page and removes
  // nothing.
  Check(IDC_UNREG_NO, true);
  OnChoice();
  return TRUE;
}

// The chosen answer turns white on red and the other goes back to black on the dialog colour. Both
// are redrawn, since both change. OnInitDialog calls this too, for the first colours.
void BCUnregisterConfirmPage::OnChoice() {
  bool remove = Checked(IDC_UNREG_YES);
  const COLORREF face = ::GetSysColor(COLOR_3DFACE);
  (remove ? m_yes : m_no).SetColors(kWhite, kRed);
  (remove ? m_no : m_yes).SetColors(kBlack, face);
  for (HWND radio : {m_yes.m_hWnd, m_no.m_hWnd}) ::InvalidateRect(radio, nullptr, TRUE);
}

// No returns to the login page. Yes still has to be confirmed in a message box whose default
// button is the second, No; declining there stays on this page.
LRESULT BCUnregisterConfirmPage::CommitPage() {
  if (!Checked(IDC_UNREG_YES)) return PAGE_UNREG_LOGIN;
  UINT text = m_localUin ? IDS_UNREG_CONFIRM_LOCAL : IDS_UNREG_CONFIRM_NETWORK;
  if (Ask(text, IDS_UNREG_CAPTION, MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2) == IDYES) return PAGE_UNREG_PROGRESS;
  return PAGE_UNREG_CONFIRM;
}

// ---- removal --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCUnregisterProgressPage, BCAccountPage)
  ON_MESSAGE(WM_UNREGISTER_REPLY, OnUnregisterReply)
  ON_MESSAGE(WM_REQUEST_FAILED, OnRequestFailed)
  ON_MESSAGE(WM_DEFERRED_REMOVE_OWNER, OnDeferredRemove)
  ON_COMMAND(IDC_UNREG_RETRY, OnRetry)
END_MESSAGE_MAP()

BCUnregisterProgressPage::~BCUnregisterProgressPage() {
  // Takes the page out of the pending requests, so a late reply is not sent to a page that is
  // gone.
  g_PendingRequests.Unregister(this);
  WipeText(m_password);
}

BOOL BCUnregisterProgressPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  SendDlgItemMessage(IDC_UNREG_ANIMATION, ACM_OPEN, 0, static_cast<LPARAM>(IDA_WAITING));
  return TRUE;
}

// Keeps its own copy of the number and password, so that Retry can repeat the removal without the
// login page.
void BCUnregisterProgressPage::StartRemoval(DWORD number, const CString& password) {
  m_number = number;
  WipeText(m_password);
  m_password = password;
  Remove();
}

// Runs for the first attempt and for each retry. Retry is disabled until Fail enables it again, so
// two attempts do not overlap.
void BCUnregisterProgressPage::Remove() {
  Enable(IDC_UNREG_RETRY, false);
  m_failed = 0;
  ::SendMessage(Wizard(), WM_PAGE_CAN_BACK, 0, 0);
  if (m_network) {
    SetDlgItemText(IDC_UNREG_STATUS, ResourceText(IDS_UNREG_NEGOTIATING));
    // When the request cannot be sent no reply will come, so the failure is shown at once and the
    // animation is not started.
    if (!RequestRemoveUser(m_number, m_password, this)) {
      Fail(IDS_SEND_NOT_CONNECTED);
      return;
    }
    Play(IDC_UNREG_ANIMATION);
    return;
  }
  // The local way needs no reply: the password is checked here and the outcome is known
  // immediately.
  if (!CheckOwnerPassword(m_number, m_password, 0)) {
    Fail(IDS_UNREG_WRONG_PASSWORD);
  } else if (g_CurrentOwner && m_number == g_CurrentOwner->m_number) {
    RemoveCurrentOwnerLater();
  } else {
    Succeed();
  }
}

// RemoveOwner closes this wizard when the current owner goes, so it must not run inside Remove or
// the reply handler, which still use the page. The posted message carries the number and runs
// after they have returned.
void BCUnregisterProgressPage::RemoveCurrentOwnerLater() { PostMessage(WM_DEFERRED_REMOVE_OWNER, m_number, 0); }

LRESULT BCUnregisterProgressPage::OnDeferredRemove(WPARAM uin, LPARAM) {
  // The owner's windows, this wizard among them, are closed with him.
  RemoveOwner(static_cast<DWORD>(uin));
  return 0;
}

// Turns a failed request into an unregister reply with the same code, so that OnUnregisterReply
// alone maps codes to texts.
LRESULT BCUnregisterProgressPage::OnRequestFailed(WPARAM code, LPARAM lParam) {
  PostMessage(WM_UNREGISTER_REPLY, code, lParam);
  return 0;
}

LRESULT BCUnregisterProgressPage::OnUnregisterReply(WPARAM result, LPARAM) {
  Stop(IDC_UNREG_ANIMATION);
  switch (static_cast<int>(result)) {
    case RESULT_OFFLINE:
    case RESULT_NO_SESSION: Fail(IDS_SEND_NOT_CONNECTED); break;
    case RESULT_TIMEOUT: Fail(IDS_UNREG_TIMEOUT_TEXT); break;
    case RESULT_CONNECTION_LOST: Fail(IDS_SEND_CONNECTION_LOST); break;
    case RESULT_DATABASE_ERROR: Fail(IDS_SEND_NO_DATABASE); break;
    case RESULT_DONE:
      // The request has succeeded by now; what is left is removing the owner here, by the posted
      // way if he is the current one.
      if (g_CurrentOwner && m_number == g_CurrentOwner->m_number)
        RemoveCurrentOwnerLater();
      else
        Succeed();
      break;
    // Any code not listed above is reported as a wrong password.
    default: Fail(IDS_UNREG_WRONG_PASSWORD); break;
  }
  return 0;
}

// Only for a number other than the current owner's, so the wizard stays open and can show the
// result and its final caption.
void BCUnregisterProgressPage::Succeed() {
  SetDlgItemText(IDC_UNREG_STATUS, ResourceText(IDS_UNREG_DONE));
  RemoveOwner(m_number);
  ::SendMessage(Wizard(), WM_WIZARD_CAPTION_DONE, 0, 0);
}

// m_failed is set before the wizard gets WM_PAGE_CAN_BACK; Remove clears it and sends the same
// message when an attempt starts.
void BCUnregisterProgressPage::Fail(UINT textId) {
  m_failed = 1;
  SetDlgItemText(IDC_UNREG_STATUS, ResourceText(textId));
  ::SendMessage(Wizard(), WM_PAGE_CAN_BACK, 0, 0);
  Enable(IDC_UNREG_RETRY, true);
}

void BCUnregisterProgressPage::OnRetry() { Remove(); }

// Drops the request still under way, so that its reply does not reach the page after the user has
// left the attempt.
LRESULT BCUnregisterProgressPage::PreviousPage() {
  Stop(IDC_UNREG_ANIMATION);
  g_PendingRequests.Unregister(this);
  return PAGE_UNREG_CONFIRM;
}

// ---- the wizard -----------------------------------------------------------------------

BCUnregisterWizard::BCUnregisterWizard(BCOwner* owner, DWORD localUin, CWnd* parent)
    : BCWizardDialog(owner, IDD_UNREGISTER_WIZARD, GetSharedIcon(kUnregisterIcon), 0, "RemoveUIN", 0, parent),
      m_localUin(localUin) {}

// All three pages are added before the first is shown, because OnPageChanged looks up two of them
// by id.
BOOL BCUnregisterWizard::OnInitDialog() {
  BCWizardDialog::OnInitDialog();
  BCContact* owner = GetContext();
  AddPage(PAGE_UNREG_PROGRESS, IDD_UNREG_PROGRESS, new BCUnregisterProgressPage(owner, m_localUin));
  AddPage(PAGE_UNREG_CONFIRM, IDD_UNREG_CONFIRM, new BCUnregisterConfirmPage(owner, m_localUin));
  AddPage(PAGE_UNREG_LOGIN, IDD_UNREG_LOGIN, new BCUnregisterLoginPage(owner, m_localUin));
  for (int id : {PAGE_UNREG_PROGRESS, PAGE_UNREG_CONFIRM, PAGE_UNREG_LOGIN}) NamePage(this, id);
  if (!m_localUin) SetWindowText("Unregister Existing User");
  ShowPage(PAGE_UNREG_LOGIN);
  return TRUE;
}

// Every entry into the progress page starts a new removal, with the values stored by the login
// page's latest commit. The casts rely on the page types paired with these ids in OnInitDialog.
void BCUnregisterWizard::OnPageChanged(int, int newPageId) {
  if (newPageId != PAGE_UNREG_PROGRESS) return;
  auto* login = static_cast<BCUnregisterLoginPage*>(FindPage(PAGE_UNREG_LOGIN));
  static_cast<BCUnregisterProgressPage*>(FindPage(PAGE_UNREG_PROGRESS))->StartRemoval(login->m_number, login->m_password);
}
