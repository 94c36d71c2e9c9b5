/*
 * Shows the version text, two pictures and a button that opens the web address in its own caption.
 * OnInitDialog loads the pictures and works out their places from the dialog's controls; OnPaint
 * only draws at those stored places, so it relies on that step having run.
 */
#include "ui/BCAboutDialog.h"

#include "core/BCController.h"
#include "core/BCSharedIcons.h"
#include "core/seams/BCDesktopSeam.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

#ifndef WM_QUERYNEWPALETTE
#define WM_QUERYNEWPALETTE 0x030F
#endif

namespace {
constexpr int kSecondPictureX = 5;
}  // namespace

BEGIN_MESSAGE_MAP(BCAboutDialog, BCDialog)
  ON_COMMAND(IDC_WEB, OnWeb)
  ON_COMMAND(IDOK, OnOKButton)
  ON_WM_PAINT()
  ON_MESSAGE(WM_QUERYNEWPALETTE, OnQueryNewPalette)
END_MESSAGE_MAP()

BCAboutDialog::BCAboutDialog(CWnd* parent)
    : BCDialog(g_CurrentOwner, IDD_ABOUT, GetSharedIcon(26), "About", 100, parent), m_version(g_VersionText) {}

// GetWindowRect answers in screen coordinates; mapping both corners, as two points, turns them
// into the client coordinates that drawing uses.
RECT BCAboutDialog::ChildRect(int id) const {
  RECT r{};
  ::GetWindowRect(::GetDlgItem(m_hWnd, id), &r);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

BOOL BCAboutDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  BOOL browser = HasBrowser();
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_WEB), browser);
  m_first.Load(m_hWnd, IDB_ABOUT_FIRST);
  m_second.Load(m_hWnd, IDB_ABOUT_SECOND);
  RECT band = ChildRect(IDC_ABOUT_PICTURES);
  RECT web = ChildRect(IDC_WEB);
  m_secondY = (band.top - m_second.m_height) / 2;
  m_firstX = web.left;
  // Centred in the gap between button and band: with web.bottom 60, band.top 200 and a height of
  // 100 this gives 60 + 40 / 2 = 80.
  m_firstY = web.bottom + (band.top - web.bottom - m_first.m_height) / 2;
  SetDlgItemText(IDC_VERSION, m_version);
  // The focus starts on a button that can be pressed.
  ::SetFocus(::GetDlgItem(m_hWnd, browser ? IDC_WEB : IDOK));
  // FALSE keeps the focus set above; TRUE would let the dialog manager choose.
  return FALSE;
}

void BCAboutDialog::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (m_second.m_palette) m_second.Draw(dc, kSecondPictureX, m_secondY, true);
  if (m_first.m_palette) m_first.Draw(dc, m_firstX, m_firstY, false);
  ::EndPaint(m_hWnd, &ps);
}

LRESULT BCAboutDialog::OnQueryNewPalette(WPARAM, LPARAM) {
  if (!m_first.m_palette) return Default();
  return m_first.Realize(m_hWnd);
}

void BCAboutDialog::OnWeb() {
  CString address;
  GetDlgItemText(IDC_WEB, address);
  OpenWebPage(address);
}

void BCAboutDialog::OnOKButton() { OnClose(); }
