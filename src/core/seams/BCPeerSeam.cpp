/*
 * Routes the core's chat and file window calls to one file-local table of function pointers. The
 * table starts with the default entries from its header, so a call made before InstallPeerOps
 * still reaches a callable function. The forwarders read the table at each call, so a newly
 * installed table takes effect from the next call on.
 */
#include "core/seams/BCPeerSeam.h"

#include <utility>

#include "data/BCFileList.h"

namespace {

BCPeerOps g_peerOps;

}  // namespace

// Swaps the whole table and returns the previous one, so a caller can restore it by installing the
// returned copy. An entry left unset in ops gets its default form, not the function installed
// before.
BCPeerOps InstallPeerOps(const BCPeerOps& ops) { return std::exchange(g_peerOps, ops); }
const BCPeerOps& PeerOps() { return g_peerOps; }

int HostChatSession(HWND relay, BCConnectionSettings* settings, int show, const char* keyPath) {
  return g_peerOps.HostChatSession(relay, settings, show, keyPath);
}
int OpenFileReceiveWindow(HWND relay, BCConnectionSettings* settings, const char* text, int minimized,
                          const char* keyPath, const char* name) {
  return g_peerOps.OpenFileReceiveWindow(relay, settings, text, minimized, keyPath, name);
}
int OpenFileSendWindow(HWND relay, BCConnectionSettings* settings, BCPeerAddress* address, int number,
                       BCFileList* files, const char* keyPath) {
  return g_peerOps.OpenFileSendWindow(relay, settings, address, number, files, keyPath);
}
// Defined here because deleting needs the list's full type, which the seam's header only
// forward-declares.
void FreeFileList(BCFileList* files) { delete files; }
int JoinChatSession(HWND relay, BCConnectionSettings* settings, BCPeerAddress* address, int number,
                    const char* keyPath) {
  return g_peerOps.JoinChatSession(relay, settings, address, number, keyPath);
}
void CloseChatAndFileWindows() { g_peerOps.CloseChatAndFileWindows(); }
int OwnChatRoomPort() { return g_peerOps.OwnChatRoomPort(); }
int OwnChatRoomHasParticipant(DWORD uin) { return g_peerOps.OwnChatRoomHasParticipant(uin); }
int OwnChatRoomParticipants() { return g_peerOps.OwnChatRoomParticipants(); }
int FirstChatRoom(char* name, int size, int* port) { return g_peerOps.FirstChatRoom(name, size, port); }
int FindChatNameByPort(int port, char* name, int size) { return g_peerOps.FindChatNameByPort(port, name, size); }
int CountJoinableChatSessions(DWORD uin) { return g_peerOps.CountJoinableChatSessions(uin); }
int BuildJoinChatMenu(HMENU menu, UINT firstId, DWORD uin, std::vector<int>* ports) {
  return g_peerOps.BuildJoinChatMenu(menu, firstId, uin, ports);
}
