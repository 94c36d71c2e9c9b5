/*
 * Shows tips from a text file, one line each, and stores in the owner where to go on next time.
 * The constructor opens the file and reads a tip before any window exists; if that fails, m_tip
 * holds an explanation and the file is not left open. OnInitDialog uses that open state to decide
 * whether the next button works. OnNext fetches further tips through NextTip, and both OK and the
 * close box end in CloseAndSave.
 */
#include "ui/BCTipsDialog.h"

#include <cstring>

#include "core/BCController.h"
#include "data/BCControllerState.h"
#include "core/BCOwnerWindowSteps.h"
#include "core/BCSharedIcons.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "platform/ctl/WinControls.h"
#include "platform/gdi/WinGdi.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {
constexpr int kFirstPictureY = 4;
constexpr int kSecondPictureY = 63;
}  // namespace

BEGIN_MESSAGE_MAP(BCTipsDialog, BCDialog)
  ON_COMMAND(IDC_TIP_NEXT, OnNext)
  ON_WM_CLOSE()
  ON_WM_PAINT()
  ON_MESSAGE(WM_CTLCOLORSTATIC, OnCtlColor)
END_MESSAGE_MAP()

BCTipsDialog::BCTipsDialog(CWnd* parent)
    : BCDialog(g_CurrentOwner, IDD_TIPS, GetSharedIcon(26), "Tips", 104, parent) {
  char path[260];
  if (!GetNetTipsFile(path, sizeof path) || !*path) {
    m_tip = ResourceText(IDS_TIPS_NO_FILE);
    return;
  }
  try {
    m_file.Open(path, TAG_READ);
  } catch (const ZCException&) {
    m_tip = ResourceText(IDS_TIPS_NO_FILE);
    return;
  }
  BCOwner* owner = Owner();
  // Goes on from the stored position, or from the start without an owner. If the seek fails, the
  // stored position is reset to 0 so that the next dialog begins at the start.
  if (!m_file.Seek(owner ? owner->m_tipPosition : 0)) {
    m_tip = ResourceText(IDS_TIPS_FILE_UNREADABLE);
    if (owner) owner->SaveTipPosition(0);
    m_file.Close();
    return;
  }
  if (!NextTip()) m_file.Close();
}

BCTipsDialog::~BCTipsDialog() { m_file.Close(); }

// The constructor passes g_CurrentOwner as the context, which this cast relies on. The result can
// be null, so callers test it.
BCOwner* BCTipsDialog::Owner() const { return static_cast<BCOwner*>(m_context); }

void BCTipsDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_TIP_TEXT, m_tip);
  DDX_Check(dx, IDC_TIP_STARTUP, m_showAtStartup);
}

int BCTipsDialog::ReadLine() {
  char line[kLineSize];
  if (!m_file.GetLine(line, sizeof line)) return 0;
  // Cuts at the first CR or LF, so a line ending in either or both leaves just the tip.
  line[std::strcspn(line, "\r\n")] = '\0';
  m_tip = line;
  return 1;
}

// Reads the line at the current position and, when there is none, goes back to the start once. In
// a file of three tips, the call after the third shows the first again. The position saved is the
// one behind the line shown, so a later dialog starts with the following tip. Answers 0, with an
// error text in m_tip, when the restarted file gives no line either or reading throws.
int BCTipsDialog::NextTip() {
  BCOwner* owner = Owner();
  try {
    if (ReadLine()) {
      if (owner) owner->SaveTipPosition(m_file.Tell());
      return 1;
    }
    if (owner) owner->SaveTipPosition(0);
    if (m_file.Seek(0) && ReadLine()) {
      if (owner) owner->SaveTipPosition(m_file.Tell());
      return 1;
    }
  } catch (const ZCException&) {
    // An unreadable line: the next tips start from the beginning.
    if (owner) owner->SaveTipPosition(0);
  }
  m_tip = ResourceText(IDS_TIPS_FILE_UNREADABLE);
  return 0;
}

BOOL BCTipsDialog::OnInitDialog() {
  BOOL answer = BCDialog::OnInitDialog();
  BCOwner* owner = Owner();
  m_showAtStartup = owner && owner->m_tipStartup ? 1 : 0;
  if (!m_file.IsOpen()) ::EnableWindow(::GetDlgItem(m_hWnd, IDC_TIP_NEXT), FALSE);
  // m_showAtStartup was set after the base initialisation, so it has to be sent to the check box
  // here.
  UpdateData(FALSE);
  m_first.Load(m_hWnd, IDB_ABOUT_FIRST);
  m_second.Load(m_hWnd, IDB_TIPS_PICTURE);
  RECT client;
  GetClientRect(&client);
  // Centres each picture: a client width of 300 and a picture width of 200 give x = 50.
  m_firstX = (client.right - m_first.m_width) / 2;
  m_secondX = (client.right - m_second.m_width) / 2;
  return answer;
}

void BCTipsDialog::OnNext() {
  if (!NextTip()) ::EnableWindow(::GetDlgItem(m_hWnd, IDC_TIP_NEXT), FALSE);
  UpdateData(FALSE);
}

void BCTipsDialog::CloseAndSave() {
  BCOwner* owner = Owner();
  // Asks the control directly, because the member still has the value of the last transfer.
  m_showAtStartup = IsDlgButtonChecked(IDC_TIP_STARTUP) ? 1 : 0;
  if (owner) owner->SaveTipStartup(m_showAtStartup);
  if (m_windowName) SavePlacement();
  CloseOwnerWindowAndSave(owner, this);
  m_file.Close();
}

void BCTipsDialog::OnOK() { CloseAndSave(); }

void BCTipsDialog::OnClose() { CloseAndSave(); }

void BCTipsDialog::OnPaint() {
  CPaintDC paint(this);
  HDC dc = paint.m_hDC;
  if (m_first.m_palette) m_first.Draw(dc, m_firstX, kFirstPictureY, true);
  if (m_second.m_palette) m_second.Draw(dc, m_secondX, kSecondPictureY, false);
  RECT area;
  ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_TIP_AREA), &area);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
  paint.FillSolidRect(&area, RGB(255, 255, 255));
  int textLeft = area.left;
  CBitmap bulb;
  if (bulb.LoadBitmap(IDB_TIP)) {
    BITMAP bm{};
    bulb.GetBitmap(&bm);
    CDC memory;
    memory.CreateCompatibleDC(&paint);
    CBitmap* old = memory.SelectObject(&bulb);
    ::BitBlt(dc, area.left, area.top, bm.bmWidth, bm.bmHeight, memory.m_hDC, 0, 0, SRCCOPY);
    // The bitmap has to be out of the memory DC before either is destroyed at the end of this
    // block.
    memory.SelectObject(old);
    textLeft += bm.bmWidth + 4;
  }
  RECT text{textLeft, area.top, area.right, area.bottom};
  paint.SetBkMode(TRANSPARENT);
  HGDIOBJ oldFont = paint.SelectObject(reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
  CString heading = ResourceText(IDS_TIPS_HEADING);
  ::DrawText(dc, heading, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  paint.SelectObject(oldFont);
}

LRESULT BCTipsDialog::OnCtlColor(WPARAM dc, LPARAM control) {
  // Gives the tip text the same white as the area filled in OnPaint: the background colour applies
  // behind the characters, the returned brush to the rest of the control.
  if (::GetDlgCtrlID(reinterpret_cast<HWND>(control)) == IDC_TIP_TEXT) {
    ::SetBkColor(reinterpret_cast<HDC>(dc), RGB(255, 255, 255));
    return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
  }
  return Default();
}
