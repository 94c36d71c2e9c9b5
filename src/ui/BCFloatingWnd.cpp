#include "ui/BCFloatingWnd.h"

#include <cstdlib>
#include <string>

#include "core/BCContactList.h"
#include "core/BCEventQueues.h"
#include "core/BCFloatingWindows.h"
#include "core/BCNotify.h"
#include "core/BCOwners.h"
#include "core/BCRequests.h"
#include "core/seams/BCFloatingSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPrefs.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinImages.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/gdi/WinText.h"
#include "platform/kernel/WinClock.h"
#include "platform/res/WinResourceLoad.h"
#include "resources/ids.h"
#include "ui/BCContactCommands.h"
#include "ui/BCContactDragDrop.h"
#include "ui/BCContactPainter.h"
#include "ui/BCDialog.h"
#include "ui/BCMenuHelp.h"
#include "ui/BCSharedGdi.h"
#include "ui/BCTrayIcon.h"

namespace {

// The width a window is made with, before it measures its text.
constexpr int kFirstWidth = 50;
// The usage statistics count floating windows as windows of this type.
constexpr int kWindowType = 1;
constexpr int kIconX = 2;
constexpr int kTextX = 22;
int TextX() { return platform::ScaleToDpiStep(kTextX); }
constexpr UINT kClickDelay = 100;
constexpr DWORD kClickSettle = 50;
constexpr char kProductText[] = "ZEL";

BCFloatingMenus g_Menus;

BCPrefs* Prefs() { return g_CurrentOwner; }
bool MenuOnLeftClick() { return Prefs() && Prefs()->m_menuLeftClick; }

COLORREF BackgroundColor() {
  return g_CurrentOwner ? g_CurrentOwner->GetContactListColor() : GetSysColor(COLOR_BTNFACE);
}

COLORREF TextColor(int listKind) {
  if (!g_CurrentOwner || listKind < 0 || listKind >= LIST_COLORS) return GetSysColor(COLOR_WINDOWTEXT);
  return g_CurrentOwner->GetListColor(listKind);
}

// Draws into an off-screen bitmap of the client's size and copies it to
// the window in one block, so a repaint never flickers.
class BufferedPaint {
 public:
  explicit BufferedPaint(CWnd* window) : window_(window) {
    dc_ = BeginPaint(window->m_hWnd, &ps_);
    RECT client;
    window->GetClientRect(&client);
    width_ = client.right, height_ = client.bottom;
    mem_ = CreateCompatibleDC(dc_);
    bitmap_ = CreateCompatibleBitmap(dc_, width_, height_);
    oldBitmap_ = SelectObject(mem_, bitmap_);
    oldFont_ = GetCurrentObject(mem_, OBJ_FONT);
    HBRUSH brush = CreateSolidBrush(BackgroundColor());
    RECT all{0, 0, width_, height_};
    FillRect(mem_, &all, brush);
    DeleteObject(brush);
    SetBkMode(mem_, TRANSPARENT);
  }
  ~BufferedPaint() {
    BitBlt(dc_, 0, 0, width_, height_, mem_, 0, 0, SRCCOPY);
    SelectObject(mem_, oldFont_);
    SelectObject(mem_, oldBitmap_);
    DeleteObject(bitmap_);
    DeleteDC(mem_);
    EndPaint(window_->m_hWnd, &ps_);
  }
  BufferedPaint(const BufferedPaint&) = delete;
  BufferedPaint& operator=(const BufferedPaint&) = delete;

  void Icon(int index, int windowHeight) {
    CImageList* icons = GetSharedImageList();
    if (icons && index >= 0)
      platform::DrawImageAtDpi(*icons, index, mem_, platform::ScaleToDpiStep(kIconX),
                               (windowHeight - platform::ScaleToDpiStep(kSharedIconSize)) / 2, ILD_TRANSPARENT);
  }
  // The text vertically centred at x; answers the y it used.
  int Text(int x, const std::string& text, CFont* font, COLORREF color, int y = -1) {
    if (font) SelectObject(mem_, static_cast<HFONT>(*font));
    SetTextColor(mem_, color);
    if (y < 0) {
      SIZE size{0, 0};
      GetTextExtentPoint32(mem_, text.c_str(), static_cast<int>(text.size()), &size);
      y = (height_ - size.cy) / 2;
    }
    TextOut(mem_, x, y, text.c_str(), static_cast<int>(text.size()));
    return y;
  }

