#pragma once
// The peer applications' seam: the chat and file windows over direct
// connections and the chat rooms. Its owner,
// the peer applications, installs it whole with InstallPeerOps when it
// exists; until then every entry keeps its least form: nothing of it is
// open or registered.
#include "core/seams/BCSeamTable.h"
#include "platform/kernel/WinTypes.h"

#include <vector>

class BCContact;
class BCFileList;
struct BCConnectionSettings;
struct BCPeerAddress;

// Deletes a file list (where its type is known).
void FreeFileList(BCFileList* files);

struct BCPeerOps {
  // The chat and file windows of the peer applications. Each takes over the
  // connection record (the least form frees it) and answers its result: the
  // listening port in network order when at least 1; least form -1, not
  // opened. The address is the caller's; the file list passes to the send
  // window (the least form frees it).
  int (*HostChatSession)(HWND relay, BCConnectionSettings* settings, int show,
                         const char* keyPath) = [](HWND, BCConnectionSettings* settings, int, const char*) {
    return least::Refuse(settings, "chat window not opened");
  };
  int (*OpenFileReceiveWindow)(HWND relay, BCConnectionSettings* settings, const char* text, int minimized,
                               const char* keyPath, const char* displayName) =
      [](HWND, BCConnectionSettings* settings, const char*, int, const char*, const char* name) {
        return least::Refuse(settings, "file receive window from %s not opened", least::Text(name));
      };
  int (*OpenFileSendWindow)(HWND relay, BCConnectionSettings* settings, BCPeerAddress* address, int number,
                            BCFileList* files, const char* keyPath) =
      [](HWND, BCConnectionSettings* settings, BCPeerAddress* address, int, BCFileList* files, const char*) {
        FreeFileList(files);
        return least::Refuse(settings, "file send window to %u not opened", least::Uin(address));
      };
  int (*JoinChatSession)(HWND relay, BCConnectionSettings* settings, BCPeerAddress* address, int number,
                         const char* keyPath) = [](HWND, BCConnectionSettings* settings, BCPeerAddress* address, int,
                                                   const char*) {
    return least::Refuse(settings, "chat with %u not joined", least::Uin(address));
  };
  // Every chat and file window closes (the owner goes or changes). Least
  // form: none is open, nothing to close.
  void (*CloseChatAndFileWindows)() = [] {};
  // The chat rooms: the owner's own room (its listening port, 0 when it is
  // not open), whether a user takes part in it and how many do, and the
  // first open room (nonzero with its name and port). Least forms: no room
  // is open, 0, an empty name and port 0.
  int (*OwnChatRoomPort)() = [] { return 0; };
  int (*OwnChatRoomHasParticipant)(DWORD uin) = [](DWORD) { return 0; };
  int (*OwnChatRoomParticipants)() = [] { return 0; };
  int (*FirstChatRoom)(char* name, int size, int* port) = [](char* name, int size, int* port) {
    if (name && size > 0) *name = 0;
    if (port) *port = 0;
    return 0;
  };
  // The name of the open chat room that listens on the port, into name
  // (size bytes): nonzero when there is one. Least form: no room is open,
  // 0 and an empty name.
  int (*FindChatNameByPort)(int port, char* name, int size) = [](int, char* name, int size) {
    if (name && size > 0) *name = 0;
    return 0;
  };
  // The sessions a user could be added to: those with members that do not
  // hold the user. BuildJoinChatMenu appends an item per such session (ids
  // from firstId), and the owner's own room while free for chat, collecting
  // each one's port in network order (0 for a room still to open), and
  // answers how many it collected. Least forms: no session is open, 0, the
  // menu and the ports left empty.
  int (*CountJoinableChatSessions)(DWORD uin) = [](DWORD) { return 0; };
  int (*BuildJoinChatMenu)(HMENU menu, UINT firstId, DWORD uin, std::vector<int>* ports) =
      [](HMENU, UINT, DWORD, std::vector<int>* ports) {
        if (ports) ports->clear();
        return 0;
      };
};

BCPeerOps InstallPeerOps(const BCPeerOps& ops);
const BCPeerOps& PeerOps();

int HostChatSession(HWND relay, BCConnectionSettings* settings, int show, const char* keyPath);
int OpenFileReceiveWindow(HWND relay, BCConnectionSettings* settings, const char* text, int minimized,
                          const char* keyPath, const char* displayName);
int OpenFileSendWindow(HWND relay, BCConnectionSettings* settings, BCPeerAddress* address, int number,
                       BCFileList* files, const char* keyPath);
int JoinChatSession(HWND relay, BCConnectionSettings* settings, BCPeerAddress* address, int number,
                    const char* keyPath);
void CloseChatAndFileWindows();
int OwnChatRoomPort();
int OwnChatRoomHasParticipant(DWORD uin);
int OwnChatRoomParticipants();
int FirstChatRoom(char* name, int size, int* port);
int FindChatNameByPort(int port, char* name, int size);
int CountJoinableChatSessions(DWORD uin);
int BuildJoinChatMenu(HMENU menu, UINT firstId, DWORD uin, std::vector<int>* ports);
