/*
 * Runs the main contact window: a tab control with the full and the online list, the owner list
 * under it, and a strip of buttons at the bottom. Core code reaches the window through the
 * operations InstallOps hands out, which are installed once the dialog exists and emptied when the
 * object goes. A zero-sized child, the relay window, takes messages from the network side and owns
 * the menus for chat participants. Layout rests on four margins, of which m_bottomReserve changes
 * as the lower strips come and go. RestorePlacement starts the timer behind the periodic work, and
 * ExitProgram stops timer, controller and networking in that order before destroying the window.
 */
#include "ui/BCMainWnd.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCEventQueues.h"
#include "core/BCFloatingWindows.h"
#include "core/BCLoginFlow.h"
#include "core/BCNotify.h"
#include "core/BCOwners.h"
#include "core/BCPresence.h"
#include "core/BCRequestFailures.h"
#include "core/BCTimers.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPacket.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCSoundPair.h"
#include "data/BCUtil.h"
#include "net/BCSessionCodes.h"
#include "platform/ctl/WinCommonControls.h"
#include "platform/display/AppBar.h"
#include "platform/menu/WinMenus.h"
#include "platform/system/WinMci.h"
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "ui/BCContactDragDrop.h"
#include "ui/BCContactListBox.h"
#include "ui/BCMainCommands.h"
#include "ui/BCMenuButton.h"
#include "ui/BCMenuItems.h"
#include "ui/BCOwnerDrawMenu.h"
#include "ui/BCPopupMenus.h"
#include "ui/BCSharedGdi.h"

namespace {

// Set before the dialog is created and cleared in the destructor. The operations below use it
// without a null test, so they have to be emptied whenever it is.
BCMainWnd* g_theMainWnd = nullptr;
// Read by the signal thread.
std::atomic<HWND> g_mainHandle{nullptr};

// A registration kind of the relay window in a participant's open-window
// registry: while it is there the purge keeps the record.
constexpr int kParticipantKeptKind = -1002;
constexpr int kDialUpConnection = 10;
constexpr int kMinTrackWidth = 88;
constexpr int kMinTrackHeight = 200;
constexpr int kMenuFrameWidth = 47;

// The icon, caption id and frame count go to the status button as they stand; the name is used
// only in the trace on stderr.
struct StatusRow {
  int code;
  int icon;
  UINT caption;
  int frames;
  const char* name;
};

// The codes have a gap at 4, so a row is found by its code and never by its position. Connecting
// is the one state with more than one frame.
constexpr StatusRow kStatusTable[] = {
    {0, 25, IDS_STATE_OFFLINE, 1, "off-line"},
    {1, 23, IDS_STATE_ONLINE, 1, "on-line"},
    {2, 35, IDS_STATE_CONNECTING, 8, "connecting"},
    {3, 38, IDS_STATE_REGISTERING, 1, "registering"},
    {5, 24, IDS_STATE_AWAY, 1, "away"},
    {6, 61, IDS_STATE_INVISIBLE, 1, "invisible"},
    {7, 59, IDS_STATE_OCCUPIED, 1, "occupied"},
    {8, 87, IDS_STATE_DND, 1, "do not disturb"},
    {9, 81, IDS_STATE_FREE_FOR_CHAT, 1, "free for chat"},
    {10, 91, IDS_STATE_NA, 1, "N/A"},
};

// Returns null for a code without a row, such as 4; ShowStatus then leaves the display as it was.
const StatusRow* FindStatus(int code) {
  for (const StatusRow& row : kStatusTable)
    if (row.code == code) return &row;
  return nullptr;
}

// With no current owner the answer is false, so the window behaves as in advanced mode until
// somebody is logged in.
bool Novice() { return g_CurrentOwner && g_CurrentOwner->m_novice; }

// Decides who has a row in the online list; AddContact, ChangeContactKind and MoveContactToTop
// must agree on it, or rows would be looked for in the wrong list.
bool OnlineKind(int kind) { return kind == KIND_LISTED_ONLINE || IsSpecialListKind(kind); }

// Skips a control that is missing or has no window, so Layout can run while only some of the
// controls have been made.
void Place(CWnd* control, int x, int y, int width, int height) {
  if (control && control->m_hWnd) control->MoveWindow(x, y, width, height, TRUE);
}

// A damaged or hand-edited value is bounded before any sum: none below 0,
// none taller than the screen (the window bounds it again once it has its size).
int ReadAdsHeight() {
  LONG height = 0;
  if (!RegReadDwordAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "Ads Contact Height", &height)) return 0;
  // The value is read as a signed LONG, so a stored 0xFFFFFFFF arrives as -1 and becomes 0.
  // Bounding it before the cast and before any addition keeps the layout sums from overflowing.
  return static_cast<int>(std::clamp<LONG>(height, 0, GetSystemMetrics(SM_CYSCREEN)));
}

// The band may take what the client area leaves above the bottom controls
// and below the tab header.
int FitAdsHeight(int height, const RECT& client) {
  // Takes the scaled button strip and tab header off the client height; the remaining 2 pixels are
  // a small allowance on top of them. In a very low window the result is negative.
  const int room = static_cast<int>(client.bottom - client.top) - platform::ScaleToDpiStep(kBottomReserve) -
                   platform::ScaleToDpiStep(kTabHeaderHeight) - 2;
  // The upper bound is kept at 0 or more because std::clamp requires it not to lie below the lower
  // one. With a room of -30 the bounds are 0 and 0, and the band gets no height.
  return std::clamp(height, 0, std::max(0, room));
}

// The argument only chooses between a filled table and an empty one. The lambdas capture nothing
// and look the window up at each call, so the table must not stay installed after g_theMainWnd has
// become null.
void InstallOps(BCMainWnd* w) {
  BCMainWindowOps ops;
  if (!w) {
    InstallMainWindowOps(ops);
    return;
  }
  ops.AddContact = [](BCContact* c) { GetMainWindow()->AddContact(c); };
  ops.RemoveContact = [](BCContact* c) { GetMainWindow()->RemoveContact(c); };
  ops.ChangeContactKind = [](BCContact* c, int kind) { GetMainWindow()->ChangeContactKind(c, kind); };
  ops.SelectContact = [](BCContact* c) { GetMainWindow()->SelectContact(c); };
  ops.RefreshContact = [](BCContact* c) { GetMainWindow()->RefreshContact(c); };
  ops.RebuildLists = [] { GetMainWindow()->RebuildLists(); };
  ops.SetListsSorted = [](int sorted) { GetMainWindow()->SetListsSorted(sorted); };
  ops.SetListMode = [](int mode) { GetMainWindow()->SetListMode(mode); };
  ops.ShowAddFriendItems = [](int remove) { GetMainWindow()->ShowAddFriendItems(remove); };
  ops.UpdateModeItems = [] { GetMainWindow()->UpdateModeItems(); };
  ops.ShowStatus = [](int code) { GetMainWindow()->ShowStatus(code); };
  ops.SetCaption = [](const char* text) { GetMainWindow()->SetCaption(text); };
  ops.Show = [](int command) { GetMainWindow()->ShowWindow(command); };
  ops.BringToFront = [] { GetMainWindow()->BringToFront(); };
  ops.ApplyAutoHide = [] { GetMainWindow()->ApplyAutoHide(); };
  ops.RestorePlacement = [](int minimize) { GetMainWindow()->RestorePlacement(minimize); };
  ops.SaveWindowState = [] { GetMainWindow()->SaveWindowState(); };
  ops.IsMinimizedSaved = [] { return GetMainWindow()->IsMinimizedSaved(); };
  ops.ExitProgram = [] { GetMainWindow()->ExitProgram(); };
  ops.GetRelayWindow = [] { return GetMainWindow()->GetRelayWindow(); };
  ops.ChangeModalCounter = [](int delta) { GetMainWindow()->m_modalCounter += delta; };
  ops.GetScreenSize = [](int* width, int* height) {
    *width = GetSystemMetrics(SM_CXSCREEN);
    *height = GetSystemMetrics(SM_CYSCREEN);
  };
  ops.IsVisible = [] { return GetMainWindow()->IsWindowVisible() ? 1 : 0; };
  ops.GetModalCounter = [] { return GetMainWindow()->m_modalCounter; };
  ops.MoveContactToTop = [](BCContact* c) { GetMainWindow()->MoveContactToTop(c); };
  ops.SetTrayIcon = [](HICON icon, int number, const char* tip) { GetMainWindow()->SetTrayIcon(icon, number, tip); };
  ops.Redraw = [] { GetMainWindow()->RepaintList(); };
  ops.ResetMenuButton = [] { GetMainWindow()->ResetMenuButton(); };
  InstallMainWindowOps(ops);
}