 private:
  CWnd* window_;
  PAINTSTRUCT ps_{};
  HDC dc_ = nullptr;
  HDC mem_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HBITMAP oldBitmap_ = nullptr;
  HGDIOBJ oldFont_ = nullptr;
  int width_ = 0, height_ = 0;
};

// A waiting event's picture is lit when its mark is set, while the owner is
// occupied and the event is not urgent, or in the blink's on phase; the
// owner's do-not-disturb does not hold it steady here.
bool WaitingIconLit(const BCContact* contact) {
  if (contact->m_showingEventMark) return true;
  DWORD status = g_CurrentOwner ? g_CurrentOwner->m_statusFlags : 0;
  if ((status & STATUS_OCCUPIED) && !contact->IsFirstEventUrgent()) return true;
  return g_BlinkPhase != 0;
}

bool ShownItalic(const BCContact* contact) {
  if (contact->m_awayToUser) return true;
  DWORD number = contact->m_number;
  BCOwner* owner = g_CurrentOwner;
  return number != 0 && owner && (owner->IsInInvisibleList(number) || owner->IsInVisibleList(number));
}

std::string NameOf(const BCContact* contact) {
  const char* name = contact ? contact->GetDisplayName() : nullptr;
  return name ? name : "";
}

CWnd* OpenFloating(BCContact* user, int icon, int x, int y, CWnd* parent) {
  if (!user) return nullptr;
  BCFloatingWnd* window = nullptr;
  if (auto* owner = dynamic_cast<BCOwner*>(user))
    window = new BCOwnerFloatingWnd(owner, icon);
  else
    window = new BCContactFloatingWnd(user);
  if (!window->Create(x, y, 0, 0, parent)) {
    delete window;
    return nullptr;
  }
  return window;
}

}  // namespace

void SetFloatingMenus(const BCFloatingMenus& menus) { g_Menus = menus; }

// ---- BCFloatingWnd ----------------------------------------------------------

BEGIN_MESSAGE_MAP(BCFloatingWnd, CWnd)
  ON_MESSAGE(WM_NCHITTEST, OnNcHitTest)
  ON_MESSAGE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
  ON_MESSAGE(WM_NCRBUTTONDOWN, OnNcRButtonDown)
  ON_MESSAGE(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
  ON_MESSAGE(WM_EXITSIZEMOVE, OnExitSizeMove)
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_CLOSE_DIALOG, OnCloseDialog)
  ON_MESSAGE(WM_MEASUREITEM, OnMeasureItem)
  ON_MESSAGE(WM_HELP, OnHelp)
END_MESSAGE_MAP()

BCFloatingWnd::BCFloatingWnd() { StatsWindowOpened(this, kWindowType); }

BCFloatingWnd::~BCFloatingWnd() { StatsWindowClosed(this); }

int BCFloatingWnd::GetHeight() { return GetRowHeight(nullptr) + 2; }

int BCFloatingWnd::Create(int x, int y, int alignX, int alignY, CWnd* parent) {
  m_height = GetHeight();
  LPCSTR windowClass = AfxRegisterWndClass(CS_NOCLOSE, LoadCursor(nullptr, IDC_ARROW));
  if (!CreateEx(0, windowClass, "", WS_POPUP | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX, x, y, kFirstWidth, m_height,
                parent ? parent->m_hWnd : nullptr, nullptr))
    return 0;
  m_width = GetWidth();
  auto place = [](int at, int size, int align) { return align == 0 ? at - size / 2 : align == -1 ? at : at - size; };
  bool top = Prefs() && Prefs()->m_floatTop;
  SetWindowPos(top ? &wndTopMost : nullptr, place(x, m_width, alignX), place(y, m_height, alignY), m_width, m_height,
               SWP_NOACTIVATE | (top ? 0 : SWP_NOZORDER));
  ShowWindow(SW_SHOWNOACTIVATE);
  ::UpdateWindow(m_hWnd);
  return 1;
}

int BCFloatingWnd::ItalicTextWidth(const char* text) {
  HDC dc = ::GetDC(m_hWnd);
  if (!dc) return 0;
  HGDIOBJ old = GetCurrentObject(dc, OBJ_FONT);
  if (CFont* font = GetItalicFont()) SelectObject(dc, static_cast<HFONT>(*font));
  SIZE size{0, 0};
  std::string s = text ? text : "";
  GetTextExtentPoint32(dc, s.c_str(), static_cast<int>(s.size()), &size);
  SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  return size.cx;
}

LRESULT BCFloatingWnd::OnNcHitTest(WPARAM, LPARAM) { return HTCAPTION; }

