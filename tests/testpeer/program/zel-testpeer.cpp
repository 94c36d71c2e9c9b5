// zel-testpeer: one client's peer side for the tests of two processes. It
// listens on loopback, prints "PORT <n>" once listening, answers each new
// event or request (2030) with an answer (2010) under the request's id, and
// sweeps its connections every 15 s. It ends when its standard input closes.
//   zel-testpeer <uin>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <unistd.h>

#include "data/BCConnectionSettings.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "net/BCConnectionManagerWnd.h"
#include "net/BCPeerCodes.h"
#include "net/BCPeerConnections.h"
#include "net/BCSocketApi.h"
#include "platform/kernel/WinMessages.h"

namespace {

constexpr UINT_PTR kSweepTimer = 1;
constexpr UINT kSweepMs = 15000;
// Set before Start, because Proc uses it as soon as events come in.
BCPeerConnections* g_peers = nullptr;
// Written before the input thread starts, which reads it to know where to post WM_QUIT.
DWORD g_threadId = 0;

void Answer(BCPacket* packet) {
  if (packet->m_command != PEER_REQUEST || packet->GetSize() < 4) return;
  try {
    // The packet is loaded twice: first as the plain record, to learn its kind, then as the class
    // for that kind, so that the fields particular to it are read too. Kinds without a case of
    // their own load as messages.
    BCEventRecord plain;
    plain.LoadFromPacket(packet, 0);
    std::unique_ptr<BCEventRecord> event;
    switch (plain.m_kind) {
      case EVT_CHAT_REQUEST: event = std::make_unique<BCChatRequestEvent>(); break;
      case EVT_FILE_REQUEST: event = std::make_unique<BCFileRequestEvent>(); break;
      case EVT_EXTERNAL_REQUEST: event = std::make_unique<BCExternalRequestEvent>(); break;
      case EVT_PHONE_DETAILS_REQUEST: event = std::make_unique<BCPhoneDetailsRequestEvent>(); break;
      default: event = std::make_unique<BCMessageEvent>(); break;
    }
    event->LoadFromPacket(packet, 0);
    // The request's own id goes back with the answer, which lets the sender match the two.
    g_peers->SendEventReply(packet->m_uin, event->m_kind, "ok", 0, static_cast<short>(event->m_requestId));
  } catch (const ZCException&) {
    // Standard output carries the port line that the test parses, so complaints go to standard
    // error.
    std::fprintf(stderr, "a request that does not load\n");
  }
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kSweepTimer) {
    SendMessage(g_peers->GetWindow(), WM_CONNECTION_CONTROL, B_CONNECT_SWEEP, 0);
    return 0;
  }
  if (message == WM_PEER_EVENT) {
    // Returns before lParam is taken for a packet, so nothing is deleted for this event.
    if (wParam == PEER_EVT_CONNECTION_FAILED) return 0;
    auto* packet = reinterpret_cast<BCPacket*>(lParam);
    if (wParam == PEER_EVT_LISTENING) {
      // The listening packet holds a short and then the port as an int, so the short is read and
      // dropped.
      packet->Seek(0);
      packet->ReadShort();
      std::printf("PORT %d\n", packet->ReadInt());
      // Standard output is fully buffered on a pipe; without the flush the test would wait for a
      // line still held here.
      std::fflush(stdout);
      g_peers->SetStarted(1);
    } else if (wParam == PEER_EVT_PACKET) {
      Answer(packet);
    }
    // Packets of the remaining peer events end here, so Answer must not keep the pointer.
    delete packet;
    return 0;
  }
  if (message == WM_CLIENT_REGISTRY) {
    // For the value 3, lParam is left alone; for others it is a packet that this window has to
    // delete.
    if (wParam != 3) delete reinterpret_cast<BCPacket*>(lParam);
    return 0;
  }
  if (message == WM_MAIL_CHECK_RESULT) {
    delete reinterpret_cast<BCPacket*>(lParam);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zel-testpeer <uin>\n");
    return 2;
  }
  DWORD uin = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10));
  if (LoadSocketLibrary("WSock32.dll") != 1) return 1;
  platform::EnsureMessageQueue();
  g_threadId = GetCurrentThreadId();
  WNDCLASS wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "ZelTestPeer";
  RegisterClass(&wc);
  HWND window = CreateWindowEx(0, "ZelTestPeer", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  BCOwner owner(uin);
  owner.m_ip = owner.m_realIp = 0x0100007F;
  owner.m_connection = 4;
  BCPeerConnections peers;
  g_peers = &peers;
  peers.SetOwner(&owner);
  auto* settings = new BCConnectionSettings;
  settings->m_address.m_number = uin;
  settings->m_address.m_connection = 5;
  settings->m_address.m_protocolVersion = 6;
  settings->m_firewallTimeout = settings->m_firstFirewallPort = settings->m_lastFirewallPort = -1;
  peers.Start(window, settings);
  peers.Configure(uin, owner.m_ip, owner.m_realIp, 0, 0, 4, -1, -1, -1, 0, 0, 0, 0, nullptr, nullptr);
  SetTimer(window, kSweepTimer, kSweepMs, nullptr);
  // The test ends the peer by closing its input.
  std::thread([] {
    char c;
    // The bytes themselves do not matter. read returns 0 once the other end closes, or -1 on an
    // error, and both end the loop.
    while (::read(0, &c, 1) > 0) {
    }
    // GetMessage returns 0 for WM_QUIT, which ends the main loop. PostQuitMessage would not do, as
    // it addresses the thread that calls it.
    PostThreadMessage(g_threadId, WM_QUIT, 0, 0);
  }).detach();
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
  // The timer goes first, so that no sweep is sent to connections being stopped. The window
  // outlives StopThread because peer events are addressed to it, and the socket library is
  // released last.
  KillTimer(window, kSweepTimer);
  peers.StopThread();
  DestroyWindow(window);
  FreeSocketLibrary();
  return 0;
}
