#include "testserver/TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "testserver/Handlers.h"

namespace testserver {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kHoldBack = std::chrono::milliseconds(30);
// The handled commands a session remembers for recognising kept ones.
constexpr std::size_t kRememberedCommands = 2048;
// Datagrams taken by one receive call.
constexpr int kReceiveBatch = 16;

ClientAddress FromSocket(const sockaddr_in& a) { return {a.sin_addr.s_addr, a.sin_port}; }

sockaddr_in ToSocket(const ClientAddress& a) {
  sockaddr_in s{};
  s.sin_family = AF_INET;
  s.sin_addr.s_addr = a.ip;
  s.sin_port = a.port;
  return s;
}

int SequenceDistance(WORD from, WORD to) { return static_cast<std::int16_t>(static_cast<WORD>(to - from)); }

bool IsUserEventCommand(WORD command) { return command == CLI_USER_EVENT || command == CLI_SEND_THROUGH_SERVER; }
// The commands the server passes on to another user: a kept one sent again
// must not reach him twice. (Other commands are answered again, which does
// no harm; the log-in's follow-ups repeat word for word in every session.)
bool IsRelayedCommand(WORD command) {
  return IsUserEventCommand(command) || command == CLI_CLIENT_RELAY_REQUEST || command == CLI_CLIENT_RELAY_REFUSAL;
}

// What a client sends without a session: the log-in and its acknowledgements
// (taken above), the registration's questions and the server probe.
bool IsTakenBeforeLogin(WORD command) {
  return command == CLI_EXISTING_USER || command == CLI_NEW_USER || command == CLI_SERVER_PROBE;
}

// The reasons of a client that gave every pending command back to its user
// (its own disconnect, a failed connection attempt).
bool KeepsNothing(WORD reason) { return reason == 0 || reason == 5; }

DisconnectRecord ParseDisconnect(DWORD uin, const Bytes& data) {
  DisconnectRecord r;
  r.uin = uin;
  PayloadReader reader(data);
  WORD first = 0;
  if (!reader.Word(first)) return r;
  if (first == 0) return r;  // reason 0 carries no text
  PayloadReader again(data);
  WORD reason = 0;
  if (again.Text(r.text) && again.Word(reason)) r.reason = reason;
  return r;
}

}  // namespace

// ---- Session ----------------------------------------------------------------

void Session::StartLogin(const ClientCommand& login) {
  m_uin = login.uin;
  m_sessionId = login.sessionId;
  m_loggedIn = false;
  m_nextOut = 0;
  m_unacked.clear();
  m_ordered = true;
  m_loginSequence = login.sequence;
  m_expected = static_cast<WORD>(login.sequence + 1);
  m_held.clear();
  m_seenUnordered.clear();
  m_beforeLogin.clear();
}

Bytes Session::Build(WORD command, WORD sequence, WORD requestId, const Bytes& data) {
  return BuildAs(m_uin, command, sequence, requestId, data);
}

Bytes Session::BuildAs(DWORD uin, WORD command, WORD sequence, WORD requestId, const Bytes& data) {
  const std::size_t n = SERVER_HEADER_SIZE + data.size();
  // The sampled position lies outside the check field and within a byte's reach.
  const std::size_t choices = std::min<std::size_t>(n, 256) - 4;
  std::size_t p = m_server->RandomByte() % choices;
  if (p >= SERVER_CHECK_OFFSET) p += 4;
  ServerHeader h{m_sessionId, command, sequence, requestId, uin};
  return BuildServerDatagram(h, data, static_cast<BYTE>(p), m_server->RandomByte());
}

void Session::Send(WORD command, const Bytes& data, WORD requestId) {
  const WORD sequence = m_nextOut++;
  Outgoing out{Build(command, sequence, requestId, data), Clock::now(), 1, std::nullopt};
  m_server->Transmit(out.datagram, m_address);
  m_unacked[sequence] = std::move(out);
}

void Session::SendEvent(WORD command, const Bytes& data, const StoredEvent& event) {
  Send(command, data);
  m_unacked[static_cast<WORD>(m_nextOut - 1)].event = event;
}

