/*
 * Lays out and limits the criteria fields of a directory search, one pane for each kind of search.
 * The derived panes only supply a template, field ids and text limits; the base does the work.
 * OnInitDialog records the controls' starting rectangles, and each later size message computes the
 * new widths from those, not from the current ones, so rounding or repeated resizing cannot make
 * them drift.
 */
#include "account/BCSearchPanes.h"

#include "platform/ctl/WinControls.h"
#include "resources/ids.h"

namespace {

constexpr int kEmailLimit = 60;
constexpr int kNameLimit = 20;
// Ten characters is just the length of 2147483646, the highest number the search accepts.
constexpr int kNumberLimit = 10;
constexpr DWORD kPaneHelp = 112;

int GroupOf(UINT templateId) {
  if (templateId == IDD_SEARCH_BY_EMAIL) return IDC_DIR_EMAIL_GROUP;
  if (templateId == IDD_SEARCH_BY_NAME) return IDC_DIR_NAME_GROUP;
  return IDC_DIR_NUMBER_GROUP;
}

}  // namespace

BEGIN_MESSAGE_MAP(BCSearchPane, BCDialogPage)
  ON_WM_SIZE()
END_MESSAGE_MAP()

BCSearchPane::BCSearchPane(UINT templateId, std::vector<int> fields, std::vector<int> limits, CWnd* parent)
    : BCDialogPage(nullptr, templateId, kPaneHelp, parent),
      m_fields(std::move(fields)),
      m_limits(std::move(limits)),
      m_group(GroupOf(templateId)) {}

BOOL BCSearchPane::OnInitDialog() {
  BCDialogPage::OnInitDialog();
  // m_limits runs parallel to m_fields, so a pane must give one limit for each field.
  for (std::size_t i = 0; i < m_fields.size(); ++i)
    SendDlgItemMessage(m_fields[i], EM_LIMITTEXT, static_cast<WPARAM>(m_limits[i]), 0);
  RECT client{};
  GetClientRect(&client);
  m_initialWidth = client.right;
  std::vector<int> ids = m_fields;
  // The group box goes last: m_initialRects then matches m_fields index by index, and back() is
  // the group's rectangle.
  ids.push_back(m_group);
  for (int id : ids) {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(m_hWnd, id), &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    m_initialRects.push_back(r);
  }
  return TRUE;
}

// Enter in a field asks the window for the search.
void BCSearchPane::OnOK() {
  // The base handler is not called; telling the parent is all that Enter does here.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_PAGE_ENTER, 0, 0);
}

// The id must be one of m_fields, since its position there picks the rectangle. With an initial
// width of 200 and a field from 10 to 190, a width of 260 grows it by 60 to 240, and the right
// margin stays 10.
void BCSearchPane::Stretch(int id, int width) {
  std::size_t index = 0;
  while (index < m_fields.size() && m_fields[index] != id) ++index;
  const RECT& r = m_initialRects[index];
  const int grown = width - m_initialWidth;
  ::SetWindowPos(::GetDlgItem(m_hWnd, id), nullptr, r.left, r.top, r.right - r.left + grown, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void BCSearchPane::OnSize(UINT, int cx, int) {
  // A size message can arrive before OnInitDialog has recorded the rectangles, and back() on the
  // empty vector would be undefined. Below the initial width the controls keep the size they have.
  if (m_initialRects.empty() || cx < m_initialWidth) return;
  for (int id : m_fields) Stretch(id, cx);
  const RECT& r = m_initialRects.back();
  ::SetWindowPos(::GetDlgItem(m_hWnd, m_group), nullptr, r.left, r.top, r.right - r.left + cx - m_initialWidth,
                 r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void BCSearchPane::EnableFields(BOOL enable) {
  for (int id : m_fields) ::EnableWindow(::GetDlgItem(m_hWnd, id), enable);
}

void BCSearchPane::ClearFields() {
  for (int id : m_fields) SetDlgItemText(id, "");
}

BCSearchByEmailPane::BCSearchByEmailPane(CWnd* parent)
    : BCSearchPane(IDD_SEARCH_BY_EMAIL, {IDC_DIR_EMAIL}, {kEmailLimit}, parent) {}

BCSearchByNamePane::BCSearchByNamePane(CWnd* parent)
    : BCSearchPane(IDD_SEARCH_BY_NAME, {IDC_DIR_NICK, IDC_DIR_FIRST, IDC_DIR_LAST},
                   {kNameLimit, kNameLimit, kNameLimit}, parent) {}

BCSearchByNumberPane::BCSearchByNumberPane(CWnd* parent)
    : BCSearchPane(IDD_SEARCH_BY_NUMBER, {IDC_DIR_NUMBER}, {kNumberLimit}, parent) {}
