#pragma once
// The owner that BCOwnerStoresIntegrationTest saves and its helper program
// (helpers/OwnerStoresChild.cpp) finds again in a new process.
#include <string>

#include "data/BCControllerState.h"
#include "data/BCOwnerStores.h"
#include "data/BCRecordStore.h"

namespace ownerstores {

constexpr DWORD kOwner = 4242;
constexpr int kContacts = 1000;
constexpr int kEventsPerContact = 10;

inline DWORD ContactNumber(int i) { return 100000 + static_cast<DWORD>(i); }

inline std::string MainBase() { return std::string(g_DatabaseFolder) + "/" + std::to_string(kOwner); }

inline void CloseAllStores() {
  for (BCRecordStore* s : {&g_OwnerDatabase, &g_MessageStore, &g_IgnoreStore, &g_InvisibleStore, &g_ReminderStore,
                           &g_VisibleStore, &g_SendLaterStore, &g_UnreadEventStore})
    s->Close();
}

}  // namespace ownerstores