void Session::Acknowledged(WORD sequence) {
  auto it = m_unacked.find(sequence);
  if (it == m_unacked.end()) return;
  it->second.acked = true;
  // The client hands packets on in order: what it took behind one still
  // awaited waits there, and goes with its receive queue if it drops.
  while (!m_unacked.empty() && m_unacked.begin()->second.acked) m_unacked.erase(m_unacked.begin());
}

std::size_t Session::Awaited() const {
  std::size_t n = 0;
  for (const auto& [sequence, out] : m_unacked) n += out.acked ? 0 : 1;
  return n;
}

void Session::SendOnce(WORD command, const Bytes& data, WORD requestId) {
  m_server->Transmit(Build(command, 0, requestId, data), m_address);
}

void Session::SendOnceAs(DWORD headerUin, WORD command, const Bytes& data, WORD requestId) {
  m_server->Transmit(BuildAs(headerUin, command, 0, requestId, data), m_address);
}

// ---- TestServer: set-up and knobs --------------------------------------------

TestServer::TestServer(ServerOptions options)
    : m_options(std::move(options)), m_timers(m_options.timers), m_random(m_options.seed) {
  m_store.SetLimit(m_options.storedPerUser);
  InstallDefaultHandlers();
}

TestServer::~TestServer() { Stop(); }

namespace {

// A bound non-blocking socket on the port (0: any free one), and the port
// it got; -1 when the address or port is not usable.
int BindUdp(const std::string& address, WORD port, WORD* bound) {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int buffer = 1 << 20;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  socklen_t length = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  *bound = ntohs(a.sin_port);
  return fd;
}

}  // namespace

bool TestServer::Start() {
  if (m_running) return true;
  m_socket = BindUdp(m_options.address, m_options.port, &m_port);
  if (m_socket < 0) return false;
  if (m_options.secondPort) {
    m_secondSocket = BindUdp(m_options.address, m_options.secondPort, &m_secondPort);
    if (m_secondSocket < 0) {
      ::close(m_socket);
      m_socket = -1;
      return false;
    }
  }
  m_running = true;
  m_thread = std::thread([this] { Run(); });
  return true;
}

void TestServer::Stop() {
  if (!m_running.exchange(false)) return;
  m_thread.join();
  ::close(m_socket);
  m_socket = -1;
  if (m_secondSocket >= 0) ::close(m_secondSocket);
  m_secondSocket = -1;
}

void TestServer::SetSilentPort(WORD port, bool silent) {
  std::lock_guard g(m_lock);
  if (silent)
    m_silentPorts.insert(port);
  else
    m_silentPorts.erase(port);
}

void TestServer::SetLoginAnswer(LoginAnswer answer) {
  std::lock_guard g(m_lock);
  m_answer = answer;
}

void TestServer::SetLoginAnswerFor(DWORD uin, LoginAnswer answer) {
  std::lock_guard g(m_lock);
  m_answers[uin] = answer;
}

void TestServer::SetTimers(const SessionTimers& timers) {
  std::lock_guard g(m_lock);
  m_timers = timers;
}

void TestServer::SetFaults(const FaultRates& toServer, const FaultRates& toClient, unsigned seed) {
  std::lock_guard g(m_lock);
  m_in.Configure(toServer, seed);
  m_out.Configure(toClient, seed * 2654435761u + 1);
}

void TestServer::SetSilent(bool silent) {
  std::lock_guard g(m_lock);
  m_silent = silent;
}

void TestServer::SetUnheard(DWORD uin, bool unheard) {
  std::lock_guard g(m_lock);
  if (unheard)
    m_unheard.insert(uin);
  else
    m_unheard.erase(uin);
}

void TestServer::Handle(WORD command, Handler handler) {
  std::lock_guard g(m_lock);
  m_handlers[command] = std::move(handler);
}

void TestServer::SetReplies(const ServerReplies& replies) {
  std::lock_guard g(m_lock);
  m_replies = replies;
}

void TestServer::AddUser(UserRecord user) {
  std::lock_guard g(m_lock);
  m_directory.Add(std::move(user));
}

void TestServer::WithState(const std::function<void(TestServer&)>& fn) {
  std::lock_guard g(m_lock);
  fn(*this);
}

LoginAnswer TestServer::AnswerFor(DWORD uin) const {
  auto it = m_answers.find(uin);
  return it == m_answers.end() ? m_answer : it->second;
}

