/*
 * Builds the tabbed security window and saves it in two passes: the options and ignore pages are
 * first asked whether their entries hold, then the three list pages commit, and the options page
 * commits last. If that last page answers 0, the window disables its pages, plays its animation
 * and waits for WM_REQUEST_DONE. Messages that concern one list go through Relay to that list's
 * tab, found by its index in the Page enum.
 */
#include "account/BCSecurityDialog.h"

#include "account/BCDirectoryMessages.h"
#include "account/BCSecurityListPages.h"
#include "account/BCSecurityOptionsPage.h"
#include "core/BCContactList.h"
#include "core/BCDesktopStarts.h"
#include "core/BCRequests.h"
#include "core/BCSharedIcons.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "platform/ctl/WinAnimate.h"
#include "platform/afx/AfxString.h"
#include "resources/ids.h"

namespace {
constexpr int kSecurityIcon = 74;
}  // namespace

BEGIN_MESSAGE_MAP(BCSecurityDialog, BCTabDialog)
  ON_COMMAND(IDC_SECURITY_GUIDE, OnGuide)
  ON_MESSAGE(WM_REQUEST_DONE, OnRequestDone)
  ON_MESSAGE(WM_SECURITY_LIST_ADD, OnListAdd)
  ON_MESSAGE(WM_SECURITY_LIST_REMOVE, OnListRemove)
  ON_MESSAGE(WM_IGNORE_LIST_ADD_FOUND, OnIgnoreFound)
  ON_MESSAGE(WM_INVISIBLE_LIST_ADD_FOUND, OnInvisibleFound)
  ON_MESSAGE(WM_INVISIBLE_LIST_ADD_CONTACT, OnInvisibleContact)
  ON_MESSAGE(WM_VISIBLE_LIST_ADD_FOUND, OnVisibleFound)
  ON_MESSAGE(WM_VISIBLE_LIST_ADD_CONTACT, OnVisibleContact)
END_MESSAGE_MAP()

BCSecurityDialog::BCSecurityDialog(CWnd* parent)
    : BCTabDialog(g_CurrentOwner, IDD_SECURITY, GetSharedIcon(kSecurityIcon), "Security", 0, parent) {}

BCSecurityDialog::~BCSecurityDialog() = default;

BOOL BCSecurityDialog::OnInitDialog() {
  BCTabDialog::OnInitDialog();
  // The order is that of the Page enum, because GetPage looks a tab up by index: kIgnore is 1, so
  // the ignore list comes second.
  const struct {
    BCDialogPage* page;
    UINT templateId;
    const char* tab;
  } pages[] = {{new BCSecurityOptionsPage(m_context), IDD_SECURITY_OPTIONS, "Security"},
               {new BCIgnoreListPage(m_context), IDD_IGNORE_LIST, "Ignore List"},
               {new BCInvisibleListPage(m_context), IDD_INVISIBLE_LIST, "Invisible List"},
               {new BCVisibleListPage(m_context), IDD_VISIBLE_LIST, "Visible List"}};
  for (const auto& p : pages) {
    // Each page is known by its template's number among the dialog's children.
    BCDialogPage* page = p.page;
    if (AddPage(page, p.templateId, p.tab)) ::SetWindowLong(page->m_hWnd, GWLP_ID, static_cast<LONG>(p.templateId));
  }
  LayoutPages();
  CString caption;
  caption.Format("Security (Ignore/Spam, harrasment control) For: %s",
                 m_context ? m_context->GetDisplayName() : "");
  SetWindowText(caption);
  SendDlgItemMessage(IDC_SECURITY_ANIMATION, ACM_OPEN, 0, static_cast<LPARAM>(IDA_WAITING));
  return TRUE;
}

BCSecurityOptionsPage* BCSecurityDialog::OptionsPage() const {
  return dynamic_cast<BCSecurityOptionsPage*>(GetPage(kOptions));
}

void BCSecurityDialog::OnGuide() { OpenHelpTopic("About Security"); }

