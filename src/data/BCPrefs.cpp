/*
 * Builds and tears down one owner's preferences in memory and holds the process-wide connection
 * variables that go with them. Construction runs Reset, which runs SetDefaults and then overrides
 * some of its values, so an object has usable settings before the registry is read. The texts are
 * heap strings owned by the object; the setters put a fresh copy in the slot, and the destructor
 * releases them together with the lists. Some globals are reset along with an object, while the
 * shared texts live until the last object goes.
 */
#include "data/BCPrefs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/BCArrayDeleters.h"
#include "data/BCControllerState.h"
#include "data/BCListOfData.h"
#include "data/BCRegKey.h"
#include "data/BCSeams.h"
#include "data/BCUtil.h"
#include "platform/gdi/WinSysColors.h"

const char kDefaultPrefsKey[] = "Software\\Kestrovan\\ZEL\\DefaultPrefs";
const char kAgentKey[] = "Software\\Kestrovan\\ZEL\\Agent";

// These strings are the registry value names of the warning flags, indexed by BCWarning. A changed
// spelling would orphan the answers already stored, and a changed order would store one flag under
// another flag's name.
const char* const kWarningNames[WARNING_FLAGS] = {
    "Send Later Warning Off", "Send Later Warning On", "Send Multiple Warning", "LastStatus Warning",
    "MoreEvents Warning", "Dial Warning", "Reminder Warning", "Retreive Locations Warning",
    "Launch Warning", "Sleep Warning", "AutoSleep Warning", "RunTwice Warning",
    "LeftButton Warning", "Quit Warning", "Invisible Warning", "Away Warning", "DND Warning",
    "Out Warning", "Busy Warning", "Chat Warning", "InvisiblePU Warning", "Visible Warning",
    "Random Warning", "Bookmark Warning", "FT Warning", "Ext Warning", "Add To Bookmark",
    "Add To Reminder"};

int g_FirewallOn = 0;
int g_UseGivenIP = 1;
int g_SocksOn = 0;
int g_SocksPort = 1080;
char* g_SocksServer = nullptr;
BYTE g_SocksVersion = 4;
BYTE g_SocksAuthentication = 0;
char* g_SocksUser = nullptr;
char* g_SocksPassword = nullptr;
int g_ProxySocks4On = 0;
char* g_ProxySocks4Host = nullptr;
int g_ProxySocks4Port = 1080;
int g_FirewallTimeoutOn = 0;
int g_FirewallTimeout = 120;
int g_FirewallRangeOn = 0;
int g_FirewallFromPort = 2000;
int g_FirewallToPort = 4000;
int g_OldSockets = 0;
int g_ConnectionType = CONNECTION_DYNAMIC;
int g_StartWithWindows = 1;
int g_LaunchBrowser = 1;
std::atomic<int> g_AllowSecureClientsOnly{0};
int g_AdsResponseHeight = 60;
int g_TipVersion = -1;
BCPtrVector g_NetTips;
int g_ReconnectAttempt = 0;
int g_ReconnectCountdown = -1;
int g_PrefsObjectCount = 0;

namespace {

COLORREF ButtonFace() { return GetSysColor(COLOR_BTNFACE); }

// Entry 9, the list background, is the system's button face (see ButtonFace).
const COLORREF kDefaultColors[LIST_COLORS] = {0xff0000, 0x800000, 0x0000ff, 0x400080,
                                              0x800080, 0,        0,        0x800000,
                                              0x800000, 0,        0x008000};

const char* const kDefaultReplies[PREF_MODES] = {
    "User is currently away\r\nYou can leave him/her a message",
    "User is currently N/A\r\nYou can leave him/her a message", "User is currently Occupied",
    "User is currently in DND mode", "I would like to chat about anything"};
const char* const kCaptions[PREF_MODES] = {"Away", "N/A", "Occupied", "DND", "Chat"};
const char* const kPresetWords[PREF_MODES] = {"away", "N/A", "Occupied", "DND", "Chat"};
const char* const kCommonPresets[PREF_MODES] = {
    "User is currently away", "User is currently N/A", "User is currently Occupied",
    "User is currently DND", "User is currently chat"};

void Copy(char** slot, const char* text) { ReplaceString(slot, StrDupOrNull(text)); }

}  // namespace

BCPrefs::BCPrefs() {
  // Has to come first: Reset clears m_popServer, which is filled a few lines below.
  Reset(1);
  if (g_PrefsObjectCount == 0) InitPrefsShared();
  ++g_PrefsObjectCount;
  Copy(&m_popServer, BCListOfData::GetPopAddressName());
  m_allowSecureClientsOnly = 0;
  // Building an object turns this off for the whole process, until ReadPrefs copies the stored
  // flag into it.
  g_AllowSecureClientsOnly = 0;
  m_showAds = 0;
  m_autoJoinChatRoom = 1;
  m_autoAway = 1;
  m_phoneSettings = 1;
  m_phoneToneTime = 50;
  m_phonePauseTime = 500;
  m_phoneBreakTime = 40;
}

