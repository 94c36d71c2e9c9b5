// Reading and writing the preferences in the registry.
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include <string>
#include <vector>

#include "data/BCPrefs.h"
#include "data/BCRecordText.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"

namespace {

// The tables are indexed by mode and hold stored value names. "Out" is the stored word for mode 1
// (N/A) and "Busy" for mode 2 (occupied). Changing a name would leave the text already stored
// unread.
const char* const kReplyNames[PREF_MODES] = {"Away Message", "Out Message", "Busy Message", "DND Message",
                                             "Chat Message"};
const char* const kPreNumNames[PREF_MODES] = {"Away PreNum", "Out PreNum", "Busy PreNum", "DND PreNum",
                                              "Chat PreNum"};
// Captions and messages share one key and their names are easy to swap: caption 2 of mode 0 is
// "Away PresetsMsg 2", while its message is "AwayMsg Presets 2".
const char* const kCaptionFormats[PREF_MODES] = {"Away PresetsMsg %d", "Out PresetsMsg %d", "Busy PresetsMsg %d",
                                                 "DND PresetsMsg %d", "Chat PresetsMsg %d"};
const char* const kMessageFormats[PREF_MODES] = {"AwayMsg Presets %d", "OutMsg Presets %d", "BusyMsg Presets %d",
                                                 "DNDMsg Presets %d", "ChatMsg Presets %d"};
const char kNetToolKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VastrelEdit.exe";
const char kSocksPrompt[] = "Enter your socks server";
const char kProxyPrompt[] = "Enter your proxy server";

// Pairs a value name with a member pointer, so that reading and writing walk the same table and a
// field added there is handled in both directions.
struct FlagField {
  const char* name;
  int BCPrefs::*field;
};

const FlagField kGeneralFlags[] = {
    {"Move Server Top", &BCPrefs::m_moveServerTop},     {"Blink In Tray", &BCPrefs::m_blinkInTray},
    {"Sort Lists", &BCPrefs::m_sortLists},               {"Show Online List", &BCPrefs::m_showOnlineList},
    {"Remove AddFriend", &BCPrefs::m_removeAddFriend},   {"Splash Open", &BCPrefs::m_splashOpen},
    {"History Last First", &BCPrefs::m_historyLastFirst}, {"FloatTop", &BCPrefs::m_floatTop},
    {"Thru Server", &BCPrefs::m_thruServer},             {"Join Chat", &BCPrefs::m_joinChat},
    {"Open URL Browser", &BCPrefs::m_openUrlBrowser},    {"Refuse File NotInList", &BCPrefs::m_refuseFileNotInList},
    {"Overwrite ExistFile", &BCPrefs::m_overwriteExistFile}};

// These are read and written as whole DWORDs and not as Yes/No values, so they cannot join the
// table above.
const FlagField kOptionWords[] = {{"File Options", &BCPrefs::m_fileOptions},
                                  {"URL Options", &BCPrefs::m_urlOptions},
                                  {"Chat Options", &BCPrefs::m_chatOptions},
                                  {"All Options", &BCPrefs::m_allOptions},
                                  {"EXT Options", &BCPrefs::m_extOptions}};

// A value read from the owner's key or, failing that, from DefaultPrefs.
struct Source {
  // Only borrows the keys, so it must not outlive them. A null fallback limits the lookup to the
  // owner's key.
  BCRegKey& own;
  BCRegKey* fallback;

  bool Dword(const char* name, DWORD* out) {
    // DefaultPrefs is asked only when the owner's key gives no value, so a 0 stored by the owner
    // wins over a default of 1.
    return own.ReadDword(name, out) || (fallback != nullptr && fallback->ReadDword(name, out));
  }
  void Int(const char* name, int* field) {
    DWORD value;
    // A missing value leaves the field as it was, which is how the defaults set by the constructor
    // survive a read.
    if (Dword(name, &value)) *field = static_cast<int>(value);
  }
  bool Flag(const char* name, int* field) {
    return own.ReadBool(name, field) || (fallback != nullptr && fallback->ReadBool(name, field));
  }
  bool Text(const char* name, char** slot, int size) {
    // The slot is replaced only after a successful read. On failure it keeps its text, and the
    // false result lets the caller put in a default.
    std::vector<char> buffer(static_cast<size_t>(size));
    if (!own.ReadString(name, buffer.data(), size) &&
        (fallback == nullptr || !fallback->ReadString(name, buffer.data(), size)))
      return false;
    ReplaceString(slot, StrDupOrNull(buffer.data()));
    return true;
  }
};

const char* OrEmpty(const char* text) { return text == nullptr ? "" : text; }

}  // namespace

