/*
 * Declares one owner's preference record and the process-wide connection settings stored with it.
 * A BCPrefs starts from built-in defaults; ReadPrefs lays the owner's registry values over them
 * and loads the lists, after which plain setters change memory, and WritePrefs or the single
 * savers put values back. The login texts and security policies take another way, through
 * Serialize and a versioned stream. The globals are shared by all objects, so a change made for
 * one owner is seen by the others. Replies, presets and warnings are indexed in fixed orders that
 * their registry names follow.
 */
#pragma once
// BCPrefs: one owner's preferences (colours, status replies and presets,
// option switches, warning flags, mail and dialing settings, the server-kept
// lists, security policies and usage statistics), read from and written to
// the owner's Prefs registry key with DefaultPrefs fall-backs. Also the
// program-wide connection settings that are stored with the preferences.
#include <atomic>
#include <cstdint>

#include "data/BCExternalApp.h"
#include "data/BCNumberedRecords.h"
#include "data/BCPtrVector.h"
#include "data/BCStream.h"
#include "platform/kernel/WinTypes.h"

class BCMemoryStream;
class CWnd;

// The mode order is the index into the reply, preset and value name tables, so changing it would
// change which registry value each text goes to.
constexpr int PREF_MODES = 5;  // away, N/A, occupied, DND, free for chat
constexpr int PREF_PRESETS = 9;
// The last preset, index 8, lives only in memory: it can be set, but is neither read from nor
// written to the registry.
constexpr int PREF_STORED_PRESETS = 8;
constexpr int LIST_COLORS = 11;
constexpr int WARNING_FLAGS = 28;
constexpr int STATS_KINDS = 25;
constexpr int STATS_ROWS = 4;
constexpr int ACTIVITY_KINDS = 6;
constexpr int STATS_BLOCK_SIZE = 218;
// The login word and WritePrefs test for this value alone, so any other number counts as permanent
// there.
constexpr int CONNECTION_DYNAMIC = 10;
constexpr int CONNECTION_PERMANENT = 9;
constexpr BYTE SECURITY_LOW = 10;
constexpr BYTE SECURITY_MEDIUM = 20;
constexpr BYTE SECURITY_HIGH = 30;
constexpr int MAX_SERVER_MESSAGES = 10;

// Indexes of the warning flags.
enum BCWarning {
  // The order has to match kWarningNames entry by entry, since the number is the index into both
  // the names and m_warnings. WARN_SEND_LATER_OFF is 0 and WARN_ADD_TO_REMINDER is 27, one below
  // WARNING_FLAGS. A new flag needs an entry in both places and a larger count.
  WARN_SEND_LATER_OFF, WARN_SEND_LATER_ON, WARN_SEND_MULTIPLE, WARN_LAST_STATUS, WARN_MORE_EVENTS,
  WARN_DIAL, WARN_REMINDER, WARN_RETRIEVE_LOCATIONS, WARN_LAUNCH, WARN_SLEEP, WARN_AUTO_SLEEP,
  WARN_RUN_TWICE, WARN_LEFT_BUTTON, WARN_QUIT, WARN_INVISIBLE, WARN_AWAY, WARN_DND, WARN_OUT,
  WARN_BUSY, WARN_CHAT, WARN_INVISIBLE_PU, WARN_VISIBLE, WARN_RANDOM, WARN_BOOKMARK, WARN_FT,
  WARN_EXT, WARN_ADD_TO_BOOKMARK, WARN_ADD_TO_REMINDER
};
extern const char* const kWarningNames[WARNING_FLAGS];

struct BCKindStats {
  std::int32_t sent, delivered, received, seconds;
};

