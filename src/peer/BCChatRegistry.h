#pragma once
// The chat registry: the open chat sessions, one per chat window in order
// of creation, and what the rest of the client asks of them: host or join
// a chat, list the chats a user could join, find one by its port, close
// them all.
#include <vector>

#include "platform/kernel/WinTypes.h"

class BCChatSession;
class BCChatWindow;
struct BCConnectionSettings;
struct BCPeerAddress;

// What CreateChatWindow answers in its port when there is no window.
constexpr int CHAT_NOT_MADE = -1;
constexpr int CHAT_NO_PORT = -2;
// Its port for a window kept without a listener (the settings allow none).
constexpr int CHAT_NO_LISTENER = -1;

std::vector<BCChatSession*>& ChatSessions();

// The window, or null with *port CHAT_NOT_MADE or CHAT_NO_PORT; a window
// made has *port its listening port in network order, or CHAT_NO_LISTENER.
// Takes the settings.
BCChatWindow* CreateChatWindow(HWND relay, BCConnectionSettings* settings, int* port, const char* ownerKeyPath);
// The registry's own forms of the peer table's entries, under the names
// the core's forwarders also carry.
namespace chat {
// The listening port in network order, -1 or -2.
int HostChatSession(HWND relay, BCConnectionSettings* settings, int minimised, const char* ownerKeyPath);
// The own port in network order (1 for a window without a listener), -1 or
// -2. The host address is copied: it stays the caller's.
int JoinChatSession(HWND relay, BCConnectionSettings* settings, BCPeerAddress* host, int sessionPort,
                    const char* ownerKeyPath);
int CountJoinableChatSessions(DWORD uin);
int BuildJoinChatMenu(HMENU menu, UINT firstId, DWORD uin, std::vector<int>* ports);
}  // namespace chat
// The room name or title of the session on the port (network order), or null.
const char* FindChatNameByPort(int port);
BCChatSession* FindOwnChatSession();
// Every chat window closes (owner switch, exit), its links at once.
void CloseAllChatSessions();
// A session's listening port in network order, 0 without one.
int ChatSessionPort(const BCChatSession* session);
// The name the registry shows for a session: the room name or the title.
const char* ChatSessionName(const BCChatSession* session);