// The popup menus the windows track are owner-drawn: the window that owns a
// tracking measures and draws their items (submenu items by their handle).
bool AnswersMenuItem(UINT message, LPARAM lParam) {
  // List boxes send this message too. The helper's FALSE means the request is not for a menu item,
  // and the caller then passes the message on to the normal handling.
  if (message == WM_MEASUREITEM)
    return MeasureMenuItemRequest(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)) != FALSE;
  // The control type is tested first because the owner-drawn list boxes send the same message, and
  // their rows must reach their own drawing code.
  if (message == WM_DRAWITEM && lParam && reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->CtlType == ODT_MENU)
    return CMenu::DispatchDrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)) != FALSE;
  return false;
}

// Compares addresses only and never looks into the record, so it can be asked about a pointer
// whose record may already be freed.
bool IsTemporaryRecord(const BCContact* record) {
  for (int i = 0; i < g_TemporaryContacts.GetCount(); ++i)
    if (g_TemporaryContacts.GetAt(i) == record) return true;
  return false;
}

}  // namespace

BCMainWnd* GetMainWindow() { return g_theMainWnd; }
// Goes back to null in OnDestroy, earlier than the object pointer does, so another thread stops
// seeing the handle while the window is being taken down.
HWND GetMainWindowHandle() { return g_mainHandle.load(); }

// ---- the relay window ------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCMainRelayWnd, CWnd)
  ON_MESSAGE(WM_CLIENT_REGISTRY, OnClientRegistry)
  ON_MESSAGE(WM_CORE_QUERY, OnCoreQuery)
  ON_MESSAGE(WM_CONTACT_POPUP_MENU, OnContactPopupMenu)
  ON_MESSAGE(WM_INVITE_TO_CHAT, OnInviteToChat)
  ON_MESSAGE(WM_PEER_EVENT, OnPeerEvent)
  ON_MESSAGE(WM_SESSION_EVENT, OnSessionEvent)
  ON_MESSAGE(WM_MAIL_CHECK_RESULT, OnMailCheckResult)
  ON_MESSAGE(WM_CLOSE_DIALOG, OnCloseRelay)
  ON_MESSAGE(WM_PARTICIPANT_MENU_CLOSED, OnParticipantMenuClosed)
END_MESSAGE_MAP()

BCMainRelayWnd::~BCMainRelayWnd() { ForgetParticipant(); }

// The relay window is the owner of the participant menu, so the measure and draw requests for that
// menu's items arrive here and not at the main window.
LRESULT BCMainRelayWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (AnswersMenuItem(message, lParam)) return TRUE;
  return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT BCMainRelayWnd::OnClientRegistry(WPARAM wParam, LPARAM lParam) {
  OnClientWindowMessage(wParam, lParam);
  return 1;
}

// Query 17 answers with the address of an owner's record, while 18 takes a window off the pending
// requests. FromHandlePermanent finds only windows that already have a lasting CWnd object and
// creates no temporary one, which could never match a registered window.
LRESULT BCMainRelayWnd::OnCoreQuery(WPARAM wParam, LPARAM lParam) {
  if (wParam == 17) return reinterpret_cast<LRESULT>(FindOwner(static_cast<DWORD>(lParam)));
  if (wParam == 18) g_PendingRequests.Unregister(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam)));
  return 1;
}

// Holds at most one record at a time: the previous one is released before the new one is
// registered. Null simply releases.
void BCMainRelayWnd::KeepParticipant(BCContact* record) {
  // Asking for the record that is already kept must not register this window with it a second
  // time.
  if (record == m_participant) return;
  ForgetParticipant();
  m_participant = record;
  if (record) record->m_windows.Add(this, kParticipantKeptKind, KEY_NONE, 1);
}

// The member is cleared before Unregister is called, so whatever that call sets off already finds
// no kept record.
void BCMainRelayWnd::ForgetParticipant() {
  BCContact* record = m_participant;
  m_participant = nullptr;
  // A record the purge or an owner change has freed is not touched.
  if (record && IsTemporaryRecord(record)) record->m_windows.Unregister(this);
}

// A chat window asks for a participant's menu at the screen point wParam
// points to. The chosen command is posted before the closing notice, so it
// finds the record still kept.
LRESULT BCMainRelayWnd::OnContactPopupMenu(WPARAM wParam, LPARAM lParam) {
  const auto* block = reinterpret_cast<const BCChatParticipantBlock*>(lParam);
  if (!block || !g_CurrentOwner) return 1;
  // Registered before the menu opens, since messages go on being handled while a menu is up and
  // the record has to outlast them. A previous participant whose closing notice has not arrived
  // yet is released here.
  KeepParticipant(GetChatParticipantRecord(block));
  if (!m_participant) return 1;
  // A null wParam means the caller gave no point, and the menu then opens at the cursor.
  POINT at{};
  if (const auto* point = reinterpret_cast<const POINT*>(wParam))
    at = *point;
  else
    GetCursorPos(&at);
  ShowParticipantMenu(this, at.x, at.y, m_participant);
  PostMessage(WM_PARTICIPANT_MENU_CLOSED, 0, 0);
  return 1;
}

LRESULT BCMainRelayWnd::OnParticipantMenuClosed(WPARAM, LPARAM) {
  ForgetParticipant();
  return 1;
}

LRESULT BCMainRelayWnd::OnInviteToChat(WPARAM wParam, LPARAM lParam) {
  OpenChatInviteSend(static_cast<int>(wParam), static_cast<DWORD>(lParam));
  return 1;
}

