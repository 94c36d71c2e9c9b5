// Log-in (1000 -> 90, 100 or 250) and registration (1010 -> 50 or 60,
// 1020 -> 70 or 80).
#include "testserver/Handlers.h"

namespace testserver {
namespace {

// The fields are positional, so their order must stay as it is. The serials are cut to 16 bits.
Bytes LoginReplyBody(TestServer& server, const Session& s) {
  const SessionTimers& t = server.Timers();
  const ServerReplies& r = server.Replies();
  const ServerConfig& config = server.Config();
  PayloadWriter w;
  w.Dword(s.Address().ip);
  w.Word(static_cast<WORD>(config.Serial(ConfigList::Servers)));
  w.Word(static_cast<WORD>(config.AnnouncementSerial()));
  w.Word(static_cast<WORD>(config.Serial(ConfigList::Externals)));
  w.Word(static_cast<WORD>(config.Serial(ConfigList::Tips)));
  w.Word(server.Options().requestTimeout).Word(static_cast<WORD>(r.reconnectDelay));
  w.Word(t.keepAliveInterval).Word(t.keepAliveTimeout).Word(t.commandTimeout).Word(t.tries);
  // The last byte stands behind the groups serial, so setting it brings the serial along even when
  // groupsSerial is off; with neither set the body ends after the tries word.
  if (r.groupsSerial || r.loginLastByte) w.Word(static_cast<WORD>(config.Serial(ConfigList::Groups)));
  if (r.loginLastByte) w.Byte(*r.loginLastByte);
  return w.Data();
}

// The configured answer comes first and the password is checked only when that is Accept. A wrong
// password therefore turns Accept into Refuse, while Busy and Code go out whatever the password
// was.
void OnLogin(TestServer& server, Session& s, const ClientCommand& c) {
  LoginAnswer answer = server.AnswerFor(c.uin);
  std::string password;
  UserPresence presence;
  ReadLogin(c.data, password, presence);
  if (answer == LoginAnswer::Accept && server.Directory().CheckLogin(c.uin, password) != LoginCheck::Accepted)
    answer = LoginAnswer::Refuse;
  switch (answer) {
    case LoginAnswer::Accept:
      // The address comes from the session, not from the log-in data, which only fills realIp.
      presence.ip = s.Address().ip;
      if (const UserRecord* user = server.Directory().Find(c.uin)) presence.addressPublic = user->publicAddress != 0;
      // Replaces the whole presence, so contact lists, watchers and the announced flag of an
      // earlier log-in are gone before EnterPresence runs.
      s.presence = presence;
      s.SetLoggedIn(true);
      // Sent before EnterPresence, so the client has its answer ahead of anything that call sends.
      s.Send(SRV_LOGIN_REPLY, LoginReplyBody(server, s), c.requestId);
      EnterPresence(server, s);
      break;
    case LoginAnswer::Refuse:
      s.Send(SRV_LOGIN_REFUSED, {}, c.requestId);
      break;
    case LoginAnswer::Busy:
      s.SendOnce(SRV_BUSY, {}, c.requestId);
      break;
    case LoginAnswer::Code:
      s.SendOnce(server.Replies().loginCode, {}, c.requestId);
      break;
  }
}

bool Refused(TestServer& server, WORD command) { return server.Replies().refuse.count(command) != 0; }

void OnExistingUser(TestServer& server, Session& s, const ClientCommand& c) {
  PayloadReader r(c.data);
  DWORD uin = 0;
  std::string password;
  // A body cut short gets no answer at all, not a refusal.
  if (!r.Dword(uin) || !r.Text(password)) return;
  const bool ok =
      !Refused(server, CLI_EXISTING_USER) && server.Directory().CheckLogin(uin, password) == LoginCheck::Accepted;
  s.SendOnce(ok ? SRV_UIN_VERIFIED : SRV_UIN_NOT_VERIFIED, {}, c.requestId);
}

void OnNewUser(TestServer& server, Session& s, const ClientCommand& c) {
  PayloadReader r(c.data);
  std::string password;
  DWORD build = 0, number = 0;
  // The build is read only to reach the number behind it.
  if (!r.Text(password) || !r.Dword(build) || !r.Dword(number)) return;
  if (Refused(server, CLI_NEW_USER) || password.empty()) {
    s.SendOnce(SRV_NEW_UIN_REFUSED, {}, c.requestId);
    return;
  }
  // The body is empty; the new number reaches the reply through the first argument.
  s.SendOnceAs(server.Directory().NewUser(password, number), SRV_NEW_UIN, {}, c.requestId);
}

}  // namespace

void InstallLoginHandlers(TestServer& server) {
  server.Handle(CLI_LOGIN, OnLogin);
  server.Handle(CLI_EXISTING_USER, OnExistingUser);
  server.Handle(CLI_NEW_USER, OnNewUser);
}

}  // namespace testserver
