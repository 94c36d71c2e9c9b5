// Server choice, the server-sent lists with their serials, tips and the
// reconnect counters.
#include <cstring>

#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCTextFileStream.h"
#include "data/BCUtil.h"

// Steps through the server list for connection attempts, takes in server-sent servers, random
// groups, external programs and messages, appends new tips to a file, and paces reconnecting. Each
// of the three list kinds keeps the highest serial accepted so far, and its find and add methods
// return null for anything not above it. NextServer gives 1 when the list is empty, has wrapped to
// its start or is overridden by the registry, otherwise 0. For reconnecting, NextReconnectAttempt
// advances the counter, SetReconnectDelay derives a wait from it, and CountDownReconnectDelay runs
// that wait down.
int BCPrefs::NextServer() {
  char use[16];
  if (RegReadStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "UseFirstServer", use, sizeof use) &&
      std::strcmp(use, "Yes") == 0)
    return 1;
  int count = m_servers.GetCount();
  if (count == 0) return 1;
  m_serverIndex = (m_serverIndex + 1) % count;
  return m_serverIndex == 0 ? 1 : 0;
}

// Looks one step ahead instead of at the current index: with 3 servers and a start at 1, index 0
// is the last to try, since (0 + 1) % 3 is 1. An empty list counts as exhausted.
bool BCPrefs::AllServersTried() const {
  int count = m_servers.GetCount();
  if (count == 0) return true;
  return (m_serverIndex + 1) % count == m_attemptStartIndex;
}

BCServerEntry* BCPrefs::GetCurrentServer() const {
  if (m_serverIndex < 0 || m_serverIndex >= m_servers.GetCount()) return nullptr;
  return m_servers.GetEntry(m_serverIndex);
}

void BCPrefs::MoveCurrentServerTop() {
  if (!m_moveServerTop || m_serverIndex <= 0 || m_serverIndex >= m_servers.GetCount()) return;
  // RemoveAt runs first, as the argument, so the entry leaves its old place before going in at the
  // front. The index then has to follow it to 0.
  m_servers.InsertAt(0, m_servers.RemoveAt(m_serverIndex));
  m_serverIndex = 0;
  SaveServers();
}

BCServerEntry* BCPrefs::FindServerIfNewer(int serial, int serverId) {
  if (serial <= m_serversVersion) return nullptr;
  // The serial is taken even if the lookup below finds nothing, so null means either stale or
  // absent, and a second call with the same serial gives null.
  m_serversVersion = serial;
  return m_servers.FindByVersion(serverId);
}

BCServerEntry* BCPrefs::AddServerIfNewer(const BCServerEntry* entry) {
  if (entry == nullptr || entry->m_version <= m_serversVersion) return nullptr;
  m_serversVersion = entry->m_version;
  // The list gets its own copy, so the caller keeps its entry; the returned pointer is the one
  // held in the list.
  BCServerEntry* copy = new BCServerEntry(*entry);
  m_servers.Add(copy);
  return copy;
}

BCRandomGroup* BCPrefs::FindRandomGroupIfNewer(int serial, int groupId) {
  if (serial <= m_randomGroupsVersion) return nullptr;
  m_randomGroupsVersion = serial;
  for (int i = 0; i < m_randomGroups.GetCount(); ++i)
    if (m_randomGroups.GetGroup(i)->m_version == groupId) return m_randomGroups.GetGroup(i);
  return nullptr;
}

BCRandomGroup* BCPrefs::UpdateRandomGroupIfNewer(const BCRandomGroup* group) {
  if (group == nullptr || group->m_version <= m_randomGroupsVersion) return nullptr;
  m_randomGroupsVersion = group->m_version;
  for (int i = 0; i < m_randomGroups.GetCount(); ++i) {
    if (!m_randomGroups.GetGroup(i)->Matches(*group)) continue;
    // Deleting the replaced group invalidates pointers obtained to it earlier. The loop stops at
    // once, so the shifted indexes are not used.
    delete static_cast<BCRandomGroup*>(m_randomGroups.RemoveAt(i));
    break;
  }
  BCRandomGroup* copy = new BCRandomGroup(*group);
  m_randomGroups.Add(copy);
  return copy;
}

BCExternalApp* BCPrefs::FindExternalIfNewer(int serial, int number) {
  if (serial <= m_externalsVersion) return nullptr;
  m_externalsVersion = serial;
  return m_externalApps.FindByNumber(number);
}

