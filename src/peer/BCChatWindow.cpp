/*
 * Runs one chat: it owns the session, the connections of its participants and one of two layouts,
 * a grid of panes or the IRC view. Links report through OnLinkEvent. A participant starts in
 * Pending or m_accepting, and PromoteToConnection moves him to Members once his handshake is done;
 * Leave or OnClose takes him out again. Notices are modal and run on this object's stack, so
 * closing waits until each has returned before the window is destroyed and deletes itself.
 */
#include "peer/BCChatWindow.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "core/BCIncomingRequests.h"
#include "core/BCSharedIcons.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "net/BCPeerCodes.h"
#include "peer/BCChatConnection.h"
#include "peer/BCChatDialogs.h"
#include "peer/BCChatHandshake.h"
#include "peer/BCChatListener.h"
#include "peer/BCChatKickDialog.h"
#include "peer/BCChatPane.h"
#include "peer/BCChatToolbar.h"
#include "peer/BCChatRegistry.h"
#include "peer/BCChatUserList.h"
#include "platform/afx/AfxChooseDialogs.h"
#include "platform/afx/AfxFileDialog.h"
#include "platform/afx/AfxMenu.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/system/WinClipboard.h"
#include "resources/ids.h"
#include "ui/BCPaneGrid.h"
#include "ui/BCSplitterWnd.h"