// Program-wide values, held once per process.
extern int g_FirewallOn;
extern int g_UseGivenIP;
extern int g_SocksOn;
extern int g_SocksPort;
// The char* globals are owned heap texts. Change them through SetSocksServer, SetSocksUser,
// SetSocksPassword and SetProxyHost, which put a fresh copy in the slot; the last BCPrefs
// destructor frees them.
extern char* g_SocksServer;
extern BYTE g_SocksVersion;
extern BYTE g_SocksAuthentication;
extern char* g_SocksUser;
extern char* g_SocksPassword;
extern int g_ProxySocks4On;
extern char* g_ProxySocks4Host;
extern int g_ProxySocks4Port;
extern int g_FirewallTimeoutOn;
extern int g_FirewallTimeout;
extern int g_FirewallRangeOn;
extern int g_FirewallFromPort;
extern int g_FirewallToPort;
extern int g_OldSockets;
extern int g_ConnectionType;
extern int g_StartWithWindows;
extern int g_LaunchBrowser;
// Written at every preferences read, read by the sockets thread at every
// send and receive: atomic.
extern std::atomic<int> g_AllowSecureClientsOnly;
extern int g_AdsResponseHeight;
extern int g_TipVersion;
extern BCPtrVector g_NetTips;
extern int g_ReconnectAttempt;
extern int g_ReconnectCountdown;
// Number of live BCPrefs objects: construction at count 0 runs InitPrefsShared, and the destructor
// that brings it back to 0 frees the shared texts and tips.
extern int g_PrefsObjectCount;
extern BCPtrVector g_ActivityWindows[ACTIVITY_KINDS];
extern std::atomic<std::uint32_t> g_StatsPacketsSent;
extern std::atomic<std::uint32_t> g_StatsPacketsResent;

// Below HKEY_CURRENT_USER: the program-wide defaults and the agent key.
extern const char kDefaultPrefsKey[];
extern const char kAgentKey[];

// Owns its strings and list entries through raw pointers, which is why copying is deleted: two
// objects with the same pointers would free them twice. ReadPrefs expects the empty lists of a new
// or reset object, because it appends the server messages to what is there.
class BCPrefs {
 public:
  BCPrefs();
  BCPrefs(const BCPrefs&) = delete;
  BCPrefs& operator=(const BCPrefs&) = delete;
  virtual ~BCPrefs();

  void Reset(int flag);
  void SetDefaults();
  void ReadPrefs();
  void WritePrefs();
  // Any tag other than TAG_WRIT reads, and version then tells how many of the fields the record
  // has.
  void Serialize(BCStream* stream, DWORD tag, WORD version);
  void LoadDefaultPresets();
  // Replaces the group list, whereas LoadDefaultExternals adds to the apps already there. Both set
  // the matching version field and return it.
  int LoadDefaultRandomGroups();
  int LoadDefaultExternals();

  // Saving one value or group.
  LONG SaveServerMessages();
  LONG SaveChatRoom();
  LONG SaveNovice();
  LONG SaveMenuLeftClick();
  LONG SaveAllOptions();
  LONG SaveSearchWizard();
  LONG SaveNoviceCounter();
  LONG SaveMenuCounter();
  // Changes memory only; SaveNoviceCounter or WritePrefs has to follow before the registry holds
  // the 0. The same goes for the menu counter.
  void ResetNoviceCounter() { m_noviceCounter = 0; }
  void ResetMenuCounter() { m_menuCounter = 0; }
  LONG SaveRandomGroups();
  LONG SavePhoneLocations();
  LONG SaveExternals();
  LONG SaveServers();
  LONG SaveTips();
  LONG SaveTipPosition(int position);
  LONG SaveTipStartup(int flag);
  // One preset caption of a mode (0..4) under Prefs\Presets, at once;
  // entries past the stored ones are not written.
  LONG SavePresetCaption(int mode, int index);

