/*
 * Adapts standard edits and a static through pre-translated keys and reflected messages. The
 * Ctrl+Enter edits share one helper, which runs before the base class sees the key. The coloured
 * controls answer the reflected colour message with a brush they own, while the rename edit
 * borrows the shared brush and font.
 */
#include "ui/BCSmallEdits.h"

#include "platform/dlg/WinDialogs.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/wm/WinWindowManager.h"
#include "ui/BCSharedGdi.h"

namespace {

// Ctrl+Enter (either Ctrl key) in the edit: the sibling button gets the
// focus and its command is posted to the parent; true when it was that key.
bool PressButtonOnCtrlEnter(HWND edit, UINT buttonId, const MSG* msg) {
  // GetKeyState sets the high bit of its short result while the key is down, so a result of zero
  // or more means that Ctrl is up.
  if (msg->hwnd != edit || msg->message != WM_KEYDOWN || msg->wParam != VK_RETURN || GetKeyState(VK_CONTROL) >= 0)
    return false;
  HWND parent = ::GetParent(edit);
  HWND button = ::GetDlgItem(parent, static_cast<int>(buttonId));
  // Without such a button the focus stays put, but the command is still posted, with a null
  // handle.
  if (button) ::SetFocus(button);
  ::PostMessage(parent, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return true;
}

}  // namespace

// ---- BCSendEdit -------------------------------------------------------------

BCSendEdit::BCSendEdit() = default;
BCSendEdit::~BCSendEdit() = default;

BOOL BCSendEdit::PreTranslateMessage(MSG* msg) {
  return PressButtonOnCtrlEnter(m_hWnd, m_buttonId, msg) || CEdit::PreTranslateMessage(msg);
}

// ---- BCColorEdit ------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCColorEdit, CEdit)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

void BCColorEdit::SetBackgroundColor(COLORREF color) {
  m_background = color;
  // The old brush must go first, because a CBrush can hold only one handle at a time.
  m_brush.DeleteObject();
  m_brush.CreateSolidBrush(color);
}

HBRUSH BCColorEdit::CtlColor(CDC* dc, UINT) {
  dc->SetBkColor(m_background);
  return m_brush;
}

// ---- BCTabEdit --------------------------------------------------------------

BOOL BCTabEdit::PreTranslateMessage(MSG* msg) {
  return PressButtonOnCtrlEnter(m_hWnd, m_buttonId, msg) || BCColorEdit::PreTranslateMessage(msg);
}

// ---- BCColorStatic ----------------------------------------------------------

BEGIN_MESSAGE_MAP(BCColorStatic, CStatic)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

BCColorStatic::BCColorStatic() = default;
BCColorStatic::~BCColorStatic() { delete m_brush; }

void BCColorStatic::SetColors(COLORREF text, COLORREF background) {
  m_text = text;
  m_background = background;
  delete m_brush;
  m_brush = new CBrush(background);
}

HBRUSH BCColorStatic::CtlColor(CDC* dc, UINT) {
  if (!m_brush) return nullptr;
  dc->SetTextColor(m_text);
  dc->SetBkColor(m_background);
  return *m_brush;
}

// ---- BCRenameEdit -----------------------------------------------------------

BEGIN_MESSAGE_MAP(BCRenameEdit, CEdit)
  ON_WM_CREATE()
  ON_MESSAGE(WM_SHOWWINDOW, OnShowWindow)
  ON_WM_CTLCOLOR_REFLECT()
  ON_MESSAGE(WM_KEYDOWN, OnKeyDown)
  ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCode)
END_MESSAGE_MAP()

int BCRenameEdit::OnCreate(LPCREATESTRUCT) {
  // The edit's own creation has to finish before it can take the font and the limit.
  if (Default() == -1) return -1;
  if (CFont* font = GetNormalFont())
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(*font)), TRUE);
  SendMessage(EM_LIMITTEXT, kRenameLimit, 0);
  return 0;
}

LRESULT BCRenameEdit::OnShowWindow(WPARAM show, LPARAM) {
  if (show) {
    // From 0 to -1 selects the whole text, so typing replaces the old name.
    SetSel(0, -1);
    SendMessage(EM_SCROLLCARET, 0, 0);
  }
  return Default();
}

HBRUSH BCRenameEdit::CtlColor(CDC* dc, UINT) {
  dc->SetBkColor(GetSysColor(COLOR_BTNFACE));
  CBrush* brush = GetSharedBrush();
  // A null brush leaves the colouring to the parent.
  return brush ? static_cast<HBRUSH>(*brush) : nullptr;
}

LRESULT BCRenameEdit::OnKeyDown(WPARAM key, LPARAM) {
  if (key == VK_RETURN) {
    ::SetFocus(::GetParent(m_hWnd));
    return 0;
  }
  return Default();
}

// Without this flag a dialog's keyboard handling could take Enter before OnKeyDown sees it.
LRESULT BCRenameEdit::OnGetDlgCode(WPARAM, LPARAM) { return Default() | DLGC_WANTALLKEYS; }
