/*
 * Opens, lists and closes the client's chat windows. Hosting and joining both start in
 * CreateChatWindow, which makes the window, gives it its menu and starts its listener; when a
 * later step fails, the window is destroyed again. The lookups walk the list that ChatSessions
 * returns and work out each session's port and name on the spot, so they hold no state of their
 * own.
 */
#include "peer/BCChatRegistry.h"

#include <algorithm>
#include <cstring>

#include "data/BCConnectionSettings.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "net/BCSocketApi.h"
#include "peer/BCChatSession.h"
#include "peer/BCChatWindow.h"
#include "platform/afx/AfxMenu.h"
#include "resources/ids.h"

std::vector<BCChatSession*>& ChatSessions() {
  static std::vector<BCChatSession*> sessions;
  return sessions;
}

BCChatWindow* CreateChatWindow(HWND relay, BCConnectionSettings* settings, int* port, const char* ownerKeyPath) {
  auto* window = new BCChatWindow(relay, settings, ownerKeyPath);
  CMenu loaded;
  // Detach takes the menu from the CMenu, whose destructor would otherwise destroy it at the end
  // of this function while the window still uses it.
  HMENU menu = loaded.LoadMenu(IDR_CHAT_MENU) ? loaded.Detach() : nullptr;
  if (!window->CreateChat(menu)) {
    if (menu) ::DestroyMenu(menu);
    delete window;
    *port = CHAT_NOT_MADE;
    return nullptr;
  }
  // Zero means that listening failed. Anything else goes to the caller, the negative
  // CHAT_NO_LISTENER included.
  int listening = window->StartListening();
  if (listening == 0) {
    window->DestroyWindow();  // deletes itself
    *port = CHAT_NO_PORT;
    return nullptr;
  }
  *port = listening;  // CHAT_NO_LISTENER when the settings allow none
  return window;
}

int chat::HostChatSession(HWND relay, BCConnectionSettings* settings, int minimised, const char* ownerKeyPath) {
  int port = 0;
  BCChatWindow* window = CreateChatWindow(relay, settings, &port, ownerKeyPath);
  if (!window) return port;
  // CHAT_NO_LISTENER and CHAT_NOT_MADE are both -1, so the window pointer has to be tested before
  // the port can be read this way.
  if (port == CHAT_NO_LISTENER) {
    // Nobody could reach a host that does not listen.
    window->DestroyWindow();
    return CHAT_NOT_MADE;
  }
  window->ShowStatusDialog(minimised);
  return port;
}

int chat::JoinChatSession(HWND relay, BCConnectionSettings* settings, BCPeerAddress* host, int sessionPort,
                    const char* ownerKeyPath) {
  int port = 0;
  BCChatWindow* window = CreateChatWindow(relay, settings, &port, ownerKeyPath);
  if (!window) return port;
  auto* address = new BCPeerAddress;
  address->m_number = host->m_number;
  address->m_ip = host->m_ip;
  address->m_realIp = host->m_realIp;
  address->m_connection = host->m_connection;
  address->m_port = host->m_port;
  // A session port outside 1 to 65535 falls back to the host's m_port: 0 and 70000 both do.
  address->m_connectPort = sessionPort > 0 && sessionPort <= 0xFFFF ? sessionPort : host->m_port;
  address->m_protocolVersion = host->m_protocolVersion;
  address->m_protocolVersion2 = host->m_protocolVersion2;
  address->m_managerPort = host->m_managerPort;
  address->m_displayName = StrDupOrNull(host->m_displayName);
  if (!window->ConnectToHost(address)) {
    window->DestroyWindow();
    return CHAT_NO_PORT;
  }
  window->ShowStatusDialog(0);
  return port > 0 ? port : 1;
}

int ChatSessionPort(const BCChatSession* session) {
  const BCConnectionSettings* s = session->GetConnectionSettings();
  int port = s ? s->m_address.m_port : 0;
  // The settings hold the port in host order: on a little-endian machine 5000 (0x1388) comes out
  // as 34835 (0x8813).
  return port > 0 ? g_SocketApi.htons(static_cast<USHORT>(port)) : 0;
}

const char* ChatSessionName(const BCChatSession* session) {
  return session->IsOwnRoom() ? session->RoomName().c_str() : session->GetTitle().c_str();
}

namespace {
// HasParticipant answers false for uin 0, so with 0 each session that has a member counts as
// joinable.
bool Joinable(const BCChatSession* s, DWORD uin) { return !s->HasNoParticipants() && !s->HasParticipant(uin); }
}  // namespace

int chat::CountJoinableChatSessions(DWORD uin) {
  const auto& all = ChatSessions();
  return static_cast<int>(std::count_if(all.begin(), all.end(), [uin](BCChatSession* s) { return Joinable(s, uin); }));
}

int chat::BuildJoinChatMenu(HMENU menu, UINT firstId, DWORD uin, std::vector<int>* ports) {
  if (ports) ports->clear();
  const auto& all = ChatSessions();
  int collected = 0;
  bool ownRoomOpen = false;
  for (size_t i = 0; i < all.size(); ++i) {
    // Noted before the test below, so an own room that is still empty also keeps the extra entry
    // out.
    ownRoomOpen |= all[i]->IsOwnRoom();
    if (!Joinable(all[i], uin)) continue;
    if (ports) ports->push_back(ChatSessionPort(all[i]));
    // The id follows the session's place in the list: when the second of three is skipped, the ids
    // are firstId and firstId + 2.
    if (menu) ::AppendMenu(menu, MF_STRING, firstId + static_cast<UINT>(i), ChatSessionName(all[i]));
    ++collected;
  }
  bool freeForChat = g_CurrentOwner && (g_CurrentOwner->m_statusFlags & STATUS_FREE_FOR_CHAT);
  if (freeForChat && !ownRoomOpen) {
    const char* room = g_CurrentOwner->m_chatRoomName;
    // Port 0 marks the owner's room that is not open yet; its id lies one past the last session's.
    if (ports) ports->push_back(0);
    if (menu) ::AppendMenu(menu, MF_STRING, firstId + static_cast<UINT>(all.size()), room ? room : "");
    ++collected;
  }
  return collected;
}

const char* FindChatNameByPort(int port) {
  // ChatSessionPort gives 0 for a session without a port, so a search for 0 would find one of
  // those.
  if (port <= 0) return nullptr;
  for (BCChatSession* s : ChatSessions())
    if (ChatSessionPort(s) == port) return ChatSessionName(s);
  return nullptr;
}

BCChatSession* FindOwnChatSession() {
  for (BCChatSession* s : ChatSessions())
    if (s->IsOwnRoom()) return s;
  return nullptr;
}

// Sent, not posted: the owner's exit stops the network right after, and
// each window's leave must go out before it does.
void CloseAllChatSessions() {
  // The handles are collected first, because closing a window can change the session list during
  // the walk.
  std::vector<HWND> windows;
  for (BCChatSession* s : ChatSessions())
    if (HWND w = s->GetWindow()) windows.push_back(w);
  for (HWND w : windows)
    if (::IsWindow(w)) ::SendMessage(w, WM_CLOSE, 0, 0);
}