BCExternalApp* BCPrefs::AddServerExternal(const BCExternalApp* definition) {
  if (definition == nullptr || definition->m_version <= m_externalsVersion) return nullptr;
  m_externalsVersion = definition->m_version;
  // A known number returns the stored entry unchanged, though the serial has already advanced.
  if (BCExternalApp* existing = m_externalApps.FindByNumber(definition->m_version)) return existing;
  BCExternalApp* copy = new BCExternalApp(*definition);
  m_externalApps.Add(copy);
  return copy;
}

void BCPrefs::AddServerMessage(const char* message, const char* urlName, const char* url, const char* date) {
  // At the limit the entry at index 0, the oldest, makes room for the new one.
  if (m_serverMessages.GetCount() >= MAX_SERVER_MESSAGES)
    delete static_cast<BCPredefinedMessage*>(m_serverMessages.RemoveAt(0));
  m_serverMessages.Add(new BCPredefinedMessage(message, urlName, url, date));
}

void InitPrefsShared() {
  // -1 means not loaded yet; a missing registry value becomes 0, so later calls do not read it
  // again.
  if (g_TipVersion == -1) {
    DWORD version = 0;
    g_TipVersion = RegReadDwordAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "Tip Version", &version)
                       ? static_cast<int>(version)
                       : 0;
  }
  ReplaceString(&g_SocksServer, StrDupOrNull("Enter your socks server"));
  ReplaceString(&g_ProxySocks4Host, StrDupOrNull("Enter your proxy server"));
}

char* GetNetTipsFile(char* buffer, int size) {
  return RegReadStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "NetTips", buffer, size) ? buffer : nullptr;
}

int AppendNewTips() {
  if (g_NetTips.GetCount() == 0) return 0;
  char path[260];
  // Without a file path the tips stay queued, and a later call can still write them.
  if (GetNetTipsFile(path, sizeof path) == nullptr) return 0;
  BCTextFileStream file;
  int written = 0;
  try {
    file.Open(path, TAG_APPN);
    for (int i = 0; i < g_NetTips.GetCount(); ++i) {
      BCCodeName* tip = static_cast<BCCodeName*>(g_NetTips.GetAt(i));
      // The version rises as tips are written, so order matters: from version 4, ids 5, 7, 6 write
      // 5 and 7 and skip 6.
      if (tip->m_id <= g_TipVersion) continue;
      file.WriteString(tip->m_text);
      file.WriteNewline();
      // Advanced only after the text and newline went out, so a tip whose write throws is not
      // recorded as written.
      g_TipVersion = tip->m_id;
      ++written;
    }
  } catch (const ZCException&) {
    // What was appended stays; the tips are dropped below as after a full pass.
  }
  DeleteTextEntries(&g_NetTips);
  RegWriteDwordAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "Tip Version", static_cast<DWORD>(g_TipVersion));
  file.Close();
  return written;
}

int AddNetTip(int id, const char* text) {
  if (id <= g_TipVersion) return 0;
  g_NetTips.Add(new BCCodeName(id, text));
  return AppendNewTips();
}

void ResetReconnectCounter(int flag) {
  // A counter of -1 switches reconnecting off; 0 arms it for the next attempt.
  g_ReconnectAttempt = flag ? 0 : -1;
  if (!flag) g_ReconnectCountdown = -1;
}

bool NextReconnectAttempt() {
  if (g_ReconnectAttempt < 0) return false;
  int period = g_ConnectionType == CONNECTION_DYNAMIC ? 30 : 50;
  // In a period of 30, attempt 29 wraps to 0 and gives false for that one call; the next call
  // starts over at 1.
  g_ReconnectAttempt = (g_ReconnectAttempt + 1) % period;
  return g_ReconnectAttempt > 0;
}

// Attempts below 10 wait 10 seconds, later ones two minutes, until the counter wraps.
void SetReconnectDelay() { g_ReconnectCountdown = g_ReconnectAttempt < 10 ? 10000 : 120000; }

bool CountDownReconnectDelay(int elapsedMs) {
  // Reports true only on the call that crosses zero: 10000 in steps of 4000 goes 6000, 2000,
  // -2000, true on the third, then false until a new delay is set.
  if (g_ReconnectCountdown <= 0) return false;
  g_ReconnectCountdown -= elapsedMs;
  return g_ReconnectCountdown <= 0;
}
