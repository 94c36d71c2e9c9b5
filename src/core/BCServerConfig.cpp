/*
 * Applies the list changes, redirects and announcements a server sends to the current owner.
 * OnServerConfigEvent reads the kind and serial and hands the rest of the packet to one updater,
 * which changes the owner's data, saves that part and tells open windows. For the lists, the
 * owner's stored serial decides whether a change is new, and a confirmation goes back while the
 * client trails the server's serial. A failed read leaves the updaters as a ZCException, which the
 * three packet handlers catch.
 */
#include "core/BCServerConfig.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCOwners.h"
#include "core/seams/BCAccountLaunchers.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCExternalApp.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "data/BCPacket.h"
#include "data/BCPrefs.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "net/BCServerSession.h"

// With the initial 0, an owner serial of 0 or more counts as caught up, so the comparison in
// UpdateServerList sends nothing until a larger value is set here.
int g_ServerListVersion = 0;
int g_AnnouncementSerial = 0;
int g_ServerExternalsVersion = 0;
int g_ServerTextsVersion = 0;
int g_ServerRandomGroupsVersion = 0;

namespace {

constexpr int kMaxName = 260;
constexpr int kMaxExtension = 20;
constexpr int kMaxTip = 512;

// The first part of a two-part definition.
BCExternalApp g_heldApp;

// A text of at most max characters; a longer one fails the read.
std::string ReadText(BCPacket* packet, int max) {
  // The extra byte leaves room for the terminator. The resize below then cuts the buffer at its
  // first NUL, so that size() is the length of the text and not of the buffer.
  std::string buffer(static_cast<size_t>(max) + 1, '\0');
  packet->ReadStringInto(buffer.data(), max + 1);
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

// The port was read as a signed int and cast, so the upper bound refuses negative ones as well: -1
// arrives as 4294967295.
bool UsableServer(const std::string& host, DWORD port) {
  return !host.empty() && host.size() <= static_cast<size_t>(kMaxServerHost) && port >= 1 && port <= 65535;
}

bool WizardOpen(BCOwner* owner) { return owner->m_windows.HasKind(WK_REGISTRATION); }

int IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// ---- servers ---------------------------------------------------------------

WORD UpdateServerList(int serial, BCPacket* packet, int add) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner || !g_Session) return 0;
  BCServerEntry* entry = nullptr;
  if (add) {
    std::string host = ReadText(packet, kMaxName);
    DWORD port = static_cast<DWORD>(packet->ReadInt());
    if (UsableServer(host, port)) {
      BCServerEntry offered(host.c_str(), static_cast<int>(port), serial);
      entry = owner->AddServerIfNewer(&offered);
    } else if (serial > owner->m_serversVersion) {
      // An unusable entry is not taken, but its serial is, so that the
      // catch-up moves past it instead of asking for it again.
      owner->m_serversVersion = serial;
      SaveOwnerPart(PART_SERVERS);
    }
  } else {
    int id = packet->ReadInt();
    entry = owner->FindServerIfNewer(serial, id);
  }
  if (entry) {
    if (!add) owner->m_servers.RemoveLastOf(entry);
    SaveOwnerPart(PART_SERVERS);
    // On a removal the entry has already left the list, so a preferences window that answers
    // nonzero takes over the pointer; otherwise it is deleted below. On an add nothing is deleted.
    bool taken = owner->m_windows.SendToKind(WK_PREFERENCES, WM_SERVER_LIST_CHANGED, add,
                                             reinterpret_cast<LPARAM>(entry));
    if (!add && !taken) delete entry;
  } else if (!add) {
    SaveOwnerPart(PART_SERVERS);
  }
  // With the owner at 7 and the server at 9, 7 is confirmed; with both at 9 nothing is sent and
  // the answer is 0.
  if (owner->m_serversVersion < g_ServerListVersion)
    return g_Session->SendServerListVersion(static_cast<DWORD>(owner->m_serversVersion));
  return 0;
}

// ---- tips -----------------------------------------------------------------------

