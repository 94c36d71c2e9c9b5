#pragma once
// zel-testserver: the server side of the session protocol on plain POSIX UDP.
// It acknowledges every sequenced command, hands commands to their handlers
// in the client's sequence order exactly once, numbers its own packets from 0
// for each log-in and resends them until the client acknowledges them. It
// keeps a user directory, a configuration and a store of events for users
// who are not logged in, and answers the commands of a client: log-in and
// registration (LoginHandlers.cpp), presence (PresenceHandlers.cpp), user
// events (RelayHandlers.cpp) and the other requests (RequestHandlers.cpp).
// It records every command and every disconnect reason. Fault knobs drop,
// duplicate and reorder datagrams at seeded rates, stop all answers, or stop
// hearing one user; test hooks push what a server sends by itself.
//
// When a session ends (a disconnect reason, a new log-in, or the server
// giving up on its resends), nothing it owed is lost: commands it had
// acknowledged but held behind a hole are handled, and user events the
// client never acknowledged, or acknowledged behind one it never did (a
// client drops the packets its receive queue holds), go back to the store
// for his next 1100. Unless the client ended the session itself (then it
// keeps nothing), the commands it relayed shortly before are remembered, so
// that a client's kept commands sent again in its next session are
// acknowledged but not relayed twice. As the protocol has no event number,
// an event may then reach a client twice; the server lists every such event
// (ListedEvents). A command of a session the server never logged in (it
// was started again, or gave the session up) is answered 40 and not taken,
// so that the client logs in again and sends it once more; only the
// log-in, the registration's questions and the server probe are taken
// without a session.
//
// Adding a command is one handler: Handle(command, function). Handlers run on
// the server thread with the server locked; inside them use the Session
// methods, FindLoggedIn and the state accessors, never the public locking
// calls.
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testserver/EventStore.h"
#include "testserver/FaultLine.h"
#include "testserver/Presence.h"
#include "testserver/ServerConfig.h"
#include "testserver/ServerDatagram.h"
#include "testserver/UserDirectory.h"