// The kept record's registry dropped this window (its windows closed or
// the record went).
LRESULT BCMainRelayWnd::OnCloseRelay(WPARAM, LPARAM) {
  // Only the pointer is dropped, with no Unregister, because the registry has already let go of
  // this window. A record still in the temporary list stays kept until the closing notice.
  if (m_participant && !IsTemporaryRecord(m_participant)) m_participant = nullptr;
  return 1;
}

// Commands chosen in the participant menu come here because this window owns it; what the
// participant commands do not recognise goes to the base class.
BOOL BCMainRelayWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (RunParticipantCommand(*this, LOWORD(wParam))) return TRUE;
  return CWnd::OnCommand(wParam, lParam);
}

// The leading :: is needed: the member has the same name as the free function and would otherwise
// hide it from the call.
LRESULT BCMainRelayWnd::OnPeerEvent(WPARAM wParam, LPARAM lParam) {
  ::OnPeerEvent(wParam, lParam);
  return 1;
}

// Only the low 16 bits of wParam are passed on as the event code.
LRESULT BCMainRelayWnd::OnSessionEvent(WPARAM wParam, LPARAM lParam) {
  OnServerEvent(static_cast<WORD>(wParam), lParam);
  return 1;
}

LRESULT BCMainRelayWnd::OnMailCheckResult(WPARAM, LPARAM lParam) {
  OnRequestCompleted(reinterpret_cast<BCPacket*>(lParam));
  return 1;
}

// ---- the main window: construction and the controls -------------------------------

BEGIN_MESSAGE_MAP(BCMainWnd, BCAppBarDialog)
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_TIMER, OnMainTimer)
  ON_MESSAGE(WM_SIZE, OnSizeMain)
  ON_MESSAGE(WM_GETMINMAXINFO, OnMinMaxInfo)
  ON_MESSAGE(WM_INITMENU, OnInitMenuMain)
  ON_MESSAGE(WM_SHOWWINDOW, OnShowMain)
  ON_MESSAGE(WM_SYSCOLORCHANGE, OnSysColorChangeMain)
  ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayChangeMain)
  ON_MESSAGE(WM_SETTINGCHANGE, OnDisplayChangeMain)
  ON_MESSAGE(WM_SETCURSOR, OnSetCursorMain)
  ON_MESSAGE(WM_CLEAR_OTHER_SELECTION, OnClearOtherSelection)
  ON_MESSAGE(WM_SHOW_WORK_MODE, OnShowWorkMode)
  ON_MESSAGE(MM_MCINOTIFY, OnMciNotify)
  ON_MESSAGE(WM_ASK_OWNER_PASSWORD, OnAskOwnerPassword)
  ON_MESSAGE(WM_LISTENER_READY, OnPeerEvent)
  ON_MESSAGE(WM_CONNECT_RESULT, OnSessionEvent)
  ON_MESSAGE(WM_LOGIN_REPLY, OnConnectionEvent)
  ON_MESSAGE(WM_REQUEST_FAILED, OnConnectionEvent)
  ON_MESSAGE(WM_AUTO_SLEEP, OnAutoSleep)
  ON_MESSAGE(WM_MAIL_CHECK_REPLY, OnMailCheckReply)
  ON_MESSAGE(WM_SYSCOMMAND, OnSysCommand)
  ON_MESSAGE(WM_QUERYENDSESSION, OnQueryEndSession)
  ON_MESSAGE(WM_ENDSESSION, OnEndSession)
  ON_MESSAGE(WM_TRAY_NOTIFY, OnTrayNotifyMain)
  ON_MESSAGE(WM_CONTEXTMENU, OnContextMenu)
  ON_MESSAGE(WM_OPEN_FLOATING_CONTACT, OnOpenFloatingContact)
END_MESSAGE_MAP()

BCMainWnd::BCMainWnd() : BCAppBarDialog(IDD_MAIN), m_adsHeight(ReadAdsHeight()) {}

// The operations are emptied before the window is destroyed, so nothing sent through them during
// the teardown reaches an object that is already being destructed. Another window that has since
// become the main one is left alone.
BCMainWnd::~BCMainWnd() {
  if (g_theMainWnd == this) {
    g_theMainWnd = nullptr;
    g_mainHandle = nullptr;
    InstallOps(nullptr);
  }
  if (m_hWnd) DestroyWindow();
}

// The object pointer is set first because OnInitDialog runs inside Create and the code it calls
// may ask for the main window. The handle and the operations follow only on success, so neither is
// available while the controls are being made.
BOOL BCMainWnd::CreateMain() {
  g_theMainWnd = this;
  if (!Create(IDD_MAIN, nullptr)) {
    g_theMainWnd = nullptr;
    return FALSE;
  }
  g_mainHandle = m_hWnd;
  InstallOps(this);
  return TRUE;
}

void BCMainWnd::DoDataExchange(CDataExchange* dx) {
  BCAppBarDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_MAIN_MENU, m_menuButton);
  DDX_Control(dx, IDC_MAIN_ADD_FIND, m_addFind);
}

// The order matters: the band is fitted to the real client area, the reserve is built from it, the
// tabs are placed by the reserve, and the other controls are placed by the margins measured from
// the tabs.
BOOL BCMainWnd::OnInitDialog() {
  BCAppBarDialog::OnInitDialog();
  m_relay = std::make_unique<BCMainRelayWnd>();
  // Without the relay window none of the lists is built, yet the dialog stays. TRUE here only
  // leaves the first focus to the dialog manager and says nothing of success, which is one reason
  // why the other methods test their controls before use.
  if (!m_relay->CreateEx(0, nullptr, nullptr, WS_CHILD, 0, 0, 0, 0, m_hWnd,
                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kRelayWindowId)))) {
    m_relay.reset();
    return TRUE;
  }
  m_addFind.LoadImages(0, IDB_MENU_BUTTON, 74, 0);
  m_addFind.ShowWindow(SW_HIDE);
  RECT client{};
  GetClientRect(&client);
  m_adsHeight = FitAdsHeight(m_adsHeight, client);
  // From here on the reserve is the height of everything below the tabs: the band plus the scaled
  // button strip. ShowAddFriendItems later adds its own strip to it.
  m_bottomReserve = m_adsHeight + platform::ScaleToDpiStep(kBottomReserve);
  const RECT tabs{1, 1, client.right - 1, client.bottom - m_bottomReserve};
  if (m_tabs.Create(tabs, this, IDC_MAIN_TABS)) {
    m_tabs.SetImageList(GetSharedImageList());
    m_allList = m_tabs.AddTab("All", "All Contacts", 20, kAllListKind);
    m_onlineList = m_tabs.AddTab("Online", "Online Only ", 21, kOnlineListKind);
  }
  AddListRows();
  MeasureMargins();
  if (!MakeOwnerList()) return TRUE;
  MakeStatusButton();
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(GetSharedIcon(26)));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(GetSharedIcon(26)));
  ShowStatus(0);
  MakeToolTips();
  // Brings the controls to their final, scaled places now that they exist; some were created at
  // provisional sizes.
  Relayout();
  return TRUE;
}