  // Flag savers: store the value and write it at once.
  void SaveWarning(BCWarning which, int value);
  void SaveHistoryLastFirst(int value);
  // A nonzero which picks WARN_SEND_LATER_ON, and 0 picks WARN_SEND_LATER_OFF.
  void SaveSendLaterWarning(int which, int value);
  void SaveLaunchWarning(int value);
  void SaveSendMultipleWarning(int v) { SaveWarning(WARN_SEND_MULTIPLE, v); }
  void SaveLastStatusWarning(int v) { SaveWarning(WARN_LAST_STATUS, v); }
  void SaveMoreEventsWarning(int v) { SaveWarning(WARN_MORE_EVENTS, v); }
  void SaveDialWarning(int v) { SaveWarning(WARN_DIAL, v); }
  void SaveRetrieveLocationsWarning(int v) { SaveWarning(WARN_RETRIEVE_LOCATIONS, v); }
  void SaveReminderWarning(int v) { SaveWarning(WARN_REMINDER, v); }
  void SaveQuitWarning(int v) { SaveWarning(WARN_QUIT, v); }
  void SaveSleepWarning(int v) { SaveWarning(WARN_SLEEP, v); }
  void SaveAutoSleepWarning(int v) { SaveWarning(WARN_AUTO_SLEEP, v); }
  void SaveRunTwiceWarning(int v) { SaveWarning(WARN_RUN_TWICE, v); }
  void SaveLeftButtonWarning(int v) { SaveWarning(WARN_LEFT_BUTTON, v); }
  void SaveInvisibleWarning(int v) { SaveWarning(WARN_INVISIBLE, v); }
  void SaveFtWarning(int v) { SaveWarning(WARN_FT, v); }
  void SaveAwayWarning(int v) { SaveWarning(WARN_AWAY, v); }
  void SaveDndWarning(int v) { SaveWarning(WARN_DND, v); }
  void SaveBusyWarning(int v) { SaveWarning(WARN_BUSY, v); }
  void SaveAddToBookmark(int v) { SaveWarning(WARN_ADD_TO_BOOKMARK, v); }
  void SaveAddToReminder(int v) { SaveWarning(WARN_ADD_TO_REMINDER, v); }
  void SaveChatWarning(int v) { SaveWarning(WARN_CHAT, v); }
  void SaveBookmarkWarning(int v) { SaveWarning(WARN_BOOKMARK, v); }
  void SaveRandomWarning(int v) { SaveWarning(WARN_RANDOM, v); }
  void SaveInvisiblePuWarning(int v) { SaveWarning(WARN_INVISIBLE_PU, v); }
  void SaveVisibleWarning(int v) { SaveWarning(WARN_VISIBLE, v); }
  void SaveOutWarning(int v) { SaveWarning(WARN_OUT, v); }
  void SaveExtWarning(int v) { SaveWarning(WARN_EXT, v); }
  void SaveNoviceReminder(int value);
  void SaveAutoHide(int value);
  // Unlike the plain setters below, this also writes to the registry, and it leaves some flags
  // alone.
  void SetAllWarnings(int flag);

