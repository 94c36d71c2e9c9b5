#pragma once
// BCServerSession: the user-interface thread's handle on the server session.
// It starts and stops the session thread, numbers every request and builds
// every client-to-server command into a packet that it posts to the Session
// Window. Results come back to the UI window as WM_SESSION_EVENT.
#include <string>
#include <vector>

#include "platform/kernel/WinTypes.h"

class BCPacket;
class BCRecordStore;
class BCSessionThread;

// The owner's values that the log-in and registration commands carry. The
// controller fills them from the current owner before it logs in.
struct BCSessionOwnerValues {
  DWORD uin = 0;
  DWORD port = 0;              // direct-connection port
  std::string loginPassword;   // typed or stored for this log-in
  std::string storedPassword;  // for a new registration
  DWORD realIp = 0;
  BYTE connection = 4;         // 4 direct, 2 through SOCKS, 1 behind a firewall
  DWORD serverStatus = 0;      // the owner's server status word
  bool invisibleListNotEmpty = false;
  DWORD socksProxyAddress = 0;
  WORD loginInfoWord = 0;      // low half of the client version
};

class BCServerSession {
 public:
  BCServerSession() = default;
  ~BCServerSession();
  BCServerSession(const BCServerSession&) = delete;
  BCServerSession& operator=(const BCServerSession&) = delete;

  // Session control.
  int Start(HWND uiWindow);
  // Uses a Session Window made elsewhere (no thread of its own to stop).
  void SetWindows(HWND uiWindow, HWND sessionWindow) {
    m_uiWindow = uiWindow;
    m_sessionWindow = sessionWindow;
  }
  void Stop();
  WORD PostRequest(WPARAM code, BCPacket* packet);
  void Logout(int discard);
  // Ends the session keeping the commands that await their acknowledgement:
  // the next log-in sends them again.
  void LogoutKeepingCommands();
  WORD Connect(int quietAttempt, const char* serverHost, int serverPort, int mode, int periodicInterval,
               int proxyPort, const char* proxyHost, int socksVersion, int authenticate, const char* user,
               const char* password);
  int IsSessionReply(WORD id) const;
  int IsRegistrationReply(WORD id) const;
  DWORD GetClientVersion() const;

  // Commands.
  WORD Login(int keepCommands);
  WORD SendExistingUser(DWORD uin, const char* password);
  WORD SendNewUser(DWORD number);
  WORD ResendExistingUser(DWORD uin, const char* password, WORD requestId);
  WORD ResendNewUser(DWORD number, WORD requestId);
  int SendContactList(const std::vector<DWORD>& uins);
  // The listed contacts (g_Contacts) of list kinds 0 and 2, in list order.
  int SendContactList();
  WORD SearchByUin(DWORD uin);
  WORD SearchByName(const char* first, const char* last, const char* nick, const char* email);
  WORD AckStoredMessages();
  WORD RequestStoredMessages();
  WORD SendUserEvent(DWORD uin, WORD type, const char* text);
  WORD SendThroughServer(DWORD uin, WORD type, const char* text);
  WORD RequestUserInfo(DWORD uin);
  WORD RequestUserDetails(DWORD uin);
  WORD WatchFutureUser(const char* email);
  WORD SendNewPassword(const char* password);
  WORD SendServerListVersion(DWORD version);
  // The version and serial held in the current owner's preferences.
  WORD SendServerListVersion();
  WORD SendAnnouncementSerial();
  WORD SendExternalAppsVersion(DWORD version);
  WORD SendServerTextsVersion(DWORD version);
  WORD SendStatus(DWORD status);
  WORD SendServerProbe();
  WORD SendAnnouncementSerial(DWORD serial);
  WORD SendRemoveUser(DWORD uin, const char* password);
  WORD SendBasicInfo(const char* a, const char* b, const char* c, const char* d);
  WORD SendSecurityOptions(BYTE a, BYTE b, BYTE c);
  WORD AddContact(DWORD uin);
  WORD SendRandomGroup(DWORD group);
  WORD RequestRandomUser(DWORD group);
  WORD SendRandomGroupsVersion(WORD word, DWORD version);
  WORD SendInvisibleList(const std::vector<DWORD>& uins);
  WORD SendVisibleList(const std::vector<DWORD>& uins);
  // The current owner's invisible or visible list, from its store. Nothing
  // is sent (the answer is 0) for an empty list, a store that cannot be read
  // or a record that does not load.
  WORD SendInvisibleList();
  WORD SendVisibleList();
  WORD SendVisibilityChange(DWORD uin, BYTE list, BYTE add);
  WORD SendClientRelayRefusal(DWORD uin, DWORD a, DWORD b);
  WORD SendClientRelayRequest(BCPacket* request);
  WORD SendDetails(const char* city, WORD country, const char* state, WORD age, BYTE gender, const char* phone,
                   const char* homepage, const char* about, DWORD zip);
  // These read the current owner (g_CurrentOwner); without one nothing is
  // sent and the answer is 0.
  WORD SendOwnerNotice(const char* email);
  WORD SendMailRequest(WORD command, const char* address, const char* text);
  WORD SendOwnerBasicInfo();
  WORD SendOwnerDetails();
  WORD SendUsageStatistics();

  // Takes the log-in values from the current owner, when there is one.
  void RefreshOwnerValues();

  void SetOwnerValues(const BCSessionOwnerValues& values) { m_owner = values; }
  const BCSessionOwnerValues& GetOwnerValues() const { return m_owner; }

  HWND GetUiWindow() const { return m_uiWindow; }
  HWND GetSessionWindow() const { return m_sessionWindow; }
  BCSessionThread* GetThread() const { return m_thread; }
  WORD GetRequestCounter() const { return m_requestCounter; }
  int GetLoginState() const { return m_loginState; }
  void SetLoginState(int state) { m_loginState = state; }
  int IsQuietAttempt() const { return m_quietAttempt; }
  void ClearQuietAttempt() { m_quietAttempt = 0; }
  void SetConnected(int connected, int registering) {
    m_connected = connected;
    m_registering = registering;
  }
  int IsConnected() const { return m_connected; }
  int IsRegistering() const { return m_registering; }
  WORD GetConnectRequestId() const { return m_connectRequestId; }

 private:
  WORD Simple(WORD command);
  WORD WithDword(WORD command, DWORD value);
  WORD PostAsSession(WPARAM code, BCPacket* packet);
  WORD SendList(WORD command, const std::vector<DWORD>& uins);
  WORD SendStoredList(WORD command, BCRecordStore& store, int count);
  void PostToSession(WPARAM code, LPARAM value) const;
  void EndSession(LPARAM mode);
  BCPacket* BuildExistingUser(DWORD uin, const char* password);

  HWND m_uiWindow = nullptr;
  int m_quietAttempt = 0;
  HWND m_sessionWindow = nullptr;
  BCSessionThread* m_thread = nullptr;
  int m_connected = 0;
  int m_registering = 0;
  int m_loginState = -1;
  WORD m_requestCounter = 1;
  WORD m_connectRequestId = 0;
  BCSessionOwnerValues m_owner;
};

// The one session of the program.
extern BCServerSession* g_Session;
