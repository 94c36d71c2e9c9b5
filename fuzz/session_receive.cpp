// The session's handling of received server datagrams: the Session Window on
// a direct path (to a loopback socket that never answers) is handed each
// datagram of the input as its server socket would receive it, through the
// acceptance test, the acknowledgements, the container split, the log-in
// reply and the ordering queue. A datagram whose flag byte is odd gets the
// session id and a good check code first, so that it passes the test.
#include "FuzzSupport.h"
#include "net/BCDatagramCodec.h"
#include "data/BCPacket.h"
#include "net/BCServerSession.h"
#include "net/BCServerSocket.h"
#include "net/BCSessionCodes.h"
#include "net/BCSessionWnd.h"
#include "net/BCSocketApi.h"
#include "platform/afx/AfxWnd.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"
#include "testserver/ServerDatagram.h"

using fuzzsupport::Bytes;

namespace {

bool CarriesPacket(WPARAM code) {
  return code == SESSION_EVT_READY || code == SESSION_EVT_PACKET || code == SESSION_EVT_COMMAND_FAILED ||
         code == SESSION_EVT_COMMAND_ACKED || code == SESSION_EVT_NOT_CONNECTED;
}

class UiWindow : public CWnd {
 public:
  UiWindow() { CreateEx(0, nullptr, "Fuzz UI", 0, 0, 0, 0, 0, nullptr, nullptr); }
  LRESULT OnSessionEvent(WPARAM code, LPARAM value) {
    if (code == SESSION_EVT_READY) ++ready;
    if (CarriesPacket(code) && value) delete reinterpret_cast<BCPacket*>(value);
    return 0;
  }
  int ready = 0;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(UiWindow, CWnd)
  ON_MESSAGE(WM_SESSION_EVENT, OnSessionEvent)
END_MESSAGE_MAP()

void Pump(DWORD forMs = 0) {
  const DWORD end = GetTickCount() + forMs;
  do {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    if (forMs) Sleep(1);
  } while (forMs && static_cast<int>(end - GetTickCount()) > 0);
}

struct Session {
  UiWindow ui;
  BCSessionWnd* window = new BCSessionWnd;
  BCServerSession session;
  WORD sinkPort = 0;

  Session() {
    // The server: a loopback socket that takes the datagrams and never answers.
    SOCKET sink = g_SocketApi.socket(AF_INET, SOCK_DGRAM, 0);
    SOCKADDR_IN at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = g_SocketApi.inet_addr("127.0.0.1");
    int length = sizeof at;
    if (sink == INVALID_SOCKET || g_SocketApi.bind(sink, reinterpret_cast<SOCKADDR*>(&at), sizeof at) == SOCKET_ERROR ||
        g_SocketApi.getsockname(sink, reinterpret_cast<SOCKADDR*>(&at), &length) == SOCKET_ERROR)
      std::abort();
    sinkPort = g_SocketApi.ntohs(at.sin_port);
    if (!window->CreateEx(0, AfxRegisterWndClass(0), "Session Window", 0, 0, 0, 0, 0, nullptr, nullptr)) std::abort();
    BCSessionOwnerValues owner;
    owner.uin = 4242;
    owner.loginPassword = "secret";
    session.SetOwnerValues(owner);
    session.SetWindows(ui.GetSafeHwnd(), window->GetSafeHwnd());
    SendMessage(window->GetSafeHwnd(), WM_SESSION_REQUEST, SESSION_REQ_START,
                reinterpret_cast<LPARAM>(ui.GetSafeHwnd()));
  }

  BCServerSocket* Socket() const { return window->GetServerSocket(); }

  void EnsureConnected() {
    if (Socket() && Socket()->IsConnected()) return;
    const int before = ui.ready;
    session.Connect(0, "127.0.0.1", sinkPort, 4, 0, 0, nullptr, 0, 0, nullptr, nullptr);
    // A loaded machine may take its time over the host lookup.
    const DWORD end = GetTickCount() + 30000;
    while (ui.ready == before && static_cast<int>(end - GetTickCount()) > 0) Pump(1);
    if (ui.ready == before) std::abort();
    session.SetConnected(1, 0);
  }
};

// A datagram made to pass the acceptance test: version 5, the session id,
// a check code sampling a byte inside it.
void MakeAcceptable(Bytes& d, DWORD session, BYTE draw) {
  if (d.size() < SERVER_HEADER_SIZE) return;
  d[0] = 5;
  d[1] = 0;
  for (int i = 0; i < 4; ++i) d[3 + i] = static_cast<BYTE>(session >> (8 * i));
  BYTE p = static_cast<BYTE>(draw % std::min<std::size_t>(d.size(), 256));
  if (p >= SERVER_CHECK_OFFSET && p < SERVER_CHECK_OFFSET + 4) p = 0;
  const DWORD check = ServerCheckCode(d.data(), d.size(), p, draw);
  for (int i = 0; i < 4; ++i) d[SERVER_CHECK_OFFSET + i] = static_cast<BYTE>(check >> (8 * i));
}

Bytes Flagged(BYTE flag, const Bytes& datagram) {
  Bytes out = {flag};
  out.insert(out.end(), datagram.begin(), datagram.end());
  return out;
}

Bytes Datagram(WORD command, WORD sequence, const Bytes& data) {
  return testserver::BuildServerDatagram({0, command, sequence, 0, 4242}, data, 0, 0);
}

void WriteSeeds(const std::string& folder) {
  testserver::PayloadWriter login;
  login.Dword(0x0100007F).Word(0).Word(0).Word(0).Word(0).Word(30).Word(0).Word(120).Word(240).Word(10).Word(3).Word(0);
  testserver::PayloadWriter event;
  event.Dword(777).Word(1).Text("hello");
  const Bytes piece = Datagram(270, 3, event.Data());
  Bytes container = {2};
  for (int i = 0; i < 2; ++i) fuzzsupport::AppendPiece(container, piece);
  Bytes all;
  for (const Bytes& d : {Datagram(90, 1, login.Data()), Datagram(270, 2, event.Data()), Datagram(10, 0, {}),
                         Datagram(530, 4, container), Datagram(70, 0, {})})
    fuzzsupport::AppendPiece(all, Flagged(1, d));
  fuzzsupport::WriteSeed(folder, "login-then-events", all);
  Bytes one;
  fuzzsupport::AppendPiece(one, Flagged(1, Datagram(530, 1, container)));
  fuzzsupport::WriteSeed(folder, "container", one);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::PrivateHome();
  fuzzsupport::SeedsIfAsked(WriteSeeds);
  if (LoadSocketLibrary("WSock32.dll") != 1) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Session* s = new Session;
  s->EnsureConnected();
  fuzzsupport::Input in(data, size);
  for (int i = 0; i < 32 && in.Left() > 0; ++i) {
    Bytes piece = in.Piece();
    if (piece.empty() || !s->Socket() || !s->Socket()->IsConnected()) continue;
    Bytes datagram(piece.begin() + 1, piece.end());
    if (piece[0] & 1) MakeAcceptable(datagram, s->Socket()->GetSessionId(), piece[0]);
    s->Socket()->TakeRelayed(datagram.data(), static_cast<int>(datagram.size()), 0);
    Pump();
  }
  Pump();
  return 0;
}