  // Accessors and setters (texts are copied; nothing is written).
  COLORREF GetListColor(int index) const { return m_listColors[index]; }
  // There is no range check: index has to be 0 to 10.
  void SetListColor(int index, COLORREF color) { m_listColors[index] = color; }
  COLORREF GetContactListColor() const;
  void SetDefaultFileDir(const char* text);
  void SetAwayReply(const char* text);
  void SetDndReply(const char* text);
  void SetBusyReply(const char* text);
  void SetOutReply(const char* text);
  void SetChatReply(const char* text);
  void SetAwayMessage(const char* text);
  void SetBusyMessage(const char* text);
  void SetOutMessage(const char* text);
  void SetDndMessage(const char* text);
  void SetChatMessage(const char* text);
  void SetChatRoomName(const char* text);
  // A preset caption or message of a mode (0 away, 1 N/A, 2 occupied,
  // 3 DND, 4 free for chat), index 0-8.
  void SetPresetText(int mode, const char* text, int i);
  void SetPreset(int mode, const char* text, int i);
  void SetAwayPresetText(const char* text, int i) { SetPresetText(0, text, i); }
  void SetOutPresetText(const char* text, int i) { SetPresetText(1, text, i); }
  void SetBusyPresetText(const char* text, int i) { SetPresetText(2, text, i); }
  void SetDndPresetText(const char* text, int i) { SetPresetText(3, text, i); }
  void SetChatPresetText(const char* text, int i) { SetPresetText(4, text, i); }
  void SetAwayPreset(const char* text, int i) { SetPreset(0, text, i); }
  void SetOutPreset(const char* text, int i) { SetPreset(1, text, i); }
  void SetBusyPreset(const char* text, int i) { SetPreset(2, text, i); }
  void SetDndPreset(const char* text, int i) { SetPreset(3, text, i); }
  void SetChatPreset(const char* text, int i) { SetPreset(4, text, i); }
  void SetMailProgramPath(const char* text);
  void SetMailCommandLine(const char* text);
  void SetMailSeparator(const char* text);
  void SetPopUser(const char* text);
  void SetPopPassword(const char* text);
  void SetPopServer(const char* text);
  void SetSmtpAddress(const char* text);
  void SetRandomChatName(const char* text);
  void SetRandomChatInfo(const char* text);
  void SetLocalDialPrefix(const char* text);
  void SetLongDistancePrefix(const char* text);
  void SetInternationalPrefix(const char* text);
  void SetDtmfPauseChar(char c);
  void SetUserTypeOcc(int value);
  void SetUserTypeWhere(int value);
  void SetShowOnlineList(int flag);
  WORD GetLoginInfoWord() const;

  // Usage statistics.
  void ResetStats();
  bool StatsPeriodElapsed() const;
  void LoadStats();
  void SerializeStats(BCMemoryStream* stream);
  void SaveStats();
  // Writes the block when counts were added since it was last written.
  void SaveCountedStats();
  void AddEventTime(int type, int startTime);
  void CountEventSent(int type);
  void CountEventDelivered(int type);
  void CountEventReceived(int type);
  void CountChatSession();
  void AddChatTime(int startTime);
  bool SetActivityState(BYTE state, int force);
  bool IsActivityReportDue();
  void AccountStatusChange(int oldClass, int newClass);
  // The same change counted, its write left to the next SaveCountedStats.
  void NoteStatusChange(int oldClass, int newClass);
  void StatsBeginActivity(CWnd* window, int kind);
  void StatsEndActivity(CWnd* window, int kind);

  // Server choice and server-sent lists.
  int NextServer();
  bool AllServersTried() const;
  BCServerEntry* GetCurrentServer() const;
  void MoveCurrentServerTop();
  BCServerEntry* FindServerIfNewer(int serial, int serverId);
  BCServerEntry* AddServerIfNewer(const BCServerEntry* entry);
  BCRandomGroup* FindRandomGroupIfNewer(int serial, int groupId);
  BCRandomGroup* UpdateRandomGroupIfNewer(const BCRandomGroup* group);
  BCExternalApp* FindExternalIfNewer(int serial, int number);
  BCExternalApp* AddServerExternal(const BCExternalApp* definition);
  void AddServerMessage(const char* message, const char* urlName, const char* url, const char* date);

