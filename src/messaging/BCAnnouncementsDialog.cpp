/*
 * Shows copies of the owner's server messages one at a time and paints a column of clickable icons
 * beside them. The constructor copies the messages and picks the display time, OnInitDialog loads
 * the images and measures the icon positions, and ShowCurrent fills the controls from m_index
 * after each move. One timer drives both the countdown and the hover tracking. m_start holds the
 * start second or kKeptOpen, which stops the countdown for good; m_hovered and m_pressed together
 * decide how DrawLinks paints the column and which topic a release opens.
 */
#include "messaging/BCAnnouncementsDialog.h"

#include <cstdio>
#include <string>

#include "core/BCDesktopStarts.h"
#include "core/BCSharedIcons.h"
#include "core/seams/BCDesktopSeam.h"
#include "data/BCArrayDeleters.h"
#include "data/BCControllerState.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "data/BCTime.h"
#include "data/BCUtil.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinImages.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/shell/ShellOpen.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr int kDefaultIcon = 26;
constexpr DWORD kAnnouncementsHelp = 39;
constexpr COLORREF kLinkColor = RGB(0, 0, 255);
constexpr COLORREF kMaskColor = RGB(255, 0, 255);
// The link column, in pixels at 96 dpi: icons 32 square at x 35, pressed
// ones 3 to the right and 2 down, the hover frame round them.
constexpr int kIconX = 35;
constexpr int kIconSize = 32;
constexpr int kPressedDx = 3;
constexpr int kPressedDy = 2;
constexpr int kFrameX = 34;
constexpr int kPressedFrameX = 36;
constexpr int kLabelMiddleOffset = 11;
constexpr int kLogoBottomGap = 2;
constexpr int kLogoWidth = 34;
constexpr int kBackgroundWidth = 70;

// The index into this table is the link number used throughout: it also selects the entry in
// kLinkIcons, kLinkTopics, m_labels and m_linkY, so a reordering must touch them all.
const int kLabelIds[kAnnouncementLinks] = {IDC_ANNOUNCE_LABEL_FIRST, IDC_ANNOUNCE_LABEL_SECOND,
                                           IDC_ANNOUNCE_LABEL_THIRD, IDC_ANNOUNCE_LABEL_FOURTH,
                                           IDC_ANNOUNCE_LABEL_FIFTH};
// The icon of each link, in label order.
const int kLinkIcons[kAnnouncementLinks] = {2, 0, 3, 1, 4};
// The help topics the links open.
const char* const kLinkTopics[kAnnouncementLinks] = {"Kestrovan Homepage", "Whats New", "Main Page", "Whitepages",
                                                    "Help"};

int Now() { return BCTime().GetSeconds(); }
int Px(int at96) { return platform::ScaleToDpiStep(at96); }

const char* Field(const char* text) { return text ? text : ""; }

}  // namespace

BEGIN_MESSAGE_MAP(BCAnnouncementsDialog, BCDialog)
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
  ON_MESSAGE(WM_CTLCOLORSTATIC, OnCtlColorStatic)
  ON_COMMAND(IDC_ANNOUNCE_PREVIOUS, OnPrevious)
  ON_COMMAND(IDC_ANNOUNCE_NEXT, OnNext)
  ON_COMMAND(IDC_ANNOUNCE_LINK, OnOpenLink)
END_MESSAGE_MAP()

BCAnnouncementsDialog::BCAnnouncementsDialog(int autoClose, int icon, CWnd* parent)
    : BCDialog(g_CurrentOwner, IDD_ANNOUNCEMENTS, GetSharedIcon(icon < 0 ? kDefaultIcon : icon), "posMOTD",
               kAnnouncementsHelp, parent),
      m_autoClose(autoClose) {
  BCOwner* owner = g_CurrentOwner;
  if (owner) {
    // Equal versions mean these messages were shown before, so the short time applies. Otherwise
    // the version is recorded and saved at once, and the next opening is the short one.
    if (owner->m_serverMsgVersion == owner->m_serverMsgShown) {
      m_displaySeconds = kAnnouncementsShortSeconds;
    } else {
      owner->m_serverMsgShown = owner->m_serverMsgVersion;
      owner->SaveServerMessages();
    }
    for (int i = 0; i < owner->m_serverMessages.GetCount(); ++i)
      if (auto* message = static_cast<BCPredefinedMessage*>(owner->m_serverMessages.GetAt(i)))
        m_messages.Add(new BCPredefinedMessage(*message));
  }
  // Starts at the last message, so Previous walks towards index 0. With three messages it is 2,
  // with none -1, which ShowCurrent treats as nothing to show.
  m_index = m_messages.GetCount() - 1;
  // Without auto-close m_start keeps its initial kKeptOpen.
  if (m_autoClose) m_start = Now();
}

