#include "DriverTransfers.h"

#include <sstream>
#include <vector>

#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCPeerSeam.h"
#include "data/BCConnectionSettings.h"
#include "data/BCControllerState.h"
#include "data/BCFileList.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "net/BCSocketApi.h"

namespace driver {

namespace {

constexpr DWORD kLoopback = 0x0100007F;  // 127.0.0.1 as stored

BCConnectionSettings* Settings() {
  auto* settings = new BCConnectionSettings;
  settings->m_address.m_connection = 4;
  if (g_CurrentOwner) g_CurrentOwner->FillConnectionSettings(settings);
  return settings;
}

std::string Receive(const std::string& folder) {
  if (folder.empty()) return "error receive needs a folder";
  int port = OpenFileReceiveWindow(mainwnd::GetRelayWindow(), Settings(), folder.c_str(), 0, g_OwnerKeyPath, "driver");
  if (port <= 0) return "error no receive window: " + std::to_string(port);
  return "ok " + std::to_string(g_SocketApi.ntohs(static_cast<USHORT>(port)));
}

std::string SendTo(const std::string& rest) {
  std::istringstream in(rest);
  int port = 0;
  in >> port;
  std::vector<std::string> paths;
  for (std::string p; in >> p;) paths.push_back(p);
  if (port <= 0 || port > 0xFFFF || paths.empty()) return "error send-to needs a port and paths";
  auto* files = new BCFileList;
  for (const std::string& p : paths) {
    if (!files->AddPath(p.c_str())) {
      std::string why = files->m_tooLarge ? " is 2 GiB or larger" : " cannot be read";
      delete files;
      return "error " + p + why;
    }
  }
  BCPeerAddress address;
  address.m_ip = address.m_realIp = kLoopback;
  address.m_connectPort = address.m_port = port;
  address.m_protocolVersion = 6;
  int opened = OpenFileSendWindow(mainwnd::GetRelayWindow(), Settings(), &address, 0, files, g_OwnerKeyPath);
  return opened > 0 ? "ok" : "error no send window: " + std::to_string(opened);
}

}  // namespace

bool RunTransferCommand(const std::string& command, const std::string& rest, std::string* answer) {
  if (command == "receive") {
    *answer = Receive(rest);
    return true;
  }
  if (command == "send-to") {
    *answer = SendTo(rest);
    return true;
  }
  return false;
}

}  // namespace driver
