#pragma once
// zel-testserver: the server side of the session protocol on plain POSIX UDP.
// It acknowledges every sequenced command, hands commands to their handlers
// in the client's sequence order exactly once, numbers its own packets from 0
// for each log-in and resends them until the client acknowledges them. It
// answers the log-in (90, or 100 / 250 when asked), acknowledges keep-alives,
// relays user events between logged-in clients, and records every command
// and every disconnect reason. Fault knobs drop, duplicate and reorder
// datagrams at seeded rates, or stop all answers.
//
// Adding a command is one handler: Handle(command, function). Handlers run on
// the server thread with the server locked; inside them use the Session
// methods and FindLoggedIn, never the public locking calls.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testserver/FaultLine.h"
#include "testserver/ServerDatagram.h"

namespace testserver {

// Server-to-client commands used here.
constexpr WORD SRV_ACK = 10;
constexpr WORD SRV_LOGIN_REPLY = 90;
constexpr WORD SRV_USER_ONLINE = 110;
constexpr WORD SRV_LOGIN_REFUSED = 100;
constexpr WORD SRV_BUSY = 250;
constexpr WORD SRV_USER_EVENT = 270;
// Client-to-server commands used here.
constexpr WORD CLI_ACK = 10;
constexpr WORD CLI_LOGIN = 1000;
constexpr WORD CLI_KEEPALIVE = 1070;
constexpr WORD CLI_DISCONNECT_REASON = 1080;
constexpr WORD CLI_USER_EVENT = 1110;
constexpr WORD CLI_SEND_THROUGH_SERVER = 270;
constexpr WORD CLI_CONTACT_ADDED = 1340;

// A client's address as the socket gives it (both in network order).
struct ClientAddress {
  DWORD ip = 0;
  WORD port = 0;
  bool operator<(const ClientAddress& o) const { return ip != o.ip ? ip < o.ip : port < o.port; }
};

enum class LoginAnswer { Accept, Refuse, Busy };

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
  SessionTimers timers;
  WORD requestTimeout = 120;  // seconds, in the 90 reply
  std::chrono::milliseconds resendAfter{300};
  int resendTries = 100;  // then the client is forgotten
  // A hole in a client's sequence (a command that never comes, such as a
  // lost periodic packet) is skipped after this long.
  std::chrono::milliseconds gapTimeout{20000};
  unsigned seed = 1;
};

struct ReceivedCommand {
  ClientCommand command;
  bool duplicate = false;  // a sequence number already seen in this session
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
  // An unsequenced packet (40, 240, 250, 50 to 80): sent once, number 0.
  void SendOnce(WORD command, const Bytes& data, WORD requestId = 0);
  void SetLoggedIn(bool on) { m_loggedIn = on; }

 private:
  friend class TestServer;
  struct Outgoing {
    Bytes datagram;
    std::chrono::steady_clock::time_point sent;
    int tries = 0;
  };

  void StartLogin(const ClientCommand& login);
  Bytes Build(WORD command, WORD sequence, WORD requestId, const Bytes& data);

  TestServer* m_server = nullptr;
  ClientAddress m_address{};
  DWORD m_uin = 0;
  DWORD m_sessionId = 0;
  bool m_loggedIn = false;
  WORD m_nextOut = 0;
  std::map<WORD, Outgoing> m_unacked;
  // Client sequence order, from the log-in on.
  bool m_ordered = false;
  WORD m_expected = 0;
  WORD m_loginSequence = 0;
  std::map<WORD, ClientCommand> m_held;
  std::chrono::steady_clock::time_point m_gapSince;
  std::vector<WORD> m_seenUnordered;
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

  // Knobs.
  void SetLoginAnswer(LoginAnswer answer);
  void SetLoginAnswerFor(DWORD uin, LoginAnswer answer);
  void SetTimers(const SessionTimers& timers);
  void SetFaults(const FaultRates& toServer, const FaultRates& toClient, unsigned seed);
  void SetSilent(bool silent);
  void Handle(WORD command, Handler handler);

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

  // For handlers, with the server locked.
  Session* FindLoggedIn(DWORD uin);
  const ServerOptions& Options() const { return m_options; }
  const SessionTimers& Timers() const { return m_timers; }
  LoginAnswer AnswerFor(DWORD uin) const;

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
  void ReceiveAll();
  void Process(const Inbound& in);
  void Accept(Session& s, const ClientCommand& c);
  void Deliver(Session& s, const ClientCommand& c, bool duplicate);
  void Dispatch(Session& s, const ClientCommand& c);
  void DrainHeld(Session& s);
  void Tick();
  void Transmit(const Bytes& datagram, const ClientAddress& to);
  void SendNow(const Outbound& out);
  void Acknowledge(Session& s, const ClientCommand& c);
  void Record(const ClientCommand& c, bool duplicate);
  Session& SessionFor(const ClientAddress& from);
  BYTE RandomByte();
  void InstallDefaultHandlers();

  ServerOptions m_options;
  SessionTimers m_timers;
  mutable std::mutex m_lock;
  int m_socket = -1;
  WORD m_port = 0;
  std::atomic<bool> m_running{false};
  std::thread m_thread;
  bool m_silent = false;
  LoginAnswer m_answer = LoginAnswer::Accept;
  std::map<DWORD, LoginAnswer> m_answers;
  std::map<WORD, Handler> m_handlers;
  std::map<ClientAddress, Session> m_sessions;
  std::vector<ReceivedCommand> m_commands;
  std::vector<DisconnectRecord> m_disconnects;
  std::size_t m_rejected = 0;
  FaultLine<Inbound> m_in;
  FaultLine<Outbound> m_out;
  std::mt19937 m_random;
};

// Polls a condition until it holds or the time runs out; the result is the
// condition's last value.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace testserver