  // Fields, in the record's order.
  int m_allowSecureClientsOnly = 0;
  // The initial values in this list hold only until the constructor calls Reset, which sets many
  // of the fields again. A new default for such a field has to go into SetDefaults or Reset as
  // well.
  int m_naDelay = 20;
  int m_moveToNa = 1;
  int m_awayDelay = 10;
  int m_moveToAway = 1;
  int m_serverIndex = 0;
  int m_attemptStartIndex = 0;
  // By the names they are stored under, entries 0 to 4 are the online, unlisted, offline,
  // authorize and notify colours, 9 is the contact list colour and 10 the last-status colour.
  // Entries 5 to 8 have defaults but are not stored.
  COLORREF m_listColors[LIST_COLORS] = {};
  char* m_defaultFileDir = nullptr;
  char* m_mailProgramPath = nullptr;
  char* m_mailCommandLine = nullptr;
  char* m_mailSeparator = nullptr;
  char* m_replyInUse[PREF_MODES] = {};   // away, N/A, occupied, DND, chat
  // WritePrefs stores this text, not the one in use. A reply changed only through the Reply
  // setters is lost at the next ReadPrefs that finds a stored text, since that is copied over it.
  char* m_savedReply[PREF_MODES] = {};
  char* m_presetCaptions[PREF_MODES][PREF_PRESETS] = {};
  char* m_presetMessages[PREF_MODES][PREF_PRESETS] = {};
  int m_presetNumber[PREF_MODES] = {};
  char* m_chatRoomName = nullptr;
  int m_autoJoinChatRoom = 1;
  int m_fileOptions = 4;
  int m_urlOptions = 4;
  int m_chatOptions = 4;
  int m_allOptions = 14;
  int m_extOptions = 4;
  int m_saveUserFile = 1;
  int m_moveServerTop = 0;
  int m_blinkInTray = 0;
  int m_autoUpdate = 1;
  int m_autoAway = 1;
  int m_sortLists = 1;
  int m_useContactListColor = 0;
  int m_removeAddFriend = 0;
  int m_splashOpen = 0;
  int m_thruServer = 0;
  int m_joinChat = 0;
  int m_openUrlBrowser = 0;
  int m_refuseFileNotInList = 0;
  int m_overwriteExistFile = 0;
  int m_searchWizard = 1;
  int m_showOnlineList = 0;
  int m_historyLastFirst = 1;
  int m_defaultMailer = 1;
  int m_autoHideTime = 30;
  int m_autoSleepMode = 1;
  int m_logHistoryEvents = 1;
  int m_autoHide = 0;
  int m_disableOnlineAlert = 1;
  int m_acceptUrgentInBusyInUse = 1;
  // The stored choice. ReadPrefs copies it into m_acceptUrgentInBusyInUse; a later change here
  // does not reach that copy by itself.
  int m_acceptUrgentInBusy = 1;
  int m_blinkTrayInAwayBusy = 1;
  int m_giveStats = 1;
  int m_floatTop = 1;
  // A value of 0 makes ReadPrefs load the product's default groups instead of the owner's.
  int m_randomGroupsVersion = 0;
  int m_externalsVersion = 0;
  int m_serversVersion = 0;
  int m_serverMsgVersion = 0;
  int m_serverMsgShown = 0;
  // Untyped pointers to BCPredefinedMessage objects that belong to this record. SaveServerMessages
  // casts each entry back, so no other type may be added.
  BCPtrVector m_serverMessages;
  int m_tipStartup = 0;
  int m_tipPosition = 0;
  char* m_popUser = nullptr;
  char* m_popPassword = nullptr;
  char* m_popServer = nullptr;
  char* m_smtpAddress = nullptr;
  int m_popPlaySound = 1;
  int m_popAutoLaunch = 0;
  int m_popCheck = 0;
  int m_popTime = 10;
  int m_checkHeaders = 1;
  int m_randomAvailable = 0;
  int m_randomGroupNumber = 0;
  char* m_randomName = nullptr;
  char* m_randomComment = nullptr;
  int m_menuLeftClick = 1;
  BYTE m_securityLevel = SECURITY_LOW;
  int m_acceptOnlyFromList = 0;
  int m_refusePager = 0;
  int m_refuseEmailNotices = 0;
  int m_refuseMultiRecipient = 0;
  int m_refusalScope = 0;
  // Indexed by BCWarning and set to 1 throughout by SetDefaults. WARN_LAUNCH is kept under the
  // agent key, the others under the owner's Prefs key.
  int m_warnings[WARNING_FLAGS] = {};
  // Statistics, first part.
  std::int32_t m_statsStart = 0;
  // Counts added that the stored block does not have yet.
  bool m_statsUnsaved = false;
  std::int32_t m_activityStamp = 0;
  BCKindStats m_kindStats[STATS_KINDS] = {};
  std::int32_t m_chatSessions = 0;
  std::int32_t m_chatSeconds = 0;
  BYTE m_activityState = 0;
  int m_userType = 0;
  int m_noviceReminder = 0;
  // Statistics, second part.
  std::int32_t m_activityStart[STATS_ROWS][ACTIVITY_KINDS] = {};
  std::int32_t m_activitySeconds[STATS_ROWS][ACTIVITY_KINDS] = {};
  std::int16_t m_connectionCount = 0;
  std::int32_t m_lastActiveTime = 0;
  std::int32_t m_lastConnectTime = 0;
  std::int32_t m_connectedSeconds = 0;
  std::int32_t m_ownSiteVisits = 0;
  int m_statusClass = 4;
  BCRandomGroupList m_randomGroups;
  int m_phoneApproval = 0;
  int m_phoneToneTime = 50;
  int m_phonePauseTime = 500;
  int m_phoneBreakTime = 40;
  int m_phoneSettings = 1;
  // A text of at most one character when it comes from the registry; a comma is used when none is
  // stored.
  char* m_phonePauseChar = nullptr;
  char* m_localDialPrefix = nullptr;
  char* m_longDistancePrefix = nullptr;
  char* m_internationalPrefix = nullptr;
  // Reset does not touch this field, the two counters after it or m_menuLeftClick, so they survive
  // a return to the defaults.
  int m_novice = 1;
  int m_noviceCounter = 0;
  int m_menuCounter = 0;
  BCPhoneLocationList m_phoneLocationList;
  int m_showAds = 0;
  BCExternalAppList m_externalApps;
  BCServerList m_servers;
  char m_netToolPath[256] = "";

