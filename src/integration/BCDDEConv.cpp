/*
 * Runs the client side of DDE conversations through DDEML. ConnectTo opens one and puts the object
 * on the server's list; Request, Advise, Exec and Poke then wait for the partner's answer, while
 * PokeAsync returns without waiting. The item handle of such a poke goes into a process-wide list,
 * which later PokeAsync calls thin out and FreePendingPokes empties. Disconnect ends the
 * conversation and gives up the list's reference.
 */
#include "integration/BCDDEConv.h"

#include "data/BCPtrVector.h"
#include "integration/BCDDEServer.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"

#include <cstring>

namespace {

constexpr DWORD kTimeoutMs = 5000;
constexpr std::int32_t kPendingPokeSeconds = 5;

BCPtrVector& PendingPokes() {
  static BCPtrVector list;
  return list;
}

}  // namespace

int PendingPokeCount() { return PendingPokes().GetCount(); }
BCHSZ* PendingPokeAt(int index) { return static_cast<BCHSZ*>(PendingPokes()[index]); }

void FreePendingPokes() {
  PendingPokes().DeleteAll<BCHSZ>();
  PendingPokes().FreeStorage();
}

// The local string handles are freed on return, connected or not. Only a successful connect adds
// the list's reference, so after a 0 there is nothing to disconnect.
int BCDDEConv::ConnectTo(LPCSTR service, LPCSTR topic) {
  BCHSZ hszService, hszTopic;
  hszService.Create(m_server, service);
  hszTopic.Create(m_server, topic);
  m_hConv = DdeConnect(m_server->m_idInst, hszService, hszTopic, nullptr);
  if (!m_hConv) {
    m_server->Status("Failed to connect to %s|%s. Error %u", service, topic, DdeGetLastError(m_server->m_idInst));
    return 0;
  }
  AddRef();
  m_server->m_convs.AddTail(this);
  return 1;
}

int BCDDEConv::Disconnect() {
  if (!m_hConv) return 0;
  DdeDisconnect(m_hConv);
  m_hConv = nullptr;
  // Releases only the reference the list holds: a partner that disconnected
  // first already took this one off the list. This may be the last
  // reference, so nothing of this object is touched afterwards.
  m_server->RemoveConv(this);
  return 1;
}

int BCDDEConv::AdviseData(UINT, LPCSTR, LPCSTR, const BYTE*, DWORD) { return 0; }

int BCDDEConv::Request(LPCSTR item, BYTE** data, DWORD* size) {
  *data = nullptr;
  *size = 0;
  BCHSZ hszItem;
  hszItem.Create(m_server, item);
  HDDEDATA result = DdeClientTransaction(nullptr, 0, m_hConv, hszItem, CF_TEXT, XTYP_REQUEST, kTimeoutMs, nullptr);
  if (!result) return 0;
  // The first DdeGetData only asks for the length. An empty answer still gets a one-byte buffer,
  // so data is not null on success even when size is 0.
  DWORD n = DdeGetData(result, nullptr, 0, 0);
  *data = new BYTE[n ? n : 1];
  *size = DdeGetData(result, *data, n, 0);
  DdeFreeDataHandle(result);
  return 1;
}

int BCDDEConv::Advise(LPCSTR item) {
  BCHSZ hszItem;
  hszItem.Create(m_server, item);
  return DdeClientTransaction(nullptr, 0, m_hConv, hszItem, CF_TEXT, XTYP_ADVSTART, kTimeoutMs, nullptr) ? 1 : 0;
}

int BCDDEConv::Exec(LPCSTR command) {
  auto* bytes = reinterpret_cast<LPBYTE>(const_cast<char*>(command));
  // Counts the NUL as well: "run" goes out as 4 bytes.
  DWORD size = static_cast<DWORD>(std::strlen(command) + 1);
  return DdeClientTransaction(bytes, size, m_hConv, nullptr, 0, XTYP_EXECUTE, kTimeoutMs, nullptr) ? 1 : 0;
}

int BCDDEConv::Poke(UINT format, LPCSTR item, const BYTE* data, DWORD size) {
  BCHSZ hszItem;
  hszItem.Create(m_server, item);
  return DdeClientTransaction(const_cast<LPBYTE>(data), size, m_hConv, hszItem, format, XTYP_POKE, kTimeoutMs,
                              nullptr)
             ? 1
             : 0;
}

int BCDDEConv::PokeAsync(UINT format, LPCSTR item, const BYTE* data, DWORD size) {
  auto* entry = new BCHSZ;
  entry->Create(m_server, item);
  entry->m_time = static_cast<std::int32_t>(PlatformTime());
  DWORD transaction = 0;
  HDDEDATA started = DdeClientTransaction(const_cast<LPBYTE>(data), size, m_hConv, entry->m_hsz, format, XTYP_POKE,
                                          TIMEOUT_ASYNC, &transaction);
  BCPtrVector& pending = PendingPokes();
  for (std::int32_t i = 0; i < pending.GetCount(); ++i) {
    auto* kept = static_cast<BCHSZ*>(pending[i]);
    if (kept->m_hsz == entry->m_hsz) kept->m_hsz = nullptr;  // now held by the new entry
  }
  // Walks backwards so that removing an entry leaves the indexes still to be visited unchanged.
  // With a new entry at second 100, one from 95 stays (5 is not above 5) and one from 94 is
  // deleted.
  for (std::int32_t i = pending.GetCount() - 1; i >= 0; --i) {
    auto* kept = static_cast<BCHSZ*>(pending[i]);
    if (entry->m_time - kept->m_time > kPendingPokeSeconds) {
      delete kept;
      pending.RemoveAt(i);
    }
  }
  // Added after the sweep, and also when the transaction did not start; the entry then ages out
  // like the others.
  pending.Add(entry);
  return started ? 1 : 0;
}
