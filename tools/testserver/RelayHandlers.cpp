// User events: 1110 and 270 are relayed at once to a logged-in user (as the
// replies' relay command) or stored for him; 1100 hands out the stored
// events as dated 220s and 230 (or a last 980); 1090 forgets the ones handed
// out (also when it comes as a kept command in the user's next session). The client-window relays 350 and 360 reach the user they name, with
// the sender put in his place.
#include <ctime>

#include "testserver/Handlers.h"

namespace testserver {
namespace {

constexpr std::size_t kLongestText = 511;
constexpr WORD EVT_AUTH_DENIED = 7;
constexpr WORD EVT_AUTH_GRANTED = 8;

void NoteAuthorization(TestServer& server, DWORD from, DWORD to, WORD type) {
  UserRecord* user = server.Directory().Find(from);
  if (!user) return;
  if ((type & 0x7FFF) == EVT_AUTH_GRANTED) user->authorized.insert(to);
  if ((type & 0x7FFF) == EVT_AUTH_DENIED) user->authorized.erase(to);
}

void OnUserEvent(TestServer& server, Session& s, const ClientCommand& c) {
  PayloadReader r(c.data);
  DWORD to = 0;
  WORD type = 0;
  std::string text;
  if (!s.LoggedIn() || !r.Dword(to) || !r.Word(type) || !r.Text(text) || text.size() > kLongestText) return;
  NoteAuthorization(server, s.Uin(), to, type);
  const StoredEvent event{s.Uin(), type, text, std::time(nullptr)};
  Session* target = server.FindLoggedIn(to);
  if (!target) {
    server.Store().Put(to, event);
    return;
  }
  const WORD relay = server.Replies().relayCommand;
  target->SendEvent(relay, relay == SRV_STORED_EVENT_NOW ? StoredEventBody(event) : UserEventBody(s.Uin(), type, text),
                    event);
}

void OnStoredRequest(TestServer& server, Session& s, const ClientCommand&) {
  if (!s.LoggedIn()) return;
  const auto& events = server.Store().For(s.Uin());
  const bool last980 = server.Replies().storedEndAs980 && !events.empty();
  for (std::size_t i = 0; i < events.size(); ++i)
    s.Send(last980 && i + 1 == events.size() ? SRV_STORED_EVENT_LAST : SRV_STORED_EVENT, StoredEventBody(events[i]));
  if (!last980) s.Send(SRV_STORED_END, {});
  server.StoredHandedOut(s.Uin()) = events.size();
}

void OnStoredAck(TestServer& server, Session& s, const ClientCommand&) {
  if (!s.LoggedIn()) return;
  std::size_t& handedOut = server.StoredHandedOut(s.Uin());
  server.Store().Forget(s.Uin(), handedOut);
  handedOut = 0;
}

// 350: peer UIN, IP, port, connection byte, target client id, the sender's
// manager port, protocol version. The named user gets the sender's number,
// the sender's address as the server knows it and his manager port to reach.
void OnClientRelayRequest(TestServer& server, Session& s, const ClientCommand& c) {
  PayloadReader r(c.data);
  DWORD to = 0, ip = 0, port = 0, target = 0, managerPort = 0;
  BYTE connection = 0;
  WORD version = 0;
  if (!s.LoggedIn() || !r.Dword(to) || !r.Dword(ip) || !r.Dword(port) || !r.Byte(connection) || !r.Dword(target) ||
      !r.Dword(managerPort) || !r.Word(version))
    return;
  Session* peer = server.FindLoggedIn(to);
  if (!peer) return;
  peer->Send(SRV_CLIENT_RELAY_REQUEST, PayloadWriter()
                                           .Dword(s.Uin())
                                           .Dword(s.presence.ip)
                                           .Dword(managerPort)
                                           .Byte(s.presence.connection)
                                           .Dword(target)
                                           .Dword(managerPort)
                                           .Word(version)
                                           .Data());
}

// 360: peer UIN and two ports; the named user gets the sender's number.
void OnClientRelayRefusal(TestServer& server, Session& s, const ClientCommand& c) {
  PayloadReader r(c.data);
  DWORD to = 0, first = 0, second = 0;
  if (!s.LoggedIn() || !r.Dword(to) || !r.Dword(first) || !r.Dword(second)) return;
  Session* peer = server.FindLoggedIn(to);
  if (!peer) return;
  peer->Send(SRV_CLIENT_RELAY_REFUSAL, PayloadWriter().Dword(s.Uin()).Dword(first).Dword(second).Data());
}

}  // namespace

void InstallRelayHandlers(TestServer& server) {
  server.Handle(CLI_USER_EVENT, OnUserEvent);
  server.Handle(CLI_SEND_THROUGH_SERVER, OnUserEvent);
  server.Handle(CLI_STORED_EVENTS_REQUEST, OnStoredRequest);
  server.Handle(CLI_STORED_EVENTS_ACK, OnStoredAck);
  server.Handle(CLI_CLIENT_RELAY_REQUEST, OnClientRelayRequest);
  server.Handle(CLI_CLIENT_RELAY_REFUSAL, OnClientRelayRefusal);
}

}  // namespace testserver