namespace testserver {

// Server-to-client commands.
constexpr WORD SRV_ACK = 10;
constexpr WORD SRV_ERROR = 30;
constexpr WORD SRV_GO_AWAY = 40;
constexpr WORD SRV_UIN_VERIFIED = 50;
constexpr WORD SRV_UIN_NOT_VERIFIED = 60;
constexpr WORD SRV_NEW_UIN = 70;
constexpr WORD SRV_NEW_UIN_REFUSED = 80;
constexpr WORD SRV_LOGIN_REPLY = 90;
constexpr WORD SRV_LOGIN_REFUSED = 100;
constexpr WORD SRV_USER_ONLINE = 110;
constexpr WORD SRV_USER_OFFLINE = 120;
constexpr WORD SRV_CONFIG_UPDATE = 130;
constexpr WORD SRV_SEARCH_RESULT = 140;
constexpr WORD SRV_SEARCH_DONE = 160;
constexpr WORD SRV_OWNER_INFO_SAVED = 180;
constexpr WORD SRV_DETAILS_SAVED = 200;
constexpr WORD SRV_DETAILS_FAILED = 210;
constexpr WORD SRV_STORED_EVENT = 220;
constexpr WORD SRV_STORED_END = 230;
constexpr WORD SRV_CONNECTION_ERROR = 240;
constexpr WORD SRV_BUSY = 250;
constexpr WORD SRV_USER_EVENT = 270;
constexpr WORD SRV_USER_INFO = 280;
constexpr WORD SRV_USER_DETAILS = 290;
constexpr WORD SRV_NO_USER_INFO = 300;
constexpr WORD SRV_NO_USER_DETAILS = 310;
constexpr WORD SRV_PASSWORD_SAVED = 320;
constexpr WORD SRV_UPDATE_OFFER = 330;
constexpr WORD SRV_OWNER_INFO_FAILED = 340;
constexpr WORD SRV_CLIENT_RELAY_REQUEST = 350;
constexpr WORD SRV_CLIENT_RELAY_REFUSAL = 360;
constexpr WORD SRV_REDIRECT = 370;
constexpr WORD SRV_USER_STATUS = 420;
constexpr WORD SRV_AUTHORIZATION_ASKED = 440;
constexpr WORD SRV_ANNOUNCEMENT = 450;
constexpr WORD SRV_USER_REMOVED = 460;
constexpr WORD SRV_USER_NOT_REMOVED = 470;
constexpr WORD SRV_BASIC_INFO_SAVED = 480;
constexpr WORD SRV_BASIC_INFO_FAILED = 490;
constexpr WORD SRV_SECURITY_SAVED = 500;
constexpr WORD SRV_SECURITY_FAILED = 510;
constexpr WORD SRV_STORED_EVENT_NOW = 520;
constexpr WORD SRV_LIST_REPLY_END = 540;
constexpr WORD SRV_RANDOM_PARTNER = 590;
constexpr WORD SRV_USER_ONLINE_LAST = 970;
constexpr WORD SRV_STORED_EVENT_LAST = 980;
// Client-to-server commands.
constexpr WORD CLI_ACK = 10;
constexpr WORD CLI_SEND_THROUGH_SERVER = 270;
constexpr WORD CLI_CLIENT_RELAY_REQUEST = 350;
constexpr WORD CLI_CLIENT_RELAY_REFUSAL = 360;
constexpr WORD CLI_LOGIN = 1000;
constexpr WORD CLI_EXISTING_USER = 1010;
constexpr WORD CLI_NEW_USER = 1020;
constexpr WORD CLI_CONTACT_LIST = 1030;
constexpr WORD CLI_SEARCH_BY_UIN = 1050;
constexpr WORD CLI_SEARCH_BY_NAME = 1060;
constexpr WORD CLI_KEEPALIVE = 1070;
constexpr WORD CLI_DISCONNECT_REASON = 1080;
constexpr WORD CLI_STORED_EVENTS_ACK = 1090;
constexpr WORD CLI_STORED_EVENTS_REQUEST = 1100;
constexpr WORD CLI_USER_EVENT = 1110;
constexpr WORD CLI_USER_INFO_REQUEST = 1120;
constexpr WORD CLI_USER_DETAILS_REQUEST = 1130;
constexpr WORD CLI_WATCH_FUTURE_USER = 1140;
constexpr WORD CLI_OWNER_NOTICE = 1150;
constexpr WORD CLI_EMAIL_INVITATION = 1170;
constexpr WORD CLI_SET_PASSWORD = 1180;
constexpr WORD CLI_OWNER_BASIC_INFO = 1190;
constexpr WORD CLI_OWNER_DETAILS = 1200;
constexpr WORD CLI_SERVER_LIST_VERSION = 1210;
constexpr WORD CLI_EXTERNAL_APPS_VERSION = 1220;
constexpr WORD CLI_SERVER_TEXTS_VERSION = 1230;
constexpr WORD CLI_SET_STATUS = 1240;
constexpr WORD CLI_PAGER_ADDRESS_MAIL = 1250;
constexpr WORD CLI_SERVER_PROBE = 1260;
constexpr WORD CLI_ANNOUNCEMENT_SERIAL = 1270;
constexpr WORD CLI_REMOVE_USER = 1280;
constexpr WORD CLI_BASIC_INFO = 1290;
constexpr WORD CLI_SECURITY_OPTIONS = 1300;
constexpr WORD CLI_PERIODIC = 1310;
constexpr WORD CLI_USAGE_STATISTICS = 1330;
constexpr WORD CLI_CONTACT_ADDED = 1340;
constexpr WORD CLI_SET_RANDOM_GROUP = 1380;
constexpr WORD CLI_RANDOM_PARTNER_REQUEST = 1390;
constexpr WORD CLI_RANDOM_GROUPS_VERSION = 1600;
constexpr WORD CLI_INVISIBLE_LIST = 1700;
constexpr WORD CLI_VISIBLE_LIST = 1710;
constexpr WORD CLI_VISIBILITY_CHANGE = 1720;

// A client's address as the socket gives it (both in network order), and
// the server's port it came to (host order; 0: the first port), which its
// answers leave from.
struct ClientAddress {
  DWORD ip = 0;
  WORD port = 0;
  WORD local = 0;
  bool operator<(const ClientAddress& o) const {
    if (ip != o.ip) return ip < o.ip;
    return port != o.port ? port < o.port : local < o.local;
  }
};

// Accept follows the directory (a wrong password is refused); Refuse and
// Busy answer 100 and 250 whatever the directory says; Code answers with
// the replies' loginCode, a command no client knows as a log-in answer.
enum class LoginAnswer { Accept, Refuse, Busy, Code };

// How the server words its answers, changeable while it runs.
struct ServerReplies {
  WORD relayCommand = SRV_USER_EVENT;  // 260, 270, 930 or 520 for an event relayed at once
  bool onlineAs970 = false;     // a contact-list packet's last on-line notice is 970 (no 540 after it)
  bool storedEndAs980 = false;  // the last stored event comes as 980 instead of 220 and 230
  std::int16_t reconnectDelay = 0;  // the 90's delay in seconds; negative: random up to its magnitude
  bool groupsSerial = true;         // the 90 carries the random-groups serial
  std::optional<BYTE> loginLastByte;  // the 90's optional last byte
  std::size_t searchLimit = 20;       // results of a search by name before "more"
  // Requests answered with their failure reply: 1010 -> 60, 1020 -> 80,
  // 1120 -> 300, 1130 -> 310, 1190 -> 340, 1200 -> 210, 1280 -> 470,
  // 1290 -> 490, 1300 -> 510.
  std::set<WORD> refuse;
  WORD loginCode = 0;  // the answer of LoginAnswer::Code, sent once, empty
};

// The update offer of command 330.
struct UpdateOffer {
  std::string path;
  std::string host;
  DWORD size = 0;
  BYTE mandatory = 0;
  std::string version;
  std::string description;
  std::string site;
};

// The four session words of the 90 reply, in seconds and tries.
struct SessionTimers {
  WORD keepAliveInterval = 45;
  WORD keepAliveTimeout = 5;
  WORD commandTimeout = 10;
  WORD tries = 5;
};

struct ServerOptions {
  std::string address = "127.0.0.1";
  WORD port = 0;  // 0: any free port
  WORD secondPort = 0;  // a second port it listens on as well, 0: none
  SessionTimers timers;
  WORD requestTimeout = 120;  // seconds, in the 90 reply
  std::chrono::milliseconds resendAfter{300};
  int resendTries = 100;  // then the client is forgotten
  // A hole in a client's sequence (a command that never comes, such as a
  // lost periodic packet) is skipped after this long.
  std::chrono::milliseconds gapTimeout{20000};
  unsigned seed = 1;
  std::size_t storedPerUser = EventStore::kPerUser;  // the store's limit for events put there
};

struct ReceivedCommand {
  ClientCommand command;
  bool duplicate = false;  // a sequence number already seen in this session, or resent
  bool resent = false;     // a kept command of the user's last session, sent again
  WORD serverPort = 0;     // the server's port it came to
  WORD clientPort = 0;     // the client's port it came from (host order)
};

// An event a client may be given twice. Why it may come again:
enum class ListedWhy {
  Unacknowledged,  // relayed to a session that ended before it was through; now stored
  HandedOut,       // handed out at a 1100 of a session that ended before its 1090
  SenderDropped,   // its sender's session ended soon after: he may not have had the acknowledgement
};

struct ListedEvent {
  DWORD to = 0;
  DWORD from = 0;
  WORD type = 0;
  std::string text;
  ListedWhy why = ListedWhy::Unacknowledged;
};

// A datagram shaped like the server's own but neither numbered nor kept,
// for tests of what a client makes of odd input.
struct CraftedDatagram {
  WORD command = 0;
  WORD sequence = 0;
  Bytes data;
  bool foreignSession = false;  // a session id that is not the client's
  bool breakCheck = false;      // a check code that fails
};

struct DisconnectRecord {
  DWORD uin = 0;
  WORD reason = 0;
  std::string text;
};

class TestServer;

// One client, known by its address.
class Session {
 public:
  DWORD Uin() const { return m_uin; }
  DWORD SessionId() const { return m_sessionId; }
  bool LoggedIn() const { return m_loggedIn; }
  const ClientAddress& Address() const { return m_address; }

