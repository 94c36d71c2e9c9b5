#pragma once
// The programs registered for notifications over DDE: each is told of a
// change of a kind its mask selects by an asynchronous poke of item "k"
// (the kind) on its own service, topic "ZEL_NOTIFY".
#include <string>

#include "integration/BCApiReplies.h"

class BCDDEServer;

class BCDdeNotifyClient {
 public:
  BCDdeNotifyClient(BCDDEServer* server, std::string service, std::int32_t value, const BCNotifyMask& mask);

  // Connects, pokes without waiting for the answer, disconnects. A program
  // that cannot be reached stays registered.
  int Notify(int kind, const BYTE* data, DWORD size);
  int NotifyIfWanted(int kind, const BYTE* data, DWORD size);

  BCDDEServer* m_server;
  std::string m_service;
  std::int32_t m_value;
  BCNotifyMask m_mask;
};

// "service,value,mask,mask...": up to ten mask bytes, each taken modulo
// 256. A second registration under the same service name replaces the
// first. False when there is no service name.
bool AddDdeNotifyClient(const char* argument);
void RemoveDdeNotifyClient(const char* service);
void ClearDdeNotifyClients();
int DdeNotifyClientCount();
const BCDdeNotifyClient* DdeNotifyClientAt(int index);
void BroadcastDdeNotify(int kind, const BYTE* data, DWORD size);

// The notifications themselves (the rest of the system reaches them through
// the seams' forwarders of the same names).
namespace integration {
void ZELDDENotify_OnlineListChange(int code);
void ZELDDENotify_FullUserDataChange(DWORD uin);
void ZELDDENotify_AppBarStateChange(int code);
void ZELDDENotify_OnlinePlacement_Change();
void ZELDDENotify_OwnerChange(DWORD uin);
void ZELDDENotify_OwnerDataChange();
void ZELDDENotify_OnlineListHandle_Change(HWND list);
void ZELDDENotify_FileReceived(const char* path);
}  // namespace integration
