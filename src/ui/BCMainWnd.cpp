#include "ui/BCMainWnd.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCCoreOps.h"
#include "core/BCEventQueues.h"
#include "core/BCFloatingWindows.h"
#include "core/BCLoginFlow.h"
#include "core/BCNotify.h"
#include "core/BCOwners.h"
#include "core/BCPresence.h"
#include "core/BCRequestFailures.h"
#include "core/BCTimers.h"
#include "data/BCContact.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPacket.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "net/BCSessionCodes.h"
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinWindowManager.h"
#include "ui/BCAppBarDialog.h"
#include "ui/BCContactDragDrop.h"
#include "ui/BCMainCommands.h"
#include "ui/BCOwnerDrawMenu.h"
#include "ui/BCPopupMenus.h"

namespace {

BCMainWnd* g_theMainWnd = nullptr;
// Read by the signal thread.
std::atomic<HWND> g_mainHandle{nullptr};

const char* StatusName(int code) {
  switch (code) {
    case 0: return "off-line";
    case 1: return "on-line";
    case 2: return "connecting";
    case 3: return "registering";
    case 5: return "away";
    case 6: return "invisible";
    case 7: return "occupied";
    case 8: return "do not disturb";
    case 9: return "free for chat";
    case 10: return "N/A";
    default: return nullptr;
  }
}

void Drop(std::vector<BCContact*>& list, BCContact* contact) {
  list.erase(std::remove(list.begin(), list.end(), contact), list.end());
}

bool OnlineKind(int kind) { return kind == KIND_LISTED_ONLINE || IsSpecialListKind(kind); }

void InstallOps(BCMainWnd* w) {
  BCMainWindowOps ops;
  if (!w) {
    InstallMainWindowOps(ops);
    return;
  }
  ops.AddContact = [](BCContact* c) { GetMainWindow()->AddContact(c); };
  ops.RemoveContact = [](BCContact* c) { GetMainWindow()->RemoveContact(c); };
  ops.ChangeContactKind = [](BCContact* c, int kind) { GetMainWindow()->ChangeContactKind(c, kind); };
  ops.RebuildLists = [] { GetMainWindow()->RebuildLists(); };
  ops.SetListsSorted = [](int sorted) { GetMainWindow()->m_sorted = sorted; };
  ops.SetListMode = [](int mode) {
    if (mode == 1 || mode == 2) GetMainWindow()->m_listMode = mode;
  };
  ops.ShowAddFriendItems = [](int remove) { GetMainWindow()->m_addFriendHeight = remove ? 0 : 20; };
  ops.ShowStatus = [](int code) { GetMainWindow()->ShowStatus(code); };
  ops.SetCaption = [](const char* text) { GetMainWindow()->SetCaption(text); };
  ops.Show = [](int command) { GetMainWindow()->ShowWindow(command); };
  ops.BringToFront = [] { GetMainWindow()->BringToFront(); };
  ops.RestorePlacement = [](int minimize) { GetMainWindow()->RestorePlacement(minimize); };
  ops.SaveWindowState = [] { GetMainWindow()->SaveWindowState(); };
  ops.IsMinimizedSaved = [] { return GetMainWindow()->m_minimized; };
  ops.ExitProgram = [] { GetMainWindow()->ExitProgram(); };
  ops.GetRelayWindow = [] { return GetMainWindow()->GetRelayWindow(); };
  ops.ChangeModalCounter = [](int delta) { GetMainWindow()->m_modalCounter += delta; };
  ops.IsVisible = [] { return GetMainWindow()->IsWindowVisible() ? 1 : 0; };
  ops.GetModalCounter = [] { return GetMainWindow()->m_modalCounter; };
  // -- presence, timers and the tray (notify) --
  ops.SelectContact = [](BCContact* c) { GetMainWindow()->m_selected = c; };
  ops.MoveContactToTop = [](BCContact* c) { GetMainWindow()->MoveContactToTop(c); };
  ops.SetTrayIcon = [](HICON icon, int number, const char* tip) { GetMainWindow()->SetTrayIcon(icon, number, tip); };
  ops.Redraw = [] { ::InvalidateRect(GetMainWindow()->m_hWnd, nullptr, TRUE); };
  InstallMainWindowOps(ops);
}

}  // namespace