BCPrefs::~BCPrefs() {
  FreeTexts();
  DeleteLists();
  DeleteTextEntries(&m_servers);
  // The part above runs for each object; what follows is process-wide and goes only with the last
  // one. With two objects, the first destructor takes the count from 2 to 1 and returns here.
  if (--g_PrefsObjectCount > 0) return;
  ReplaceString(&g_SocksPassword, nullptr);
  ReplaceString(&g_SocksUser, nullptr);
  g_NetTips.DeleteAll<BCCodeName>();
  ReplaceString(&g_SocksServer, nullptr);
  ReplaceString(&g_ProxySocks4Host, nullptr);
}

void BCPrefs::FreeTexts() {
  // A new char* field has to be added to this table, or its text is not freed with the object.
  char** texts[] = {&m_defaultFileDir, &m_mailProgramPath, &m_mailCommandLine, &m_mailSeparator,
                    &m_chatRoomName,   &m_popUser,         &m_popPassword,     &m_popServer,
                    &m_smtpAddress,    &m_randomName,      &m_randomComment,   &m_phonePauseChar,
                    &m_localDialPrefix, &m_longDistancePrefix, &m_internationalPrefix};
  for (char** slot : texts) ReplaceString(slot, nullptr);
  for (int mode = 0; mode < PREF_MODES; ++mode) {
    ReplaceString(&m_replyInUse[mode], nullptr);
    ReplaceString(&m_savedReply[mode], nullptr);
    for (int i = 0; i < PREF_PRESETS; ++i) {
      ReplaceString(&m_presetCaptions[mode][i], nullptr);
      ReplaceString(&m_presetMessages[mode][i], nullptr);
    }
  }
}

// Also used by Reset, so the lists have to stay usable after emptying. m_servers is left out
// because Reset keeps the servers when its flag is 0.
void BCPrefs::DeleteLists() {
  DeleteExternalApps(&m_externalApps);
  DeleteRandomGroups(&m_randomGroups);
  DeleteAnnouncements(&m_serverMessages);
  ClearPhoneLocations(&m_phoneLocationList);
}

// SetDefaults runs first and the lines after it win where both set a field: m_moveToAway becomes 0
// there and 1 here. SetDefaults called alone therefore leaves a different state. Replies, presets,
// warnings and the receive folder are set only there.
void BCPrefs::Reset(int flag) {
  SetDefaults();
  for (char** slot : {&m_mailProgramPath, &m_mailCommandLine, &m_mailSeparator})
    ReplaceString(slot, nullptr);
  m_defaultMailer = 1;
  DeleteLists();
  for (char** slot : {&m_localDialPrefix, &m_longDistancePrefix, &m_internationalPrefix, &m_phonePauseChar})
    ReplaceString(slot, nullptr);
  // With flag 0 the server list and the chosen index survive. They are cleared together, because
  // an index kept for an emptied list would point at nothing.
  if (flag) {
    DeleteTextEntries(&m_servers);
    m_serverIndex = 0;
  }
  m_moveServerTop = m_serverMsgShown = m_serverMsgVersion = m_serversVersion = 0;
  m_externalsVersion = m_randomGroupsVersion = m_tipPosition = 0;
  g_ReconnectCountdown = -1;
  g_ReconnectAttempt = 0;
  for (char** slot : {&m_popUser, &m_popPassword, &m_popServer, &m_smtpAddress})
    ReplaceString(slot, nullptr);
  m_popPlaySound = m_checkHeaders = m_moveToNa = m_moveToAway = m_giveStats = m_floatTop = 1;
  m_popAutoLaunch = m_popCheck = 0;
  m_popTime = 10;
  m_naDelay = 20;
  m_awayDelay = 10;
  m_activityState = 0;
  m_statsStart = m_activityStamp = 0;
  m_securityLevel = SECURITY_LOW;
  m_acceptOnlyFromList = m_refusePager = m_refuseEmailNotices = 0;
  m_refuseMultiRecipient = m_refusalScope = 0;
  m_userType = 0;
}