namespace {

constexpr int kLeft = 10;
constexpr int kTop = 10;
constexpr int kWidth = 500;
constexpr int kHeight = 400;
constexpr DWORD kOverlappedWindow = 0xCF0000;
constexpr UINT kSweepMs = 10000;
constexpr UINT kSplitterId = 0xE800;
constexpr UINT kInputId = 0xE801;
constexpr UINT kOwnPaneId = 0xE802;
constexpr UINT kMemberPaneId = 0xE803;
constexpr int kListMinimum = 10;
constexpr int kInputExtra = 3;
constexpr int kLeastInput = 10;
constexpr DWORD kStyleReminderThreshold = 3;
constexpr int kChatStatsKind = 3;
constexpr char kTextFilter[] = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
constexpr char kSettingsKey[] = "ZEL Chat";

// Horizontal means panes stacked on each other. States other than horizontal and split, such as
// vertical, give side by side.
int GridMode(DWORD state) {
  return state == CHAT_LAYOUT_HORIZONTAL ? BCPaneGrid::layoutStacked
         : state == CHAT_LAYOUT_SPLIT    ? BCPaneGrid::layoutGrid
                                         : BCPaneGrid::layoutSideBySide;
}

// Text beyond 511 bytes is cut. A format with one %s leaves b unused.
std::string Format(const char* format, const char* a, const char* b = "") {
  char text[512];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// The format must take a string and then two ints, votes for before votes against.
std::string Counts(const char* format, const char* name, int votesFor, int votesAgainst) {
  char text[512];
  std::snprintf(text, sizeof text, format, name, votesFor, votesAgainst);
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(BCChatWindow, BCConnectionManagerWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_CLOSE()
  ON_WM_ACTIVATE()
  ON_WM_INITMENU()
  ON_WM_TIMER()
  ON_MESSAGE(WM_CHAT_LINK_EVENT, OnLinkEvent)
  ON_MESSAGE(WM_CHAT_KICK_VOTE_FOR, OnVoteFor)
  ON_MESSAGE(WM_CHAT_KICK_VOTE_AGAINST, OnVoteAgainst)
  ON_MESSAGE(WM_CHAT_KICK_VOTE_REQUEST, OnVoteRequest)
  ON_MESSAGE(WM_CLOSE_WINDOW, OnCloseWindow)
  ON_MESSAGE(WM_CHAT_SET_HEIGHT, OnSetHeight)
  ON_MESSAGE(WM_CHAT_STYLE_REMINDER, OnStyleReminder)
  ON_MESSAGE(WM_CHAT_STYLE_DIALOG, OnStyleDialog)
END_MESSAGE_MAP()

BCChatWindow* ChatWindowOf(const BCChatSession* session) {
  // Gives null for no session, for a window without a permanent object, and for one of another
  // class.
  return session ? dynamic_cast<BCChatWindow*>(CWnd::FromHandlePermanent(session->GetWindow())) : nullptr;
}

// The session starts without a window, because none exists yet; OnCreate hands it over.
BCChatWindow::BCChatWindow(HWND relay, BCConnectionSettings* settings, const char* ownerKeyPath)
    : BCConnectionManagerWnd(WM_CLIENT_REGISTRY, relay, settings), m_relay(relay),
      m_session(std::make_unique<BCChatSession>(nullptr, settings, ownerKeyPath)) {
  if (g_HostOwnChatRoom) {
    const char* room = g_CurrentOwner ? g_CurrentOwner->m_chatRoomName : nullptr;
    m_session->MakeOwnRoom(room ? room : "");
    // The request is used up here, so the next chat window does not become an own room as well.
    g_HostOwnChatRoom = 0;
  }
  ChatSessions().push_back(m_session.get());
}

BCChatWindow::~BCChatWindow() {
  StatsWindowClosed(this);
  // The session must let go of the toolbar before either is destroyed.
  m_session->SetToolbar(nullptr);
  std::erase(ChatSessions(), m_session.get());
  // These are in none of the session's lists, so they are freed here. OnClose normally leaves
  // nothing to do.
  for (BCChatParticipant* p : m_accepting) delete p;
  m_accepting.clear();
  m_session.reset();
  delete m_splitter;
}

// The object must come from new, and no member may be touched after DestroyWindow has returned.
void BCChatWindow::PostNcDestroy() { delete this; }

BOOL BCChatWindow::CreateChat(HMENU menu) {
  LPCSTR cls = AfxRegisterWndClass(0);
  return CreateEx(0, cls, m_session->GetName(), kOverlappedWindow, kLeft, kTop, kWidth, kHeight, nullptr, menu);
}

// Compares addresses only and never looks into p, so it can also be asked about a participant that
// has been deleted.
bool BCChatWindow::Holds(const BCChatParticipant* p) const {
  auto in = [p](const std::vector<BCChatParticipant*>& v) { return std::find(v.begin(), v.end(), p) != v.end(); };
  return p && (in(m_session->Members()) || in(m_session->Pending()) || in(m_accepting));
}

// --- creation and layout -------------------------------------------------------------------

int BCChatWindow::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // The session learns its window only now that it has one.
  m_session->SetWindow(m_hWnd);
  // Loaded before the lines below, which read the style height, the toolbar switch and the
  // always-on-top switch.
  m_session->LoadSettings();
  m_inputHeight = m_session->OwnStyle().height + kInputExtra;
  m_toolbar = std::make_unique<BCChatToolbar>(this, m_session.get());
  if (m_toolbar->CreateChild(this)) {
    m_session->SetToolbar(m_toolbar.get());
    m_toolbarHeight = m_toolbar->GetHeight();
    m_toolbar->ShowWindow(m_session->Settings().showToolbar ? SW_SHOW : SW_HIDE);
  } else {
    // Without a toolbar ToolbarTop returns 0, and the layout starts at the top edge.
    m_toolbar.reset();
  }
  HICON icon = GetSharedIcon(0);
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  if (m_session->IsOwnRoom()) {
    SetWindowText(m_session->RoomName().c_str());
  }
  if (m_session->Settings().alwaysOnTop) SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ApplyPlace();
  SetTimer(CHAT_SWEEP_TIMER, kSweepMs);
  return 0;
}

void BCChatWindow::ApplyPlace() {
  RECT place{};
  if (!RegReadRectAt(HKEY_CURRENT_USER, m_session->KeyPath().c_str(), kSettingsKey, "Place", &place)) return;
  int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  int width = place.right - place.left;
  int height = place.bottom - place.top;
  // The stored place is used only if it lies wholly on the primary screen. On 1920 x 1080, a place
  // from 1800 to 2300 has its right edge past 1920 and is dropped, so the window stays at 10, 10
  // with 500 x 400.
  bool fits = width > 0 && height > 0 && place.left >= 0 && place.top >= 0 && place.right <= screenWidth &&
              width <= screenWidth && place.bottom <= screenHeight && height <= screenHeight;
  if (fits) MoveWindow(place.left, place.top, width, height);
}

int BCChatWindow::ToolbarTop() const {
  // 0 stands for both no toolbar and a hidden one; Layout hides the toolbar on it.
  return m_toolbar && m_session->Settings().showToolbar ? m_toolbarHeight : 0;
}

void BCChatWindow::Layout() {
  RECT r{};
  GetClientRect(&r);
  if (r.right <= 0 || r.bottom <= 0) return;
  int top = ToolbarTop();
  if (m_toolbar) {
    m_toolbar->ShowWindow(top ? SW_SHOW : SW_HIDE);
    if (top) m_toolbar->MoveWindow(0, 0, r.right, m_toolbarHeight);
  }
  // The grid is asked first. While SwitchToPanes is at work both layouts exist, and the new one
  // gets the space.
  if (m_grid && m_grid->GetSplitter(0)) {
    m_grid->GetSplitter(0)->MoveWindow(0, top, r.right, r.bottom - top);
  } else if (m_splitter) {
    // With a client height of 400, a toolbar of 30 and an input of 15, the splitter gets 355 and
    // the input starts at 385. In a client 40 high the splitter gets 0 and the input the remaining
    // 10.
    int splitterHeight = std::max<LONG>(0, r.bottom - top - m_inputHeight);
    m_splitter->MoveWindow(0, top, r.right, splitterHeight);
    if (m_input) m_input->MoveWindow(0, top + splitterHeight, r.right, r.bottom - top - splitterHeight);
  }
}

void BCChatWindow::OnSize(UINT type, int cx, int cy) {
  // Going to sleep minimises the window, so this return has to come before the wake-up below.
  // Restoring arrives with another type and wakes the session.
  if (type == SIZE_MINIMIZED) return;
  if (m_session->IsSleeping()) m_session->SetSleeping(false);
  if (cx > 0 && cy > 0) Layout();
}

void BCChatWindow::OnActivate(UINT state, CWnd*, BOOL minimized) {
  if (minimized) {
    StatsWindowClosed(this);
  } else {
    StatsWindowOpened(this, kChatStatsKind);
  }
  // The default handling of activation sets the focus to the window itself, so it must run before
  // FocusInput moves it to the input.
  Default();
  if (state == WA_INACTIVE) {
    m_session->SetFocusOff();
  } else {
    m_session->SetFocusOn();
    m_session->FocusInput();
  }
}

void BCChatWindow::OnTimer(UINT_PTR id) {
  if (id == CHAT_SWEEP_TIMER) Sweep();
}

LRESULT BCChatWindow::OnSetHeight(WPARAM wParam, LPARAM) {
  // A request for 4 is raised to 10, which makes the input 13 high.
  int wanted = std::max(static_cast<int>(wParam), kLeastInput);
  m_inputHeight = wanted + kInputExtra;
  Layout();
  return 0;
}

// --- links -------------------------------------------------------------------------------------

BCListenSocket* BCChatWindow::CreateListener(UINT message, HWND window) {
  return new BCChatListener(m_settings, message, window);
}

void BCChatWindow::PrepareSocket(BCTcpSocket* connection) {
  BCConnectionManagerWnd::PrepareSocket(connection);
  auto* handshake = dynamic_cast<BCChatHandshake*>(connection);
  // A handshake that StartHandshake made already has its participant. One without came in through
  // the listener and gets his here, held in m_accepting until he is promoted or deleted.
  if (!handshake || handshake->GetParticipant()) return;
  if (BCChatParticipant* p = handshake->AcceptParticipant(m_session.get())) m_accepting.push_back(p);
}

// Attaches a new link to p and starts connecting. On failure the link is taken back and deleted,
// but p stays alive as CHAT_PS_FAILED and the caller decides about him.
BCChatHandshake* BCChatWindow::StartHandshake(BCChatParticipant* p, int state) {
  auto* link = new BCChatHandshake(m_session.get(), p, state, WM_SOCKET_NOTIFY, m_hWnd, m_settings);
  p->AttachLink(link);
  if (link->CreateHandle(0) && link->ConnectTo(0) == 0) {
    p->m_linkState = CHAT_PS_CONNECTING;
    return link;
  }
  delete p->TakeLink();
  p->m_linkState = CHAT_PS_FAILED;
  return nullptr;
}

// Returns 1 when the connection is under way, else 0. In both cases the new participant stays in
// Pending.
int BCChatWindow::ConnectToHost(BCPeerAddress* host) {
  auto* p = new BCChatParticipant(host, m_session.get());
  m_session->Pending().push_back(p);
  return StartHandshake(p, CHAT_HS_TO_HOST) ? 1 : 0;
}

int BCChatWindow::ConnectToListed(int state) {
  auto& pending = m_session->Pending();
  int dropped = 0;
  // Runs backwards, so erasing entry i does not shift those still to be visited. A started
  // participant is no longer in the given state, and a second call passes him over.
  for (int i = static_cast<int>(pending.size()) - 1; i >= 0; --i) {
    BCChatParticipant* p = pending[static_cast<size_t>(i)];
    if (p->m_linkState != state) continue;
    if (StartHandshake(p, CHAT_HS_TO_MEMBER)) continue;
    pending.erase(pending.begin() + i);
    delete p;
    ++dropped;
  }
  return dropped;
}

void BCChatWindow::DropLink(BCChatParticipant* p) {
  BCTcpSocket* link = p->TakeLink();
  if (!link) return;
  link->Close();
  // A link that m_active or m_pending still lists can't be freed under them, so its deletion is
  // scheduled. One in neither list is deleted at once.
  if (m_active.Contains(link) || std::find(m_pending.begin(), m_pending.end(), link) != m_pending.end()) {
    ScheduleDelete(link);
  } else {
    delete link;
  }
}

// Takes p out of each list and out of the session before freeing him, so no pointer to him stays
// there. His pane and user list row are not handled here; callers clear those first.
void BCChatWindow::DeleteParticipant(BCChatParticipant* p) {
  std::erase(m_session->Members(), p);
  std::erase(m_session->Pending(), p);
  std::erase(m_accepting, p);
  m_session->ForgetParticipant(p);
  DropLink(p);
  delete p;
}

void BCChatWindow::PromoteToConnection(BCChatParticipant* p) {
  auto* handshake = dynamic_cast<BCChatHandshake*>(p->GetLink());
  if (!handshake) return;
  p->TakeLink();
  // The open socket moves from the handshake to the new connection, so the peer sees no break. The
  // emptied handshake is deleted through ScheduleDelete.
  SOCKET handle = handshake->GiveUpSocket();
  ScheduleDelete(handshake);
  auto* connection = new BCChatConnection(m_session.get(), p, WM_SOCKET_NOTIFY, m_hWnd, m_settings);
  connection->AttachSocket(handle);
  p->AttachLink(connection);
  m_active.Add(connection);
  std::erase(m_accepting, p);
  std::erase(m_session->Pending(), p);
  // Enter must run before p joins Members: it takes an empty list as the sign of the first member,
  // and compares the count without p to the pane limit.
  Enter(p);
  m_session->Members().push_back(p);
  m_session->UpdateTitle();
  // Bytes that came with the last handshake frame wait in the socket.
  connection->OnReceive(0);
}

void BCChatWindow::SocketClosed(BCChatParticipant* p, WPARAM) {
  p->m_linkState = CHAT_PS_FAILED;
  // The failure is reported only while the session has no participants; later a failed link
  // disappears without a word.
  if (m_session->HasNoParticipants()) {
    if (m_status) m_status->ShowText("The chat could not be joined.");
    DeleteParticipant(p);
    return;
  }
  DeleteParticipant(p);
}

void BCChatWindow::NewParticipant(BCChatParticipant* p) {
  // This window owns p from here on: one already known is deleted, any other goes to Pending.
  if (m_session->IsKnownParticipant(p)) {
    delete p;
    return;
  }
  m_session->Pending().push_back(p);
}

LRESULT BCChatWindow::OnLinkEvent(WPARAM wParam, LPARAM lParam) {
  // Only some events carry a participant. For others lParam is a number, a text or a vote result,
  // so p must not be used before the first switch has sorted those out.
  auto* p = reinterpret_cast<BCChatParticipant*>(lParam);
  switch (wParam) {
    case CHAT_EVT_NEW_PARTICIPANT:
      NewParticipant(p);
      return 1;
    case CHAT_EVT_LIST_COMPLETE:
      ConnectToListed(CHAT_PS_NEW);
      return 0;
    case CHAT_EVT_NO_PARTICIPANTS:
      if (m_status) m_status->SendMessage(WM_CHAT_LINK_EVENT, 0, 0);
      return 0;
    case CHAT_EVT_STATUS_DIALOG_GONE:
      m_status = nullptr;
      PostMessage(WM_CLOSE);
      return 0;
    case CHAT_EVT_YOU_WERE_KICKED:
      YouWereKicked(lParam);
      return 0;
    case CHAT_EVT_NOT_KICKED:
      NotKicked(reinterpret_cast<BCChatVoteResult*>(lParam));
      return 0;
    case CHAT_EVT_USER_KICKED:
      Kicked(reinterpret_cast<BCChatVoteResult*>(lParam));
      return 0;
    case CHAT_EVT_PARTICIPANT_TO_PENDING:
      // Here lParam is a user number, not a pointer. If the member has gone in the meantime,
      // nothing is found and nothing happens.
      if (BCChatParticipant* member = m_session->FindMember(static_cast<DWORD>(lParam))) MoveToPending(member);
      return 0;
    case CHAT_EVT_USER_LEFT_TEXT:
      UserLeftText(reinterpret_cast<char*>(lParam));
      return 0;
    case CHAT_EVT_LAST_USER_LEFT:
      LastUserLeft();
      return 0;
    case CHAT_EVT_VOTE_DIALOG_GONE:
      m_kick = nullptr;
      return 0;
    default:
      break;
  }
  // The rest name a participant, which must still be this window's.
  if (!Holds(p)) return 0;
  switch (wParam) {
    case CHAT_EVT_LINK_CLOSED:
    case CHAT_EVT_PARTICIPANT_LEFT:
      Leave(p);
      break;
    case CHAT_EVT_JOIN_DONE:
    case CHAT_EVT_LINK_READY:
      p->m_linkState = CHAT_PS_CONNECTED;
      PromoteToConnection(p);
      break;
    case CHAT_EVT_PARTICIPANT_WAITING:
      if (m_kick) m_kick->DropVoter(p->GetUin());
      MoveToPending(p);
      break;
    default:
      // Codes below CHAT_EVT_LINK_CLOSED that have no case of their own count as failed sockets;
      // other unknown codes are ignored.
      if (wParam < CHAT_EVT_LINK_CLOSED) SocketClosed(p, wParam);
      break;
  }
  return 0;
}

// --- members entering and leaving ---------------------------------------------------------------

BCChatPane* BCChatWindow::AddMemberPane(BCChatParticipant* p) {
  auto* pane = new BCChatMemberPane(p, m_relay);
  // On failure p is left without a pane, which is why users of GetPane test for null.
  if (!pane->CreatePane(this, kMemberPaneId)) {
    delete pane;
    return nullptr;
  }
  p->SetPane(pane, 1);
  m_grid->AddPane(pane);
  pane->ShowWindow(SW_SHOW);
  return pane;
}

void BCChatWindow::BuildPaneLayout(DWORD state) {
  m_grid = std::make_unique<BCPaneGrid>();
  m_grid->Create(this, CHAT_PANE_LIMIT);
  m_grid->SetLayout(GridMode(state));
  // The user's own pane enters the grid first, and callers add the member panes afterwards. It
  // takes one of the CHAT_PANE_LIMIT places.
  auto* own = new BCChatOwnPane(m_session.get(), m_relay);
  if (own->CreatePane(this, kOwnPaneId)) {
    m_session->SetPane(own, 1);
    m_grid->AddPane(own);
    own->ShowWindow(SW_SHOW);
  } else {
    delete own;
  }
}

// Puts the output and the user list into a splitter. The input is a separate child below it that
// only Layout places, so callers must run Layout afterwards.
void BCChatWindow::BuildIrcLayout() {
  m_splitter = new BCSplitterWnd;
  m_splitter->Create(this, 2, WS_CHILD, kSplitterId);
  m_splitter->SetOrientation(BCPaneGrid::layoutSideBySide);
  m_output = new BCChatOutputPane(m_session.get());
  m_output->CreatePane(this, kFirstPaneId);
  m_session->SetOutputPane(m_output);
  m_users = std::make_unique<BCChatUserList>(m_session.get(), m_relay);
  m_users->CreateList(this);
  m_output->SetUserList(m_users.get());
  m_splitter->AddPane(m_output, -1);
  m_splitter->AddPane(m_users.get(), -1);
  m_output->ShowWindow(SW_SHOW);
  RECT r{};
  GetClientRect(&r);
  // ircListWidth is a percentage: 20 in a client 500 wide gives the list 100 and the output 400.
  int width = static_cast<int>(r.right * static_cast<long>(m_session->Settings().ircListWidth) / 100);
  m_splitter->SetPaneSize(0, r.right - width, kListMinimum);
  m_splitter->SetPaneSize(1, width, kListMinimum);
  m_input = new BCChatInputPane(m_session.get(), m_hWnd);
  if (m_input->CreatePane(this, kInputId)) {
    m_session->SetPane(m_input, 1);
    m_input->ShowWindow(SW_SHOW);
  }
  // The session heads the list; callers add the members after it.
  m_users->Add(m_session.get());
}

// Gives a new member his place on screen. The first one builds the layout and shows the window,
// later ones join what is there. p must not be in Members yet.
void BCChatWindow::Enter(BCChatParticipant* p) {
  HWND previous = ::GetFocus();
  auto& members = m_session->Members();
  if (!members.empty()) {
    // The own pane uses one place, so the grid is full at CHAT_PANE_LIMIT - 1 members and the next
    // one moves the chat to the IRC layout. The layout is asked again below because it may just
    // have changed.
    if (IsPaneLayout() && static_cast<int>(members.size()) >= CHAT_PANE_LIMIT - 1) SwitchToIrc();
    if (IsPaneLayout()) {
      AddMemberPane(p);
    } else {
      p->SetPane(m_output, 0);
      if (m_session->AutoColoursActive()) p->SetColourIndex(m_session->PickAutoColour());
      m_users->Add(p);
    }
  } else {
    if (m_status) {
      m_status->m_told = false;
      m_status->PostMessage(WM_CLOSE_WINDOW);
      m_status = nullptr;
    }
    if (IsPaneLayout()) {
      BuildPaneLayout(m_session->GetLayoutState());
      AddMemberPane(p);
      if (BCSplitterWnd* outer = m_grid->GetSplitter(0)) outer->ShowWindow(SW_SHOW);
    } else {
      BuildIrcLayout();
      p->SetPane(m_output, 0);
      m_users->Add(p);
      if (m_session->Settings().autoColour) {
        // p is in Members only while the automatic colours are switched on. He must come out
        // again, since PromoteToConnection appends him after Enter and he would be listed twice.
        m_session->Members().push_back(p);
        m_session->SetAutoColourActive(1);
        m_session->Members().pop_back();
        p->SetColourIndex(m_session->PickAutoColour());
      }
      if (m_input && m_input->GetTextControl()) m_input->GetTextControl()->RequestResize();
      m_splitter->ShowWindow(SW_SHOW);
    }
    Layout();
    ShowWindow(SW_SHOW);
    // Posted because the reminder can open a modal dialog, and p is in Members only after Enter
    // has returned.
    PostMessage(WM_CHAT_STYLE_REMINDER);
  }
  if (BCChatPaneLink* pane = p->GetPane()) {
    std::string enters = std::string("**** ") + p->GetName() + " enters the chat ****\r\n";
    pane->AppendText(enters.c_str());
  }
  // Building windows can move the focus, so it goes back to whoever had it, if that window still
  // exists.
  FocusBack(previous);
  // The newcomer has not heard earlier focus messages, so he is told that this user is looking
  // elsewhere.
  if (::GetActiveWindow() != m_hWnd && m_session->Settings().sendFocus) m_session->SendFocusOffTo(p);
}

void BCChatWindow::FocusBack(HWND previous) {
  if (previous && ::IsWindow(previous)) ::SetFocus(previous);
}

void BCChatWindow::Leave(BCChatParticipant* p) {
  HWND previous = ::GetFocus();
  if (std::find(m_accepting.begin(), m_accepting.end(), p) != m_accepting.end()) {
    // A joiner that never got in: nobody saw him.
    DeleteParticipant(p);
    return;
  }
  // No participants left means that the join failed, except for one set aside by MoveToPending,
  // who had been in the chat.
  if (m_session->HasNoParticipants() && p->m_linkState != CHAT_PS_SET_ASIDE) {
    if (m_status) m_status->ShowText("The chat could not be joined.");
    DeleteParticipant(p);
    return;
  }
  m_notices.CloseAllOf(p->GetUin());
  if (m_kick) m_kick->DropVoter(p->GetUin());
  if (BCChatPaneLink* pane = p->GetPane()) {
    // The pane of the last member stays in the grid, so what he wrote can still be read.
    if (IsPaneLayout() && m_grid && m_session->Members().size() > 1 && pane != m_session->GetPane()) {
      // p lets go of the pane before the grid removes it, so he never points at a removed one.
      p->SetPane(nullptr, 0);
      m_grid->RemovePane(dynamic_cast<CWnd*>(pane));
    } else if (!IsPaneLayout() && m_users) {
      m_users->Remove(p);
      if (m_session->AutoColoursActive()) m_session->ReleaseAutoColour(p->m_colourIndex);
    }
    p->SetPane(nullptr, 0);
  }
  // Has to be found out before the lines below take him out of Members.
  bool wasMember = std::find(m_session->Members().begin(), m_session->Members().end(), p) !=
                   m_session->Members().end();
  std::erase(m_session->Members(), p);
  std::erase(m_session->Pending(), p);
  // Only a connected member is announced. One set aside by a kick has left Members already and
  // goes silently.
  if (p->m_linkState == CHAT_PS_CONNECTED && wasMember) {
    if (!m_session->Members().empty()) {
      std::string text = Format("User %s has left the chat", p->GetName());
      // The text travels as a heap copy, since p is gone when the posted event is handled.
      // UserLeftText frees it; if posting fails, it is freed here.
      char* copy = StrDupOrNull(text.c_str());
      if (!PostMessage(WM_CHAT_LINK_EVENT, CHAT_EVT_USER_LEFT_TEXT, reinterpret_cast<LPARAM>(copy))) std::free(copy);
    } else {
      if (m_listener) m_listener->Close();
      if (m_styleDialog) m_styleDialog->PostMessage(WM_CLOSE_WINDOW);
      // While the kicked notice is open this event is held back, because YouWereKicked posts it
      // after the notice.
      if (!m_kicked) PostMessage(WM_CHAT_LINK_EVENT, CHAT_EVT_LAST_USER_LEFT, 0);
    }
  }
  DeleteParticipant(p);
  m_session->UpdateTitle();
  FocusBack(previous);
}

// Takes ownership of text and frees it before the notice, which may stay open for long. The IRC
// layout writes the text into the output instead of opening a notice.
void BCChatWindow::UserLeftText(char* text) {
  if (!text) return;
  std::string copy = text;
  std::free(text);
  if (!IsPaneLayout() && m_output) {
    m_output->AppendText((copy + "\r\n").c_str());
    return;
  }
  Notice(copy.c_str(), "User Left", false, 0, 0);
}

// Only the lists and the state change; pane and link stay. Someone who is not a member is left as
// he is, so a repeated call does nothing.
void BCChatWindow::MoveToPending(BCChatParticipant* p) {
  auto& members = m_session->Members();
  if (std::find(members.begin(), members.end(), p) == members.end()) return;
  std::erase(members, p);
  p->m_linkState = CHAT_PS_SET_ASIDE;
  m_session->Pending().push_back(p);
}

void BCChatWindow::LastUserLeft() {
  m_notices.CloseAll();
  if (!m_session->IsOwnRoom()) {
    BCChatLastUserDialog last(this);
    m_notices.Add(&last, 0, 0);
    INT_PTR answer = last.DoModal();
    m_notices.Remove(&last);
    if (answer == IDOK) SaveBufferCommand();
  }
  // 0 means that no close is waiting for notices, so the normal close starts here. Otherwise this
  // dialog was one of those waited for, and the last to return posts the final close.
  if (m_closeCount == 0) {
    PostMessage(WM_CLOSE);
  } else if (--m_closeCount == 0) {
    PostMessage(WM_CLOSE_WINDOW);
  }
}

// --- notices and kick votes ---------------------------------------------------------------------------

INT_PTR BCChatWindow::Notice(const char* text, const char* caption, bool twoButtons, DWORD first, DWORD second) {
  BCChatNoticeDialog notice(text, caption, twoButtons, this);
  m_notices.Add(&notice, first, second);
  INT_PTR answer = notice.DoModal();
  m_notices.Remove(&notice);
  NoticeReturned();
  return answer;
}

// OnClose sets m_closeCount to the number of open notices. With two open, the first return makes
// it 1 and the second 0, which posts the final close. Posting lets the code behind the last notice
// finish before the object goes.
void BCChatWindow::NoticeReturned() {
  if (m_closeCount > 0 && --m_closeCount == 0) PostMessage(WM_CLOSE_WINDOW);
}

LRESULT BCChatWindow::OnVoteRequest(WPARAM wParam, LPARAM lParam) {
  auto requester = static_cast<DWORD>(wParam);
  auto target = static_cast<DWORD>(lParam);
  BCChatParticipant* asking = m_session->FindMember(requester);
  if (!asking) return 0;
  BCChatParticipant* about = m_session->FindMember(target);
  if (!about) {
    // A target unknown here is voted against removing at once, without asking the user.
    m_session->SendVote(requester, target, false);
    return 0;
  }
  // Remembered so that Kicked and NotKicked accept the result of this vote.
  m_asked.insert({requester, target});
  m_session->WakeUp(1);
  std::string text = Format("Remove user %s ?\n(msg from user %s)", about->GetName(), asking->GetName());
  BCChatNoticeDialog question(text.c_str(), "Remove User ?", true, this);
  m_notices.Add(&question, requester, target);
  // asking and about may be deleted while the question is open; only the two numbers are used from
  // here on.
  INT_PTR answer = question.DoModal();
  m_notices.Remove(&question);
  bool closedByWindow = question.IsClosing();
  if (answer == IDOK) {
    m_session->SendVote(requester, target, true);
  } else if (!m_closing && !closedByWindow) {
    m_session->SendVote(requester, target, false);
  }
  NoticeReturned();
  return 0;
}

LRESULT BCChatWindow::OnVoteFor(WPARAM wParam, LPARAM lParam) {
  // Votes count only while a kick dialog is open; without one they are dropped.
  if (m_kick) m_kick->VoteFor(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
  return 0;
}

LRESULT BCChatWindow::OnVoteAgainst(WPARAM wParam, LPARAM lParam) {
  if (m_kick) m_kick->VoteAgainst(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
  return 0;
}

void BCChatWindow::OpenKickDialog() {
  // One kick dialog at a time: a second command brings the open one forward. m_kick becomes null
  // again with CHAT_EVT_VOTE_DIALOG_GONE or on closing.
  if (m_kick) {
    if (m_kick->IsIconic()) m_kick->ShowWindow(SW_RESTORE);
    m_kick->BringWindowToTop();
    return;
  }
  auto* kick = new BCChatKickDialog(m_session.get(), this);
  if (!kick->CreateFromResource(this)) {
    delete kick;
    return;
  }
  m_kick = kick;
  kick->ShowWindow(SW_SHOW);
}

void BCChatWindow::Kicked(BCChatVoteResult* result) {
  // The event hands over the result, and the unique_ptr frees it on each way out.
  std::unique_ptr<BCChatVoteResult> r(result);
  // Only a result of a question this member was asked, and only once.
  if (!m_asked.erase({r->sender, r->target})) return;
  // The question may still be open when the result arrives, so it is closed before the outcome is
  // shown.
  m_notices.CloseFor(r->sender, r->target);
  if (BCChatParticipant* target = m_session->FindMember(r->target)) {
    std::string name = target->GetName();
    MoveToPending(target);
    m_session->SendWaitTo(target);
    Notice(Counts("User %s Kicked.      \nFor - %d\nAgainst - %d", name.c_str(), r->votesFor, r->votesAgainst).c_str(),
           "User Was Kicked", false, r->sender, r->target);
    return;
  }
  // No longer a member, the target may still wait in Pending, where he is deleted without a
  // notice.
  for (BCChatParticipant* p : m_session->Pending())
    if (p->GetUin() == r->target) {
      DeleteParticipant(p);
      // DeleteParticipant has erased from the list being walked, so the loop must end here.
      break;
    }
}

void BCChatWindow::NotKicked(BCChatVoteResult* result) {
  std::unique_ptr<BCChatVoteResult> r(result);
  if (!m_asked.erase({r->sender, r->target})) return;
  m_notices.CloseFor(r->sender, r->target);
  BCChatParticipant* target = m_session->FindMember(r->target);
  if (!target) return;
  m_session->WakeUp(1);
  Notice(Counts("User %s Not Kicked.      \nFor - %d\nAgainst - %d", target->GetName(), r->votesFor, r->votesAgainst)
             .c_str(),
         "User Not Kicked", false, r->sender, r->target);
}

void BCChatWindow::YouWereKicked(LPARAM counts) {
  char text[128];
  // The low 16 bits are the votes for and the rest those against: 0x20005 reads as 5 for and 2
  // against.
  std::snprintf(text, sizeof text, "You Were Kicked.      \nFor - %d\nAgainst - %d", static_cast<int>(counts & 0xFFFF),
                static_cast<int>(counts >> 16));
  // Set while the notice is open, so that Leave does not report the last user's departure as well.
  // The check below reports it once, unless the chat is closing.
  m_kicked = true;
  Notice(text, "You Were Kicked", false, 0, 0);
  m_kicked = false;
  if (!m_closing && m_session->HasNoParticipants()) PostMessage(WM_CHAT_LINK_EVENT, CHAT_EVT_LAST_USER_LEFT, 0);
}

// --- layouts -------------------------------------------------------------------------------------------

void BCChatWindow::StoreListWidth() {
  if (!m_splitter || !m_users) return;
  RECT all{}, list{};
  m_splitter->GetClientRect(&all);
  m_users->GetClientRect(&list);
  // A list 100 wide in a splitter of 500 is stored as 20. Multiplying first keeps the integer
  // division from giving 0, and the result is capped at 100.
  if (all.right > 0) m_session->Settings().ircListWidth = static_cast<DWORD>(std::min<LONG>(100, list.right * 100 / all.right));
}

void BCChatWindow::SwitchToIrc() {
  m_inputHeight = m_session->OwnStyle().height + kInputExtra;
  BuildIrcLayout();
  // Members move to the new output before the grid is destroyed below, so none is left with a pane
  // that no longer exists.
  for (BCChatParticipant* member : m_session->Members()) {
    m_users->Add(member);
    member->SetPane(m_output, 0);
  }
  // Character 13 ends the user's half-typed line. It is sent before the transcript is replayed
  // below.
  if (!m_session->CurrentLine().empty()) m_session->TypeKey(13, 1);
  if (m_session->Settings().autoColour) m_session->SetAutoColourActive(1);
  // Set here too, because Enter calls this directly and not through SwitchLayout.
  m_session->SetLayoutState(CHAT_LAYOUT_IRC);
  for (const BCChatLine& line : m_session->Transcript().Lines())
    m_output->ShowLine(line.participant, line.name ? line.name->c_str() : "", line.text.c_str());
  if (m_input && m_input->GetTextControl()) m_input->GetTextControl()->RequestResize();
  m_splitter->ShowWindow(SW_SHOW);
  if (m_grid) {
    m_grid->Destroy();
    m_grid.reset();
  }
  Layout();
  m_output->ScrollToEnd(m_session.get());
}

// The session drops the output first, then the windows go. The input is not part of the splitter
// and needs its own destruction.
void BCChatWindow::DestroyIrcLayout() {
  m_session->SetOutputPane(nullptr);
  if (m_users) {
    m_users->DestroyWindow();
    m_users.reset();
  }
  if (m_splitter) {
    m_splitter->DestroyWindow();
    delete m_splitter;
    m_splitter = nullptr;
  }
  m_output = nullptr;  // destroyed with the splitter: it deletes itself
  if (m_input) {
    m_input->ShowWindow(SW_HIDE);
    m_input->DestroyWindow();
    m_input = nullptr;
  }
}

void BCChatWindow::SwitchToPanes(DWORD state) {
  // The list must be measured while it still exists.
  StoreListWidth();
  m_session->SetAutoColourActive(0);
  BuildPaneLayout(state);
  for (BCChatParticipant* member : m_session->Members()) AddMemberPane(member);
  for (const BCChatLine& line : m_session->Transcript().Lines()) {
    // A line without a participant has no pane to go to, and cleared lines must not come back.
    if (!line.participant || line.cleared) continue;
    if (BCChatPaneLink* pane = line.participant->GetPane()) {
      pane->PutText(line.participant, line.text.c_str());
      pane->NewLine(line.participant);
    }
  }
  // Unfinished lines are not in the transcript, so each member's current text is put behind his
  // replayed lines.
  for (BCChatParticipant* member : m_session->Members()) {
    std::string current = member->CurrentText();
    if (BCChatPaneLink* pane = member->GetPane()) {
      if (!current.empty()) pane->PutText(member, current.c_str());
      pane->ScrollToEnd(member);
    }
  }
  if (BCChatPaneLink* own = m_session->GetPane()) {
    std::string current = m_session->CurrentText();
    if (!current.empty()) own->AppendText(current.c_str());
  }
  // Comes last, when the members and the session already have their new panes.
  DestroyIrcLayout();
  if (BCSplitterWnd* outer = m_grid->GetSplitter(0)) outer->ShowWindow(SW_SHOW);
  Layout();
}

// Changes nothing for the layout in use, for a chat without members, or when the panes would not
// fit. Between pane layouts only the grid is rearranged, so the panes keep their text; to or from
// IRC everything is rebuilt from the transcript.
void BCChatWindow::SwitchLayout(DWORD state) {
  DWORD current = m_session->GetLayoutState();
  auto& members = m_session->Members();
  if (state == current || members.empty()) return;
  int count = static_cast<int>(members.size());
  if (current != CHAT_LAYOUT_IRC) {
    if (state == CHAT_LAYOUT_IRC) {
      SwitchToIrc();
    } else if (count < CHAT_PANE_LIMIT && m_grid) {
      m_grid->SetLayout(GridMode(state));
      Layout();
    } else {
      return;
    }
  } else {
    if (count > CHAT_PANE_LIMIT - 1) return;
    SwitchToPanes(state);
  }
  m_session->SetLayoutState(state);
}

void BCChatWindow::ShowChatStyleChoice() {
  BCChatStyleDialog dialog(m_session.get(), this);
  // The dialog lives on this stack, so the pointer is valid only during DoModal. Leave uses it to
  // close the dialog when the last member goes.
  m_styleDialog = &dialog;
  m_notices.Add(&dialog, 0, 0);
  INT_PTR answer = dialog.DoModal();
  m_notices.Remove(&dialog);
  m_styleDialog = nullptr;
  if (answer == IDOK) SwitchLayout(dialog.m_choice == 1 ? CHAT_LAYOUT_SPLIT : CHAT_LAYOUT_IRC);
  m_session->FocusInput();
}

LRESULT BCChatWindow::OnStyleReminder(WPARAM, LPARAM) {
  if (!m_session->InIrcLayout()) return 0;
  BCChatSettings& s = m_session->Settings();
  s.chatStyle = 1;
  // From 0 the counter reaches 4 after four chats in the IRC layout; the fifth finds 4 > 3, resets
  // it and shows the choice. A set styleReminder prevents this, and the counter goes on rising.
  if (s.styleCounter > kStyleReminderThreshold && !s.styleReminder) {
    s.styleCounter = 0;
    m_session->SaveChatStyleCounter();
    ShowChatStyleChoice();
    return 0;
  }
  s.chatStyle = 0;
  ++s.styleCounter;
  m_session->SaveChatStyleCounter();
  return 0;
}

LRESULT BCChatWindow::OnStyleDialog(WPARAM, LPARAM) {
  ShowChatStyleChoice();
  return 0;
}

// --- status, closing -------------------------------------------------------------------------------------

void BCChatWindow::ShowStatusDialog(int minimised) {
  // Start of the chat in seconds; OnClose passes it on to AddChatTime and skips that when it is 0.
  m_startTime = static_cast<long>(std::time(nullptr));
  if (g_CurrentOwner) g_CurrentOwner->CountChatSession();
  auto* status = new BCChatStatusDialog(this);
  if (!status->CreateFromResource(this)) {
    delete status;
    return;
  }
  m_status = status;
  status->ShowWindow(minimised ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE);
}

void BCChatWindow::OnClose() {
  // From here on, questions that end send no vote, and a kicked notice that returns does not
  // report the last user.
  m_closing = true;
  if (m_kick) {
    m_kick->PostMessage(WM_CLOSE_WINDOW);
    m_kick = nullptr;
  }
  m_session->SendLeaveToAll();
  // Works on a copy, because DeleteParticipant erases from the very lists that are joined here.
  std::vector<BCChatParticipant*> all = m_session->Members();
  all.insert(all.end(), m_session->Pending().begin(), m_session->Pending().end());
  all.insert(all.end(), m_accepting.begin(), m_accepting.end());
  for (BCChatParticipant* p : all) {
    // The user list row holds p as a raw pointer and must go before he does.
    if (BCChatPaneLink* pane = p->GetPane(); pane && m_users) m_users->Remove(p);
    p->SetPane(nullptr, 0);
    DeleteParticipant(p);
  }
  if (m_listener) m_listener->Close();
  // Links still unnamed go too: nothing of the network is left to the
  // destruction, which may come after the network has stopped.
  std::vector<BCTcpSocket*> unnamed;
  // Swapped out first, so m_pending is already empty while the sockets are deleted.
  unnamed.swap(m_pending);
  for (BCTcpSocket* s : unnamed) delete s;
  if (!IsPaneLayout()) StoreListWidth();
  if (g_CurrentOwner && m_startTime) g_CurrentOwner->AddChatTime(static_cast<int>(m_startTime));
  m_session->SaveSettings();
  RECT r{};
  GetWindowRect(&r);
  // A minimised window has no useful rectangle, so the place stored before is kept.
  if (!IsIconic())
    RegWriteRectAt(HKEY_CURRENT_USER, m_session->KeyPath().c_str(), kSettingsKey, "Place", r.left, r.top, r.right,
                   r.bottom);
  if (m_status) {
    m_status->m_told = false;
    m_status->DestroyWindow();
    m_status = nullptr;
  }
  // Each open notice still has a call on this object's stack. The window therefore survives until
  // the last one returns and posts WM_CLOSE_WINDOW; with none open it is destroyed right away.
  m_closeCount = m_notices.Count();
  if (m_closeCount > 0) {
    m_notices.CloseAll();
    return;
  }
  KillTimer(CHAT_SWEEP_TIMER);
  NotifyClosed();
  DestroyWindow();
}

// The last step of a delayed close; OnClose has already saved the settings and dropped the
// participants.
LRESULT BCChatWindow::OnCloseWindow(WPARAM, LPARAM) {
  KillTimer(CHAT_SWEEP_TIMER);
  NotifyClosed();
  DestroyWindow();
  return 0;
}

// --- the menu ---------------------------------------------------------------------------------------------

void BCChatWindow::OnInitMenu(CMenu* menu) {
  if (IsIconic() || !menu) return;
  UpdateMenu(menu->m_hMenu);
}

void BCChatWindow::UpdateMenu(HMENU menu) {
  const BCChatSettings& s = m_session->Settings();
  int members = static_cast<int>(m_session->Members().size());
  DWORD state = m_session->GetLayoutState();
  // Each item is addressed by its command, so its position in the menu does not matter.
  auto check = [menu](UINT id, bool on) { ::CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); };
  auto enable = [menu](UINT id, bool on) { ::EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
  check(ID_CHAT_LOG, m_session->IsLogging());
  for (auto [id, layout] : {std::pair{ID_CHAT_VERTICAL, CHAT_LAYOUT_VERTICAL}, std::pair{ID_CHAT_HORIZONTAL, CHAT_LAYOUT_HORIZONTAL},
                            std::pair{ID_CHAT_SPLIT, CHAT_LAYOUT_SPLIT}}) {
    check(id, state == layout);
    // The own pane needs a place as well, so panes are offered for at most CHAT_PANE_LIMIT - 1
    // members.
    enable(id, members < CHAT_PANE_LIMIT);
  }
  check(ID_CHAT_IRC, state == CHAT_LAYOUT_IRC);
  check(ID_CHAT_NAME_BARS, s.nameBars);
  enable(ID_CHAT_RESET, state != CHAT_LAYOUT_IRC);
  check(ID_CHAT_AUTO_COLOR, s.autoColour);
  enable(ID_CHAT_AUTO_COLOR, state == CHAT_LAYOUT_IRC);
  check(ID_CHAT_SEND_FOCUS, s.sendFocus);
  check(ID_CHAT_SOUNDS, s.enableSounds);
  check(ID_CHAT_OVERRIDE, s.overrideFormat);
  enable(ID_CHAT_KICK, members >= 2);
  check(ID_CHAT_ON_TOP, s.alwaysOnTop);
  check(ID_CHAT_TOOL_BAR, s.showToolbar);
  HWND focus = ::GetFocus();
  CHARRANGE sel{0, 0};
  // A focused window that does not know this message leaves sel at 0, 0, which greys Copy.
  if (focus) ::SendMessage(focus, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel));
  enable(ID_CHAT_MENU_COPY, focus && sel.cpMin != sel.cpMax);
  BCChatPane* own = dynamic_cast<BCChatPane*>(m_session->GetPane());
  bool inOwn = own && own->GetTextControl() && focus == own->GetTextControl()->m_hWnd;
  enable(ID_CHAT_MENU_PASTE, inOwn && IsClipboardFormatAvailable(CF_TEXT));
}

BOOL BCChatWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  BCChatSettings& s = m_session->Settings();
  // Cases that break give the focus to the input at the end. Those that return, such as Copy and
  // Paste, leave it alone.
  switch (LOWORD(wParam)) {
    case ID_CHAT_LOG:
      LogCommand();
      break;
    case ID_CHAT_SAVE_BUFFER:
      SaveBufferCommand();
      break;
    case ID_CHAT_CLEAR_BUFFER:
      m_session->ClearBuffer(1);
      for (BCChatParticipant* member : m_session->Members()) member->ClearBuffer(0);
      break;
    case ID_CHAT_VERTICAL:
      SwitchLayout(CHAT_LAYOUT_VERTICAL);
      break;
    case ID_CHAT_HORIZONTAL:
      s.chatStyle = 1;
      SwitchLayout(CHAT_LAYOUT_HORIZONTAL);
      break;
    case ID_CHAT_SPLIT:
      s.chatStyle = 0;
      SwitchLayout(CHAT_LAYOUT_SPLIT);
      break;
    case ID_CHAT_IRC:
      s.chatStyle = 1;
      SwitchLayout(CHAT_LAYOUT_IRC);
      break;
    case ID_CHAT_FONT:
      FontCommand();
      break;
    case ID_CHAT_COLOR:
      ColourCommand(false);
      break;
    case ID_CHAT_BACK_COLOR:
      ColourCommand(true);
      break;
    case ID_CHAT_NAME_BARS:
      s.nameBars = !m_session->ShowsNameBar();
      if (IsPaneLayout()) {
        for (BCChatParticipant* member : m_session->Members())
          if (auto* pane = dynamic_cast<BCChatPane*>(member->GetPane())) pane->ShowNameBar();
        if (auto* own = dynamic_cast<BCChatPane*>(m_session->GetPane())) own->ShowNameBar();
      }
      break;
    case ID_CHAT_RESET:
      if (m_grid) m_grid->RecalcLayout();
      break;
    case ID_CHAT_AUTO_COLOR:
      s.autoColour = !s.autoColour;
      m_session->SetAutoColourActive(s.autoColour);
      break;
    case ID_CHAT_SEND_FOCUS:
      s.sendFocus = !s.sendFocus;
      break;
    case ID_CHAT_SLEEP:
      m_session->SetSleeping(true);
      ShowWindow(SW_MINIMIZE);
      return TRUE;
    case ID_CHAT_BEEP:
      m_session->Beep();
      break;
    case ID_CHAT_SOUNDS:
      s.enableSounds = !s.enableSounds;
      break;
    case ID_CHAT_OVERRIDE:
      m_session->SetOverrideFormat(!s.overrideFormat);
      break;
    case ID_CHAT_KICK:
      // Checked here too, since the greyed menu item alone does not stop a command from arriving.
      if (m_session->Members().size() >= 2) OpenKickDialog();
      return TRUE;
    case ID_CHAT_ON_TOP:
      s.alwaysOnTop = !s.alwaysOnTop;
      SetWindowPos(s.alwaysOnTop ? &wndTopMost : &wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      break;
    case ID_CHAT_TOOL_BAR:
      s.showToolbar = !s.showToolbar;
      Layout();
      break;
    case ID_CHAT_MENU_COPY:
      if (HWND focus = ::GetFocus()) ::SendMessage(focus, WM_COPY, 0, 0);
      return TRUE;
    case ID_CHAT_MENU_PASTE:
      PasteCommand();
      return TRUE;
    case ID_CHAT_HELP_INDEX:
      return TRUE;
    default:
      return BCConnectionManagerWnd::OnCommand(wParam, lParam);
  }
  m_session->FocusInput();
  return TRUE;
}

void BCChatWindow::SaveBufferCommand() {
  CFileDialog dialog(FALSE, nullptr, m_session->Settings().saveFile.c_str(),
                     OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY, kTextFilter, this);
  if (dialog.DoModal() == IDOK) {
    CString path = dialog.GetPathName();
    if (!m_session->SaveBuffer(path)) ::MessageBox(m_hWnd, "Can't Write To File", "ZEL Chat", MB_OK | MB_ICONEXCLAMATION);
  }
  m_session->FocusInput();
}

void BCChatWindow::LogCommand() {
  // The same command stops a running log; only starting one asks for a file.
  if (m_session->IsLogging()) {
    m_session->WriteLog(0, nullptr);
    return;
  }
  CFileDialog dialog(FALSE, nullptr, m_session->Settings().logFile.c_str(),
                     OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY, kTextFilter, this);
  if (dialog.DoModal() == IDOK) {
    CString path = dialog.GetPathName();
    m_session->WriteLog(1, path);
  }
}

void BCChatWindow::PasteCommand() {
  auto* own = dynamic_cast<BCChatPane*>(m_session->GetPane());
  // Pasting works only with the focus in the user's own text control, the same test that enables
  // the menu item.
  if (!own || !own->GetTextControl() || ::GetFocus() != own->GetTextControl()->m_hWnd) return;
  std::string text;
  if (!platform::ClipboardText(m_hWnd, &text) || text.empty()) return;
  // AppendText shows the text in the user's own pane, and PasteText hands it to the session.
  own->AppendText(text.c_str());
  m_session->PasteText(text.c_str());
}

void BCChatWindow::FontCommand() {
  const BCChatStyle& own = m_session->OwnStyle();
  LOGFONT lf{};
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", own.face);
  // A negative height asks for the character height, without the internal leading.
  lf.lfHeight = -own.height;
  lf.lfItalic = (own.effects & CHAT_EFFECT_ITALIC) != 0;
  lf.lfUnderline = (own.effects & CHAT_EFFECT_UNDERLINE) != 0;
  lf.lfStrikeOut = (own.effects & CHAT_EFFECT_STRIKEOUT) != 0;
  lf.lfWeight = (own.effects & CHAT_EFFECT_BOLD) ? FW_BOLD : FW_NORMAL;
  CFontDialog dialog(&lf, CF_SCREENFONTS | CF_EFFECTS, nullptr, this);
  dialog.m_cf.rgbColors = own.colour;
  if (dialog.DoModal() != IDOK) return;
  LOGFONT chosen{};
  dialog.GetCurrentFont(&chosen);
  COLORREF colour = dialog.m_cf.rgbColors;
  m_session->SetTextColour(colour);
  m_session->SetFont(chosen.lfFaceName, chosen.lfCharSet, chosen.lfPitchAndFamily, 1);
  // GetSize counts in tenths of a point, so 120 becomes a height of 12.
  m_session->SetFontHeight(dialog.GetSize() / 10, 1);
  // Rebuilt from nothing, so an effect switched off in the dialog is dropped. Only a weight of
  // exactly FW_BOLD counts as bold.
  DWORD effects = (chosen.lfStrikeOut ? CHAT_EFFECT_STRIKEOUT : 0) | (chosen.lfUnderline ? CHAT_EFFECT_UNDERLINE : 0) |
                  (chosen.lfWeight == FW_BOLD ? CHAT_EFFECT_BOLD : 0) | (chosen.lfItalic ? CHAT_EFFECT_ITALIC : 0);
  m_session->SetEffects(effects, 1);
  m_session->SetTextColour(colour);
}

void BCChatWindow::ColourCommand(bool back) {
  CColorDialog dialog(back ? m_session->GetBackColour() : m_session->OwnStyle().colour, 0, this);
  // Cancel leaves both colours as they were.
  if (dialog.DoModal() != IDOK) return;
  if (back) {
    m_session->SetBackColour(dialog.GetColor());
  } else {
    m_session->SetTextColour(dialog.GetColor());
  }
}