BCMainWnd* GetMainWindow() { return g_theMainWnd; }
HWND GetMainWindowHandle() { return g_mainHandle.load(); }

// ---- the relay window ------------------------------------------------------------

namespace {

// The popup menus the windows track are owner-drawn: the window that owns a
// tracking measures and draws their items (submenu items by their handle).
bool AnswersMenuItem(UINT message, LPARAM lParam) {
  if (message == WM_MEASUREITEM)
    return MeasureMenuItemRequest(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)) != FALSE;
  if (message == WM_DRAWITEM && lParam && reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->CtlType == ODT_MENU)
    return CMenu::DispatchDrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)) != FALSE;
  return false;
}

}  // namespace

LRESULT BCMainRelayWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (AnswersMenuItem(message, lParam)) return TRUE;
  return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT BCMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (AnswersMenuItem(message, lParam)) return TRUE;
  return CWnd::WindowProc(message, wParam, lParam);
}

BEGIN_MESSAGE_MAP(BCMainRelayWnd, CWnd)
  ON_MESSAGE(WM_CLIENT_REGISTRY, OnClientRegistry)
  ON_MESSAGE(WM_CORE_QUERY, OnCoreQuery)
  ON_MESSAGE(WM_PEER_EVENT, OnPeerEvent)
  ON_MESSAGE(WM_SESSION_EVENT, OnSessionEvent)
  ON_MESSAGE(WM_MAIL_CHECK_RESULT, OnMailCheckResult)
END_MESSAGE_MAP()

LRESULT BCMainRelayWnd::OnClientRegistry(WPARAM wParam, LPARAM lParam) {
  OnClientWindowMessage(wParam, lParam);
  return 1;
}

LRESULT BCMainRelayWnd::OnCoreQuery(WPARAM wParam, LPARAM lParam) {
  if (wParam == 17) return reinterpret_cast<LRESULT>(FindOwner(static_cast<DWORD>(lParam)));
  if (wParam == 18) g_PendingRequests.Unregister(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam)));
  return 1;
}

LRESULT BCMainRelayWnd::OnPeerEvent(WPARAM wParam, LPARAM lParam) {
  ::OnPeerEvent(wParam, lParam);
  return 1;
}

LRESULT BCMainRelayWnd::OnSessionEvent(WPARAM wParam, LPARAM lParam) {
  OnServerEvent(static_cast<WORD>(wParam), lParam);
  return 1;
}

LRESULT BCMainRelayWnd::OnMailCheckResult(WPARAM, LPARAM lParam) {
  OnRequestCompleted(reinterpret_cast<BCPacket*>(lParam));
  return 1;
}

// ---- the main window ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCMainWnd, CWnd)
  ON_WM_CLOSE()
  ON_WM_TIMER()
  ON_WM_DESTROY()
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
  ON_MESSAGE(WM_TRAY_NOTIFY, OnTrayNotify)
  ON_MESSAGE(WM_CONTEXTMENU, OnContextMenu)
  ON_MESSAGE(WM_OPEN_FLOATING_CONTACT, OnOpenFloatingContact)
END_MESSAGE_MAP()

BCMainWnd::BCMainWnd() = default;

BCMainWnd::~BCMainWnd() {
  if (g_theMainWnd == this) {
    g_theMainWnd = nullptr;
    g_mainHandle = nullptr;
    InstallOps(nullptr);
  }
  delete m_tray;
  delete m_relay;
}

BOOL BCMainWnd::CreateMain() {
  if (!CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr)) return FALSE;
  m_relay = new BCMainRelayWnd;
  if (!m_relay->CreateEx(0, nullptr, nullptr, WS_CHILD, 0, 0, 0, 0, m_hWnd,
                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kRelayWindowId)))) {
    delete m_relay;
    m_relay = nullptr;
  }
  m_tray = new BCTrayIcon(kTrayIconId);
  m_tray->Bind(m_hWnd, WM_TRAY_NOTIFY);
  g_theMainWnd = this;
  g_mainHandle = m_hWnd;
  InstallOps(this);
  ShowStatus(0);
  return TRUE;
}

