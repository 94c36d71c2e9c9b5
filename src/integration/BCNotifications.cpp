/*
 * Counts the online-placement notices of both interfaces in one atomic counter and delivers
 * nothing.
 */
#include "integration/BCNotifications.h"

#include <atomic>

namespace {
std::atomic<int> g_placementNotices{0};
}

void ZELDDENotify_OnlinePlacement_Change() { ++g_placementNotices; }
void MsgAPINotify_OnlinePlacement_Change() { ++g_placementNotices; }
int GetOnlinePlacementNotifyCount() { return g_placementNotices; }