// ---- Records and pushing -----------------------------------------------------

std::vector<ReceivedCommand> TestServer::Commands() const {
  std::lock_guard g(m_lock);
  return m_commands;
}

std::vector<ReceivedCommand> TestServer::CommandsOf(WORD command, bool withDuplicates) const {
  std::lock_guard g(m_lock);
  std::vector<ReceivedCommand> out;
  for (const auto& r : m_commands)
    if (r.command.command == command && (withDuplicates || !r.duplicate)) out.push_back(r);
  return out;
}

std::size_t TestServer::CountOf(WORD command, bool withDuplicates) const {
  return CommandsOf(command, withDuplicates).size();
}

std::vector<DisconnectRecord> TestServer::Disconnects() const {
  std::lock_guard g(m_lock);
  return m_disconnects;
}

std::size_t TestServer::RejectedDatagrams() const {
  std::lock_guard g(m_lock);
  return m_rejected;
}

bool TestServer::IsLoggedIn(DWORD uin) const {
  std::lock_guard g(m_lock);
  return const_cast<TestServer*>(this)->FindLoggedIn(uin) != nullptr;
}

std::size_t TestServer::Unacknowledged(DWORD uin) const {
  std::lock_guard g(m_lock);
  Session* s = const_cast<TestServer*>(this)->FindLoggedIn(uin);
  return s ? s->Awaited() : 0;
}

bool TestServer::SendTo(DWORD uin, WORD command, const Bytes& data, bool sequenced) {
  std::lock_guard g(m_lock);
  Session* s = FindLoggedIn(uin);
  if (!s) return false;
  if (sequenced) s->Send(command, data);
  else s->SendOnce(command, data);
  return true;
}

bool TestServer::SendRawTo(DWORD uin, const Bytes& datagram) {
  std::lock_guard g(m_lock);
  Session* s = FindLoggedIn(uin);
  if (!s) return false;
  SendNow({datagram, s->m_address});
  return true;
}

bool TestServer::SendCrafted(DWORD uin, const CraftedDatagram& c) {
  std::lock_guard g(m_lock);
  Session* s = FindLoggedIn(uin);
  if (!s) return false;
  const DWORD session = s->m_sessionId;
  if (c.foreignSession) s->m_sessionId = session ^ 0x5A5A5A5Au;
  Bytes d = s->Build(c.command, c.sequence, 0, c.data);
  s->m_sessionId = session;
  if (c.breakCheck) d[SERVER_CHECK_OFFSET] ^= 0x01;  // the complement of the table entry
  SendNow({d, s->m_address});
  return true;
}

WORD TestServer::NextSequence(DWORD uin) const {
  std::lock_guard g(m_lock);
  Session* s = const_cast<TestServer*>(this)->FindLoggedIn(uin);
  return s ? s->m_nextOut : 0;
}

std::optional<UserRecord> TestServer::User(DWORD uin) const {
  std::lock_guard g(m_lock);
  const UserRecord* user = m_directory.Find(uin);
  return user ? std::optional<UserRecord>(*user) : std::nullopt;
}

std::size_t TestServer::StoredEvents(DWORD uin) const {
  std::lock_guard g(m_lock);
  return m_store.Count(uin);
}

std::vector<ListedEvent> TestServer::ListedEvents() const {
  std::lock_guard g(m_lock);
  return m_listed;
}

Session* TestServer::FindLoggedIn(DWORD uin) {
  for (auto& [key, s] : m_sessions)
    if (s.m_loggedIn && s.m_uin == uin) return &s;
  return nullptr;
}

Session* TestServer::FindAny(DWORD uin) {
  if (Session* s = FindLoggedIn(uin)) return s;
  for (auto& [key, s] : m_sessions)
    if (s.m_uin == uin) return &s;
  return nullptr;
}

void TestServer::ForEachLoggedIn(const std::function<void(Session&)>& fn) {
  for (auto& [key, s] : m_sessions)
    if (s.m_loggedIn) fn(s);
}

void TestServer::EndLogin(Session& s) {
  if (s.m_loggedIn) {
    s.m_loggedIn = false;
    LeavePresence(*this, s);
  }
  s.presence = UserPresence{};
}