void BCMainWnd::AddContact(BCContact* contact) {
  if (contact->GetListKind() == KIND_OWNER || contact == g_CurrentOwner) {
    if (std::find(m_ownerList.begin(), m_ownerList.end(), contact) == m_ownerList.end()) m_ownerList.push_back(contact);
    return;
  }
  if (OnlineKind(contact->GetListKind())) m_onlineList.push_back(contact);
  m_allList.push_back(contact);
}

void BCMainWnd::RemoveContact(BCContact* contact) {
  Drop(m_allList, contact);
  Drop(m_onlineList, contact);
}

void BCMainWnd::ChangeContactKind(BCContact* contact, int newKind) {
  int oldKind = contact->GetListKind();
  if (oldKind == newKind) return;
  if (OnlineKind(oldKind))
    Drop(m_onlineList, contact);
  else if (newKind == KIND_LISTED_ONLINE || newKind == KIND_NOT_IN_LIST || newKind == KIND_RANDOM)
    m_onlineList.push_back(contact);
  if (oldKind == KIND_LISTED_ONLINE || newKind == KIND_LISTED_ONLINE) NotifyOnlineListChange(1);
}

void BCMainWnd::RebuildLists() {
  m_allList.clear();
  m_onlineList.clear();
  m_ownerList.clear();
}

void BCMainWnd::ShowStatus(int code) {
  const char* name = StatusName(code);
  if (!name || code == m_status) return;
  m_status = code;
  std::fprintf(stderr, "zel: status %s\n", name);
}

void BCMainWnd::SetCaption(const char* text) {
  CString now;
  GetWindowText(now);
  if (now == (text ? text : "")) return;
  SetWindowText(text ? text : "");
  std::fprintf(stderr, "zel: caption \"%s\"\n", text ? text : "");
}

void BCMainWnd::RestorePlacement(int minimize) {
  int minimized = 0;
  m_minimized = 0;
  if (IsOwnerLoggedIn() && RegReadBoolAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Main", "Minimized", &minimized))
    m_minimized = minimized;
  (void)minimize;
  StartTimer();
}

void BCMainWnd::SaveWindowState() {
  if (!IsOwnerLoggedIn()) return;
  RegWriteBoolAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Main", "Minimized", IsWindowVisible() ? 0 : 1);
}

void BCMainWnd::StartTimer() {
  if (m_timer) return;
  m_timer = SetTimer(kMainTimerId, kMainTimerMs);
}

void BCMainWnd::ExitProgram() {
  if (m_exited) return;
  m_exited = 1;
  if (m_timer) {
    KillTimer(kMainTimerId);
    m_timer = 0;
  }
  ShutdownController();
  SaveWindowState();
  // The network threads stop while the relay window still exists, so that
  // nothing they posted to it is dropped with the window unfreed.
  StopNetworking(1);
  DiscardNetworkMessages();
  DestroyWindow();
}

void BCMainWnd::OnClose() {
  ++m_modalCounter;
  ExitProgram();
  --m_modalCounter;
}

void BCMainWnd::OnTimer(UINT_PTR id) {
  if (id == kMainTimerId && g_CurrentOwner) RunPeriodicWork();
}

void BCMainWnd::RunPeriodicWork() {
  ++m_ticks;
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
    // The status button and the lists blink and animate on these; until
    // they exist the last ones posted are kept.
    m_statusButtonTimer = icon ? kMainTimerId : kMainTimerId + 1;
    ++m_listTimerPosts;
  }
  if (icon) {
    SetTrayIcon(icon, number, tip);
    PostToFloatingWindows(WM_POPUP_SET_STATE, static_cast<WPARAM>(number), 0, FLOATING_OWNER);
  }
  PostToFloatingWindows(WM_TIMER, kMainTimerId, 0, FLOATING_ALL);
}

