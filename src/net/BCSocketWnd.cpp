/*
 * Passes socket notices that arrive as window messages to the socket object registered for the
 * handle, and runs one asynchronous host lookup at a time. Attach and detach messages keep the
 * handle table in which the notices are looked up. A lookup is answered either by the socket
 * library, which fills the buffer and posts the message, or by a WM_COPYDATA block that is
 * checked, copied into the same buffer and posted under the same message. IsOutstanding then
 * matches the reply to the pending handle.
 */
#include "net/BCSocketWnd.h"

#include <cstring>

#include "net/BCSocketApi.h"
#include "platform/ipc/IpcWindows.h"

BEGIN_MESSAGE_MAP(BCSocketWnd, CWnd)
  ON_MESSAGE(WM_SOCKET_SELECT, OnSocketSelect)
  ON_MESSAGE(WM_SOCKET_ATTACH, OnSocketAttach)
  ON_MESSAGE(WM_SOCKET_DETACH, OnSocketDetach)
  ON_MESSAGE(WM_COPYDATA, OnCopyData)
END_MESSAGE_MAP()

BCSocketWnd::BCSocketWnd() = default;

BCSocketWnd::~BCSocketWnd() { CancelLookup(); }

BOOL BCSocketWnd::CreateHidden(LPCSTR title) {
  return CreateEx(0, nullptr, title, WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr);
}

BCAsyncSocket* BCSocketWnd::FindSocket(SOCKET handle) const {
  for (const auto& [h, socket] : m_sockets)
    if (h == handle) return socket;
  return nullptr;
}

LRESULT BCSocketWnd::OnSocketSelect(WPARAM wParam, LPARAM lParam) {
  SOCKET handle = static_cast<SOCKET>(wParam);
  if (lParam == 0 || handle == 0) return 0;
  BCAsyncSocket* socket = FindSocket(handle);
  // A notice can still be queued when its socket has been detached; with no table entry it is
  // dropped.
  if (!socket) return 0;
  DispatchSocketEvent(socket, lParam);
  return 1;
}

LRESULT BCSocketWnd::OnSocketAttach(WPARAM wParam, LPARAM lParam) {
  m_sockets.emplace_back(static_cast<SOCKET>(lParam), reinterpret_cast<BCAsyncSocket*>(wParam));
  return 0;
}

LRESULT BCSocketWnd::OnSocketDetach(WPARAM, LPARAM lParam) {
  SOCKET handle = static_cast<SOCKET>(lParam);
  for (auto it = m_sockets.begin(); it != m_sockets.end(); ++it) {
    if (it->first == handle) {
      m_sockets.erase(it);
      return 1;
    }
  }
  return 0;
}

bool BCSocketWnd::StartLookup(UINT message, const char* host) {
  if (!host) return false;
  CancelLookup();
  m_lookupHandle = g_SocketApi.WSAAsyncGetHostByName(m_hWnd, message, host, m_lookup, sizeof m_lookup);
  // Set only when a request is pending, because OnCopyData takes a nonzero value as leave to
  // accept a relay.
  if (m_lookupHandle) m_lookupMessage = message;
  return m_lookupHandle != nullptr;
}

void BCSocketWnd::CancelLookup() {
  // The entry point is null when no socket library is loaded, which the destructor may meet.
  if (m_lookupHandle && g_SocketApi.WSACancelAsyncRequest) g_SocketApi.WSACancelAsyncRequest(m_lookupHandle);
  m_lookupHandle = nullptr;
  m_lookupMessage = 0;
}

bool BCSocketWnd::IsOutstanding(WPARAM handle) {
  if (!m_lookupHandle || reinterpret_cast<HANDLE>(handle) != m_lookupHandle) return false;
  m_lookupHandle = nullptr;
  m_lookupMessage = 0;
  return true;
}

namespace {

constexpr UINT_PTR kAddressLength = 4;

// Offsets inside the block become addresses in the buffer; an offset whose
// bytes (size of them) do not lie inside the block makes the relay unusable.
bool Rebase(char* base, char** slot, UINT_PTR size) {
  auto offset = reinterpret_cast<UINT_PTR>(*slot);
  // Subtracting avoids an overflow that offset + size could have. With a block of 1024 bytes,
  // offset 1022 and size 4 fail, since only 2 bytes remain.
  if (offset >= MAXGETHOSTSTRUCT || size > MAXGETHOSTSTRUCT - offset) return false;
  *slot = base + offset;
  return true;
}

// The name must end inside the block.
bool RebaseText(char* base, char** slot) {
  if (!Rebase(base, slot, 1)) return false;
  return std::memchr(*slot, 0, static_cast<size_t>(base + MAXGETHOSTSTRUCT - *slot)) != nullptr;
}

bool RebaseHostEntry(char* base) {
  HOSTENT h;
  std::memcpy(&h, base, sizeof h);
  if (!RebaseText(base, &h.h_name) || !Rebase(base, reinterpret_cast<char**>(&h.h_aliases), sizeof(char*)) ||
      !Rebase(base, reinterpret_cast<char**>(&h.h_addr_list), sizeof(char*)))
    return false;
  char* list = reinterpret_cast<char*>(h.h_addr_list);
  for (;;) {
    // The list must reach its null entry inside the block; without this test an unterminated list
    // would be read past the end.
    if (list + sizeof(char*) > base + MAXGETHOSTSTRUCT) return false;
    char* entry;
    std::memcpy(&entry, list, sizeof entry);
    if (!entry) break;
    if (!Rebase(base, &entry, kAddressLength)) return false;
    std::memcpy(list, &entry, sizeof entry);
    list += sizeof(char*);
  }
  std::memcpy(base, &h, sizeof h);
  return true;
}

}  // namespace

LRESULT BCSocketWnd::OnCopyData(WPARAM, LPARAM lParam) {
  const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (!copy || !copy->lpData || copy->cbData < sizeof(BCRelayedLookup)) return 0;
  if (platform::ipc::CopyDataSenderProcessId(copy) != GetCurrentProcessId()) return 0;
  if (m_lookupMessage == 0 || copy->dwData != m_lookupMessage) return 0;
  BCRelayedLookup block;
  std::memcpy(&block, copy->lpData, sizeof block);
  // The high word of lParam is the lookup's error code; only a reply without error has a host
  // entry to check.
  if (HIWORD(block.lParam) == 0) {
    // Checked on a copy first: a refused relay leaves the buffer as it was.
    alignas(8) char trial[MAXGETHOSTSTRUCT];
    std::memcpy(trial, block.data, sizeof trial);
    if (!RebaseHostEntry(trial)) return 0;
  }
  // The relay is the lookup's one reply: the request itself writes no more.
  if (g_SocketApi.WSACancelAsyncRequest) g_SocketApi.WSACancelAsyncRequest(m_lookupHandle);
  // Refuses a second relay, while m_lookupHandle stays set so that IsOutstanding can still match
  // the reply posted below.
  m_lookupMessage = 0;
  std::memcpy(m_lookup, block.data, sizeof m_lookup);
  if (HIWORD(block.lParam) == 0) RebaseHostEntry(m_lookup);
  PostMessage(copy->dwData, static_cast<WPARAM>(static_cast<INT_PTR>(static_cast<SHORT>(block.wParam))),
              static_cast<LPARAM>(block.lParam));
  return 1;
}