  // A sequenced packet: numbered, kept and resent until acknowledged.
  void Send(WORD command, const Bytes& data, WORD requestId = 0);
  // The same for a user event, which goes back to the store when the
  // session ends before the client acknowledged it.
  void SendEvent(WORD command, const Bytes& data, const StoredEvent& event);
  // An unsequenced packet (40, 240, 250, 50 to 80): sent once, number 0.
  void SendOnce(WORD command, const Bytes& data, WORD requestId = 0);
  // The same with another number in the header (70 names the new user there).
  void SendOnceAs(DWORD headerUin, WORD command, const Bytes& data, WORD requestId = 0);
  void SetLoggedIn(bool on) { m_loggedIn = on; }

  UserPresence presence;  // while logged in

 private:
  friend class TestServer;
  using Clock = std::chrono::steady_clock;
  struct Outgoing {
    Bytes datagram;
    Clock::time_point sent;
    int tries = 0;
    std::optional<StoredEvent> event;  // a user event, kept when the session ends
    bool acked = false;                // acknowledged behind one still awaited
  };
  // A command handled in this session, as a resend of it would carry it.
  struct Handled {
    WORD command = 0;
    WORD requestId = 0;
    Bytes data;
    Clock::time_point when;
  };

  void StartLogin(const ClientCommand& login);
  // An acknowledgement: the packet, and every one before it, are through.
  void Acknowledged(WORD sequence);
  std::size_t Awaited() const;
  Bytes Build(WORD command, WORD sequence, WORD requestId, const Bytes& data);
  Bytes BuildAs(DWORD uin, WORD command, WORD sequence, WORD requestId, const Bytes& data);