void BCPrefs::SetDefaults() {
  m_autoHideTime = 30;
  std::memcpy(m_listColors, kDefaultColors, sizeof m_listColors);
  m_fileOptions = m_urlOptions = m_chatOptions = m_extOptions = 4;
  m_allOptions = 14;
  m_thruServer = m_joinChat = m_openUrlBrowser = m_refuseFileNotInList = 0;
  m_overwriteExistFile = m_splashOpen = m_useContactListColor = 0;
  m_listColors[9] = ButtonFace();
  m_saveUserFile = m_autoUpdate = 1;
  for (int mode : {0, 1, 3, 2, 4}) {
    Copy(&m_replyInUse[mode], kDefaultReplies[mode]);
    Copy(&m_savedReply[mode], kDefaultReplies[mode]);
  }
  Copy(&m_chatRoomName, "My Chat Session");
  for (int mode = 0; mode < PREF_MODES; ++mode) {
    for (int i = 0; i < PREF_PRESETS; ++i) Copy(&m_presetCaptions[mode][i], kCaptions[mode]);
    // Message 0 repeats the mode's saved reply, so the replies have to be set before this loop.
    Copy(&m_presetMessages[mode][0], m_savedReply[mode]);
    for (int i = 1; i <= 2; ++i) {
      char text[64];
      // For mode 0 this gives "User is currently away1" and "User is currently away2". The longest
      // result, for Occupied, has 27 characters and fits the buffer.
      std::snprintf(text, sizeof text, "User is currently %s%d", kPresetWords[mode], i);
      Copy(&m_presetMessages[mode][i], text);
    }
    // Indexes 3 to 7 take the five common texts in order and index 8 wraps round: (8 - 3) % 5 is
    // 0, the away text again. The row is the same for each mode.
    for (int i = 3; i < PREF_PRESETS; ++i) Copy(&m_presetMessages[mode][i], kCommonPresets[(i - 3) % PREF_MODES]);
    m_presetNumber[mode] = 0;
  }
  char folder[260];
  if (RegReadStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "Receive Path", folder, sizeof folder))
    Copy(&m_defaultFileDir, folder);
  else
    Copy(&m_defaultFileDir, "c:");
  g_ConnectionType = CONNECTION_DYNAMIC;
  m_moveToNa = 1;
  m_moveToAway = 0;
  m_floatTop = m_sortLists = m_autoAway = 1;
  m_blinkInTray = 0;
  m_searchWizard = 1;
  m_tipStartup = m_autoHide = m_showOnlineList = m_removeAddFriend = 0;
  m_historyLastFirst = m_disableOnlineAlert = 1;
  m_popCheck = 0;
  m_popPlaySound = 1;
  m_popAutoLaunch = 0;
  m_checkHeaders = 1;
  m_phoneApproval = 0;
  g_StartWithWindows = 1;
  m_giveStats = 1;
  g_UseGivenIP = 0;
  g_LaunchBrowser = 1;
  m_moveServerTop = 0;
  m_naDelay = 20;
  m_awayDelay = 10;
  m_phoneSettings = 1;
  m_phoneToneTime = 50;
  m_phonePauseTime = 500;
  m_phoneBreakTime = 40;
  m_acceptUrgentInBusy = m_acceptUrgentInBusyInUse = 1;
  m_blinkTrayInAwayBusy = m_autoSleepMode = m_logHistoryEvents = 1;
  for (int& warning : m_warnings) warning = 1;
  m_noviceReminder = 0;
}

COLORREF BCPrefs::GetContactListColor() const {
  return m_useContactListColor ? m_listColors[9] : ButtonFace();
}

void BCPrefs::SetDefaultFileDir(const char* text) {
  char* copy = StrDupOrNull(text);
  if (copy != nullptr) {
    size_t n = std::strlen(copy);
    // Takes off one trailing backslash, so "c:\" becomes "c:" and a file name can be joined with a
    // backslash of its own. The length test keeps an empty text from being indexed before its
    // start.
    if (n > 0 && copy[n - 1] == '\\') copy[n - 1] = '\0';
  }
  ReplaceString(&m_defaultFileDir, copy);
}

// The names follow the mode order: "Out" is mode 1 (N/A) and "Busy" is mode 2 (occupied). The
// Reply setters change the text in use, the Message setters the saved text that WritePrefs stores.
void BCPrefs::SetAwayReply(const char* text) { Copy(&m_replyInUse[0], text); }
void BCPrefs::SetOutReply(const char* text) { Copy(&m_replyInUse[1], text); }
void BCPrefs::SetBusyReply(const char* text) { Copy(&m_replyInUse[2], text); }
void BCPrefs::SetDndReply(const char* text) { Copy(&m_replyInUse[3], text); }
void BCPrefs::SetChatReply(const char* text) { Copy(&m_replyInUse[4], text); }
void BCPrefs::SetAwayMessage(const char* text) { Copy(&m_savedReply[0], text); }
void BCPrefs::SetOutMessage(const char* text) { Copy(&m_savedReply[1], text); }
void BCPrefs::SetBusyMessage(const char* text) { Copy(&m_savedReply[2], text); }
void BCPrefs::SetDndMessage(const char* text) { Copy(&m_savedReply[3], text); }
void BCPrefs::SetChatMessage(const char* text) { Copy(&m_savedReply[4], text); }
void BCPrefs::SetChatRoomName(const char* text) { Copy(&m_chatRoomName, text); }