void TestServer::EndSession(Session& s) {
  if (s.m_loggedIn) {
    // What it acknowledged is handled, holes or not.
    while (!s.m_held.empty()) SkipGap(s);
    ListHandedOut(s.m_uin);
    KeepUnacknowledged(s);
    RememberRecentCommands(s);
  }
  s.m_handled.clear();
  EndLogin(s);
  s.m_ordered = false;
  s.m_unacked.clear();
  s.m_held.clear();
}

void TestServer::KeepUnacknowledged(Session& s) {
  for (auto& [sequence, out] : s.m_unacked) {
    if (!out.event) continue;
    m_store.Keep(s.m_uin, *out.event);
    m_listed.push_back({s.m_uin, out.event->from, out.event->type, out.event->text, ListedWhy::Unacknowledged});
  }
}

void TestServer::ListHandedOut(DWORD uin) {
  auto it = m_handedOut.find(uin);
  if (it == m_handedOut.end()) return;
  const auto& events = m_store.For(uin);
  for (std::size_t i = 0; i < it->second && i < events.size(); ++i)
    m_listed.push_back({uin, events[i].from, events[i].type, events[i].text, ListedWhy::HandedOut});
}

// The client keeps a command until its acknowledgement comes, resending it
// every command time-out, tries times at most. A command handled within that
// long before the last word from the client may not have been acknowledged
// to him: he may keep it and send it again in his next session, or hand it
// back to his user, who may send it again.
void TestServer::RememberRecentCommands(Session& s) {
  const auto window =
      std::chrono::seconds((std::int64_t{m_timers.tries} + 2) * std::max<std::int64_t>(1, m_timers.commandTimeout));
  auto& earlier = m_earlier[s.m_uin];
  earlier.clear();
  for (auto& h : s.m_handled) {
    if (h.when + window < s.m_lastHeard) continue;
    PayloadReader r(h.data);
    ListedEvent e;
    if (IsUserEventCommand(h.command) && r.Dword(e.to) && r.Word(e.type) && r.Text(e.text)) {
      e.from = s.m_uin;
      e.why = ListedWhy::SenderDropped;
      m_listed.push_back(std::move(e));
    }
    earlier.push_back(std::move(h));
  }
}

// ---- Hooks -------------------------------------------------------------------

bool TestServer::PushError(DWORD uin, WORD failedCommand) {
  std::lock_guard g(m_lock);
  Session* s = FindAny(uin);
  if (!s) return false;
  for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it) {
    const ClientCommand& c = it->command;
    if (it->duplicate || c.uin != uin || c.command != failedCommand) continue;
    const Bytes body = PayloadWriter().Word(failedCommand).Data();
    if (s->m_loggedIn) s->Send(SRV_ERROR, body, c.requestId);
    else s->SendOnce(SRV_ERROR, body, c.requestId);
    return true;
  }
  return false;
}

bool TestServer::PushGoAway(DWORD uin) {
  std::lock_guard g(m_lock);
  Session* s = FindLoggedIn(uin);
  if (!s) return false;
  s->SendOnce(SRV_GO_AWAY, {});
  return true;
}

bool TestServer::PushConnectionError(DWORD uin) {
  std::lock_guard g(m_lock);
  Session* s = FindLoggedIn(uin);
  if (!s) return false;
  s->SendOnce(SRV_CONNECTION_ERROR, {});
  return true;
}

bool TestServer::PushUpdateOffer(DWORD uin, const UpdateOffer& o) {
  return SendTo(uin, SRV_UPDATE_OFFER,
                PayloadWriter()
                    .Text(o.path)
                    .Text(o.host)
                    .Dword(o.size)
                    .Byte(o.mandatory)
                    .Text(o.version)
                    .Text(o.description)
                    .Text(o.site)
                    .Data());
}

bool TestServer::PushRedirect(DWORD uin, const std::string& host, DWORD port, BYTE permanence) {
  return SendTo(uin, SRV_REDIRECT, PayloadWriter().Text(host).Dword(port).Byte(permanence).Data());
}

bool TestServer::PushConfigUpdate(DWORD uin, const ConfigChange& change) {
  return SendTo(uin, SRV_CONFIG_UPDATE, ConfigUpdateBody(change));
}