WORD StoreServerText(int serial, BCPacket* packet) {
  if (!g_CurrentOwner || !g_Session) return 0;
  std::string text = ReadText(packet, kMaxTip);
  // Tips are not compared with a stored serial here: the serial that arrives is passed on with the
  // text and confirmed at once.
  AddNetTip(serial, text.c_str());
  return g_Session->SendServerTextsVersion(static_cast<DWORD>(serial));
}

// ---- external applications ------------------------------------------------------

void ClearHeldExternalApp() {
  g_heldApp.Clear();
  g_heldApp.m_kind = 10;
  // A negative version marks that no first part is held; AddDefinition refuses a second part while
  // it is so.
  g_heldApp.m_version = -1;
}

int HeldExternalAppVersion() { return g_heldApp.m_version; }

void SetExternalAppsVersion(int version) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return;
  // The version is stored and saved even without a session; only the confirmation needs one.
  owner->m_externalsVersion = version;
  SaveOwnerPart(PART_EXTERNALS);
  if (g_Session) g_Session->SendExternalAppsVersion(static_cast<DWORD>(version));
}

namespace {

struct DefinitionTexts {
  std::string name, extension, path, description, commandLine;
  int kind = 0;
};

// The reads follow the order of the fields in the packet and must not be rearranged. All kinds
// carry the same six fields, but in a second part (5, 7, 9) the description holds the list text
// for ParseServerList.
DefinitionTexts ReadDefinition(BCPacket* packet) {
  DefinitionTexts d;
  d.name = ReadText(packet, kMaxName);
  d.kind = packet->ReadInt();
  d.extension = ReadText(packet, kMaxExtension);
  d.path = ReadText(packet, kMaxName);
  d.description = ReadText(packet, kMaxName);
  d.commandLine = ReadText(packet, kMaxName);
  return d;
}

// Starts from a cleared record, so a first part that arrives while another is held replaces it.
// The strings are duplicated because the texts in d last only as long as the AddDefinition call.
void HoldFirstPart(const DefinitionTexts& d, int serial) {
  ClearHeldExternalApp();
  g_heldApp.m_kind = d.kind;
  ReplaceString(&g_heldApp.m_name, StrDupOrNull(d.name.c_str()));
  ReplaceString(&g_heldApp.m_commandLine, StrDupOrNull(d.commandLine.c_str()));
  ReplaceString(&g_heldApp.m_extension, StrDupOrNull(d.extension.c_str()));
  ReplaceString(&g_heldApp.m_path, StrDupOrNull(d.path.c_str()));
  ReplaceString(&g_heldApp.m_description, StrDupOrNull(d.description.c_str()));
  g_heldApp.m_version = serial;
  g_heldApp.m_fromServer = 1;
}

// The definition an add packet results in, or none (the update may have
// ended early: *done is then set).
BCExternalApp* AddDefinition(BCOwner* owner, int serial, BCPacket* packet, bool* done) {
  DefinitionTexts d = ReadDefinition(packet);
  // Kinds 1 to 3 are complete in one packet; 4, 6 and 8 are first parts, and 5, 7 and 9 are second
  // parts.
  switch (d.kind) {
    case 1:
    case 2:
    case 3: {
      BCExternalApp app(d.kind, d.name.c_str(), d.commandLine.c_str(), nullptr, d.extension.c_str(), d.path.c_str(),
                        nullptr, d.description.c_str(), serial);
      app.m_fromServer = 1;
      return owner->AddServerExternal(&app);
    }
    case 4:
    case 6:
    case 8:
      HoldFirstPart(d, serial);
      // Confirmed here because UpdateExternalApps returns before its own comparison once done is
      // set. The owner's version is not moved, only that of the held record.
      if (g_Session) g_Session->SendExternalAppsVersion(static_cast<DWORD>(serial));
      *done = true;
      return nullptr;
    case 5:
    case 7:
    case 9: {
      // The parts must carry consecutive serials: with 41 held, only 42 continues it. Any other
      // serial drops the held part and ends the update without a confirmation.
      if (g_heldApp.m_version < 0 || serial != g_heldApp.m_version + 1) {
        ClearHeldExternalApp();
        *done = true;
        return nullptr;
      }
      BCExternalApp* result = nullptr;
      // Kind 5 brings a second command line and path, so a new record is built from both parts.
      // Kinds 7 and 9 only complete the held record, which takes over the second serial.
      if (d.kind == 5) {
        BCExternalApp app(g_heldApp.m_kind, g_heldApp.m_name, g_heldApp.m_commandLine, d.commandLine.c_str(),
                          g_heldApp.m_extension, g_heldApp.m_path, d.path.c_str(), g_heldApp.m_description, serial);
        app.m_fromServer = 1;
        // A second part whose lists break their layout adds nothing.
        if (app.ParseServerList(d.description.c_str())) result = owner->AddServerExternal(&app);
      } else {
        g_heldApp.m_version = serial;
        if (g_heldApp.ParseServerList(d.description.c_str())) result = owner->AddServerExternal(&g_heldApp);
      }
      // A held part is used once: it is cleared even when its lists could not be parsed.
      ClearHeldExternalApp();
      return result;
    }
    default:
      // An unrecognised kind adds nothing, but its serial is taken, so the comparison in
      // UpdateExternalApps works with this number and not the old one.
      owner->m_externalsVersion = serial;
      return nullptr;
  }
}

}  // namespace

