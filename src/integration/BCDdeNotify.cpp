/*
 * Sends program events to registered DDE clients as pokes. Each client has a service name and a
 * mask of the kinds it wants; AddDdeNotifyClient reads both from a comma-separated text. The
 * ZELDDENotify functions pack their value and call BroadcastDdeNotify, which offers it to the
 * clients in turn, and Notify opens a short conversation for each delivery.
 */
#include "integration/BCDdeNotify.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "integration/BCApiDdeServer.h"
#include "integration/BCDDEConv.h"
#include "platform/kernel/WinMessages.h"

namespace {

constexpr const char* kNotifyTopic = "ZEL_NOTIFY";

// Holding the clients by pointer keeps an address from DdeNotifyClientAt valid when the vector
// grows, until that client is removed.
std::vector<std::unique_ptr<BCDdeNotifyClient>>& Clients() {
  static std::vector<std::unique_ptr<BCDdeNotifyClient>> clients;
  return clients;
}

void BroadcastInt(int kind, std::int32_t value) {
  BCApiReply data;
  data.Int(value);
  BroadcastDdeNotify(kind, reinterpret_cast<const BYTE*>(data.Bytes().data()),
                     static_cast<DWORD>(data.Bytes().size()));
}

}  // namespace

BCDdeNotifyClient::BCDdeNotifyClient(BCDDEServer* server, std::string service, std::int32_t value,
                                     const BCNotifyMask& mask)
    : m_server(server), m_service(std::move(service)), m_value(value), m_mask(mask) {}

int BCDdeNotifyClient::Notify(int kind, const BYTE* data, DWORD size) {
  if (!m_server || !m_server->m_idInst) return 0;
  auto* conv = new BCDDEConv(m_server);
  // This reference keeps the object alive through the calls below. The count goes from 1 to 2 in
  // ConnectTo, back to 1 in Disconnect and to 0 in Release; a failed connect leaves it at 1 for
  // the Release there.
  conv->AddRef();
  if (!conv->ConnectTo(m_service.c_str(), kNotifyTopic)) {
    conv->Release();
    return 0;
  }
  char item[16];
  std::snprintf(item, sizeof item, "%d", kind);
  // 1 means only that the poke was started, not that the client has taken it.
  const int poked = conv->PokeAsync(CF_TEXT, item, data, size);
  conv->Disconnect();
  conv->Release();
  return poked;
}

int BCDdeNotifyClient::NotifyIfWanted(int kind, const BYTE* data, DWORD size) {
  return m_mask.Wants(kind) ? Notify(kind, data, size) : 0;
}

bool AddDdeNotifyClient(const char* argument) {
  // "App,5,255,1" registers the service App with value 5 and mask bytes 255 and 1. A number that
  // can't be read leaves the value at 0 or the mask byte at its default, and fields beyond the
  // mask are ignored. SplitCommas has to give at least one field, even for an empty text.
  const std::vector<std::string> fields = SplitCommas(argument ? argument : "");
  if (fields[0].empty()) return false;
  long long value = 0;
  if (fields.size() > 1 && !ParseNumber(fields[1], &value)) value = 0;
  BCNotifyMask mask;
  for (std::size_t i = 2; i < fields.size() && i - 2 < kNotifyMaskBytes; ++i) {
    long long byte = 0;
    if (ParseNumber(fields[i], &byte)) mask.bytes[i - 2] = static_cast<BYTE>(byte & 0xFF);
  }
  // Keeps one client per service name: registering again replaces the old entry and moves it to
  // the end.
  RemoveDdeNotifyClient(fields[0].c_str());
  Clients().push_back(
      std::make_unique<BCDdeNotifyClient>(&g_DdeServer, fields[0], static_cast<std::int32_t>(value), mask));
  return true;
}

void RemoveDdeNotifyClient(const char* service) {
  auto& clients = Clients();
  for (auto it = clients.begin(); it != clients.end(); ++it) {
    if ((*it)->m_service == (service ? service : "")) {
      clients.erase(it);
      return;
    }
  }
}

void ClearDdeNotifyClients() { Clients().clear(); }
int DdeNotifyClientCount() { return static_cast<int>(Clients().size()); }
const BCDdeNotifyClient* DdeNotifyClientAt(int index) {
  return index >= 0 && index < DdeNotifyClientCount() ? Clients()[static_cast<std::size_t>(index)].get() : nullptr;
}

void BroadcastDdeNotify(int kind, const BYTE* data, DWORD size) {
  // A poke may run a nested loop that registers or removes clients: walk a
  // copy of the names.
  std::vector<std::string> services;
  for (const auto& client : Clients()) services.push_back(client->m_service);
  for (const std::string& service : services) {
    for (const auto& client : Clients()) {
      if (client->m_service != service) continue;
      client->NotifyIfWanted(kind, data, size);
      // The call may have changed the vector and made the iterator invalid, so the loop ends here.
      // A client removed meanwhile is simply not found by its name; one added meanwhile under a
      // new name misses this broadcast.
      break;
    }
  }
}

namespace integration {

void ZELDDENotify_OnlineListChange(int code) { BroadcastInt(NOTIFY_ONLINE_LIST_CHANGE, code); }
// The cast keeps the 32 bits, so a number above 2147483647 travels as a negative one.
void ZELDDENotify_FullUserDataChange(DWORD uin) {
  BroadcastInt(NOTIFY_FULL_USER_DATA_CHANGE, static_cast<std::int32_t>(uin));
}
void ZELDDENotify_AppBarStateChange(int code) { BroadcastInt(NOTIFY_APPBAR_STATE_CHANGE, code); }
void ZELDDENotify_OnlinePlacement_Change() { BroadcastDdeNotify(NOTIFY_ONLINE_PLACEMENT_CHANGE, nullptr, 0); }
void ZELDDENotify_OwnerChange(DWORD uin) { BroadcastInt(NOTIFY_OWNER_CHANGE, static_cast<std::int32_t>(uin)); }
void ZELDDENotify_OwnerDataChange() { BroadcastDdeNotify(NOTIFY_OWNER_DATA_CHANGE, nullptr, 0); }
void ZELDDENotify_OnlineListHandle_Change(HWND list) {
  BroadcastInt(NOTIFY_ONLINE_LIST_HANDLE_CHANGE, HandleValue(list));
}
void ZELDDENotify_FileReceived(const char* path) {
  if (!path) return;
  // The size includes the NUL: "a.txt" is sent as 6 bytes.
  BroadcastDdeNotify(NOTIFY_FILE_RECEIVED, reinterpret_cast<const BYTE*>(path),
                     static_cast<DWORD>(std::strlen(path) + 1));
}

}  // namespace integration