void BCPrefs::SetPresetText(int mode, const char* text, int i) {
  // Only the index is checked: one outside 0 to 8 is ignored, while the caller has to keep mode
  // within 0 to 4.
  if (i >= 0 && i < PREF_PRESETS) Copy(&m_presetCaptions[mode][i], text);
}

void BCPrefs::SetPreset(int mode, const char* text, int i) {
  if (i >= 0 && i < PREF_PRESETS) Copy(&m_presetMessages[mode][i], text);
}

void BCPrefs::SetMailProgramPath(const char* text) { Copy(&m_mailProgramPath, text); }
void BCPrefs::SetMailCommandLine(const char* text) { Copy(&m_mailCommandLine, text); }
void BCPrefs::SetMailSeparator(const char* text) { Copy(&m_mailSeparator, text); }
void BCPrefs::SetPopUser(const char* text) { Copy(&m_popUser, text); }
void BCPrefs::SetPopPassword(const char* text) { Copy(&m_popPassword, text); }
void BCPrefs::SetPopServer(const char* text) { Copy(&m_popServer, text); }
void BCPrefs::SetSmtpAddress(const char* text) { Copy(&m_smtpAddress, text); }
void BCPrefs::SetRandomChatName(const char* text) { Copy(&m_randomName, text); }
void BCPrefs::SetRandomChatInfo(const char* text) { Copy(&m_randomComment, text); }
void BCPrefs::SetLocalDialPrefix(const char* text) { Copy(&m_localDialPrefix, text); }
void BCPrefs::SetLongDistancePrefix(const char* text) { Copy(&m_longDistancePrefix, text); }
void BCPrefs::SetInternationalPrefix(const char* text) { Copy(&m_internationalPrefix, text); }

void BCPrefs::SetDtmfPauseChar(char c) {
  char text[2] = {c, '\0'};
  Copy(&m_phonePauseChar, text);
}

// Bits 0-1 hold this value and bits 2-4 the one of SetUserTypeWhere. Each setter cuts its argument
// to its own width and leaves the other's bits alone. Occ 2 and where 5 give 2 | (5 << 2) = 22.
void BCPrefs::SetUserTypeOcc(int value) { m_userType = (m_userType & ~0x3) | (value & 0x3); }
void BCPrefs::SetUserTypeWhere(int value) { m_userType = (m_userType & ~0x1C) | ((value & 0x7) << 2); }

void BCPrefs::SetShowOnlineList(int flag) {
  // The notifications run before the field is set, so code they call directly still sees the old
  // value. A call with the same value sends none.
  if (flag != m_showOnlineList) {
    ZELDDENotify_OnlinePlacement_Change();
    MsgAPINotify_OnlinePlacement_Change();
  }
  m_showOnlineList = flag;
}

WORD BCPrefs::GetLoginInfoWord() const {
  int platformBits = 0;
  switch (g_OsKind) {
    case 31: platformBits = 1; break;
    case 35: platformBits = 2; break;
    case 4: platformBits = 3; break;
    default: platformBits = 0; break;
  }
  int word = platformBits;
  if (g_ConnectionType == CONNECTION_DYNAMIC) word |= 0x08;
  // The user type goes out only when statistics are given, moved above bit 4. With m_userType 22,
  // a dynamic connection and platform bits 2, the word is 2 + 8 + 16 + 704 = 730.
  if (m_giveStats) word |= 0x10 | (m_userType << 5);
  return static_cast<WORD>(word);
}

void SetSocksUser(const char* text) { Copy(&g_SocksUser, text); }
void SetSocksPassword(const char* text) { Copy(&g_SocksPassword, text); }
void SetSocksServer(const char* text) { Copy(&g_SocksServer, text); }
void SetProxyHost(const char* text) { Copy(&g_ProxySocks4Host, text); }

void DeleteTextEntries(BCServerList* entries) { entries->DeleteAll<BCServerEntry>(); }
void DeleteTextEntries(BCPtrVector* tips) { tips->DeleteAll<BCCodeName>(); }
void DeleteRandomGroups(BCPtrVector* groups) { groups->DeleteAll<BCRandomGroup>(); }