BCAnnouncementsDialog::~BCAnnouncementsDialog() { DeleteAnnouncements(&m_messages); }

BOOL BCAnnouncementsDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  for (int i = 0; i < kAnnouncementLinks; ++i) {
    m_labels[i].SubclassDlgItem(kLabelIds[i], this);
    m_labels[i].SetColors(kLinkColor, GetSysColor(COLOR_BTNFACE));
  }
  // Runs even without auto-close, because the tick also notices the cursor leaving the icons.
  SetTimer(kAnnouncementTimer, kAnnouncementTickMs, nullptr);
  m_background.Create(IDB_ANNOUNCE_BACKGROUND, kBackgroundWidth, 0, kMaskColor);
  m_icons.Create(IDB_ANNOUNCE_LINK_ICONS, kIconSize, 0, kMaskColor);
  m_pressedIcons.Create(IDB_ANNOUNCE_PRESSED_ICONS, kIconSize, 0, kMaskColor);
  // The strip's image width is 32 + 2 * 1 + 3 = 37: the icon, a pixel on both sides and the
  // pressed shift.
  m_frame.Create(IDB_ANNOUNCE_HOVER_FRAME, kIconSize + 2 * (kIconX - kFrameX) + kPressedDx, 0, kMaskColor);
  m_logo.Create(IDB_ANNOUNCE_LOGO, kLogoWidth, 0, kMaskColor);
  int cx = 0, cy = 0;
  if (m_background.GetSafeHandle()) ImageList_GetIconSize(m_background, &cx, &cy);
  m_backgroundSize = {Px(cx), Px(cy)};
  if (m_logo.GetSafeHandle()) ImageList_GetIconSize(m_logo, &cx, &cy);
  m_logoHeight = Px(cy);
  for (int i = 0; i < kAnnouncementLinks; ++i) {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(m_hWnd, kLabelIds[i]), &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    // The icon's top is measured from its label's middle, so the icons follow the dialog's layout.
    // At 96 dpi a label from 40 to 54 has its middle at 47 and its icon at 36.
    m_linkY[i] = (r.top + r.bottom) / 2 - Px(kLabelMiddleOffset);
  }
  // OnTimer sets this caption only when auto-close is on, so it is set here for the other case.
  if (!m_autoClose) SetDlgItemText(IDCANCEL, ResourceText(IDS_ANNOUNCE_CLOSE));
  ShowCurrent();
  return TRUE;
}

void BCAnnouncementsDialog::OnDestroy() {
  KillTimer(kAnnouncementTimer);
  Default();
}

// Nothing sets m_start back afterwards, so the countdown cannot resume; the next tick restores the
// plain title and button caption.
void BCAnnouncementsDialog::KeepOpen() { m_start = kKeptOpen; }

