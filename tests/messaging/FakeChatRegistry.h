#pragma once
// A chat registry for the request windows' tests: one open session, "Room
// A" on kRoomPort (network order), that every contact could join.
#include <cstdio>
#include <vector>

#include "core/seams/BCPeerSeam.h"
#include "platform/menu/WinMenus.h"

namespace requesttest {

constexpr int kRoomPort = 0x8813;

inline BCPeerOps FakeChatRegistry() {
  BCPeerOps peer;
  peer.CountJoinableChatSessions = [](DWORD) { return 1; };
  peer.BuildJoinChatMenu = [](HMENU menu, UINT firstId, DWORD, std::vector<int>* ports) {
    AppendMenu(menu, MF_STRING, firstId, "Room A");
    ports->assign({kRoomPort});
    return 1;
  };
  peer.FindChatNameByPort = [](int port, char* name, int size) {
    std::snprintf(name, static_cast<size_t>(size), "%s", port == kRoomPort ? "Room A" : "");
    return port == kRoomPort ? 1 : 0;
  };
  return peer;
}

}  // namespace requesttest
