/*
 * Runs the DDE service: creating the server registers its two topics, and an execute on the
 * add-user topic either signals the main window or reads a contact file.
 */
#include "integration/BCApiDdeServer.h"

#include <cstring>
#include <string>

#include "core/BCController.h"
#include "core/BCUinFile.h"
#include "data/BCControllerState.h"
#include "integration/BCDdeNotify.h"
#include "platform/afx/AfxWnd.h"
#include "platform/system/WinTrace.h"

BCApiDdeServer g_DdeServer;

namespace {
// The main window's command that notes the program already runs and brings
// it forward.
constexpr UINT kShowRunningCommand = 113;
constexpr DWORD kMaxCommand = 259;
}  // namespace

int BCAddUserTopic::Execute(const BYTE* data, DWORD size) {
  if (!data) return 0;
  // The data need not end in NUL, so the scan stops at the size, the first NUL or kMaxCommand.
  DWORD length = 0;
  while (length < size && length < kMaxCommand && data[length] != 0) ++length;
  std::string command(reinterpret_cast<const char*>(data), length);
  TRACE("%s execute \"%s\"\n", kAddUserTopic, command.c_str());
  if (command == "RUN") {
    // Posted, so the DDE caller does not wait for the main window.
    if (g_MainWnd) g_MainWnd->PostMessage(WM_COMMAND, kShowRunningCommand, 0);
    return 1;
  }
  return ReadUinFile(command.c_str(), 1);
}

int BCApiDdeServer::RegisterTopics() {
  // Named before it is added to the server.
  m_addUserTopic.m_name = kAddUserTopic;
  AddTopic(&m_addUserTopic);
  AddTopic(&m_apiTopic);
  return 1;
}

int StartApiDdeServer() { return g_DdeServer.Create(kDdeServiceName); }
void StopApiDdeServer() {
  g_DdeServer.Shutdown();
  ClearDdeNotifyClients();
}