bool TestServer::PushAnnouncement(DWORD uin, const Announcement& a) {
  return SendTo(uin, SRV_ANNOUNCEMENT, AnnouncementBody(a));
}

DWORD TestServer::Publish(ConfigChange change) {
  std::lock_guard g(m_lock);
  const DWORD serial = m_config.Add(change);
  if (!serial) return 0;
  change.serial = serial;
  ForEachLoggedIn([&](Session& s) { s.Send(SRV_CONFIG_UPDATE, ConfigUpdateBody(change)); });
  return serial;
}

DWORD TestServer::Publish(Announcement a) {
  std::lock_guard g(m_lock);
  const DWORD serial = m_config.AddAnnouncement(a);
  if (!serial) return 0;
  a.serial = serial;
  ForEachLoggedIn([&](Session& s) { s.Send(SRV_ANNOUNCEMENT, AnnouncementBody(a)); });
  return serial;
}

// ---- The server thread -------------------------------------------------------

void TestServer::Run() {
  while (m_running) {
    pollfd p[2] = {{m_socket, POLLIN, 0}, {m_secondSocket, POLLIN, 0}};
    ::poll(p, m_secondSocket >= 0 ? 2 : 1, 5);
    std::lock_guard g(m_lock);
    ReceiveAll(m_socket, m_port);
    if (m_secondSocket >= 0) ReceiveAll(m_secondSocket, m_secondPort);
    Tick();
  }
}