WORD UpdateExternalApps(int serial, BCPacket* packet, int add) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner || !g_Session) return 0;
  BCExternalApp* app = nullptr;
  if (add) {
    bool done = false;
    app = AddDefinition(owner, serial, packet, &done);
    if (done) return 0;
  } else {
    app = owner->FindExternalIfNewer(serial, packet->ReadInt());
    // The server removes only what it supplied, never the owner's own.
    if (app && !app->m_fromServer) app = nullptr;
  }
  if (app) {
    if (!add) owner->m_externalApps.RemoveLastOf(app);
    SaveOwnerPart(PART_EXTERNALS);
    bool taken = owner->m_windows.SendToKind(WK_PREFERENCES, WM_EXTERNAL_APP_CHANGED, add,
                                             reinterpret_cast<LPARAM>(app));
    if (!add && !taken) delete app;
  }
  if (owner->m_externalsVersion < g_ServerExternalsVersion)
    return g_Session->SendExternalAppsVersion(static_cast<DWORD>(owner->m_externalsVersion));
  return 0;
}

// ---- random-chat groups ---------------------------------------------------------

int ParseGroupText(const char* text, BCGroupText* out) {
  *out = BCGroupText();
  // Reads an operation word, a number and a name. "a 12 [Music]" gives add 1, number 12 and the
  // name Music; "d 12" gives add 0, number 12 and an empty name.
  if (!text) return 0;
  const char* p = text;
  while (IsBlank(*p)) ++p;
  const char* word = p;
  while (*p && !IsBlank(*p)) ++p;
  if (p == word) return 0;
  // Only a single a or A means an addition; any other word is read as a removal.
  out->add = (p - word == 1 && (*word == 'a' || *word == 'A')) ? 1 : 0;
  while (IsBlank(*p)) ++p;
  const char* digits = p;
  long number = 0;
  while (*p >= '0' && *p <= '9') {
    number = number * 10 + (*p - '0');
    if (number > 0x7FFFFFFF) return 0;
    ++p;
  }
  // The number must end at a blank or at the end of the text, so "12x" is refused.
  if (p == digits || (*p && !IsBlank(*p))) return 0;
  out->number = static_cast<int>(number);
  while (IsBlank(*p)) ++p;
  // The name runs to a tab or the end, so spaces inside it are kept.
  const char* name = p;
  while (*p && *p != '\t') ++p;
  size_t length = static_cast<size_t>(p - name);
  // Brackets are optional and at most one is cut from each end; "[]" leaves nothing and is
  // refused. A removal goes by its number, so its name may be empty.
  if (out->add) {
    if (length > 0 && name[0] == '[') ++name, --length;
    if (length > 0 && name[length - 1] == ']') --length;
    if (length == 0) return 0;
  }
  // A longer name is cut to 260 characters, which leaves the last byte of the array for the
  // terminator.
  if (length >= sizeof out->name) length = sizeof out->name - 1;
  std::memcpy(out->name, name, length);
  out->name[length] = '\0';
  return 1;
}