  TestServer* m_server = nullptr;
  ClientAddress m_address{};
  DWORD m_uin = 0;
  DWORD m_sessionId = 0;
  bool m_loggedIn = false;
  WORD m_nextOut = 0;
  // Sent and not through: awaiting acknowledgement, or acknowledged behind
  // one that is (a session never reaches sequence 0xFFFF, so they sort).
  std::map<WORD, Outgoing> m_unacked;
  // Client sequence order, from the log-in on.
  bool m_ordered = false;
  WORD m_expected = 0;
  WORD m_loginSequence = 0;
  std::map<WORD, ClientCommand> m_held;
  Clock::time_point m_gapSince;
  std::vector<WORD> m_seenUnordered;
  std::set<WORD> m_beforeLogin;  // relayed commands numbered before the log-in, handled
  Clock::time_point m_lastHeard;
  std::deque<Handled> m_handled;  // the latest relayed ones, while logged in
};

class TestServer {
 public:
  using Handler = std::function<void(TestServer&, Session&, const ClientCommand&)>;

  explicit TestServer(ServerOptions options = {});
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // Binds and starts the server thread. False when the address is not usable.
  bool Start();
  void Stop();
  WORD Port() const { return m_port; }
  WORD SecondPort() const { return m_secondPort; }

  // Knobs.
  void SetLoginAnswer(LoginAnswer answer);
  void SetLoginAnswerFor(DWORD uin, LoginAnswer answer);
  void SetTimers(const SessionTimers& timers);
  void SetFaults(const FaultRates& toServer, const FaultRates& toClient, unsigned seed);
  void SetSilent(bool silent);
  // Datagrams that come to that port of the server are recorded and not
  // answered, as by a server gone silent there, until it answers again.
  void SetSilentPort(WORD port, bool silent);
  // The server stops hearing that user (his datagrams are dropped unread)
  // and sends him nothing, until heard again.
  void SetUnheard(DWORD uin, bool unheard);
  void Handle(WORD command, Handler handler);
  void SetReplies(const ServerReplies& replies);
  void AddUser(UserRecord user);
  // Runs fn with the server locked, to set up or read its state.
  void WithState(const std::function<void(TestServer&)>& fn);

  // Records.
  std::vector<ReceivedCommand> Commands() const;
  std::vector<ReceivedCommand> CommandsOf(WORD command, bool withDuplicates = false) const;
  std::size_t CountOf(WORD command, bool withDuplicates = false) const;
  std::vector<DisconnectRecord> Disconnects() const;
  std::size_t RejectedDatagrams() const;
  bool IsLoggedIn(DWORD uin) const;
  std::size_t Unacknowledged(DWORD uin) const;

  // Pushing: a command to a logged-in client (sequenced unless said), or raw
  // bytes to its address with no check code and no faults.
  bool SendTo(DWORD uin, WORD command, const Bytes& data, bool sequenced = true);
  bool SendRawTo(DWORD uin, const Bytes& datagram);
  bool SendCrafted(DWORD uin, const CraftedDatagram& crafted);
  // Takes one datagram as if it had arrived from that address, without the
  // fault lines (for a server that was never started, nothing is sent).
  void ProcessDatagram(const Bytes& datagram, const ClientAddress& from);
  // The number the next sequenced packet to that client will carry.
  WORD NextSequence(DWORD uin) const;
  std::optional<UserRecord> User(DWORD uin) const;
  std::size_t StoredEvents(DWORD uin) const;
  // The events that may have reached their receiver twice, in the order listed.
  std::vector<ListedEvent> ListedEvents() const;