// The online list gets fewer separators than the full one, leaving out groups 2, 3 and 4, and it
// has no button rows.
void BCMainWnd::AddListRows() {
  if (m_allList) {
    m_allList->SetNotifyWindow(m_hWnd);
    for (int group : {0, 1, 2, 3, 4, 7, 8}) m_allList->AddSeparator(new BCSeparatorItem(group));
    m_allList->AddButton(new BCButtonItem(100, "ZEL Web Guide", "Web Guide", [] { return ShowBasicStepsHelp(); }));
    // UpdateModeItems finds this row again by its group number 110 and casts it to BCButtonItem,
    // so the number must stay unique and the row must stay a button.
    m_allList->AddButton(new BCButtonItem(110, "To Simple Mode", "To Simple", [] { return OpenWorkModeChoice(); }));
  }
  if (m_onlineList) {
    m_onlineList->SetNotifyWindow(m_hWnd);
    for (int group : {1, 0, 7, 8}) m_onlineList->AddSeparator(new BCSeparatorItem(group));
  }
}

// Takes the margins from where the tab control really is, with both rectangles in screen
// coordinates. If the client area starts at x = 100 and the tabs at 101, m_left is 1. Layout then
// keeps these distances at any window size.
void BCMainWnd::MeasureMargins() {
  if (!m_tabs.m_hWnd) return;
  RECT tabs{}, client{};
  m_tabs.GetWindowRect(&tabs);
  GetClientRect(&client);
  POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
  for (POINT& p : corners) ::ClientToScreen(m_hWnd, &p);
  m_left = tabs.left - corners[0].x;
  m_top = tabs.top - corners[0].y;
  m_right = corners[1].x - tabs.right;
  m_bottomReserve = corners[1].y - tabs.bottom;
}

BOOL BCMainWnd::MakeOwnerList() {
  RECT client{};
  GetClientRect(&client);
  const int width = client.right - m_right - m_left - 2;
  // Adding the band's height back gives the bottom of the band. In a client area 400 high with a
  // reserve of 120, 40 of it for the band, the tabs end at 280, the band reaches 320 and the list
  // starts at 321. The height given here is unscaled; Layout sets the scaled one.
  const RECT at{m_left + 1, client.bottom + m_adsHeight - m_bottomReserve + 1, m_left + 1 + width,
                client.bottom + m_adsHeight - m_bottomReserve + 1 + kOwnerListHeight};
  auto list = std::make_unique<BCContactListBox>(kOwnerListKind);
  // LBS_NOINTEGRALHEIGHT stops the list box from shrinking itself to whole rows, which would leave
  // a gap in the layout.
  const DWORD style =
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_SORT | LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT;
  // The member is set only after the window has been created, so a non-null m_ownerList started
  // out with a real list box.
  if (!list->CreateEx(WS_EX_CLIENTEDGE, "LISTBOX", nullptr, style, at, this, IDC_MAIN_OWNER_LIST)) return FALSE;
  m_ownerList = std::move(list);
  return TRUE;
}

