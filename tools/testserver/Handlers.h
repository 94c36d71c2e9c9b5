#pragma once
// The server's command handlers by duty, each family installed by one call.
#include "testserver/TestServer.h"

namespace testserver {

void InstallLoginHandlers(TestServer& server);     // 1000, 1010, 1020
void InstallPresenceHandlers(TestServer& server);  // 1030, 1240, 1340, 1700, 1710, 1720
void InstallRelayHandlers(TestServer& server);     // 1110, 270, 1100, 1090, 350, 360
void InstallRequestHandlers(TestServer& server);   // searches, information, versions, groups

// Presence steps the log-in and log-out use.
void EnterPresence(TestServer& server, Session& user);  // after an accepted log-in
void LeavePresence(TestServer& server, Session& user);  // he is gone: 120 to who saw him

}  // namespace testserver
