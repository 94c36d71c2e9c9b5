// The requests of a logged-in user: searches (1050, 1060 -> 140s and 160),
// another user's information (1120 -> 280/300, 1130 -> 290/310), his own
// (1180 -> 320, 1190 -> 180/340, 1200 -> 200/210, 1290 -> 480/490, 1300 ->
// 500/510), removal (1280 -> 460/470), the configuration catch-ups (1210,
// 1220, 1230, 1600 -> the next 130 above the serial, 1270 -> the next 450),
// random chat (1380, 1390 -> 590), and those only acknowledged.
#include "testserver/Handlers.h"

namespace testserver {
namespace {

// A command listed in the reply settings' refuse set takes its handler's failure path even when
// the request itself is valid.
bool Refused(TestServer& server, WORD command) { return server.Replies().refuse.count(command) != 0; }

// Shared by the search results (140) and the answer to 1120 (280), so a change of field or order
// here changes both packets.
Bytes BasicInfoBody(const UserRecord& u) {
  return PayloadWriter()
      .Dword(u.uin)
      .Text(u.nick)
      .Text(u.first)
      .Text(u.last)
      .Text(u.email)
      .Byte(u.authorization)
      .Data();
}

// After the UIN, the fields and their widths run exactly as ReadDetails reads them; change the two
// together, or a saved record won't come back as it was sent.
Bytes DetailsBody(const UserRecord& u) {
  const UserDetails& d = u.details;
  return PayloadWriter()
      .Dword(u.uin)
      .Text(d.city)
      .Word(d.country)
      .Byte(d.timeZone)
      .Text(d.state)
      .Word(d.age)
      .Byte(d.gender)
      .Text(d.phone)
      .Text(d.homepage)
      .Text(d.about)
      .Dword(d.zip)
      .Data();
}

void OnSearchByUin(TestServer& server, Session& s, const ClientCommand& c) {
  PayloadReader r(c.data);
  DWORD uin = 0;
  if (!s.LoggedIn() || !r.Dword(uin)) return;
  // An unknown UIN gets no result packet, just the closing one below. Both carry the id of the
  // request they answer.
  if (const UserRecord* user = server.Directory().Find(uin))
    s.Send(SRV_SEARCH_RESULT, BasicInfoBody(*user), c.requestId);
  s.Send(SRV_SEARCH_DONE, PayloadWriter().Byte(0).Data(), c.requestId);
}

void OnSearchByName(TestServer& server, Session& s, const ClientCommand& c) {
  PayloadReader r(c.data);
  std::string nick, first, last, email;
  if (!s.LoggedIn() || !r.Text(nick) || !r.Text(first) || !r.Text(last) || !r.Text(email)) return;
  const auto found = server.Directory().Search(nick, first, last, email);
  const std::size_t limit = server.Replies().searchLimit;
  for (std::size_t i = 0; i < found.size() && i < limit; ++i)
    s.Send(SRV_SEARCH_RESULT, BasicInfoBody(*found[i]), c.requestId);
  // The byte tells whether matches were held back: with a limit of 2, three matches send two
  // results and a 1, while exactly two matches send both and a 0.
  s.Send(SRV_SEARCH_DONE, PayloadWriter().Byte(found.size() > limit ? 1 : 0).Data(), c.requestId);
}

// 1120 and 1130: the user's record, or the "no such user" reply.
void AnswerUser(TestServer& server, Session& s, const ClientCommand& c, WORD found, WORD missing,
                Bytes (*body)(const UserRecord&)) {
  PayloadReader r(c.data);
  DWORD uin = 0;
  if (!s.LoggedIn() || !r.Dword(uin)) return;
  const UserRecord* user = server.Directory().Find(uin);
  // A refused command and an unknown UIN get the same empty reply, so the asker can't tell them
  // apart. The body builder runs only with a record that exists.
  if (user && !Refused(server, c.command))
    s.Send(found, body(*user), c.requestId);
  else
    s.Send(missing, {}, c.requestId);
}

// A change of the user's own record: read by the parser, answered with the
// saved or failed reply.
void ChangeOwn(TestServer& server, Session& s, const ClientCommand& c, WORD saved, WORD failed,
               const std::function<bool(PayloadReader&, UserRecord&)>& read) {
  if (!s.LoggedIn()) return;
  UserRecord* user = server.Directory().Find(s.Uin());
  PayloadReader r(c.data);
  // The parser works on a copy, because it writes fields as it goes and may fail halfway; the
  // stored record must not keep half a change. Fields the parser doesn't touch keep their present
  // values. With no record, an empty one stands in so that the payload is still checked.
  UserRecord changed = user ? *user : UserRecord{};
  // A malformed payload is dropped without a reply. This comes before the refusal, so the failed
  // reply goes out only for a payload that could be read.
  if (!read(r, changed)) return;
  if (!user || Refused(server, c.command)) {
    // SRV_ERROR also answers other requests, so its body names the command that failed; the
    // dedicated failure replies are empty.
    s.Send(failed, failed == SRV_ERROR ? PayloadWriter().Word(c.command).Data() : Bytes{}, c.requestId);
    return;
  }
  *user = std::move(changed);
  // Called only once the new record is in place, so the directory sees the finished change.
  server.Directory().Changed();
  s.Send(saved, {}, c.requestId);
}

// An empty password counts as unreadable, so ChangeOwn drops the request without a reply and the
// old password stays.
bool ReadPassword(PayloadReader& r, UserRecord& u) { return r.Text(u.password) && !u.password.empty(); }

// The && chain reads from left to right and stops at the first failure, so its order is the order
// of the fields in the packet.
bool ReadOwnerInfo(PayloadReader& r, UserRecord& u) {
  return r.Text(u.nick) && r.Text(u.first) && r.Text(u.last) && r.Text(u.email) && r.Byte(u.authorization) &&
         r.Byte(u.webAware) && r.Byte(u.publicAddress);
}

// The authorization, web-aware and address bytes aren't read here; they keep their values through
// the copy ChangeOwn made.
bool ReadBasicInfo(PayloadReader& r, UserRecord& u) {
  return r.Text(u.nick) && r.Text(u.first) && r.Text(u.last) && r.Text(u.email);
}

bool ReadDetails(PayloadReader& r, UserRecord& u) {
  UserDetails& d = u.details;
  return r.Text(d.city) && r.Word(d.country) && r.Byte(d.timeZone) && r.Text(d.state) && r.Word(d.age) &&
         r.Byte(d.gender) && r.Text(d.phone) && r.Text(d.homepage) && r.Text(d.about) && r.Dword(d.zip);
}

// ---- the security options (1300) ----
// Authorization byte (1 anyone may add him, 0 his authorization is
// required, as his basic information carries it in 140 and 280),
// web-aware, address public.
bool ReadSecurity(PayloadReader& r, UserRecord& u) {
  BYTE authorization = 0;
  if (!r.Byte(authorization) || !r.Byte(u.webAware) || !r.Byte(u.publicAddress)) return false;
  // Any non-zero byte is stored as AUTH_NOT_REQUIRED, so the byte from the packet never reaches
  // the record as it is.
  u.authorization = authorization ? AUTH_NOT_REQUIRED : AUTH_REQUIRED;
  return true;
}

// Saved, they take effect at once: a withheld address is no longer told.
void OnSecurityOptions(TestServer& server, Session& s, const ClientCommand& c) {
  ChangeOwn(server, s, c, SRV_SECURITY_SAVED, SRV_SECURITY_FAILED, ReadSecurity);
  // ChangeOwn doesn't report its outcome, so the setting is taken from the record, not from the
  // payload: after a refused or unreadable change this applies the value still saved. Presence
  // holds its own copy, which saving the record alone wouldn't alter.
  if (const UserRecord* user = s.LoggedIn() ? server.Directory().Find(s.Uin()) : nullptr)
    s.presence.addressPublic = user->publicAddress != 0;
}

void OnRemoveUser(TestServer& server, Session& s, const ClientCommand& c) {
  PayloadReader r(c.data);
  DWORD uin = 0;
  std::string password;
  if (!s.LoggedIn() || !r.Dword(uin) || !r.Text(password)) return;
  const UserRecord* user = server.Directory().Find(uin);
  // A user can remove only himself and must repeat his password. A foreign UIN, a missing record,
  // a wrong password and a refusal all end in the same reply, which returns the UIN he sent.
  const bool ok = uin == s.Uin() && user && user->password == password && !Refused(server, c.command);
  if (ok) server.Directory().Remove(uin);
  s.Send(ok ? SRV_USER_REMOVED : SRV_USER_NOT_REMOVED, PayloadWriter().Dword(uin).Data(), c.requestId);
}

// A list's catch-up: the next change above the client's serial, if any.
void CatchUp(TestServer& server, Session& s, const ClientCommand& c, ConfigList list, bool wordFirst) {
  PayloadReader r(c.data);
  WORD word = 0;
  DWORD serial = 0;
  // The leading word, where a request has one, is read only to reach the serial behind it; its
  // value isn't used.
  if (!s.LoggedIn() || (wordFirst && !r.Word(word)) || !r.Dword(serial)) return;
  // One change goes out per request: a client at serial 3 with 4 and 5 waiting gets 4, and gets 5
  // when it asks again with 4.
  if (const ConfigChange* next = server.Config().NextAbove(list, serial))
    s.Send(SRV_CONFIG_UPDATE, ConfigUpdateBody(*next));
}

void OnAnnouncementSerial(TestServer& server, Session& s, const ClientCommand& c) {
  PayloadReader r(c.data);
  DWORD serial = 0;
  if (!s.LoggedIn() || !r.Dword(serial)) return;
  // Announcements are numbered apart from the four lists and have their own packet, so CatchUp
  // can't serve them.
  if (const Announcement* next = server.Config().AnnouncementAbove(serial))
    s.Send(SRV_ANNOUNCEMENT, AnnouncementBody(*next));
}

void OnSetRandomGroup(TestServer& server, Session& s, const ClientCommand& c) {
  PayloadReader r(c.data);
  DWORD group = 0;
  if (!s.LoggedIn() || !r.Dword(group)) return;
  // No reply is sent. Setting 0 takes the user out of random chat, as OnRandomPartner never
  // matches group 0.
  if (UserRecord* user = server.Directory().Find(s.Uin())) user->randomGroup = group;
}

// 1390: one logged-in member of the group other than the asker, chosen by
// the server's seeded generator; with nobody there, 30 for the request.
void OnRandomPartner(TestServer& server, Session& s, const ClientCommand& c) {
  PayloadReader r(c.data);
  DWORD group = 0;
  if (!s.LoggedIn() || !r.Dword(group)) return;
  std::vector<Session*> members;
  server.ForEachLoggedIn([&](Session& other) {
    const UserRecord* user = server.Directory().Find(other.Uin());
    // The group is the one named in the request, whether or not the asker has joined it.
    if (&other != &s && user && group != 0 && user->randomGroup == group) members.push_back(&other);
  });
  // Must come before the draw, since a remainder by zero members is undefined.
  if (members.empty()) {
    s.Send(SRV_ERROR, PayloadWriter().Word(c.command).Data(), c.requestId);
    return;
  }
  // A draw of 7 among three members picks index 1, the second one found.
  Session* partner = members[server.Draw() % members.size()];
  s.Send(SRV_RANDOM_PARTNER, OnlineNoticeBody(partner->Uin(), partner->presence), c.requestId);
}

}  // namespace

void InstallRequestHandlers(TestServer& server) {
  server.Handle(CLI_SEARCH_BY_UIN, OnSearchByUin);
  server.Handle(CLI_SEARCH_BY_NAME, OnSearchByName);
  server.Handle(CLI_USER_INFO_REQUEST, [](TestServer& sv, Session& s, const ClientCommand& c) {
    AnswerUser(sv, s, c, SRV_USER_INFO, SRV_NO_USER_INFO, BasicInfoBody);
  });
  server.Handle(CLI_USER_DETAILS_REQUEST, [](TestServer& sv, Session& s, const ClientCommand& c) {
    AnswerUser(sv, s, c, SRV_USER_DETAILS, SRV_NO_USER_DETAILS, DetailsBody);
  });
  const struct {
    WORD command, saved, failed;
    bool (*read)(PayloadReader&, UserRecord&);
  } own[] = {{CLI_SET_PASSWORD, SRV_PASSWORD_SAVED, SRV_ERROR, ReadPassword},
             {CLI_OWNER_BASIC_INFO, SRV_OWNER_INFO_SAVED, SRV_OWNER_INFO_FAILED, ReadOwnerInfo},
             {CLI_OWNER_DETAILS, SRV_DETAILS_SAVED, SRV_DETAILS_FAILED, ReadDetails},
             {CLI_BASIC_INFO, SRV_BASIC_INFO_SAVED, SRV_BASIC_INFO_FAILED, ReadBasicInfo}};
  // Each handler captures its row by value, because the table is a local that is gone by the time
  // a command arrives.
  for (const auto& o : own)
    server.Handle(o.command, [o](TestServer& sv, Session& s, const ClientCommand& c) {
      ChangeOwn(sv, s, c, o.saved, o.failed, o.read);
    });
  server.Handle(CLI_SECURITY_OPTIONS, OnSecurityOptions);
  server.Handle(CLI_REMOVE_USER, OnRemoveUser);
  // Only the random-groups request has a word ahead of its serial; with the wrong flag the serial
  // would be read from the wrong bytes.
  const struct {
    WORD command;
    ConfigList list;
    bool wordFirst;
  } catchUps[] = {{CLI_SERVER_LIST_VERSION, ConfigList::Servers, false},
                  {CLI_EXTERNAL_APPS_VERSION, ConfigList::Externals, false},
                  {CLI_SERVER_TEXTS_VERSION, ConfigList::Tips, false},
                  {CLI_RANDOM_GROUPS_VERSION, ConfigList::Groups, true}};
  for (const auto& u : catchUps)
    server.Handle(u.command,
                  [u](TestServer& sv, Session& s, const ClientCommand& c) { CatchUp(sv, s, c, u.list, u.wordFirst); });
  server.Handle(CLI_ANNOUNCEMENT_SERIAL, OnAnnouncementSerial);
  server.Handle(CLI_SET_RANDOM_GROUP, OnSetRandomGroup);
  server.Handle(CLI_RANDOM_PARTNER_REQUEST, OnRandomPartner);
  // 1140, 1150, 1170, 1250, 1260 and 1330 need nothing beyond the acknowledgement.
}

}  // namespace testserver