namespace {

// The group a removal names: by its number, when the serial is new.
BCRandomGroup* FindGroupToRemove(BCOwner* owner, int serial, int number) {
  if (serial <= owner->m_randomGroupsVersion) return nullptr;
  // Taken before the search, so a removal that names an unknown group still counts as applied;
  // UpdateRandomGroups saves the part in that case too.
  owner->m_randomGroupsVersion = serial;
  for (int i = 0; i < owner->m_randomGroups.GetCount(); ++i)
    if (owner->m_randomGroups.GetGroup(i)->HasNumber(number)) return owner->m_randomGroups.GetGroup(i);
  return nullptr;
}

// Each window kind gets a copy of its own, since a window that answers nonzero keeps it and the
// caller deletes the original after a removal. A copy that is not taken is deleted here.
void SendGroupCopy(BCOwner* owner, int kind, int add, const BCRandomGroup* group) {
  auto* copy = new BCRandomGroup(*group);
  if (!owner->m_windows.SendToKind(kind, WM_RANDOM_GROUP_CHANGED, add, reinterpret_cast<LPARAM>(copy))) delete copy;
}

}  // namespace

int UpdateRandomGroups(int serial, BCPacket* packet) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner || !g_Session) return serial;
  std::string text = ReadText(packet, kMaxName);
  BCGroupText parsed;
  if (!ParseGroupText(text.c_str(), &parsed)) {
    // A text without its operation, number or name changes no group; its
    // serial is taken so that the catch-up moves past it.
    if (serial > owner->m_randomGroupsVersion) {
      owner->m_randomGroupsVersion = serial;
      SaveOwnerPart(PART_RANDOM_GROUPS);
    }
  } else {
    if (owner->m_randomAvailable && parsed.number == owner->m_randomGroupNumber) {
      // Cleared before the box opens, so that a further update for the same group handled while
      // the box is up does not bring a second one.
      owner->m_randomAvailable = 0;
      mainwnd::ChangeModalCounter(1);
      MessageBoxById(61633, 0, MB_OK | MB_ICONINFORMATION);
      mainwnd::ChangeModalCounter(-1);
      OpenPreferences(kRandomChatPrefsPage);
    }
    BCRandomGroup* group = nullptr;
    if (parsed.add) {
      BCRandomGroup offered(parsed.number, parsed.name, serial);
      group = owner->UpdateRandomGroupIfNewer(&offered);
    } else {
      group = FindGroupToRemove(owner, serial, parsed.number);
    }
    if (group) {
      if (!parsed.add) owner->m_randomGroups.RemoveLastOf(group);
      SaveOwnerPart(PART_RANDOM_GROUPS);
      SendGroupCopy(owner, WK_PREFERENCES, parsed.add, group);
      SendGroupCopy(owner, WK_RANDOM_CHAT, parsed.add, group);
      if (!parsed.add) delete group;
    } else if (!parsed.add) {
      // No group was found, but FindGroupToRemove may have moved the serial, and that has to be
      // saved.
      SaveOwnerPart(PART_RANDOM_GROUPS);
    }
  }
  if (serial < g_ServerRandomGroupsVersion)
    return g_Session->SendRandomGroupsVersion(CONFIG_RANDOM_GROUP, static_cast<DWORD>(serial));
  return serial;
}

// ---- command 130 ----------------------------------------------------------------

void OnServerConfigEvent(BCPacket* packet) {
  if (!g_CurrentOwner || !packet) return;
  try {
    // The updaters read on from where these two reads stop, so the kind and serial must be
    // consumed first.
    packet->Seek(0);
    WORD kind = static_cast<WORD>(packet->ReadShort());
    int serial = packet->ReadInt();
    switch (kind) {
      case CONFIG_ADD_SERVER: UpdateServerList(serial, packet, 1); break;
      case CONFIG_REMOVE_SERVER: UpdateServerList(serial, packet, 0); break;
      case CONFIG_ADD_EXTERNAL: UpdateExternalApps(serial, packet, 1); break;
      case CONFIG_REMOVE_EXTERNAL: UpdateExternalApps(serial, packet, 0); break;
      case CONFIG_TIP: StoreServerText(serial, packet); break;
      case CONFIG_RANDOM_GROUP: UpdateRandomGroups(serial, packet); break;
      default: break;
    }
  } catch (const ZCException&) {
    // A cut or over-long update is dropped whole.
  }
}