  // Hooks: what the server sends by itself. False when the user is not there.
  // 30 names the user's last request of that command (its request id in the
  // header, the command as a word in the body).
  bool PushError(DWORD uin, WORD failedCommand);
  bool PushGoAway(DWORD uin);           // 40 (header number: the user's)
  bool PushConnectionError(DWORD uin);  // 240
  bool PushUpdateOffer(DWORD uin, const UpdateOffer& offer);          // 330
  bool PushRedirect(DWORD uin, const std::string& host, DWORD port, BYTE permanence);  // 370
  bool PushConfigUpdate(DWORD uin, const ConfigChange& change);      // 130
  bool PushAnnouncement(DWORD uin, const Announcement& a);           // 450
  // Adds a change or an announcement to the configuration and sends it to
  // every logged-in user; answers its serial (0: refused as not newer).
  DWORD Publish(ConfigChange change);
  DWORD Publish(Announcement a);

  // For handlers, with the server locked.
  Session* FindLoggedIn(DWORD uin);
  const ServerOptions& Options() const { return m_options; }
  const SessionTimers& Timers() const { return m_timers; }
  LoginAnswer AnswerFor(DWORD uin) const;
  UserDirectory& Directory() { return m_directory; }
  ServerConfig& Config() { return m_config; }
  EventStore& Store() { return m_store; }
  const ServerReplies& Replies() const { return m_replies; }
  void ForEachLoggedIn(const std::function<void(Session&)>& fn);
  // The server's seeded generator, so that a run repeats for the same seed.
  std::uint32_t Draw() { return m_random(); }
  // Ends a session's log-in: watchers that saw him are told he left.
  void EndLogin(Session& s);
  // Ends the session itself (above), settling what it owed.
  void EndSession(Session& s);
  // The number of the user's stored events handed out at his last 1100
  // and not yet confirmed.
  std::size_t& StoredHandedOut(DWORD uin) { return m_handedOut[uin]; }

 private:
  friend class Session;
  struct Outbound {
    Bytes datagram;
    ClientAddress to;
  };
  struct Inbound {
    Bytes datagram;
    ClientAddress from;
  };

  void Run();
  void ReceiveAll(int socket, WORD port);
  void Process(const Inbound& in);
  void Accept(Session& s, const ClientCommand& c);
  void Deliver(Session& s, const ClientCommand& c, bool duplicate);
  void Dispatch(Session& s, const ClientCommand& c);
  void DrainHeld(Session& s);
  void SkipGap(Session& s);
  bool IsResentKeptCommand(Session& s, const ClientCommand& c);
  void MarkResent(const ClientCommand& c);
  void KeepUnacknowledged(Session& s);
  void ListHandedOut(DWORD uin);
  void RememberRecentCommands(Session& s);
  bool Unheard(const ClientAddress& to) const;
  void Tick();
  void Transmit(const Bytes& datagram, const ClientAddress& to);
  void SendNow(const Outbound& out);
  void Acknowledge(Session& s, const ClientCommand& c);
  void Answer(Session& s, const ClientCommand& c, WORD command);
  void Record(const ClientCommand& c, bool duplicate);
  Session& SessionFor(const ClientAddress& from);
  BYTE RandomByte();
  void InstallDefaultHandlers();
  Session* FindAny(DWORD uin);

  ServerOptions m_options;
  SessionTimers m_timers;
  mutable std::mutex m_lock;
  int m_socket = -1;
  WORD m_port = 0;
  int m_secondSocket = -1;
  WORD m_secondPort = 0;
  std::set<WORD> m_silentPorts;
  WORD m_arrivedAt = 0;  // the server's port of the datagram being handled
  WORD m_arrivedFrom = 0;  // and the client's
  std::atomic<bool> m_running{false};
  std::thread m_thread;
  bool m_silent = false;
  LoginAnswer m_answer = LoginAnswer::Accept;
  std::map<DWORD, LoginAnswer> m_answers;
  std::map<WORD, Handler> m_handlers;
  ServerReplies m_replies;
  UserDirectory m_directory;
  ServerConfig m_config;
  EventStore m_store;
  std::map<ClientAddress, Session> m_sessions;
  std::vector<ReceivedCommand> m_commands;
  std::vector<DisconnectRecord> m_disconnects;
  std::size_t m_rejected = 0;
  std::set<DWORD> m_unheard;
  // The relayed commands of each user's last ended session that its client
  // may keep, until his next session shows that its kept commands are
  // through (its first keep-alive); none after a disconnect of his own.
  std::map<DWORD, std::deque<Session::Handled>> m_earlier;
  std::map<DWORD, std::size_t> m_handedOut;
  std::vector<ListedEvent> m_listed;
  FaultLine<Inbound> m_in;
  FaultLine<Outbound> m_out;
  std::mt19937 m_random;
};

// Polls a condition until it holds or the time runs out; the result is the
// condition's last value.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace testserver