void BCAnnouncementsDialog::ShowCurrent() {
  // With no messages the index and count - 1 are both -1, so the comparisons below turn both
  // buttons off.
  const int count = m_messages.GetCount();
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_ANNOUNCE_PREVIOUS), m_index > 0);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_ANNOUNCE_NEXT), m_index < count - 1);
  const BCPredefinedMessage* message =
      m_index >= 0 && m_index < count ? static_cast<const BCPredefinedMessage*>(m_messages.GetAt(m_index)) : nullptr;
  if (!message) {
    SetDlgItemText(IDC_ANNOUNCE_LINK, ResourceText(IDS_ANNOUNCE_GO_TO_PAGE));
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_ANNOUNCE_LINK), FALSE);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_ANNOUNCE_DATE_LABEL), SW_HIDE);
    SetDlgItemText(IDC_ANNOUNCE_DATE, "");
    SetDlgItemText(IDC_ANNOUNCE_TEXT, ResourceText(IDS_NO_ANNOUNCEMENTS));
    return;
  }
  SetDlgItemText(IDC_ANNOUNCE_TEXT, Field(message->m_message));
  SetDlgItemText(IDC_ANNOUNCE_DATE, Field(message->m_date));
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_ANNOUNCE_DATE_LABEL), *Field(message->m_date) ? SW_SHOW : SW_HIDE);
  // m_url is the caption, and it alone decides whether the button is enabled; the address in
  // m_urlName is looked at when the button is pressed.
  const bool link = *Field(message->m_url) != '\0';
  SetDlgItemText(IDC_ANNOUNCE_LINK, link ? message->m_url : static_cast<const char*>(ResourceText(IDS_ANNOUNCE_GO_TO_PAGE)));
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_ANNOUNCE_LINK), link);
}

void BCAnnouncementsDialog::OnPrevious() {
  KeepOpen();
  if (m_index > 0) --m_index;
  ShowCurrent();
}

void BCAnnouncementsDialog::OnNext() {
  KeepOpen();
  if (m_index < m_messages.GetCount() - 1) ++m_index;
  ShowCurrent();
}

// "URL" is the button's caption, "URLName" the address; it comes from the
// server and opens only as a network address.
void BCAnnouncementsDialog::OnOpenLink() {
  KeepOpen();
  // Covers the empty list, where m_index is -1.
  if (m_index < 0 || m_index >= m_messages.GetCount()) return;
  const auto* message = static_cast<const BCPredefinedMessage*>(m_messages.GetAt(m_index));
  const std::string address = platform::CheckedAddress(Field(message->m_urlName), platform::AddressSource::Network);
  // A refused address and a browser that did not start end in the same message.
  if (address.empty() || OpenUrl(address.c_str()) <= 0)
    MessageBoxById(IDS_BROWSER_FAILED, 0, MB_OK | MB_ICONERROR, m_hWnd);
}

void BCAnnouncementsDialog::OnTimer(UINT_PTR id) {
  if (id != kAnnouncementTimer) return;
  if (m_autoClose) {
    // Kept open counts as 0 seconds elapsed, which can never pass the limit and also selects the
    // plain title below.
    const int elapsed = m_start == kKeptOpen ? 0 : Now() - m_start;
    // The comparison is strict, so the count reaches 0 before closing: with a limit of 5 the
    // dialog closes when 6 whole seconds have elapsed.
    if (m_displaySeconds < elapsed) {
      PostMessage(WM_CLOSE);
      return;
    }
    const int left = m_displaySeconds - elapsed;
    char text[128];
    if (elapsed <= 0) {
      SetWindowText("ZEL Announcements");
      SetDlgItemText(IDCANCEL, ResourceText(IDS_ANNOUNCE_CLOSE));
    } else {
      std::snprintf(text, sizeof text, "ZEL Announcements - Click here to keep open (%d Seconds)", left);
      SetWindowText(text);
      SetDlgItemText(IDCANCEL, FormatTextCut(text, sizeof text, ResourceText(IDS_ANNOUNCE_CLOSING_IN), left));
    }
  }
  // The cursor is polled because no mouse capture is taken and a window gets no move messages once
  // the cursor is outside it; without this an icon would stay highlighted.
  POINT cursor{};
  GetCursorPos(&cursor);
  ::ScreenToClient(m_hWnd, &cursor);
  const int hit = HitTest(cursor);
  if (!m_pressed) {
    Hover(hit);
  } else if (hit < 0) {
    // Moving off the icons cancels the press, and OnLButtonUp then opens nothing.
    m_pressed = 0;
    m_hovered = -1;
    InvalidateLinks();
  }
}

int BCAnnouncementsDialog::HitTest(POINT point) const {
  for (int i = 0; i < kAnnouncementLinks; ++i)
    if (point.x >= Px(kIconX) && point.x <= Px(kIconX + kIconSize - 1) && point.y >= m_linkY[i] &&
        point.y <= m_linkY[i] + Px(kIconSize - 1))
      return i;
  return -1;
}

