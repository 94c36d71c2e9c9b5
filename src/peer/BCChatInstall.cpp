/*
 * Fills the chat slots of the peer table, so that whoever holds the table can host, join and query
 * chats without the chat's classes. Some entries pass their arguments straight on to the chat
 * namespace; the others look a session up in the registry and reduce it to plain values, a port, a
 * count, a 0 or 1, or a name copied into the caller's buffer. Where a lookup finds no session it
 * answers 0.
 */
#include "peer/BCChatInstall.h"

#include <cstdio>

#include "core/seams/BCPeerSeam.h"
#include "data/BCConnectionSettings.h"
#include "peer/BCChatRegistry.h"
#include "peer/BCChatSession.h"

namespace {

void CopyName(const char* from, char* name, int size) {
  // Cuts the name to size - 1 characters and always ends it; a null source gives an empty name, a
  // null buffer or a size of 0 or less writes nothing.
  if (name && size > 0) std::snprintf(name, static_cast<size_t>(size), "%s", from ? from : "");
}

}  // namespace

void CloseChatWindows() { CloseAllChatSessions(); }

void FillChatEntries(BCPeerOps& ops) {
  ops.HostChatSession = [](HWND relay, BCConnectionSettings* settings, int show, const char* keyPath) {
    return chat::HostChatSession(relay, settings, show, keyPath);
  };
  ops.JoinChatSession = [](HWND relay, BCConnectionSettings* settings, BCPeerAddress* address, int number,
                           const char* keyPath) {
    // With no address no session is made to take the settings over, so they are deleted here and
    // would leak otherwise.
    if (!address) {
      delete settings;
      return CHAT_NOT_MADE;
    }
    return chat::JoinChatSession(relay, settings, address, number, keyPath);
  };
  ops.OwnChatRoomPort = [] {
    BCChatSession* own = FindOwnChatSession();
    return own ? ChatSessionPort(own) : 0;
  };
  ops.OwnChatRoomHasParticipant = [](DWORD uin) {
    BCChatSession* own = FindOwnChatSession();
    return own && own->HasParticipant(uin) ? 1 : 0;
  };
  ops.OwnChatRoomParticipants = [] {
    BCChatSession* own = FindOwnChatSession();
    return own ? static_cast<int>(own->Members().size()) : 0;
  };
  ops.FirstChatRoom = [](char* name, int size, int* port) {
    const auto& all = ChatSessions();
    BCChatSession* first = all.empty() ? nullptr : all.front();
    // Name and port are written even when there is no chat, so the caller reads an empty name and
    // port 0 rather than what its variables held before.
    CopyName(first ? ChatSessionName(first) : "", name, size);
    if (port) *port = first ? ChatSessionPort(first) : 0;
    return first ? 1 : 0;
  };
  ops.FindChatNameByPort = [](int port, char* name, int size) {
    const char* found = FindChatNameByPort(port);
    CopyName(found, name, size);
    return found ? 1 : 0;
  };
  ops.CountJoinableChatSessions = [](DWORD uin) { return chat::CountJoinableChatSessions(uin); };
  ops.BuildJoinChatMenu = [](HMENU menu, UINT firstId, DWORD uin, std::vector<int>* ports) {
    return chat::BuildJoinChatMenu(menu, firstId, uin, ports);
  };
}
