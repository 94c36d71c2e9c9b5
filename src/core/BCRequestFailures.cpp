#include "core/BCRequestFailures.h"

#include "core/BCController.h"
#include "core/BCLoginFlow.h"

void FailPendingServerRequests() {
  for (int i = g_PendingRequests.GetCount() - 1; i >= 0; --i) {
    BCWindowEntry* entry = g_PendingRequests.GetEntry(i);
    if (entry->m_kind != 0) continue;
    int key = entry->m_key;
    entry->PostToWindow(WM_REQUEST_FAILED, RESULT_OFFLINE, key);
    g_PendingRequests.Drop(0, key);
  }
}