// Save: in this dialog a page answers 1 when its entries are valid.
void BCSecurityDialog::OnOK() {
  // A second Save while an answer is awaited would commit the pages again, so it is dropped.
  if (m_waiting) return;
  // No page is committed until both of these agree. The one that refuses is brought to the front,
  // unless it is already showing, so that the user sees what to correct.
  for (int page : {kOptions, kIgnore}) {
    BCDialogPage* p = GetPage(page);
    if (p && p->SendMessage(WM_PAGE_CAN_NEXT) == 0) {
      if (page != m_current) SelectPage(page);
      return;
    }
  }
  for (int page : {kIgnore, kInvisible, kVisible})
    if (BCDialogPage* p = GetPage(page)) p->SendMessage(WM_PAGE_NEXT);
  // The handle is kept in a local because the dialog may be destroyed while the options page
  // commits; its members must not be touched after that.
  HWND self = m_hWnd;
  BCDialogPage* options = GetPage(kOptions);
  const LRESULT answer = options ? options->SendMessage(WM_PAGE_NEXT) : 1;
  if (!::IsWindow(self)) return;
  // A nonzero answer means nothing is pending, and a missing options page counts as 1, so Done
  // appears at once.
  if (answer != 0) {
    ShowDone();
    return;
  }
  m_waiting = 1;
  EnableAll(FALSE);
  // The repeat count of -1 loops the clip, from frame 0 to the last (0xFFFF), until ACM_STOP.
  SendDlgItemMessage(IDC_SECURITY_ANIMATION, ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, 0xFFFF));
}

// A request that ends while no save is waiting changes nothing here.
LRESULT BCSecurityDialog::OnRequestDone(WPARAM, LPARAM) {
  if (!m_waiting) return 0;
  m_waiting = 0;
  SendDlgItemMessage(IDC_SECURITY_ANIMATION, ACM_STOP, 0, 0);
  EnableAll(TRUE);
  ShowDone();
  return 0;
}

void BCSecurityDialog::ShowDone() { SetDlgItemText(IDCANCEL, "Done"); }

// Cancel is not among the windows switched, so it stays usable during the wait.
void BCSecurityDialog::EnableAll(BOOL enable) {
  for (int i = 0; i < GetPageCount(); ++i)
    if (BCDialogPage* page = GetPage(i)) ::EnableWindow(page->m_hWnd, enable);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), enable);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_TAB), enable);
}

// Answers 0 when the page or its window does not exist.
LRESULT BCSecurityDialog::Relay(int page, UINT message, WPARAM wParam, LPARAM lParam) {
  BCDialogPage* p = GetPage(page);
  return p && p->m_hWnd ? p->SendMessage(message, wParam, lParam) : 0;
}

#define ZEL_SECURITY_RELAY(name, page, message) \
  LRESULT BCSecurityDialog::name(WPARAM wParam, LPARAM lParam) { return Relay(page, message, wParam, lParam); }
ZEL_SECURITY_RELAY(OnListAdd, kIgnore, WM_SECURITY_LIST_ADD)
ZEL_SECURITY_RELAY(OnListRemove, kIgnore, WM_SECURITY_LIST_REMOVE)
ZEL_SECURITY_RELAY(OnIgnoreFound, kIgnore, WM_IGNORE_LIST_ADD_FOUND)
ZEL_SECURITY_RELAY(OnInvisibleFound, kInvisible, WM_INVISIBLE_LIST_ADD_FOUND)
ZEL_SECURITY_RELAY(OnInvisibleContact, kInvisible, WM_INVISIBLE_LIST_ADD_CONTACT)
ZEL_SECURITY_RELAY(OnVisibleFound, kVisible, WM_VISIBLE_LIST_ADD_FOUND)
ZEL_SECURITY_RELAY(OnVisibleContact, kVisible, WM_VISIBLE_LIST_ADD_CONTACT)
#undef ZEL_SECURITY_RELAY
