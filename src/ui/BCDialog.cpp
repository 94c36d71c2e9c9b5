/*
 * Carries a dialog window from creation to deletion, with m_modal choosing the path. OnClose ends
 * a modal dialog at once; a modeless one saves its position and goes by way of CloseUserWindow or
 * a posted WM_CLOSE_DIALOG to OnCloseRequest, where CanClose may put the closing off.
 * DestroyWindow then leads to PostNcDestroy, which deletes the modeless object, so such an object
 * must come from new.
 */
#include "ui/BCDialog.h"

#include <cstring>

#include "core/BCContactList.h"
#include "core/BCSharedIcons.h"
#include "data/BCContact.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "platform/shell/WinShell.h"
#include "platform/wm/WinWindowManager.h"
#include "ui/BCMenuHelp.h"

char g_HelpFilePath[260] = "";

namespace {

// The usage statistics count this as a window of the program's own.
constexpr int kStatsWindowType = 2;

// The caller owns the copy; BCDialog's destructor releases it with delete[], which must match the
// new[] here.
char* CopyName(const char* name) {
  if (!name) return nullptr;
  size_t n = std::strlen(name) + 1;
  char* copy = new char[n];
  std::memcpy(copy, name, n);
  return copy;
}

}  // namespace

BEGIN_MESSAGE_MAP(BCDialog, CDialog)
  ON_WM_CREATE()
  ON_WM_INITMENU()
  ON_WM_ACTIVATE()
  ON_WM_HELPINFO()
  ON_WM_CLOSE()
  ON_MESSAGE(WM_CLOSE_DIALOG, OnCloseRequest)
END_MESSAGE_MAP()

BCDialog::BCDialog(BCContact* context, UINT dialogId, HICON icon, const char* windowName, DWORD helpId,
                   CWnd* parent)
    : CDialog(dialogId, parent), m_icon(icon ? icon : GetSharedIcon(ICON_MAIN)), m_helpId(helpId), m_windowName(CopyName(windowName)),
      m_context(context) {}

BCDialog::~BCDialog() {
  delete[] m_windowName;
  StatsWindowClosed(this);
}

INT_PTR BCDialog::DoModal() {
  // Set before the base class makes the window, because OnCreate and OnInitDialog already read it
  // while DoModal runs.
  m_modal = 1;
  return CDialog::DoModal();
}

BOOL BCDialog::CreateModeless(UINT templateId) {
  m_modal = 0;
  return CDialog::Create(templateId, nullptr);
}

BOOL BCDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_icon) {
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
  }
  // CreateModeless has cleared m_modal by now, so only modeless dialogs with a name move to their
  // stored position.
  if (!m_modal && m_windowName) RestorePlacement();
  return TRUE;
}

void BCDialog::DoDataExchange(CDataExchange*) {}

BOOL BCDialog::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && m_hWnd &&
      (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
    // Builds the WM_HELP message by hand and sends it to the dialog, so that F1 on a child control
    // reaches the dialog's own OnHelpInfo. TRUE then keeps the key from being dispatched to the
    // control as well.
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = ::GetDlgCtrlID(msg->hwnd);
    info.hItemHandle = reinterpret_cast<HANDLE>(msg->hwnd);
    ::GetCursorPos(&info.MousePos);
    SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

int BCDialog::CanClose() { return 1; }

void BCDialog::SavePlacement() {
  if (!m_windowName || !m_hWnd) return;
  RECT r{};
  GetWindowRect(&r);
  // Top 100 and left 200 give 6553800. The mask keeps the sign bits of a negative left edge from
  // overwriting the top half.
  DWORD value = (static_cast<DWORD>(r.top) << 16) | (static_cast<DWORD>(r.left) & 0xFFFF);
  RegWriteDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Windows", m_windowName, value);
}

int BCDialog::RestorePlacement() {
  DWORD value = 0;
  if (!m_windowName || !RegReadDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Windows", m_windowName, &value))
    return 1;
  // Both halves unsigned: a left edge stored negative reads back beyond the
  // screen and leaves the window where its template puts it.
  int x = static_cast<int>(value & 0xFFFF);
  // A left edge of -8 was stored as 0xFFF8 and comes back as 65528, which fails the width test
  // below, so the window is not moved.
  int y = static_cast<int>(value >> 16);
  if (x < GetSystemMetrics(SM_CXSCREEN) && y < GetSystemMetrics(SM_CYSCREEN))
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 1;
}

void BCDialog::SetContext(BCContact* record) { m_context = record; }

int BCDialog::OnCreate(LPCREATESTRUCT cs) {
  int result = CDialog::OnCreate(cs);
  if (m_modal) ::SetWindowLong(m_hWnd, GWL_STYLE, ::GetWindowLong(m_hWnd, GWL_STYLE) & ~WS_MINIMIZEBOX);
  return result;
}

void BCDialog::OnInitMenu(CMenu* menu) {
  CDialog::OnInitMenu(menu);
  if (menu && (::GetWindowLong(m_hWnd, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME)) {
    menu->EnableMenuItem(SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
    menu->EnableMenuItem(SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
  }
}

void BCDialog::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  // A minimized window counts as closed for the statistics; activating it unminimized counts it as
  // open again.
  if (minimized) StatsWindowClosed(this);
  else StatsWindowOpened(this, kStatsWindowType);
  CDialog::OnActivate(state, other, minimized);
}

BOOL BCDialog::OnHelpInfo(HELPINFO* info) {
  DWORD topic = m_helpId;
  // For a menu item iCtrlId holds the command; when GetMenuHelpId gives 0 for it, the dialog's own
  // topic stays.
  if (info && info->iContextType == HELPINFO_MENUITEM) {
    DWORD command = GetMenuHelpId(static_cast<UINT>(info->iCtrlId));
    if (command) topic = command;
  }
  ShowHelpTopic(m_hWnd, topic);
  return TRUE;
}

void BCDialog::OnCancel() {
  // Through the message, so that a derived dialog's own close runs too.
  if (m_modal) SendMessage(WM_CLOSE);
  else PostMessage(WM_CLOSE);
}

void BCDialog::OnClose() {
  if (m_modal) {
    EndDialog(0);
    return;
  }
  // The position has to be read here, while the window still exists.
  if (m_windowName) SavePlacement();
  // The registry drops the entry and sends the close request. A window
  // without a record has no registry to go through, and one that is
  // closing has left its registry already: each asks itself.
  if (m_context && !m_closing) CloseUserWindow(m_context, this);
  else PostMessage(WM_CLOSE_DIALOG);
}

LRESULT BCDialog::OnCloseRequest(WPARAM, LPARAM) {
  // A refusal by CanClose sets m_closing, and the next request then skips the question and closes
  // the window. So a page whose sub-dialog is still open delays the first request only, and a
  // second one must follow once the sub-dialog has gone.
  if (!m_closing && !CanClose()) {
    m_closing = 1;
    return 0;
  }
  if (m_modal) EndDialog(0);
  else DestroyWindow();
  return 0;
}

void BCDialog::PostNcDestroy() {
  CDialog::PostNcDestroy();
  // Unregistering comes before the delete, so that g_PendingRequests is not left with a pointer to
  // a dead object. Nothing may touch a member after the delete.
  g_PendingRequests.Unregister(this);
  if (!m_modal) delete this;
}

void SetWindowContext(CWnd* window, BCContact* record) {
  if (auto* dialog = dynamic_cast<BCDialog*>(window)) dialog->SetContext(record);
}

void ShowHelpTopic(HWND window, DWORD topic) { ::WinHelp(window, g_HelpFilePath, HELP_CONTEXT, topic); }