// ---- command 370 ----------------------------------------------------------------

namespace {

// A known host and port is taken out before it goes to index 0, so it keeps its entry and is not
// doubled; an unknown pair gets a new entry. Both indexes return to 0 to match the new front.
void MoveServerToFront(BCOwner* owner, const char* host, int port) {
  BCServerEntry* entry = owner->m_servers.FindHostPort(host, port);
  if (entry)
    owner->m_servers.RemoveLastOf(entry);
  else
    entry = new BCServerEntry(host, port, -1);
  owner->m_servers.InsertAt(0, entry);
  WriteDefaultServer(port, host);
  owner->m_serverIndex = 0;
  owner->m_attemptStartIndex = 0;
  SaveOwnerPart(PART_SERVERS);
}

}  // namespace

void OnServerRedirect(BCPacket* packet) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner || !packet) return;
  std::string host;
  DWORD port = 0;
  BYTE permanence = 0;
  // The three fields are read before anything changes, so a cut packet leaves the session and the
  // settings as they were.
  try {
    packet->Seek(0);
    host = ReadText(packet, kMaxName);
    port = static_cast<DWORD>(packet->ReadInt());
    permanence = packet->ReadByte();
  } catch (const ZCException&) {
    return;
  }
  if (!UsableServer(host, port)) return;
  bool wizard = WizardOpen(owner);
  if (wizard) {
    // Must come before Clear, which forgets the waiting windows that this message has to reach.
    g_PendingRequests.PostToAll(WM_REGISTRATION_START, 0, 0);
    g_PendingRequests.Clear();
  }
  // Asked before GoOffline, which would change the answer; both the quiet flag and the call itself
  // depend on it.
  int connected = SessionIsConnected();
  g_QuietReconnect = !connected;
  GoOffline(0, !connected, 0);
  ReplaceString(&g_DefaultServerHost, StrDupOrNull(host.c_str()));
  g_DefaultServerPort = static_cast<int>(port);
  // Only permanence 10 reaches the owner's saved server list; any other value changes the defaults
  // in memory and sets g_Redirected.
  if (permanence == 10)
    MoveServerToFront(owner, host.c_str(), static_cast<int>(port));
  else
    g_Redirected = 1;
  // With the registration window open no log-in starts here, as the waiting windows were posted
  // WM_REGISTRATION_START instead.
  if (!wizard) GoOnline(g_MainWnd, 0, 0);
}

// ---- command 450 ----------------------------------------------------------------

void OnAnnouncement(BCPacket* packet) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner || !packet) return;
  int serial = 0;
  std::string message, linkName, link, date;
  bool dated = false;
  try {
    packet->Seek(0);
    serial = packet->ReadInt();
    message = ReadText(packet, kMaxTip - 1);
    linkName = ReadText(packet, kMaxTip - 1);
    link = ReadText(packet, kMaxTip - 1);
    // The date is optional: it is read only when bytes remain after the link, and a null is passed
    // on otherwise.
    if (packet->Tell() < packet->GetSize()) {
      date = ReadText(packet, kMaxTip - 1);
      dated = true;
    }
  } catch (const ZCException&) {
    return;
  }
  // With both windows open the announcement is left unrecorded, serial included, so it still
  // counts as new if it comes again.
  if (WizardOpen(owner) && owner->m_windows.HasKind(WK_ANNOUNCEMENTS)) return;
  // With 5 stored, a repeated 5 is dropped and 6 is taken.
  if (serial <= owner->m_serverMsgVersion) return;
  owner->AddServerMessage(message.c_str(), linkName.c_str(), link.c_str(), dated ? date.c_str() : nullptr);
  owner->m_serverMsgVersion = serial;
  owner->SaveServerMessages();
  if (owner->m_serverMsgVersion < g_AnnouncementSerial && g_Session)
    g_Session->SendAnnouncementSerial(static_cast<DWORD>(owner->m_serverMsgVersion));
}