void BCAnnouncementsDialog::Hover(int link) {
  // The timer calls this twice a second, so an unchanged link must not cause a repaint.
  if (link == m_hovered) return;
  m_hovered = link;
  InvalidateLinks();
}

void BCAnnouncementsDialog::InvalidateLinks() {
  RECT column{0, 0, m_backgroundSize.cx, m_backgroundSize.cy};
  ::InvalidateRect(m_hWnd, &column, FALSE);
}

void BCAnnouncementsDialog::OnMouseMove(UINT, CPoint point) {
  // While a button is down the hovered link is frozen, so m_hovered still names the link that was
  // pressed.
  if (!m_pressed) Hover(HitTest(point));
}

void BCAnnouncementsDialog::OnLButtonDown(UINT, CPoint point) {
  // Comes before the hit test because a click beside the icons also stops the countdown.
  KeepOpen();
  if (HitTest(point) < 0) return;
  m_hovered = HitTest(point);
  m_pressed = 1;
  InvalidateLinks();
}

void BCAnnouncementsDialog::OnLButtonUp(UINT, CPoint) {
  if (!m_pressed) return;
  // Cleared and invalidated before the topic opens, so the icon is due to be redrawn as released.
  m_pressed = 0;
  InvalidateLinks();
  if (m_hovered >= 0) OpenHelpTopic(kLinkTopics[m_hovered]);
}

LRESULT BCAnnouncementsDialog::OnNcLButtonDown(WPARAM, LPARAM) {
  // The countdown title invites a click on the title bar, which arrives here; Default keeps
  // dragging and the caption buttons working.
  KeepOpen();
  return Default();
}

LRESULT BCAnnouncementsDialog::OnCtlColorStatic(WPARAM dc, LPARAM control) {
  if (::GetDlgCtrlID(reinterpret_cast<HWND>(control)) == IDC_ANNOUNCE_TEXT) {
    ::SetBkColor(reinterpret_cast<HDC>(dc), RGB(255, 255, 255));
    // A stock brush belongs to the system, so nobody has to delete it.
    return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
  }
  return Default();
}

void BCAnnouncementsDialog::DrawLinks(CDC* dc) {
  // The background goes first because the icons and the frame are drawn transparently on top of
  // it.
  if (m_background.GetSafeHandle()) platform::DrawImageAtDpi(m_background, 0, dc->m_hDC, 0, 0, ILD_NORMAL);
  for (int i = 0; i < kAnnouncementLinks; ++i) {
    const bool pressed = m_pressed && m_hovered == i;
    CImageList& icons = pressed ? m_pressedIcons : m_icons;
    if (!icons.GetSafeHandle()) continue;
    // At 96 dpi a pressed icon moves from x 35 to 38 and 2 down, while its frame moves from 34 to
    // 36 and only 1 down.
    const int x = Px(kIconX + (pressed ? kPressedDx : 0));
    const int y = m_linkY[i] + (pressed ? Px(kPressedDy) : 0);
    platform::DrawImageAtDpi(icons, kLinkIcons[i], dc->m_hDC, x, y, ILD_TRANSPARENT);
  }
  if (m_hovered >= 0 && m_frame.GetSafeHandle()) {
    const int x = Px(m_pressed ? kPressedFrameX : kFrameX);
    const int y = m_linkY[m_hovered] - Px(m_pressed ? 1 : 2);
    platform::DrawImageAtDpi(m_frame, 0, dc->m_hDC, x, y, ILD_TRANSPARENT);
  }
}

void BCAnnouncementsDialog::OnPaint() {
  // Constructed before the iconic test because it validates the update region; returning without
  // it would bring WM_PAINT back endlessly.
  CPaintDC dc(this);
  if (IsIconic()) return;
  DrawLinks(&dc);
  if (m_logo.GetSafeHandle()) {
    RECT client{}, link{};
    GetClientRect(&client);
    ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_ANNOUNCE_LINK), &link);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&link), 2);
    platform::DrawImageAtDpi(m_logo, 0, dc.m_hDC, link.left, client.bottom - m_logoHeight - kLogoBottomGap,
                             ILD_TRANSPARENT);
  }
}