// Preset messages and captions stored under one Presets key.
void BCPrefs::ReadPresetsFrom(BCRegKey& key) {
  Source own{key, nullptr};
  char name[64];
  // Stops at 8 of the 9 presets, so index 8 keeps its text. An entry missing from the key also
  // keeps what it had, so a partly filled key changes just some of the presets.
  for (int i = 0; i < PREF_STORED_PRESETS; ++i) {
    for (int mode = 0; mode < PREF_MODES; ++mode) {
      std::snprintf(name, sizeof name, kMessageFormats[mode], i);
      own.Text(name, &m_presetMessages[mode][i], 500);
      std::snprintf(name, sizeof name, kCaptionFormats[mode], i);
      own.Text(name, &m_presetCaptions[mode][i], 500);
    }
  }
}

void BCPrefs::ReadPresets() {
  BCRegKey key;
  if (key.OpenJoined(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs\\Presets")) ReadPresetsFrom(key);
}

void BCPrefs::ReadPrefsValues(BCRegKey& key, BCRegKey& fallbackKey) {
  // Two views of the same owner's key: own ignores DefaultPrefs, withFallback does not. Reading a
  // value through own means that a product default for it is not seen here.
  Source own{key, nullptr};
  Source withFallback{key, &fallbackKey};
  static const char* const kColorNames[4] = {"Online Color", "Unlisted Color", "Offline Color", "Authorize Color"};
  for (int i = 0; i < 4; ++i) {
    DWORD color;
    if (own.Dword(kColorNames[i], &color)) m_listColors[i] = color;
  }
  DWORD userType;
  // Without a stored UserType the word is put together from two DefaultPrefs values, each 0 when
  // absent. OCC 1 and Where 3 give 1 | (3 << 2) = 13. The setters cut each value to its bits, so a
  // larger one cannot spill into the other part.
  if (own.Dword("UserType", &userType)) {
    m_userType = static_cast<int>(userType);
  } else {
    DWORD occ = 0, where = 0;
    fallbackKey.ReadDword("OCC", &occ);
    fallbackKey.ReadDword("Where", &where);
    SetUserTypeOcc(static_cast<int>(occ));
    SetUserTypeWhere(static_cast<int>(where));
  }
  DWORD color;
  if (own.Dword("LastStatus Color", &color)) m_listColors[10] = color;
  if (own.Dword("Notify Color", &color)) m_listColors[4] = color;

  for (int mode = 0; mode < PREF_MODES; ++mode) {
    // A stored reply becomes the saved text and, as a separate copy, the text in use, so the two
    // are equal after a read. Without one, both keep their earlier texts.
    if (own.Text(kReplyNames[mode], &m_savedReply[mode], 500))
      ReplaceString(&m_replyInUse[mode], StrDupOrNull(m_savedReply[mode]));
  }
  for (int mode = 0; mode < PREF_MODES; ++mode) own.Int(kPreNumNames[mode], &m_presetNumber[mode]);
  own.Text("Default File Dir", &m_defaultFileDir, 512);
  withFallback.Text("SMTP Address", &m_smtpAddress, 512);
  for (const FlagField& word : kOptionWords) own.Int(word.name, &(this->*word.field));
  own.Flag("Startup", &g_StartWithWindows);
  own.Flag("Auto Away", &m_autoAway);
  own.Int("Auto Hide Time", &m_autoHideTime);
  own.Flag("Auto Hide", &m_autoHide);
  own.Int("Servers Version", &m_serversVersion);
  own.Int("Externals Version", &m_externalsVersion);
  // A DWORD of 0x80000000 or more turns negative in the int: 0xFFFFFFFF becomes -1 and is then
  // taken as version 0.
  if (m_externalsVersion < 0) m_externalsVersion = 0;
  own.Int("MoveToOutDelay", &m_naDelay);
  own.Flag("MoveToOut", &m_moveToNa);
  own.Int("MoveToAwayDelay", &m_awayDelay);
  own.Flag("MoveToAway", &m_moveToAway);
  own.Int("Random Groups Version", &m_randomGroupsVersion);
  own.Int("Server Msg Version", &m_serverMsgVersion);
  own.Int("Server Msg Shown", &m_serverMsgShown);

  for (const FlagField& flag : kGeneralFlags) own.Flag(flag.name, &(this->*flag.field));
  own.Flag("Novice Reminder", &m_noviceReminder);
  // WARN_LAUNCH is left out because it is stored under the agent key; ReadPrefs gets it from
  // there.
  for (int i = 0; i < WARNING_FLAGS; ++i)
    if (i != WARN_LAUNCH) own.Flag(kWarningNames[i], &m_warnings[i]);
  own.Flag("Disable Online Alert", &m_disableOnlineAlert);
  own.Flag("Accept Urgent In Busy", &m_acceptUrgentInBusy);
  m_acceptUrgentInBusyInUse = m_acceptUrgentInBusy;
  own.Flag("Blink Tray In AwayBusy", &m_blinkTrayInAwayBusy);
  own.Flag("Use Contact List Color", &m_useContactListColor);
  // Read even when the switch above is off; GetContactListColor uses entry 9 only while the switch
  // is on.
  if (own.Dword("Contact List Color", &color)) m_listColors[9] = color;
  own.Int("Pop Time", &m_popTime);
  own.Flag("Pop Check", &m_popCheck);
  own.Flag("Pop Play Sound", &m_popPlaySound);
  own.Flag("Pop Auto Launch", &m_popAutoLaunch);
  own.Flag("Check Headers", &m_checkHeaders);
  own.Flag("Auto Sleep Mode", &m_autoSleepMode);
  own.Flag("Log History Events", &m_logHistoryEvents);
  own.Flag("Default Mailer", &m_defaultMailer);
  // Has to follow the read of Default Mailer. While the default mailer is on, the path and command
  // line are not read, even if older ones are still stored.
  if (m_defaultMailer == 0) {
    own.Text("Mailer Path", &m_mailProgramPath, 512);
    own.Text("Mailer CommandLine", &m_mailCommandLine, 512);
  }
  own.Text("Mail Receipients", &m_mailSeparator, 512);
  own.Flag("Tip Startup", &m_tipStartup);
  own.Int("Tip Position", &m_tipPosition);
  own.Flag("Save User File", &m_saveUserFile);
  own.Flag("Auto Update", &m_autoUpdate);
  own.Flag("Search Wizard", &m_searchWizard);

  ReadConnectionValues(key, fallbackKey);

  own.Flag("Random Available", &m_randomAvailable);
  own.Int("RandomGroupName", &m_randomGroupNumber);
  own.Text("Random Name", &m_randomName, 500);
  own.Text("Random Comment", &m_randomComment, 500);
  own.Flag("PhoneApproval", &m_phoneApproval);
  // Unlike a read through Int, a missing dial time is set to the number in this table instead of
  // being left alone.
  static const struct {
    const char* name;
    int BCPrefs::*field;
    int missing;
  } kDialTimes[] = {{"PhoneToneTime", &BCPrefs::m_phoneToneTime, 50},
                    {"PhonePauseTime", &BCPrefs::m_phonePauseTime, 500},
                    {"PhoneBreakTime", &BCPrefs::m_phoneBreakTime, 40}};
  for (const auto& dial : kDialTimes) {
    DWORD value;
    this->*dial.field = own.Dword(dial.name, &value) ? static_cast<int>(value) : dial.missing;
  }
  own.Int("PhoneSettings", &m_phoneSettings);
  // The key's reader keeps one byte for itself: three bytes hold one
  // character and its NUL, so a stored pause character reads back.
  if (!own.Text("PhonePauseChar", &m_phonePauseChar, 3)) ReplaceString(&m_phonePauseChar, StrDupOrNull(","));
  own.Text("PhoneLocalP", &m_localDialPrefix, 260);
  own.Text("PhoneLongP", &m_longDistancePrefix, 260);
  own.Text("PhoneInterP", &m_internationalPrefix, 260);
  own.Text("Chat RoomName", &m_chatRoomName, 260);
  own.Flag("Auto Join Chat Room", &m_autoJoinChatRoom);
  withFallback.Flag("Novice", &m_novice);
  own.Int("Novice Counter", &m_noviceCounter);
  own.Int("Menu Counter", &m_menuCounter);
  withFallback.Flag("Menu Left Click", &m_menuLeftClick);
  own.Flag("Show Ads", &m_showAds);
  // Taken from DefaultPrefs alone; the owner's key is not asked.
  DWORD height;
  if (fallbackKey.ReadDword("Ads Response Height", &height)) g_AdsResponseHeight = static_cast<int>(height);
}

void BCPrefs::ReadConnectionValues(BCRegKey& key, BCRegKey& fallbackKey) {
  Source src{key, &fallbackKey};
  char type[260];
  if (key.ReadString("Connection Type", type, sizeof type) || fallbackKey.ReadString("Connection Type", type, sizeof type))
    g_ConnectionType = std::strcmp(type, "Dynamic") == 0 ? CONNECTION_DYNAMIC : CONNECTION_PERMANENT;
  src.Flag("Firewall", &g_FirewallOn);
  src.Flag("UseGivenIP", &g_UseGivenIP);
  RegReadBoolAt(HKEY_CURRENT_USER, kAgentKey, "\\Apps", "Launch Browser", &g_LaunchBrowser);
  src.Flag("Socks", &g_SocksOn);
  src.Int("SocksPort", &g_SocksPort);
  DWORD value;
  if (src.Dword("SocksVersion", &value)) g_SocksVersion = static_cast<BYTE>(value);
  src.Flag("Old Sockets", &g_OldSockets);
  if (src.Dword("SocksAuthentication", &value)) g_SocksAuthentication = static_cast<BYTE>(value);
  src.Int("FirewallTimeout", &g_FirewallTimeout);
  // The floor is applied whether or not a value was found: a stored 10 becomes 30, and so does a
  // DWORD so large that it turned negative in the int.
  if (g_FirewallTimeout < 30) g_FirewallTimeout = 30;
  src.Flag("UseFirewallTimeout", &g_FirewallTimeoutOn);
  src.Flag("UseFirewallRangePorts", &g_FirewallRangeOn);
  src.Int("FirewallFromPort", &g_FirewallFromPort);
  src.Int("FirewallToPort", &g_FirewallToPort);
  src.Int("ProxySocks4Port", &g_ProxySocks4Port);
  src.Flag("UseProxySocks4", &g_ProxySocks4On);
  src.Flag("GiveStats", &m_giveStats);
  // With nothing stored, the prompt itself becomes the host text, so a non-null host is no sign
  // that someone entered one. WritePrefs stores the prompt like any other text, and the next read
  // then finds it as an ordinary value. The proxy host below works the same way.
  if (!src.Text("SocksServer", &g_SocksServer, 260)) ReplaceString(&g_SocksServer, StrDupOrNull(kSocksPrompt));
  if (!src.Text("ProxySocks4Host", &g_ProxySocks4Host, 260))
    ReplaceString(&g_ProxySocks4Host, StrDupOrNull(kProxyPrompt));
}

void BCPrefs::ReadNetToolPath() {
  char path[256];
  // A registered path wins. Otherwise the path is made from the current folder, without a test
  // that the program is there.
  if (RegReadKeyString(HKEY_LOCAL_MACHINE, kNetToolKey, nullptr, path, sizeof path)) {
    std::snprintf(m_netToolPath, sizeof m_netToolPath, "%s", path);
    return;
  }
  char folder[1024];
  if (getcwd(folder, sizeof folder) == nullptr) folder[0] = '\0';
  std::string full = std::string(folder) + "\\VastrelEdit.exe";
  // 255 characters and the NUL fill the 256-byte field. The added name with its backslash takes 16
  // characters, so a folder of up to 239 fits. A longer one gives an empty path, because a cut
  // path would name another file.
  if (full.size() > 255)
    m_netToolPath[0] = '\0';
  else
    std::snprintf(m_netToolPath, sizeof m_netToolPath, "%s", full.c_str());
}

void BCPrefs::ReadServerMessages(int count) {
  // The list holds at most ten messages; a damaged count cannot make more.
  if (count > MAX_SERVER_MESSAGES) count = MAX_SERVER_MESSAGES;
  for (int i = 0; i < count; ++i) {
    BCPredefinedMessage* message = new BCPredefinedMessage;
    message->ReadRegistry(g_OwnerKeyPath, "Prefs\\MOTD", i);
    // The list takes over the message; DeleteLists frees it later.
    m_serverMessages.Add(message);
  }
}

void BCPrefs::ReadPrefs() {
  ReadPresets();
  BCRegKey key;
  BCRegKey fallbackKey;
  int messageCount = 0;
  // An owner without a Prefs key keeps the defaults set so far, and messageCount stays 0, so no
  // messages are read below.
  if (key.OpenJoined(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs")) {
    fallbackKey.Open(HKEY_CURRENT_USER, kDefaultPrefsKey);
    ReadPrefsValues(key, fallbackKey);
    DWORD count;
    if (key.ReadDword("Server Msg Count", &count)) messageCount = static_cast<int>(count);
  }
  key.ReadBool("Allow Secure Clients Only", &m_allowSecureClientsOnly);
  // The sockets thread reads this atomic copy and not the object, so it has to be set after each
  // read of the field.
  g_AllowSecureClientsOnly = m_allowSecureClientsOnly;
  ReadNetToolPath();
  // A missing value sets the warning to 1, whatever it was before.
  if (!RegReadBoolAt(HKEY_CURRENT_USER, kAgentKey, "", "Launch Warning", &m_warnings[WARN_LAUNCH]))
    m_warnings[WARN_LAUNCH] = 1;
  m_servers.ReadRegistry(g_OwnerKeyPath, "Prefs\\Servers");
  // Version 0 is taken to mean that the owner has no groups of their own, so the product's are
  // loaded. The test relies on ReadPrefsValues having read the version first; the default loader
  // then sets it anew.
  if (m_randomGroupsVersion != 0)
    m_randomGroups.ReadRegistry(g_OwnerKeyPath, "Prefs\\RandomGroups");
  else
    LoadDefaultRandomGroups();
  ReadServerMessages(messageCount);
  m_phoneLocationList.ReadRegistry(g_OwnerKeyPath, "Prefs\\PhoneLocations");
  // This is plain concatenation, so g_OwnerKeyPath has to end in a backslash already. The path
  // handed on ends in one too.
  std::string externals = std::string(g_OwnerKeyPath) + "Prefs\\Externals\\";
  LoadExternalApps(&m_externalApps, externals.c_str());
  ResetStats();
  LoadStats();
}

void BCPrefs::WritePresets() {
  BCRegKey key;
  if (!key.CreateJoined(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs\\Presets")) return;
  char name[64];
  for (int i = 0; i < PREF_STORED_PRESETS; ++i) {
    for (int mode = 0; mode < PREF_MODES; ++mode) {
      std::snprintf(name, sizeof name, kMessageFormats[mode], i);
      // Null texts are stored as empty ones, so each of the 8 * 5 message values and as many
      // captions is written.
      key.WriteString(name, OrEmpty(m_presetMessages[mode][i]));
    }
    for (int mode = 0; mode < PREF_MODES; ++mode) {
      std::snprintf(name, sizeof name, kCaptionFormats[mode], i);
      key.WriteString(name, OrEmpty(m_presetCaptions[mode][i]));
    }
  }
}

LONG BCPrefs::SavePresetCaption(int mode, int index) {
  // Index 8 is refused here although SetPresetText accepts it, because ReadPresetsFrom would not
  // read it back.
  if (mode < 0 || mode >= PREF_MODES || index < 0 || index >= PREF_STORED_PRESETS) return ERROR_INVALID_PARAMETER;
  BCRegKey key;
  if (!key.CreateJoined(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs\\Presets")) return ERROR_CANTWRITE;
  char name[64];
  std::snprintf(name, sizeof name, kCaptionFormats[mode], index);
  return key.WriteString(name, OrEmpty(m_presetCaptions[mode][index])) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// Covers only part of the record. Warning flags, tip settings, the novice and menu-click switches,
// the list versions, and the server, app, group and message lists are not written here and need
// their own savers.
void BCPrefs::WritePrefs() {
  BCRegKey key;
  if (!key.CreateJoined(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs")) return;
  // Entry 9 is written further down, next to its switch; entries 5 to 8 are not stored.
  static const struct {
    const char* name;
    int index;
  } kColors[] = {{"Online Color", 0},  {"Unlisted Color", 1}, {"Offline Color", 2},
                 {"Authorize Color", 3}, {"Notify Color", 4},  {"LastStatus Color", 10}};
  for (const auto& c : kColors) key.WriteDword(c.name, m_listColors[c.index]);
  key.WriteString("Default File Dir", OrEmpty(m_defaultFileDir));
  // A null address is skipped rather than written as empty, so an owner without one still gets the
  // DefaultPrefs address in ReadPrefsValues.
  if (m_smtpAddress != nullptr) key.WriteString("SMTP Address", m_smtpAddress);
  for (int mode = 0; mode < PREF_MODES; ++mode) key.WriteString(kReplyNames[mode], OrEmpty(m_savedReply[mode]));
  for (int mode = 0; mode < PREF_MODES; ++mode)
    key.WriteDword(kPreNumNames[mode], static_cast<DWORD>(m_presetNumber[mode]));
  for (const FlagField& word : kOptionWords) key.WriteDword(word.name, static_cast<DWORD>(this->*word.field));
  key.WriteBool("Startup", g_StartWithWindows);
  key.WriteBool("Auto Away", m_autoAway);
  key.WriteDword("Auto Hide Time", static_cast<DWORD>(m_autoHideTime));
  key.WriteBool("Auto Hide", m_autoHide);
  for (const FlagField& flag : kGeneralFlags) key.WriteBool(flag.name, this->*flag.field);
  key.WriteBool("Disable Online Alert", m_disableOnlineAlert);
  key.WriteBool("Accept Urgent In Busy", m_acceptUrgentInBusy);
  key.WriteBool("Blink Tray In AwayBusy", m_blinkTrayInAwayBusy);
  key.WriteBool("Use Contact List Color", m_useContactListColor);
  key.WriteDword("Contact List Color", m_listColors[9]);
  key.WriteBool("Save User File", m_saveUserFile);
  key.WriteBool("Auto Update", m_autoUpdate);
  key.WriteBool("Search Wizard", m_searchWizard);
  key.WriteBool("Default Mailer", m_defaultMailer);
  key.WriteDword("Pop Time", static_cast<DWORD>(m_popTime));
  key.WriteBool("Pop Check", m_popCheck);
  key.WriteBool("Pop Play Sound", m_popPlaySound);
  key.WriteBool("Pop Auto Launch", m_popAutoLaunch);
  key.WriteBool("Check Headers", m_checkHeaders);
  key.WriteDword("MoveToOutDelay", static_cast<DWORD>(m_naDelay));
  key.WriteBool("MoveToOut", m_moveToNa);
  key.WriteDword("MoveToAwayDelay", static_cast<DWORD>(m_awayDelay));
  key.WriteBool("MoveToAway", m_moveToAway);
  key.WriteBool("Auto Sleep Mode", m_autoSleepMode);
  key.WriteBool("Log History Events", m_logHistoryEvents);
  key.WriteString("Connection Type", g_ConnectionType == CONNECTION_DYNAMIC ? "Dynamic" : "Permanent");
  key.WriteBool("Firewall", g_FirewallOn);
  key.WriteBool("UseGivenIP", g_UseGivenIP);
  key.WriteBool("Socks", g_SocksOn);
  key.WriteDword("SocksPort", static_cast<DWORD>(g_SocksPort));
  key.WriteDword("SocksVersion", g_SocksVersion);
  key.WriteBool("Old Sockets", g_OldSockets);
  key.WriteDword("SocksAuthentication", g_SocksAuthentication);
  key.WriteDword("FirewallTimeout", static_cast<DWORD>(g_FirewallTimeout));
  key.WriteBool("UseFirewallTimeout", g_FirewallTimeoutOn);
  key.WriteBool("UseFirewallRangePorts", g_FirewallRangeOn);
  key.WriteDword("FirewallFromPort", static_cast<DWORD>(g_FirewallFromPort));
  key.WriteDword("FirewallToPort", static_cast<DWORD>(g_FirewallToPort));
  key.WriteDword("ProxySocks4Port", static_cast<DWORD>(g_ProxySocks4Port));
  key.WriteBool("UseProxySocks4", g_ProxySocks4On);
  key.WriteString("SocksServer", OrEmpty(g_SocksServer));
  key.WriteString("ProxySocks4Host", OrEmpty(g_ProxySocks4Host));
  key.WriteBool("GiveStats", m_giveStats);
  key.WriteDword("UserType", static_cast<DWORD>(m_userType));
  // While the default mailer is on, a path and command line already stored are left untouched, in
  // step with the read, which then skips them.
  if (m_defaultMailer == 0) {
    key.WriteString("Mailer Path", OrEmpty(m_mailProgramPath));
    if (m_mailCommandLine != nullptr) key.WriteString("Mailer CommandLine", m_mailCommandLine);
  }
  key.WriteString("Mail Receipients", m_mailSeparator == nullptr ? ";" : m_mailSeparator);
  key.WriteBool("Random Available", m_randomAvailable);
  key.WriteDword("RandomGroupName", static_cast<DWORD>(m_randomGroupNumber));
  key.WriteString("Random Name", OrEmpty(m_randomName));
  key.WriteString("Random Comment", OrEmpty(m_randomComment));
  // Saving does not change g_AllowSecureClientsOnly; that copy follows at the next ReadPrefs.
  key.WriteBool("Allow Secure Clients Only", m_allowSecureClientsOnly);
  key.WriteBool("PhoneApproval", m_phoneApproval);
  key.WriteDword("PhoneToneTime", static_cast<DWORD>(m_phoneToneTime));
  key.WriteDword("PhonePauseTime", static_cast<DWORD>(m_phonePauseTime));
  key.WriteDword("PhoneBreakTime", static_cast<DWORD>(m_phoneBreakTime));
  key.WriteDword("PhoneSettings", static_cast<DWORD>(m_phoneSettings));
  key.WriteString("PhonePauseChar", m_phonePauseChar == nullptr ? "," : m_phonePauseChar);
  // A null prefix is stored as one space, so the next read can give a text of one space where the
  // field was null.
  key.WriteString("PhoneLocalP", m_localDialPrefix == nullptr ? " " : m_localDialPrefix);
  key.WriteString("PhoneLongP", m_longDistancePrefix == nullptr ? " " : m_longDistancePrefix);
  key.WriteString("PhoneInterP", m_internationalPrefix == nullptr ? " " : m_internationalPrefix);
  SavePhoneLocations();
  key.WriteString("Chat RoomName", m_chatRoomName == nullptr ? "My Chat Session" : m_chatRoomName);
  key.WriteBool("Auto Join Chat Room", m_autoJoinChatRoom);
  key.WriteDword("Novice Counter", static_cast<DWORD>(m_noviceCounter));
  key.WriteDword("Menu Counter", static_cast<DWORD>(m_menuCounter));
  key.Close();
  WritePresets();
}

void BCPrefs::Serialize(BCStream* stream, DWORD tag, WORD version) {
  // The fields have to go out in the order in which the read part takes them, with matching calls
  // (WriteLong for ReadLong, WriteInt for ReadInt), since nothing in the stream names them. The
  // full set is written, so only a read with version 139 or later takes all of it.
  if (tag == TAG_WRIT) {
    for (const char* text : {g_SocksUser, g_SocksPassword, m_popUser, m_popPassword, m_popServer})
      WriteRecordString(stream, text);
    stream->WriteByte(m_securityLevel);
    stream->WriteLong(m_acceptOnlyFromList);
    stream->WriteLong(m_refusePager);
    stream->WriteLong(m_refuseMultiRecipient);
    stream->WriteInt(m_refusalScope);
    stream->WriteLong(m_refuseEmailNotices);
    return;
  }
  // Each version test marks where older records end. A version 110 record gives the SOCKS login,
  // three POP texts, the security level and two flags, then stops; fields not reached keep their
  // values. A new field goes at the end, behind a test of its own.
  if (version < 101) return;
  // The SOCKS login is process-wide, so reading one owner's record replaces it for all of them.
  ReplaceString(&g_SocksUser, stream->ReadString(0));
  ReplaceString(&g_SocksPassword, stream->ReadString(0));
  if (version < 107) return;
  ReplaceString(&m_popUser, stream->ReadString(0));
  ReplaceString(&m_popPassword, stream->ReadString(0));
  ReplaceString(&m_popServer, stream->ReadString(0));
  if (version < 110) return;
  m_securityLevel = stream->ReadByte();
  m_acceptOnlyFromList = stream->ReadLong();
  m_refusePager = stream->ReadLong();
  if (version < 126) return;
  m_refuseMultiRecipient = stream->ReadLong();
  m_refusalScope = stream->ReadInt();
  if (version < 139) return;
  m_refuseEmailNotices = stream->ReadLong();
}

void BCPrefs::LoadDefaultPresets() {
  BCRegKey key;
  if (key.OpenJoined(HKEY_CURRENT_USER, kDefaultPrefsKey, "\\Presets")) ReadPresetsFrom(key);
}

int BCPrefs::LoadDefaultRandomGroups() {
  // Empties the list first, so that none of the owner's groups is left among the defaults.
  DeleteRandomGroups(&m_randomGroups);
  m_randomGroups.ReadRegistry(kProductKey, "DefaultPrefs\\RandomGroups");
  m_randomGroupsVersion = m_randomGroups.MaxVersion();
  return m_randomGroupsVersion;
}

int BCPrefs::LoadDefaultExternals() {
  std::string path = std::string(kProductKey) + "DefaultPrefs\\GlobalExt\\";
  // The count before the load separates the apps already there from the new ones. With 3 present
  // and 2 loaded, indexes 3 and 4 are marked, while 0 to 2 keep their flag.
  int before = m_externalApps.GetCount();
  LoadExternalApps(&m_externalApps, path.c_str());
  // The product's defaults are the first of the server's list, not the
  // owner's own.
  for (int i = before; i < m_externalApps.GetCount(); ++i) m_externalApps.GetApp(i)->m_fromServer = 1;
  m_externalsVersion = m_externalApps.HighestNumber();
  return m_externalsVersion;
}

// Saving one value or group.

namespace {
LONG WritePrefsDword(const char* name, int value) {
  // The registry helper gives true for success; this turns it into 0 for success and 1 for
  // failure, the sense of the LONG results here.
  return RegWriteDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", name, static_cast<DWORD>(value)) ? 0 : 1;
}
LONG WritePrefsBool(const char* name, int value) { return WriteWarningFlag(name, value); }
}  // namespace

LONG WriteWarningFlag(const char* name, int flag) {
  return RegWriteBoolAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", name, flag) ? 0 : 1;
}

LONG BCPrefs::SaveServerMessages() {
  WritePrefsDword("Server Msg Version", m_serverMsgVersion);
  WritePrefsDword("Server Msg Shown", m_serverMsgShown);
  // The count bounds what ReadServerMessages looks at, so numbered entries left from a longer list
  // would be ignored. The result tells only whether the count was written.
  LONG result = WritePrefsDword("Server Msg Count", m_serverMessages.GetCount());
  for (int i = 0; i < m_serverMessages.GetCount(); ++i)
    static_cast<BCPredefinedMessage*>(m_serverMessages.GetAt(i))->WriteRegistry(g_OwnerKeyPath, "Prefs\\MOTD", i);
  return result;
}

LONG SaveLaunchBrowser() {
  return RegWriteBoolAt(HKEY_CURRENT_USER, kAgentKey, "\\Apps", "Launch Browser", g_LaunchBrowser) ? 0 : 1;
}

LONG BCPrefs::SaveChatRoom() {
  RegWriteStringAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Chat RoomName", OrEmpty(m_chatRoomName));
  return WritePrefsBool("Auto Join Chat Room", m_autoJoinChatRoom);
}

LONG BCPrefs::SaveNovice() { return WritePrefsBool("Novice", m_novice); }
LONG BCPrefs::SaveMenuLeftClick() { return WritePrefsBool("Menu Left Click", m_menuLeftClick); }
LONG BCPrefs::SaveAllOptions() { return WritePrefsDword("All Options", m_allOptions); }
LONG BCPrefs::SaveSearchWizard() { return WritePrefsBool("Search Wizard", m_searchWizard); }
LONG BCPrefs::SaveNoviceCounter() { return WritePrefsDword("Novice Counter", m_noviceCounter); }
LONG BCPrefs::SaveMenuCounter() { return WritePrefsDword("Menu Counter", m_menuCounter); }

LONG BCPrefs::SaveRandomGroups() {
  // Storing a nonzero version is what makes the next ReadPrefs take the owner's groups instead of
  // the defaults.
  LONG result = WritePrefsDword("Random Groups Version", m_randomGroupsVersion);
  m_randomGroups.WriteRegistry(g_OwnerKeyPath, "Prefs\\RandomGroups");
  return result;
}

LONG BCPrefs::SavePhoneLocations() {
  m_phoneLocationList.WriteRegistry(g_OwnerKeyPath, "Prefs\\PhoneLocations");
  return 0;
}

LONG BCPrefs::SaveExternals() {
  WritePrefsDword("Externals Version", m_externalsVersion);
  std::string path = std::string(g_OwnerKeyPath) + "Prefs\\Externals\\";
  return m_externalApps.Save(path.c_str());
}

LONG BCPrefs::SaveServers() {
  m_servers.WriteRegistry(g_OwnerKeyPath, "Prefs\\Servers");
  return WritePrefsDword("Servers Version", m_serversVersion);
}

LONG BCPrefs::SaveTips() {
  WritePrefsBool("Tip Startup", m_tipStartup);
  LONG result = WritePrefsDword("Tip Position", m_tipPosition);
  AppendNewTips();
  return result;
}

LONG BCPrefs::SaveTipPosition(int position) {
  // Memory and registry change together here; WritePrefs does not write this value, so setting the
  // field alone would not keep it.
  m_tipPosition = position;
  return WritePrefsDword("Tip Position", position);
}

LONG BCPrefs::SaveTipStartup(int flag) {
  m_tipStartup = flag;
  return WritePrefsBool("Tip Startup", flag);
}

void BCPrefs::SaveWarning(BCWarning which, int value) {
  m_warnings[which] = value;
  // The launch warning sits under the agent key, outside the owner's Prefs, so one answer serves
  // all owners. The other flags find their value name by using the enum value as index.
  if (which == WARN_LAUNCH)
    RegWriteBoolAt(HKEY_CURRENT_USER, kAgentKey, "", "Launch Warning", value);
  else
    WriteWarningFlag(kWarningNames[which], value);
}

void BCPrefs::SaveHistoryLastFirst(int value) {
  m_historyLastFirst = value;
  WriteWarningFlag("History Last First", value);
}

void BCPrefs::SaveSendLaterWarning(int which, int value) {
  SaveWarning(which ? WARN_SEND_LATER_ON : WARN_SEND_LATER_OFF, value);
}

void BCPrefs::SaveLaunchWarning(int value) { SaveWarning(WARN_LAUNCH, value); }

void BCPrefs::SaveNoviceReminder(int value) {
  m_noviceReminder = value;
  WriteWarningFlag("Novice Reminder", value);
}

void BCPrefs::SaveAutoHide(int value) {
  m_autoHide = value;
  WriteWarningFlag("Auto Hide", value);
}

void BCPrefs::SetAllWarnings(int flag) {
  // The table has 25 of the 28 flags, and each gets its own registry write. WARN_LAUNCH,
  // WARN_ADD_TO_BOOKMARK and WARN_ADD_TO_REMINDER are not in it and keep their values.
  static const BCWarning kOrder[] = {
      WARN_SEND_LATER_ON, WARN_SEND_LATER_OFF, WARN_QUIT, WARN_LAST_STATUS, WARN_MORE_EVENTS,
      WARN_DIAL, WARN_REMINDER, WARN_RETRIEVE_LOCATIONS, WARN_SLEEP, WARN_AUTO_SLEEP,
      WARN_RUN_TWICE, WARN_LEFT_BUTTON, WARN_SEND_MULTIPLE, WARN_INVISIBLE, WARN_FT, WARN_AWAY,
      WARN_DND, WARN_BUSY, WARN_OUT, WARN_EXT, WARN_CHAT, WARN_INVISIBLE_PU, WARN_VISIBLE,
      WARN_RANDOM, WARN_BOOKMARK};
  for (BCWarning which : kOrder) SaveWarning(which, flag);
}

int GetOldSockets(int reRead) {
  if (!reRead) return g_OldSockets;
  // Starting from the setting in memory means that a missing registry value gives that answer;
  // DefaultPrefs is not asked.
  int value = g_OldSockets;
  RegReadBoolAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Old Sockets", &value);
  return value;
}