void BCMainWnd::MakeStatusButton() {
  RECT client{};
  GetClientRect(&client);
  m_statusButton = std::make_unique<BCMenuButton>(GetSharedImageList());
  const RECT at{m_left + platform::ScaleToDpiStep(53), client.bottom - platform::ScaleToDpiStep(25), client.right - platform::ScaleToDpiStep(3),
                client.bottom - platform::ScaleToDpiStep(3)};
  // A button that could not be created is dropped again, so the other methods need only test the
  // pointer.
  if (!m_statusButton->Create(at, this, IDC_MAIN_STATUS)) {
    m_statusButton.reset();
    return;
  }
  // An extended style changed after creation shows only once the frame is recalculated, hence the
  // SetWindowPos call with SWP_FRAMECHANGED that neither moves nor resizes the button.
  HWND button = m_statusButton->m_hWnd;
  ::SetWindowLong(button, GWL_EXSTYLE, ::GetWindowLong(button, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
  ::SetWindowPos(button, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void BCMainWnd::MakeToolTips() {
  if (!m_tips.Create(this)) return;
  m_tips.Activate(TRUE);
  // Added without a text, because this tip changes with the state: the tooltip asks for it each
  // time and OnStatusTipText answers.
  if (m_statusButton) m_tips.AddTool(m_statusButton.get());
  if (m_ownerList) m_tips.AddTool(m_ownerList.get(), IDS_OWNER_ROW_TIP);
  if (m_menuButton.m_hWnd) m_tips.AddTool(&m_menuButton, IDS_MENU_BUTTON_TIP);
}

BOOL BCMainWnd::PreTranslateMessage(MSG* msg) {
  // The tooltip control sees the mouse only through the messages relayed to it. This has to come
  // before the base class, which may consume the message.
  if (m_tips.m_hWnd) m_tips.RelayEvent(msg);
  return BCAppBarDialog::PreTranslateMessage(msg);
}

// ---- layout -------------------------------------------------------------------------

LRESULT BCMainWnd::OnSizeMain(WPARAM, LPARAM lParam) {
  LRESULT result = Default();
  // WM_SIZE also arrives while the dialog is being created, before there are tabs or margins to
  // lay out by.
  if (m_tabs.m_hWnd) Layout(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
  return result;
}

// Places the controls from the client size and the margins alone, so it can be called again at any
// time with the same result. The tabs take what is left over, and the strips below are measured up
// from the bottom edge.
void BCMainWnd::Layout(int w, int h) {
  const int L = m_left, T = m_top, R = m_right, B = m_bottomReserve;
  // A window shrunk to nothing would give negative sizes here, so they stop at 0.
  Place(&m_tabs, L, T, std::max(0, w - R - L), std::max(0, h - B - T));
  // The strips below the lists are as tall as the display's resolution asks.
  const auto S = [](int at96) { return platform::ScaleToDpiStep(at96); };
  Place(m_ownerList.get(), L + 1, h + m_adsHeight - B + 1, w - R - L - 2, S(kOwnerListHeight));
  // Placed even while hidden, so it is in position when shown. Its room comes from
  // m_bottomReserve, which moves the tabs and the owner list up when the strip appears.
  Place(&m_addFind, L, h - S(46), w - R - L, S(kAddFriendStrip));
  Place(&m_menuButton, L, h - S(25), S(50), S(22));
  // The width of 54 against an offset of 53 leaves one pixel at the right. At 96 dpi, with w = 200
  // and side margins of 1, the button starts at 54, is 144 wide and ends at 198.
  Place(m_statusButton.get(), L + S(53), h - S(25), w - R - L - S(54), S(22));
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

// The controls follow a change of the reserve without the window changing
// its size.
void BCMainWnd::Relayout() {
  if (!m_tabs.m_hWnd) return;
  RECT client{};
  GetClientRect(&client);
  Layout(client.right - client.left, client.bottom - client.top);
}

// The minimum size is filled in first; the app bar's handler then gets the same structure for the
// rest.
LRESULT BCMainWnd::OnMinMaxInfo(WPARAM wParam, LPARAM lParam) {
  auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
  info->ptMinTrackSize.x = kMinTrackWidth;
  info->ptMinTrackSize.y = kMinTrackHeight;
  return OnGetMinMaxInfo(wParam, lParam);
}

// m_addFriendHeight is both the height and the flag: 0 means the strip is hidden. A repeated call
// therefore changes the reserve only once, and hiding takes off exactly the amount that showing
// had added, even if the scale has changed in between.
void BCMainWnd::ShowAddFriendItems(int remove) {
  if (remove) {
    if (m_addFriendHeight != 0) {
      m_bottomReserve -= m_addFriendHeight;
      m_addFind.ShowWindow(SW_HIDE);
      m_addFriendHeight = 0;
    }
  } else if (m_addFriendHeight == 0) {
    m_addFriendHeight = platform::ScaleToDpiStep(kAddFriendStrip);
    m_bottomReserve += m_addFriendHeight;
    m_addFind.ShowWindow(SW_SHOW);
  }
  Relayout();
  if (m_allList) m_allList->SetButtonRowsHidden(remove);
}

// ---- the lists ----------------------------------------------------------------------

bool BCMainWnd::InOnlineList(const BCContact* contact) const {
  return m_onlineList && m_onlineList->FindRow(contact) >= 0;
}

// The online list need not be asked, since AddContact puts a contact that goes there into the full
// list as well.
bool BCMainWnd::IsListed(const BCContact* contact) const {
  return (m_allList && m_allList->FindRow(contact) >= 0) || (m_ownerList && m_ownerList->FindRow(contact) >= 0);
}

// Owners live only in their own list, and the row test keeps an owner added twice from getting two
// rows. Other contacts go into the full list, and those of an online kind into the online list
// too.
void BCMainWnd::AddContact(BCContact* contact) {
  if (!contact) return;
  if (contact->GetListKind() == KIND_OWNER) {
    if (m_ownerList && m_ownerList->FindRow(contact) < 0) m_ownerList->AddRecord(contact);
    return;
  }
  if (m_onlineList && OnlineKind(contact->GetListKind())) m_onlineList->AddRecord(contact);
  if (m_allList) m_allList->AddRecord(contact);
}

// Touches only the two contact lists; an owner's row stays where it is.
void BCMainWnd::RemoveContact(BCContact* contact) {
  if (m_allList) m_allList->RemoveRecord(contact);
  if (m_onlineList) m_onlineList->RemoveRecord(contact);
}

void BCMainWnd::ChangeContactKind(BCContact* contact, int newKind) {
  const int oldKind = contact->GetListKind();
  // A change to the same kind ends here, so no row moves and no notice goes out.
  if (oldKind == newKind) return;
  if (OnlineKind(oldKind)) {
    if (m_onlineList) m_onlineList->RemoveRecord(contact);
    if (m_allList) m_allList->MoveRecordToGroup(contact, newKind);
  } else {
    if (m_allList) m_allList->MoveRecordToGroup(contact, newKind);
    if (m_onlineList && (newKind == KIND_LISTED_ONLINE || newKind == KIND_NOT_IN_LIST || newKind == KIND_RANDOM))
      m_onlineList->AddRecord(contact);
  }
  // The notice concerns listed contacts going online or leaving that state; changes between other
  // kinds do not send it.
  if (oldKind == KIND_LISTED_ONLINE || newKind == KIND_LISTED_ONLINE) NotifyOnlineListChange(1);
}

void BCMainWnd::MoveContactToTop(BCContact* contact) {
  if (!contact || contact->GetListKind() == KIND_OWNER || contact == g_CurrentOwner) return;
  if (OnlineKind(contact->GetListKind())) {
    if (m_onlineList) m_onlineList->MoveRecordToGroupTop(contact);
  } else {
    // Such a contact has no row in the online list, so the full list is brought to the front for
    // the move to be seen.
    m_tabs.SelectTabByKind(kAllListKind);
  }
  if (m_allList) m_allList->MoveRecordToGroupTop(contact);
  if (contact->GetListKind() == KIND_LISTED_ONLINE) NotifyOnlineListChange(3);
}

// Null clears the selection. An owner is selected in the owner list, whichever tab is in front.
void BCMainWnd::SelectContact(BCContact* contact) {
  if (!contact) {
    // Nothing selected: the current list and the owner's lose their rows.
    for (BCContactListBox* list : {GetCurrentList(), m_ownerList.get()})
      if (list) list->SetCurSel(-1);
    return;
  }
  if (contact->GetListKind() == KIND_OWNER || contact == g_CurrentOwner) {
    if (m_ownerList) m_ownerList->SelectRecord(contact);
    return;
  }
  // The tab changes only when the contact has no online row, so a user looking at the online list
  // stays there if possible. The current list must be fetched after this, because the switch may
  // have replaced it.
  if (!InOnlineList(contact)) m_tabs.SelectTabByKind(kAllListKind);
  if (BCContactListBox* list = GetCurrentList()) list->SelectRecord(contact);
}

void BCMainWnd::RefreshContact(BCContact* contact) { RefreshRow(contact); }

// Redraws only in the list that is in front, and does nothing while the window is hidden.
void BCMainWnd::RefreshRow(BCListItem* item) {
  if (!IsWindowVisible()) return;
  if (BCContactListBox* list = GetCurrentList()) list->RedrawRecord(item);
}

void BCMainWnd::RepaintList() {
  if (BCContactListBox* list = GetCurrentList()) ::InvalidateRect(list->m_hWnd, nullptr, TRUE);
}

void BCMainWnd::RebuildLists() {
  for (BCContactListBox* list : {m_allList, m_onlineList, m_ownerList.get()})
    if (list) list->RebuildRows();
}

// The owner list is left out, as it was created with LBS_SORT and does not follow this setting.
void BCMainWnd::SetListsSorted(int sorted) {
  for (BCContactListBox* list : {m_allList, m_onlineList})
    if (list) list->SetSorted(sorted);
}

void BCMainWnd::SetListMode(int mode) { m_tabs.SetTabMode(mode); }

// The button row names the mode it leads to, not the present one: a novice reads "To Advanced
// Mode".
void BCMainWnd::UpdateModeItems() {
  const bool novice = Novice();
  auto* button = m_allList ? static_cast<BCButtonItem*>(m_allList->FindItemByGroup(110)) : nullptr;
  if (button) {
    if (novice)
      button->SetTexts("To Advanced Mode", "To Advanced");
    else
      button->SetTexts("To Simple Mode", "To Simple");
  }
  // The pictures are chosen once for each window, and only when there is an owner, because the
  // choice depends on his mode and his counter. Calls before the log-in leave the flag set for a
  // later one.
  if (m_firstModeUpdate && g_CurrentOwner) {
    m_firstModeUpdate = 0;
    if (novice) {
      m_menuButton.LoadImages(IDB_SEARCHING, kMenuFrameWidth, 0);
    } else if (g_CurrentOwner->m_menuCounter < kMenuCounterRuns) {
      // An advanced owner gets the same pictures as a novice for his first kMenuCounterRuns runs.
      // The raised counter is stored at once: with the count one below the limit this run still
      // shows them, and the next run takes the other set.
      m_menuButton.LoadImages(IDB_SEARCHING, kMenuFrameWidth, 0);
      ++g_CurrentOwner->m_menuCounter;
      g_CurrentOwner->SaveMenuCounter();
    } else {
      m_menuButton.LoadImages(IDB_CONNECTING, kMenuFrameWidth, 1);
    }
  }
  if (button) RefreshRow(button);
}

// ---- status, caption and the menu button --------------------------------------------

void BCMainWnd::ShowStatus(int code) {
  const StatusRow* row = FindStatus(code);
  if (!row) return;
  // The button is set even when the code is unchanged; only the repaint of the list and the trace
  // are saved for a real change.
  if (m_statusButton) m_statusButton->SetContent(row->icon, row->caption, row->frames, 0);
  if (code == m_statusCode) return;
  m_statusCode = code;
  // The rows show the owner's state too: painted now, not at the next tick.
  RepaintList();
  std::fprintf(stderr, "zel: status %s\n", row->name);
}

void BCMainWnd::SetCaption(const char* text) {
  CString now;
  GetWindowText(now);
  // An unchanged caption is not set again, which spares a redraw of the title and a line in the
  // trace. Null counts as an empty text.
  if (now == (text ? text : "")) return;
  SetWindowText(text ? text : "");
  std::fprintf(stderr, "zel: caption \"%s\"\n", text ? text : "");
}

void BCMainWnd::ResetMenuButton() { m_menuButton.PlayThrough(); }

// Estimates the menu's size before it exists, so that it can open upwards from the button. The
// count of rows is kept by hand here and has to follow the menus when their items change.
POINT BCMainWnd::MainMenuPoint(const RECT& button, int novice) {
  const int itemHeight = std::max(16, GetSystemMetrics(SM_CYMENUSIZE));
  // Dial-up adds one row and the simple menu has five fewer, giving 11 or 10 rows for the advanced
  // menu and 6 or 5 for the simple one.
  const int items = (g_ConnectionType == kDialUpConnection ? 11 : 10) - (novice ? 5 : 0);
  // With the button's top at 600, a dialog frame of 3, a heading of 22 and ten rows of 20, y is
  // 600 - 48 - 200 = 352. With the top at 200 it would be -48, off the screen, and the menu goes
  // below the button.
  int y = button.top + 2 * (1 - GetSystemMetrics(SM_CYDLGFRAME) - GetMenuItemHeight(ID_PROGRAM_HEADING)) -
          items * itemHeight;
  if (y < 0) y = button.bottom + 1;
  int x = button.left;
  const int width = GetMenuItemWidth(novice ? ID_ADVANCED_SEARCH : ID_MY_DETAILS) + 2 * GetSystemMetrics(SM_CXEDGE) +
                    (novice ? 0 : 4) + 9;
  // The estimated width only decides which edge of the button the menu starts from; it is compared
  // with the width of the primary screen.
  if (button.left + width >= GetSystemMetrics(SM_CXSCREEN)) x = button.right;
  return POINT{x, y};
}

void BCMainWnd::ShowMainMenu() {
  RECT r{};
  m_menuButton.GetWindowRect(&r);
  const int novice = Novice() ? 1 : 0;
  const POINT at = MainMenuPoint(r, novice);
  (novice ? ShowSimpleMainMenu : ShowAdvancedMainMenu)(this, at.x, at.y);
  m_menuButton.Release();
}

// ---- placement ----------------------------------------------------------------------

void BCMainWnd::ApplyAutoHide() {
  // Without an owner auto-hide is off. Always-on-top is passed back as it stands, since
  // SetDockOptions sets both together.
  SetDockOptions(g_CurrentOwner && g_CurrentOwner->m_autoHide, GetState().alwaysOnTop, kEdgeNone);
}

// The owner's "Auto Hide" becomes the opposite of what the window does now,
// stored at once; always-on-top waits for the docking state's next save.
void BCMainWnd::FlipAutoHide() {
  const int autoHide = GetState().autoHide ? 0 : 1;
  if (g_CurrentOwner) g_CurrentOwner->SaveAutoHide(autoHide);
  SetDockOptions(autoHide, GetState().alwaysOnTop, kEdgeNone);
}

void BCMainWnd::FlipAlwaysOnTop() { SetDockOptions(GetState().autoHide, !GetState().alwaysOnTop, kEdgeNone); }

// Both parts are loaded even if the first one fails, so a saved docking state still takes effect
// without a saved tab. The result is true only when both were there; otherwise RestorePlacement
// treats this as a first start.
int BCMainWnd::LoadWindowState() {
  const int tab = m_tabs.m_hWnd ? m_tabs.LoadSelectedTab(g_OwnerKeyPath, "Main") : 0;
  const int bar = LoadState(g_OwnerKeyPath, "Main");
  m_minimized = 0;
  if (bar) {
    int minimized = 0;
    if (RegReadBoolAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Main", "Minimized", &minimized)) m_minimized = minimized;
  }
  return tab && bar;
}

// Puts the window floating near the top right corner at its present size. On a screen 1024 wide a
// window of 200 by 400 gets the rectangle 814, 10, 1014, 410.
void BCMainWnd::PlaceFirstTime() {
  RECT now{}, client{};
  GetWindowRect(&now);
  GetClientRect(&client);
  BCAppBarState state = GetState();
  state.edge = kEdgeFloating;
  state.alwaysOnTop = 1;
  state.autoHide = 0;
  const int width = now.right - now.left, height = now.bottom - now.top;
  const int right = GetSystemMetrics(SM_CXSCREEN) - 10;
  state.floating = RECT{right - width, 10, right, 10 + height};
  // The docked sizes come from the client area plus a caption frame: its width serves for the left
  // and right edges, its height for the top and bottom.
  RECT framed = client;
  ::AdjustWindowRectEx(&framed, WS_CAPTION | WS_SYSMENU, FALSE, 0);
  for (int edge : {ABE_LEFT, ABE_RIGHT}) state.dockSize[edge] = framed.right - framed.left;
  for (int edge : {ABE_TOP, ABE_BOTTOM}) state.dockSize[edge] = framed.bottom - framed.top;
  SetState(state);
}

void BCMainWnd::RestorePlacement(int minimize) {
  SetAllowedOptions(kDockLeftRight | kDockFloatWithCtrl | kDockAutoHideFollowsTaskbar | kDockOnTopFollowsTaskbar);
  if (LoadWindowState()) {
    // A copy is needed because SetEdge below changes the live state, and the saved edge and
    // options are still to be read after that.
    const BCAppBarState saved = GetState();
    if (minimize || m_minimized) {
      if (saved.edge == kEdgeFloating) {
        SetEdge(kEdgeFloating);
      } else {
        SetEdge(kEdgeNone);
        SetDockOptions(saved.autoHide, saved.alwaysOnTop, saved.edge);
      }
    } else {
      ApplyEdge();
    }
  } else {
    PlaceFirstTime();
  }
  // The controls follow the placement at the window's own size: a forced
  // resize would widen the window by a pixel at every log-in.
  Relayout();
  // A wParam of 1 stands for the whole frame, so caption and border are painted anew at the
  // restored place.
  PostMessage(WM_NCPAINT, 1, 0);
  StartTimer();
}

// The caption and system menu styles are put back after the base class has done its part, so the
// window has them on whatever edge it ends up. SWP_FRAMECHANGED makes the change visible.
void BCMainWnd::OnEdgeChanged(int dragging, int edge) {
  BCAppBarDialog::OnEdgeChanged(dragging, edge);
  ::SetWindowLong(m_hWnd, GWL_STYLE, ::GetWindowLong(m_hWnd, GWL_STYLE) | WS_CAPTION | WS_SYSMENU);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Nothing is written unless an owner is logged in, because the values go under that owner's key.
// It must run while the window still exists: the selected tab and the visibility are read from it,
// and a hidden window is stored as minimized.
void BCMainWnd::SaveWindowState() {
  if (!IsOwnerLoggedIn()) return;
  if (m_tabs.m_hWnd) m_tabs.SaveSelectedTab(g_OwnerKeyPath, "Main");
  SaveState(g_OwnerKeyPath, "Main");
  RegWriteBoolAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Main", "Minimized", IsWindowVisible() ? 0 : 1);
}

void BCMainWnd::StartTimer() {
  // RestorePlacement runs again at a later log-in, and the timer already running is then kept.
  if (m_timer) return;
  m_timer = SetTimer(kMainTimerId, kMainTimerMs);
}

void BCMainWnd::ExitProgram() {
  // The close box, a command and the core can all lead here, so only the first call does the work.
  if (m_exited) return;
  m_exited = 1;
  // The timer goes first, so that no periodic work starts in the middle of the shutdown.
  if (m_timer) {
    KillTimer(kMainTimerId);
    m_timer = 0;
  }
  ShutdownController();
  SaveWindowState();
  // The network threads stop while the relay window still exists, so that
  // nothing they posted to it is dropped with the window unfreed.
  StopNetworking(1);
  // Runs after the threads have stopped, when nothing new can be posted behind it, and clears what
  // they had already posted.
  DiscardNetworkMessages();
  DestroyWindow();
}

// The counter is lowered after the window has been destroyed, which works because the object
// outlives its window; see PostNcDestroy.
void BCMainWnd::OnClose() {
  ++m_modalCounter;
  ExitProgram();
  --m_modalCounter;
}

// ---- the periodic work --------------------------------------------------------------

LRESULT BCMainWnd::OnMainTimer(WPARAM id, LPARAM lParam) {
  if (id == kMainTimerId && g_CurrentOwner) RunPeriodicWork();
  // The app bar's auto-hide and delayed notices run on every timer message.
  return OnBarTimer(id, lParam);
}

// Runs once per timer tick while there is an owner. The checks come first and the posts to the
// windows last, so that these draw the blink phase and state of this tick.
void BCMainWnd::RunPeriodicWork() {
  ++m_ticks;
  // The checks are given the nominal interval, not measured time. Windows merges timer messages
  // that wait in the queue, so after a long delay they count a single interval.
  const int tick = static_cast<int>(kMainTimerMs);
  TickClientWindows(tick);
  CheckLongTimers(tick);
  CheckMailAndNetwork(tick);
  PollUserActivity(tick);
  CheckAutoAway(tick);
  CheckPendingRequests(tick);
  CheckReminders(tick);
  ToggleBlinkPhase();
  AdvanceConnectingIcon();
  char tip[128];
  int number = 0;
  HICON icon = UpdateTrayText(tip, sizeof tip, &number);
  if (IsWindowVisible()) {
    // The wParam tells the status button which kind of tick this is: the main timer's id when the
    // tray text gave an icon, the plain tick otherwise.
    m_statusButtonTimer = icon ? kMainTimerId : kPlainTimerTick;
    if (m_statusButton) m_statusButton->PostMessage(WM_TIMER, m_statusButtonTimer, 0);
    for (BCContactListBox* list : {GetCurrentList(), m_ownerList.get()})
      if (list) list->PostMessage(WM_TIMER, kBlinkTimerId, 0);
    ++m_listTimerPosts;
  }
  // A null icon means there is nothing new to set, and the tray and the owner's floating window
  // keep what they show.
  if (icon) {
    SetTrayIcon(icon, number, tip);
    PostToFloatingWindows(WM_POPUP_SET_STATE, static_cast<WPARAM>(number), 0, FLOATING_OWNER);
  }
  // Floating windows get their tick even when the main window is hidden, as they can be on the
  // screen without it.
  PostToFloatingWindows(WM_TIMER, kMainTimerId, 0, FLOATING_ALL);
}

void BCMainWnd::SetTrayIcon(HICON icon, int number, const char* tip) {
  m_trayIcon = number;
  ++m_trayChanges;
  BCAppBarDialog::SetTrayIcon(icon, tip);
}

// ---- messages -----------------------------------------------------------------------

LRESULT BCMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (AnswersMenuItem(message, lParam)) return TRUE;
  // The status button's tip is asked for by its window, not a control id.
  if (message == WM_NOTIFY && lParam && reinterpret_cast<NMHDR*>(lParam)->code == TTN_NEEDTEXT &&
      OnStatusTipText(reinterpret_cast<NMHDR*>(lParam)))
    return 1;
  return BCAppBarDialog::WindowProc(message, wParam, lParam);
}

// The item is greyed after the default handling, which could otherwise set its state again. A menu
// without a minimize item is not affected.
LRESULT BCMainWnd::OnInitMenuMain(WPARAM wParam, LPARAM) {
  LRESULT result = Default();
  ::EnableMenuItem(reinterpret_cast<HMENU>(wParam), SC_MINIMIZE, MF_BYCOMMAND | MF_GRAYED);
  return result;
}

LRESULT BCMainWnd::OnShowMain(WPARAM wParam, LPARAM lParam) {
  LRESULT result = OnShowBar(wParam, lParam);
  // The owner counts as reachable on the screen if the main window is being shown or a floating
  // window is open; only when neither holds is 255 passed.
  if (g_CurrentOwner)
    g_CurrentOwner->SetActivityState(wParam || g_FloatingWindows.GetCount() ? 1 : 255, 0);
  return result;
}

LRESULT BCMainWnd::OnSysColorChangeMain(WPARAM, LPARAM) {
  if (g_CurrentOwner) SetSharedBrushColor(g_CurrentOwner->GetContactListColor());
  return Default();
}

LRESULT BCMainWnd::OnDisplayChangeMain(WPARAM, LPARAM) {
  OnDisplayChange();
  if (g_CurrentOwner) SetSharedBrushColor(g_CurrentOwner->GetContactListColor());
  return 1;
}

// Child windows pass WM_SETCURSOR up with their own handle in wParam. Remembering the last one
// shows when the cursor has moved from the menu button to another window, and the animation is
// then turned off once instead of at each mouse move.
LRESULT BCMainWnd::OnSetCursorMain(WPARAM wParam, LPARAM) {
  HWND now = reinterpret_cast<HWND>(wParam);
  HWND button = m_menuButton.m_hWnd;
  if (button && now == button)
    m_menuButton.SetAnimating(1, 1);
  else if (button && m_cursorWindow == button)
    m_menuButton.SetAnimating(0, m_menuButton.Loops());
  m_cursorWindow = now;
  return Default();
}

// The sender passes its own list kind, and the list on the other side loses its selection. This
// keeps the selection in either the owner list or the contact list in front, not in both.
LRESULT BCMainWnd::OnClearOtherSelection(WPARAM wParam, LPARAM) {
  BCContactListBox* list = static_cast<int>(wParam) == kOwnerListKind ? GetCurrentList() : m_ownerList.get();
  if (list) list->SetCurSel(-1);
  return 1;
}

LRESULT BCMainWnd::OnShowWorkMode(WPARAM, LPARAM) {
  OpenWorkModeChoice();
  return 1;
}

LRESULT BCMainWnd::OnMciNotify(WPARAM wParam, LPARAM) {
  // Only a sound that played to its end leads on; the notices for an aborted or superseded one are
  // ignored.
  if (wParam == MCI_NOTIFY_SUCCESSFUL) PlaySoundPair(nullptr);
  return 0;
}

// This tool is identified by its window, so idFrom holds the window handle. The buffer is emptied
// first in case no text is written, and lpszText points into the same structure, which stays valid
// while the tooltip handles the reply.
bool BCMainWnd::OnStatusTipText(NMHDR* header) {
  if (!m_statusButton || header->idFrom != reinterpret_cast<UINT_PTR>(m_statusButton->m_hWnd)) return false;
  auto* info = reinterpret_cast<NMTTDISPINFO*>(header);
  info->szText[0] = '\0';
  m_statusButton->GetToolTipText(info->szText, sizeof info->szText);
  info->lpszText = info->szText;
  return true;
}

LRESULT BCMainWnd::OnTrayNotifyMain(WPARAM wParam, LPARAM lParam) { return OnTrayNotify(wParam, lParam); }

LRESULT BCMainWnd::OnContextMenu(WPARAM wParam, LPARAM lParam) {
  if (reinterpret_cast<HWND>(wParam) != m_hWnd) return Default();
  ++m_trayMenuRequests;
  // The coordinates are cast to short because they are negative on a monitor left of or above the
  // primary one: 0xFFF6 has to become -10, not 65526.
  m_trayMenuAt = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  // The tray's menu request: the window menu in its tray form, for an owner.
  if (g_CurrentOwner) ShowWindowMenu(this, m_trayMenuAt.x, m_trayMenuAt.y, 1);
  return 0;
}

// A contact dropped on the desktop: his floating window where he was let go.
LRESULT BCMainWnd::OnOpenFloatingContact(WPARAM wParam, LPARAM lParam) {
  if (!g_CurrentOwner || !wParam) return 0;
  ShowFloatingWindow(static_cast<DWORD>(wParam), static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
  return 0;
}

LRESULT BCMainWnd::OnMailCheckReply(WPARAM wParam, LPARAM lParam) {
  OnMailCheckResult(static_cast<int>(wParam), static_cast<int>(lParam));
  return 1;
}

void BCMainWnd::OnDestroy() {
  // Cleared before anything else, so that other threads no longer pick up the handle of a window
  // that is going.
  if (g_theMainWnd == this) g_mainHandle = nullptr;
  if (m_relay) {
    // The participant is released while the relay object is still whole, so the record's registry
    // does not keep a window that no longer exists.
    m_relay->ForgetParticipant();
    m_relay->DestroyWindow();
  }
  // The app bar leaves its edge and the tray icon goes with the window.
  OnDestroyBar(0, 0);
  PostQuitMessage(0);
}

// Deliberately does nothing, so the object is not deleted along with its window: OnClose and the
// destructor still use its members afterwards.
void BCMainWnd::PostNcDestroy() {}

LRESULT BCMainWnd::OnAskOwnerPassword(WPARAM, LPARAM) {
  ChangeOwner();
  return 1;
}

// Bound here to WM_LISTENER_READY, unlike the relay window's handler of the same name, which takes
// WM_PEER_EVENT.
LRESULT BCMainWnd::OnPeerEvent(WPARAM, LPARAM) {
  LogInAfterListener();
  return 1;
}

LRESULT BCMainWnd::OnSessionEvent(WPARAM wParam, LPARAM) {
  OnNetworkResult(this, static_cast<int>(wParam));
  return 1;
}

// Serves both the login reply and the failed request, which the shared function tells apart by the
// code in wParam. The :: keeps the member from calling itself.
LRESULT BCMainWnd::OnConnectionEvent(WPARAM wParam, LPARAM lParam) {
  ::OnConnectionEvent(static_cast<int>(wParam), lParam);
  return 1;
}

LRESULT BCMainWnd::OnAutoSleep(WPARAM, LPARAM) {
  EnterSleepMode();
  return 1;
}

// The low four bits of wParam are used by the system, so they are masked off before the
// comparison: 0xF063 still counts as SC_CLOSE, 0xF060.
LRESULT BCMainWnd::OnSysCommand(WPARAM wParam, LPARAM) {
  // Closing by the caption ends the program; it is not hidden.
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    OnClose();
    return 0;
  }
  return Default();
}

LRESULT BCMainWnd::OnQueryEndSession(WPARAM, LPARAM) {
  // The user is asked only when events are still waiting; without them the session may end at
  // once. Cancel returns FALSE, which refuses the end of the session.
  if (g_PendingEvents.GetCount() == 0) return TRUE;
  // The counter is raised around the message box so that other code can see a modal dialog is
  // open.
  ++m_modalCounter;
  int answer = MessageBoxById(IDS_END_SESSION_TEXT, IDS_END_SESSION_CAPTION, MB_OKCANCEL | MB_ICONQUESTION);
  --m_modalCounter;
  return answer == IDOK;
}

// The process may be ended as soon as this returns, without WM_DESTROY, so the state has to be
// saved here. A zero wParam means the session goes on and nothing is shut down.
LRESULT BCMainWnd::OnEndSession(WPARAM ending, LPARAM) {
  if (ending) {
    ShutdownController();
    SaveWindowState();
  }
  return Default();
}

BOOL BCMainWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT command = LOWORD(wParam);
  // Enter arrives as IDOK in a dialog and opens the selected row, provided that it holds a
  // contact. The command then still goes through the handlers below.
  if (command == IDOK) {
    BCContactListBox* list = GetCurrentList();
    if (list && list->GetSelectedContact()) list->OpenRow(list->GetCurSel());
  }
  if (RunMainCommand(*this, command)) return TRUE;
  if (command == IDC_MAIN_MENU) {
    ShowMainMenu();
    return TRUE;
  }
  return BCAppBarDialog::OnCommand(wParam, lParam);
}

// ---- what the commands ask ----------------------------------------------------------

BCContact* BCMainWnd::GetSelectedContact() {
  BCContactListBox* list = GetCurrentList();
  return list ? list->GetSelectedContact() : nullptr;
}

BCContact* BCMainWnd::GetSelectedOwner() { return m_ownerList ? m_ownerList->GetSelectedContact() : nullptr; }

// FALSE means that there is no such list or that it gave no rectangle; the caller must not use the
// rectangle then.
BOOL BCMainWnd::GetSelectionScreenRect(RECT* rect, int ownerList) {
  BCContactListBox* list = ownerList ? m_ownerList.get() : GetCurrentList();
  return list && list->GetSelectionScreenRect(rect) ? TRUE : FALSE;
}

// Works on the list in front only, so an owner's row cannot be renamed this way.
void BCMainWnd::StartRename() {
  if (BCContactListBox* list = GetCurrentList()) list->StartRename();
}