void BCMainWnd::SetTrayIcon(HICON icon, int number, const char* tip) {
  m_trayIcon = number;
  ++m_trayChanges;
  if (m_tray) m_tray->SetIcon(icon, tip);
}

void BCMainWnd::BringToFront() {
  BringWindowForward(m_hWnd, (::GetWindowLong(m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
}

LRESULT BCMainWnd::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
  if (!CanShowMainWindow() || !m_tray) return 1;
  return m_tray->OnTrayNotify(wParam, lParam);
}

LRESULT BCMainWnd::OnContextMenu(WPARAM wParam, LPARAM lParam) {
  if (reinterpret_cast<HWND>(wParam) != m_hWnd) return Default();
  ++m_trayMenuRequests;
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

void BCMainWnd::MoveContactToTop(BCContact* contact) {
  if (!contact || contact == g_CurrentOwner) return;
  for (std::vector<BCContact*>* list : {&m_onlineList, &m_allList}) {
    auto it = std::find(list->begin(), list->end(), contact);
    if (it != list->end()) std::rotate(list->begin(), it, it + 1);
  }
  if (contact->GetListKind() == KIND_LISTED_ONLINE) NotifyOnlineListChange(3);
}

LRESULT BCMainWnd::OnMailCheckReply(WPARAM wParam, LPARAM lParam) {
  OnMailCheckResult(static_cast<int>(wParam), static_cast<int>(lParam));
  return 1;
}

void BCMainWnd::OnDestroy() {
  if (g_theMainWnd == this) g_mainHandle = nullptr;
  // The icon goes with the window.
  delete m_tray;
  m_tray = nullptr;
  PostQuitMessage(0);
}

void BCMainWnd::PostNcDestroy() {}

LRESULT BCMainWnd::OnAskOwnerPassword(WPARAM, LPARAM) {
  ChangeOwner();
  return 1;
}

LRESULT BCMainWnd::OnPeerEvent(WPARAM, LPARAM) {
  LogInAfterListener();
  return 1;
}

LRESULT BCMainWnd::OnSessionEvent(WPARAM wParam, LPARAM) {
  OnNetworkResult(this, static_cast<int>(wParam));
  return 1;
}

LRESULT BCMainWnd::OnConnectionEvent(WPARAM wParam, LPARAM lParam) {
  ::OnConnectionEvent(static_cast<int>(wParam), lParam);
  return 1;
}

LRESULT BCMainWnd::OnAutoSleep(WPARAM, LPARAM) {
  EnterSleepMode();
  return 1;
}

LRESULT BCMainWnd::OnSysCommand(WPARAM wParam, LPARAM) {
  // Closing by the caption ends the program; it is not hidden.
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    OnClose();
    return 0;
  }
  return Default();
}

LRESULT BCMainWnd::OnQueryEndSession(WPARAM, LPARAM) {
  if (g_PendingEvents.GetCount() == 0) return TRUE;
  ++m_modalCounter;
  int answer = MessageBoxById(61511, 61254, MB_OKCANCEL | MB_ICONQUESTION);
  --m_modalCounter;
  return answer == IDOK;
}

LRESULT BCMainWnd::OnEndSession(WPARAM ending, LPARAM) {
  if (ending) {
    ShutdownController();
    SaveWindowState();
  }
  return Default();
}

BOOL BCMainWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (RunMainCommand(*this, LOWORD(wParam))) return TRUE;
  return CWnd::OnCommand(wParam, lParam);
}

BCContact* BCMainWnd::GetSelectedContact() { return m_selected == g_CurrentOwner ? nullptr : m_selected; }

BCContact* BCMainWnd::GetSelectedOwner() { return m_selected && m_selected == g_CurrentOwner ? m_selected : nullptr; }

BOOL BCMainWnd::GetSelectionScreenRect(RECT*, int) { return FALSE; }

void BCMainWnd::StartRename() {}

void BCMainWnd::ShowMainMenu() {}

void BCMainWnd::FlipAutoHide() {}

void BCMainWnd::FlipAlwaysOnTop() {}
