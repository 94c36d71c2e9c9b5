#pragma once
// Server configuration updates: the lists the server keeps up to date in
// every client (servers, external-application definitions, random-chat
// groups, tips), its announcements and its redirects. Each list has a serial
// in the owner's preferences; after every update the client confirms its own
// serial until it has caught up with the serials of the log-in reply.
#include "core/BCContactList.h"
#include "platform/kernel/WinTypes.h"

class BCPacket;

// Messages to the preferences window (owner window kind 2011) and the
// random-chat-partner window (kind 2045).
enum : UINT {
  WM_EXTERNAL_APP_CHANGED = WM_USER + 61,
  WM_SERVER_LIST_CHANGED = WM_USER + 62,
  WM_RANDOM_GROUP_CHANGED = WM_USER + 64,
  WM_REGISTRATION_START = WM_USER + 93,
};

constexpr int WK_ANNOUNCEMENTS = 2025;
constexpr int WK_RANDOM_CHAT = 2045;
constexpr int kRandomChatPrefsPage = 9;

// Kinds of command 130.
enum : WORD {
  CONFIG_ADD_SERVER = 10,
  CONFIG_ADD_EXTERNAL = 20,
  CONFIG_TIP = 25,
  CONFIG_REMOVE_SERVER = 30,
  CONFIG_REMOVE_EXTERNAL = 40,
  CONFIG_RANDOM_GROUP = 100,
};

// The longest host a server entry or a redirect may name (a DNS name has at
// most 253 characters); a longer or empty one is ignored.
constexpr int kMaxServerHost = 255;

// The server's current serials, from its log-in reply.
extern int g_ServerListVersion;
extern int g_AnnouncementSerial;
extern int g_ServerExternalsVersion;
extern int g_ServerTextsVersion;
extern int g_ServerRandomGroupsVersion;

// Server command 130: dispatch by kind.
void OnServerConfigEvent(BCPacket* packet);
WORD UpdateServerList(int serial, BCPacket* packet, int add);
WORD UpdateExternalApps(int serial, BCPacket* packet, int add);
WORD StoreServerText(int serial, BCPacket* packet);
int UpdateRandomGroups(int serial, BCPacket* packet);
// Server command 370.
void OnServerRedirect(BCPacket* packet);
// Server command 450.
void OnAnnouncement(BCPacket* packet);
// Stores the version and sends it (command 1220).
void SetExternalAppsVersion(int version);

// A random-group text taken apart: 1 when it is well formed.
struct BCGroupText {
  int add = 0;
  int number = 0;
  char name[261] = "";
};
int ParseGroupText(const char* text, BCGroupText* out);

// The first part of a two-part definition, held until its second part.
void ClearHeldExternalApp();
int HeldExternalAppVersion();