// The frame is inverted on the screen, so drawing it again erases it.
void BCFloatingWnd::DrawDragFrame() {
  RECT frame;
  GetWindowRect(&frame);
  OffsetRect(&frame, m_moveDx, m_moveDy);
  HDC dc = ::GetDC(nullptr);
  if (!dc) return;
  ::DrawFocusRect(dc, &frame);
  ::ReleaseDC(nullptr, dc);
}

LRESULT BCFloatingWnd::OnNcLButtonDown(WPARAM, LPARAM lParam) {
  m_pressX = GET_X_LPARAM(lParam);
  m_pressY = GET_Y_LPARAM(lParam);
  m_moveDx = m_moveDy = 0;
  DrawDragFrame();
  ::SetCapture(m_hWnd);
  m_moving = 1;
  return 0;
}

void BCFloatingWnd::OnMouseMove(UINT, CPoint point) {
  if (!m_moving) return;
  DrawDragFrame();
  ::ClientToScreen(m_hWnd, &point);
  m_moveDx = point.x - m_pressX;
  m_moveDy = point.y - m_pressY;
  DrawDragFrame();
}

void BCFloatingWnd::EndMove(CPoint client) {
  m_moving = 0;
  ::ReleaseCapture();
  DrawDragFrame();
  ::ClientToScreen(m_hWnd, &client);
  int dx = client.x - m_pressX, dy = client.y - m_pressY;
  if (std::abs(dx) <= kFloatingDragThreshold && std::abs(dy) <= kFloatingDragThreshold) return;
  RECT r;
  GetWindowRect(&r);
  SetWindowPos(nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PostMessage(WM_EXITSIZEMOVE);
}

void BCFloatingWnd::OnLButtonUp(UINT, CPoint point) {
  if (!m_moving) return;
  RECT before, after;
  GetWindowRect(&before);
  EndMove(point);
  GetWindowRect(&after);
  if (!MenuOnLeftClick() || !EqualRect(&before, &after)) return;
  ::ClientToScreen(m_hWnd, &point);
  m_clickX = point.x, m_clickY = point.y;
  m_clickTick = GetTickCount();
  m_clickPending = 1;
  SetTimer(ClickTimerId(), kClickDelay);
}

void BCFloatingWnd::OnTimer(UINT_PTR id) {
  if (id != ClickTimerId() || !m_clickPending || GetTickCount() - m_clickTick < kClickSettle) return;
  KillTimer(id);
  m_clickPending = 0;
  OpenMenu(m_clickX, m_clickY);
}

LRESULT BCFloatingWnd::OnNcRButtonDown(WPARAM, LPARAM lParam) {
  if (!MenuOnLeftClick()) OpenMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  return 0;
}

LRESULT BCFloatingWnd::OnNcLButtonDblClk(WPARAM, LPARAM) {
  m_clickPending = 0;
  KillTimer(ClickTimerId());
  RunDefaultAction();
  return 0;
}

// Dropped onto a main window that stays on top, the window would hide
// under it: it closes instead.
LRESULT BCFloatingWnd::OnExitSizeMove(WPARAM, LPARAM) {
  CWnd* main = g_MainWnd;
  if (!main || !main->m_hWnd || !main->IsWindowVisible() || !(GetWindowLong(main->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST)) return 0;
  DWORD pos = GetMessagePos();
  POINT at{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
  RECT r;
  main->GetWindowRect(&r);
  if (PtInRect(&r, at)) CloseFloatingWindow(this, 0);
  return 0;
}

BOOL BCFloatingWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ID_STOP_FLOATING_CONTACT) {
    CloseFloatingWindow(this, 0);
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

void BCFloatingWnd::OnClose() { CloseFloatingWindow(this, 0); }

void BCFloatingWnd::OnDestroy() {
  ForgetFloatingWindow(this);
  CWnd::OnDestroy();
}

LRESULT BCFloatingWnd::OnCloseDialog(WPARAM, LPARAM) {
  if (m_hWnd) DestroyWindow();
  return 0;
}

LRESULT BCFloatingWnd::OnMeasureItem(WPARAM wParam, LPARAM lParam) {
  return g_MainWnd && g_MainWnd->m_hWnd ? g_MainWnd->SendMessage(WM_MEASUREITEM, wParam, lParam) : 0;
}

// F1 on one of the window's menu items shows that item's topic, otherwise
// the context of the request.
LRESULT BCFloatingWnd::OnHelp(WPARAM, LPARAM lParam) {
  const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
  if (!info) return 1;
  DWORD topic = info->iContextType == HELPINFO_MENUITEM ? GetMenuHelpId(static_cast<UINT>(info->iCtrlId)) : 0;
  ShowHelpTopic(m_hWnd, topic ? topic : static_cast<DWORD>(info->dwContextId));
  return 1;
}

void BCFloatingWnd::PostNcDestroy() { delete this; }

// ---- BCOwnerFloatingWnd -----------------------------------------------------

BEGIN_MESSAGE_MAP(BCOwnerFloatingWnd, BCFloatingWnd)
  ON_WM_PAINT()
  ON_MESSAGE(WM_POPUP_SET_STATE, OnSetState)
END_MESSAGE_MAP()

BCOwnerFloatingWnd::BCOwnerFloatingWnd(BCOwner* owner, int icon) : m_icon(icon), m_owner(owner) {}

int BCOwnerFloatingWnd::GetWidth() { return ItalicTextWidth(kProductText) + platform::ScaleToDpiStep(26); }

void BCOwnerFloatingWnd::OnPaint() {
  BufferedPaint paint(this);
  paint.Icon(m_icon, m_height);
  paint.Text(TextX(), kProductText, GetNormalFont(), TextColor(m_owner ? m_owner->GetListKind() : KIND_OWNER));
}

LRESULT BCOwnerFloatingWnd::OnSetState(WPARAM icon, LPARAM) {
  m_icon = static_cast<int>(icon);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return 1;
}

void BCOwnerFloatingWnd::OpenMenu(int x, int y) { g_Menus.ShowWindowMenu(g_MainWnd, x, y, 0); }

void BCOwnerFloatingWnd::RunDefaultAction() {
  if (g_MainWnd && g_MainWnd->m_hWnd) g_MainWnd->PostMessage(WM_COMMAND, kTrayDoubleClickCommand);
}

// ---- BCContactFloatingWnd ---------------------------------------------------

BEGIN_MESSAGE_MAP(BCContactFloatingWnd, BCFloatingWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_TIMER()
END_MESSAGE_MAP()

BCContactFloatingWnd::BCContactFloatingWnd(BCContact* contact) : m_contact(contact) {}

int BCContactFloatingWnd::OnCreate(LPCREATESTRUCT cs) {
  if (BCFloatingWnd::OnCreate(cs) == -1) return -1;
  m_dropTarget = std::make_unique<BCFloatingDropTarget>();
  m_dropTarget->Register(this);
  return 0;
}

int BCContactFloatingWnd::GetWidth() { return ItalicTextWidth(NameOf(m_contact).c_str()) + platform::ScaleToDpiStep(28); }

void BCContactFloatingWnd::OnPaint() {
  BufferedPaint paint(this);
  if (!m_contact) return;
  if (m_contact->m_firstEventKind != 0) {
    if (WaitingIconLit(m_contact)) paint.Icon(GetEventTypeIcon(m_contact->m_firstEventKind), m_height);
  } else {
    paint.Icon(GetReadEventIcon(m_contact->m_prevFirstEventKind), m_height);
    paint.Icon(ContactOverlayIcon(m_contact->m_statusFlags), m_height);
  }
  std::string name = NameOf(m_contact);
  CFont* font = ShownItalic(m_contact) ? GetItalicFont() : GetNormalFont();
  COLORREF color = TextColor(m_contact->GetListKind());
  int y = paint.Text(TextX(), name, font, color);
  if (m_contact->m_storedEventMark) paint.Text(TextX() + 1, name, font, color, y);
}

// Every tick repaints, so that a waiting event's picture blinks.
void BCContactFloatingWnd::OnTimer(UINT_PTR id) {
  BCFloatingWnd::OnTimer(id);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void BCContactFloatingWnd::OpenMenu(int x, int y) {
  if (Prefs() && Prefs()->m_novice)
    g_Menus.ShowNoviceContactMenu(this, x, y, m_contact, 1);
  else
    g_Menus.ShowContactMenu(this, x, y, m_contact, 1);
}

BCContact* BCContactFloatingWnd::FindDropTarget(int action) const {
  return m_contact && IsKindAccepted(m_contact->GetListKind(), action) ? m_contact : nullptr;
}

void BCContactFloatingWnd::RunDefaultAction() { OpenContactAction(m_contact); }

BOOL BCContactFloatingWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ID_STOP_ALL_FLOATING) {
    CloseFloatingWindow(nullptr, FLOATING_CONTACTS);
    return TRUE;
  }
  if (m_contact && RunContactCommand(m_contact, LOWORD(wParam))) return TRUE;
  return BCFloatingWnd::OnCommand(wParam, lParam);
}

void InstallFloatingWindows() {
  BCFloatingOps ops;
  ops.OpenFloatingWindow = OpenFloating;
  InstallFloatingOps(ops);
}