 private:
  void FreeTexts();
  void DeleteLists();
  void ReadPresets();
  // Takes an open Presets key, so the same loop serves the owner's presets and, through
  // LoadDefaultPresets, the product's. A value that is not found leaves the text as it was.
  void ReadPresetsFrom(class BCRegKey& key);
  void WritePresets();
  // The first key is the owner's and has to be open. The second is DefaultPrefs, which is asked
  // for only some of the values.
  void ReadPrefsValues(class BCRegKey& key, class BCRegKey& fallback);
  void ReadConnectionValues(class BCRegKey& key, class BCRegKey& fallback);
  void ReadNetToolPath();
  void ReadServerMessages(int count);
  void WriteStatsValue();
  bool FeedsRow(int statusClass, int row) const;
};

// Program-wide helpers of the preferences.
void SetSocksUser(const char* text);
void SetSocksPassword(const char* text);
void SetSocksServer(const char* text);
void SetProxyHost(const char* text);
// With a nonzero argument the registry is read anew, but the answer is only returned; g_OldSockets
// stays as it is.
int GetOldSockets(int reRead);
LONG SaveLaunchBrowser();
// Writes a Yes/No value under the current owner's Prefs key.
LONG WriteWarningFlag(const char* name, int flag);
// Deletes every entry (and its text) and empties the array.
void DeleteTextEntries(BCServerList* entries);
// The array holds plain pointers, so the helper chosen decides the type they are deleted as. A
// tips array given to DeleteRandomGroups would run the wrong destructor.
void DeleteTextEntries(BCPtrVector* tips);
void DeleteRandomGroups(BCPtrVector* groups);

// Status classes of the statistics.
int GetStatusClass(DWORD statusFlags);
void StatsWindowOpened(CWnd* window, int type);
void StatsWindowClosed(CWnd* window);
void StatsBeginActivity(CWnd* window, int kind);
void StatsEndActivity(CWnd* window, int kind);

// Server-sent tips and reconnecting.
void InitPrefsShared();
char* GetNetTipsFile(char* buffer, int size);
int AppendNewTips();
int AddNetTip(int id, const char* text);
void ResetReconnectCounter(int flag);
bool NextReconnectAttempt();
void SetReconnectDelay();
bool CountDownReconnectDelay(int elapsedMs);