// Everything waiting, a batch of datagrams a call: a batch that is not
// full took the last, and no further call is made to hear that.
void TestServer::ReceiveAll(int socket, WORD port) {
  BYTE buffers[kReceiveBatch][2048];
  sockaddr_in from[kReceiveBatch];
  iovec parts[kReceiveBatch];
  mmsghdr messages[kReceiveBatch];
  for (;;) {
    for (int i = 0; i < kReceiveBatch; ++i) {
      parts[i] = {buffers[i], sizeof buffers[i]};
      messages[i] = {};
      messages[i].msg_hdr.msg_name = &from[i];
      messages[i].msg_hdr.msg_namelen = sizeof from[i];
      messages[i].msg_hdr.msg_iov = &parts[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    const int n = ::recvmmsg(socket, messages, kReceiveBatch, MSG_DONTWAIT, nullptr);
    if (n <= 0) return;
    for (int i = 0; i < n; ++i) {
      ClientAddress address = FromSocket(from[i]);
      address.local = port;
      const BYTE* bytes = buffers[i];
      for (auto& in : m_in.Pass({Bytes(bytes, bytes + messages[i].msg_len), address})) Process(in);
    }
    if (n < kReceiveBatch) return;
  }
}

void TestServer::Process(const Inbound& in) {
  auto command = ParseClientDatagram(in.datagram);
  if (!command) {
    ++m_rejected;
    return;
  }
  if (!m_unheard.empty() && m_unheard.count(command->uin)) return;
  m_arrivedAt = in.from.local ? in.from.local : m_port;
  m_arrivedFrom = ntohs(in.from.port);
  Session& s = SessionFor(in.from);
  if (m_silent || m_silentPorts.count(m_arrivedAt)) {
    Record(*command, false);
    return;
  }
  Accept(s, *command);
}

void TestServer::ProcessDatagram(const Bytes& datagram, const ClientAddress& from) {
  std::lock_guard g(m_lock);
  Process({datagram, from});
}

Session& TestServer::SessionFor(const ClientAddress& from) {
  Session& s = m_sessions[from];
  s.m_server = this;
  s.m_address = from;
  return s;
}

void TestServer::Accept(Session& s, const ClientCommand& c) {
  switch (c.command) {
    case CLI_ACK:
      Record(c, false);
      if (c.sessionId == s.m_sessionId) s.Acknowledged(c.sequence);
      return;
    case CLI_DISCONNECT_REASON:
      if (s.m_ordered && c.sessionId != s.m_sessionId) {
        ++m_rejected;  // a late copy from an earlier session ends nothing
        return;
      }
      Record(c, false);
      m_disconnects.push_back(ParseDisconnect(c.uin, c.data));
      EndSession(s);
      // A client that ends its session itself, or whose attempt failed,
      // hands every command it had back to its user: it keeps none to send
      // again, so a command of his next session is a new one, however like
      // an earlier one it looks.
      if (KeepsNothing(m_disconnects.back().reason)) m_earlier.erase(c.uin);
      return;
    case CLI_LOGIN:
      if (s.m_ordered && c.sessionId == s.m_sessionId && c.sequence == s.m_loginSequence) {
        Record(c, true);
        Acknowledge(s, c);
        return;
      }
      EndSession(s);
      s.StartLogin(c);
      s.m_lastHeard = Clock::now();
      Record(c, false);
      Acknowledge(s, c);
      Dispatch(s, c);
      return;
    default:
      break;
  }
  if (s.m_ordered && c.sessionId != s.m_sessionId) {
    ++m_rejected;  // left over from an earlier session
    return;
  }
  if (c.command == CLI_KEEPALIVE && !s.m_loggedIn) {
    // A client sends keep-alives only once it holds a log-in reply: this
    // one's session is not known here (the server was started again, or
    // gave the session up). It is told to log in again, and nothing of it
    // is taken.
    Record(c, false);
    Answer(s, c, SRV_GO_AWAY);
    return;
  }
  if (!s.m_ordered && !IsTakenBeforeLogin(c.command)) {
    // No log-in of this client is known: either the server lost his
    // session, or a quiet new attempt sent it ahead of its log-in. It is
    // not taken, so that the client keeps it and sends it again once
    // logged in, and he is told to log in again (a client whose log-in is
    // on its way waits for its answer instead).
    ++m_rejected;
    Answer(s, c, SRV_GO_AWAY);
    return;
  }
  s.m_lastHeard = Clock::now();
  Acknowledge(s, c);
  if (!s.m_ordered) {
    auto& seen = s.m_seenUnordered;
    const bool again = std::find(seen.begin(), seen.end(), c.sequence) != seen.end();
    Record(c, again);
    if (!again) {
      seen.push_back(c.sequence);
      Dispatch(s, c);
    }
    return;
  }
  const int distance = SequenceDistance(s.m_expected, c.sequence);
  if (distance < 0 && SequenceDistance(s.m_loginSequence, c.sequence) < 0 && IsRelayedCommand(c.command)) {
    // Numbered before the log-in: one of those refused above, sent again.
    const bool again = !s.m_beforeLogin.insert(c.sequence).second;
    Record(c, again);
    if (!again) Dispatch(s, c);
    return;
  }
  const bool again = distance < 0 || s.m_held.count(c.sequence) != 0;
  Deliver(s, c, again);
}

void TestServer::Deliver(Session& s, const ClientCommand& c, bool duplicate) {
  Record(c, duplicate);
  if (duplicate) return;
  if (c.sequence != s.m_expected) {
    if (s.m_held.empty()) s.m_gapSince = Clock::now();
    s.m_held[c.sequence] = c;
    return;
  }
  Dispatch(s, c);
  ++s.m_expected;
  DrainHeld(s);
}

void TestServer::DrainHeld(Session& s) {
  for (auto it = s.m_held.find(s.m_expected); it != s.m_held.end(); it = s.m_held.find(s.m_expected)) {
    ClientCommand next = std::move(it->second);
    s.m_held.erase(it);
    Dispatch(s, next);
    ++s.m_expected;
  }
  s.m_gapSince = Clock::now();
}

// A hole that will not fill: the nearest held command is next.
void TestServer::SkipGap(Session& s) {
  WORD nearest = s.m_held.begin()->first;
  for (auto& [sequence, c] : s.m_held)
    if (SequenceDistance(s.m_expected, sequence) < SequenceDistance(s.m_expected, nearest)) nearest = sequence;
  s.m_expected = nearest;
  DrainHeld(s);
}

void TestServer::Dispatch(Session& s, const ClientCommand& c) {
  if (!s.m_ordered) {
    // Before a log-in, answers go back under the command's own session and number.
    s.m_sessionId = c.sessionId;
    s.m_uin = c.uin;
  }
  if (s.m_loggedIn) {
    if (IsResentKeptCommand(s, c)) {
      MarkResent(c);
      return;
    }
    if (IsRelayedCommand(c.command)) {
      s.m_handled.push_back({c.command, c.requestId, c.data, Clock::now()});
      if (s.m_handled.size() > kRememberedCommands) s.m_handled.pop_front();
    }
  }
  auto it = m_handlers.find(c.command);
  if (it != m_handlers.end()) it->second(*this, s, c);
}

// A client that keeps its unacknowledged commands over a drop sends them
// again, under new sequence numbers, right after its next log-in reply and
// before its first keep-alive. One that the last session handled is known by
// its command, request id and payload.
bool TestServer::IsResentKeptCommand(Session& s, const ClientCommand& c) {
  auto it = m_earlier.find(s.m_uin);
  if (it == m_earlier.end()) return false;
  if (c.command == CLI_KEEPALIVE) {
    m_earlier.erase(it);
    return false;
  }
  if (!IsRelayedCommand(c.command)) return false;
  auto& handled = it->second;
  for (auto h = handled.begin(); h != handled.end(); ++h) {
    if (h->command == c.command && h->requestId == c.requestId && h->data == c.data) {
      handled.erase(h);
      return true;
    }
  }
  return false;
}

void TestServer::MarkResent(const ClientCommand& c) {
  for (auto r = m_commands.rbegin(); r != m_commands.rend(); ++r) {
    const ClientCommand& seen = r->command;
    if (seen.sessionId == c.sessionId && seen.sequence == c.sequence && seen.command == c.command && !r->duplicate) {
      r->duplicate = true;
      r->resent = true;
      return;
    }
  }
}

void TestServer::Acknowledge(Session& s, const ClientCommand& c) { Answer(s, c, SRV_ACK); }

// An answer without data under the command's own session, request id and
// number (the client takes an unsequenced one whatever its sequence says).
void TestServer::Answer(Session& s, const ClientCommand& c, WORD command) {
  const WORD sequence = command == SRV_ACK ? c.sequence : 0;
  ServerHeader h{c.sessionId, command, sequence, c.requestId, c.uin};
  const std::size_t p = RandomByte() % SERVER_CHECK_OFFSET;
  Transmit(BuildServerDatagram(h, {}, static_cast<BYTE>(p), RandomByte()), s.m_address);
}

void TestServer::Record(const ClientCommand& c, bool duplicate) {
  m_commands.push_back({c, duplicate, false, m_arrivedAt, m_arrivedFrom});
}

void TestServer::Tick() {
  for (auto& in : m_in.Flush(kHoldBack)) Process(in);
  for (auto& out : m_out.Flush(kHoldBack)) SendNow(out);
  const auto now = Clock::now();
  for (auto& [key, s] : m_sessions) {
    for (auto& [sequence, out] : s.m_unacked) {
      if (out.acked || now - out.sent < m_options.resendAfter) continue;
      if (out.tries >= m_options.resendTries) {
        EndSession(s);
        break;
      }
      ++out.tries;
      out.sent = now;
      Transmit(out.datagram, s.m_address);
    }
    if (s.m_ordered && !s.m_held.empty() && now - s.m_gapSince >= m_options.gapTimeout) SkipGap(s);
  }
}

bool TestServer::Unheard(const ClientAddress& to) const {
  if (m_unheard.empty()) return false;
  auto it = m_sessions.find(to);
  return it != m_sessions.end() && m_unheard.count(it->second.m_uin) != 0;
}

void TestServer::Transmit(const Bytes& datagram, const ClientAddress& to) {
  if (m_silent || Unheard(to)) return;
  for (auto& out : m_out.Pass({datagram, to})) SendNow(out);
}

void TestServer::SendNow(const Outbound& out) {
  const sockaddr_in to = ToSocket(out.to);
  const int socket = out.to.local && out.to.local == m_secondPort ? m_secondSocket : m_socket;
  ::sendto(socket, out.datagram.data(), out.datagram.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to),
           sizeof to);
}

BYTE TestServer::RandomByte() { return static_cast<BYTE>(m_random()); }

// ---- The commands ------------------------------------------------------------

void TestServer::InstallDefaultHandlers() {
  InstallLoginHandlers(*this);
  InstallPresenceHandlers(*this);
  InstallRelayHandlers(*this);
  InstallRequestHandlers(*this);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() >= end) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace testserver
