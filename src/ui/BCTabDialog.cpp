/*
 * Keeps a list of page windows in step with the tabs of one tab control, so that an index means
 * the same page in both. Pages are added first and then laid out, since LayoutPages places just
 * the pages present at that moment. From then on m_current is the index of the visible page, and
 * SelectPage and OnSelChange update it after swapping the windows.
 */
#include "ui/BCTabDialog.h"

#include <vector>

#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"

BEGIN_MESSAGE_MAP(BCTabDialog, BCDialog)
  ON_NOTIFY(TCN_SELCHANGE, IDC_TAB, OnSelChange)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

BCTabDialog::BCTabDialog(BCContact* context, UINT dialogId, HICON icon, const char* windowName, DWORD helpId,
                         CWnd* parent)
    : BCDialog(context, dialogId, icon, windowName, helpId, parent) {}

BCTabDialog::~BCTabDialog() {
  for (int i = 0; i < m_pages.GetCount(); ++i) delete GetPage(i);
}

void BCTabDialog::DoDataExchange(CDataExchange* dx) {
  BCDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_TAB, m_tab);
}

BCDialogPage* BCTabDialog::GetPage(int n) const {
  return n >= 0 && n < m_pages.GetCount() ? static_cast<BCDialogPage*>(m_pages[n]) : nullptr;
}

int BCTabDialog::CanClose() {
  for (int i = 0; i < m_pages.GetCount(); ++i)
    if (!GetPage(i)->CanClose()) return 0;
  return 1;
}

BOOL BCTabDialog::AddPage(BCDialogPage* page, UINT templateId, const char* caption) {
  if (!page->CreatePage(templateId, this)) {
    delete page;
    return FALSE;
  }
  // The count before Add is the new page's index, which keeps tab and page numbers equal: the
  // third page gets tab 2.
  m_tab.InsertItem(m_pages.GetCount(), caption);
  m_pages.Add(page);
  return TRUE;
}

void PlacePagesInTabArea(HWND dialog, CTabCtrl& tab, CWnd* const* pages, int count) {
  RECT area{};
  tab.GetWindowRect(&area);
  tab.AdjustRect(FALSE, &area);
  POINT corner{area.left, area.top};
  ::ScreenToClient(dialog, &corner);
  int width = area.right - area.left, height = area.bottom - area.top;
  // SetWindowPos puts a window beneath the one it is given, so the pages are inserted after the
  // tab control's upper neighbour, or at the top when it has none.
  HWND before = ::GetWindow(tab.m_hWnd, GW_HWNDPREV);
  CWnd* after = before ? CWnd::FromHandle(before) : const_cast<CWnd*>(&CWnd::wndTop);
  for (int i = 0; i < count; ++i)
    if (pages[i]) pages[i]->SetWindowPos(after, corner.x + 1, corner.y, width, height, SWP_NOACTIVATE);
}

void BCTabDialog::LayoutPages() {
  std::vector<CWnd*> pages;
  for (int i = 0; i < m_pages.GetCount(); ++i) pages.push_back(GetPage(i));
  PlacePagesInTabArea(m_hWnd, m_tab, pages.data(), static_cast<int>(pages.size()));
  m_current = 0;
  if (BCDialogPage* first = GetPage(0)) first->ShowWindow(SW_SHOW);
}

void BCTabDialog::SelectPage(int n) {
  BCDialogPage* page = GetPage(n);
  if (!page) return;
  m_tab.SetCurSel(n);
  page->ShowWindow(SW_SHOW);
  if (BCDialogPage* old = GetPage(m_current)) old->ShowWindow(SW_HIDE);
  m_current = n;
}

void BCTabDialog::OnSelChange(NMHDR*, LRESULT* result) {
  int n = m_tab.GetCurSel();
  BCDialogPage* page = GetPage(n);
  // Without the second test the page would be shown and then hidden again as the old one.
  if (page && n != m_current) {
    page->ShowWindow(SW_SHOW);
    if (BCDialogPage* old = GetPage(m_current)) old->ShowWindow(SW_HIDE);
    m_current = n;
  }
  *result = 0;
}

BOOL BCTabDialog::AcceptPages() {
  for (int i = 0; i < m_pages.GetCount(); ++i) {
    // A page answers 0 when its entries are valid. Checking them all before the second loop
    // ensures that a refusal by a later page leaves the earlier ones unwritten.
    if (GetPage(i)->SendMessage(WM_PAGE_CAN_NEXT) == 0) continue;
    if (i != m_current) SelectPage(i);
    return FALSE;
  }
  for (int i = 0; i < m_pages.GetCount(); ++i) GetPage(i)->SendMessage(WM_PAGE_NEXT);
  SavePlacement();
  if (m_modal) EndDialog(IDOK);
  else OnClose();
  return TRUE;
}

BOOL BCTabDialog::OnHelpInfo(HELPINFO* info) {
  if (BCDialogPage* page = GetPage(m_current))
    return static_cast<BOOL>(page->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(info)));
  return BCDialog::OnHelpInfo(info);
}
