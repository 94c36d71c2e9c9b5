// Presence: the contact list (1030 -> 110 or 970 per visible user, 540 per
// packet), an added contact (1340 -> 110, or 440 when he asks to be asked),
// status and visibility (1240, 1700, 1710, 1720) and leaving (1080), each
// told to the watchers as 110, 420 or 120 by what they may see.
#include "testserver/Handlers.h"

namespace testserver {
namespace {

constexpr std::size_t kMostListed = 100;  // UINs in one list packet

// Brings one watcher's view of a user up to date.
void Show(Session& watcher, DWORD uin, UserPresence& user, bool statusChanged) {
  const DWORD viewer = watcher.Uin();
  const bool now = CanSee(user, viewer);
  const bool was = user.seenBy.count(viewer) != 0;
  if (now && !was) {
    watcher.Send(SRV_USER_ONLINE, OnlineNoticeBody(uin, user));
    user.seenBy.insert(viewer);
  } else if (!now && was) {
    watcher.Send(SRV_USER_OFFLINE, PayloadWriter().Dword(uin).Data());
    user.seenBy.erase(viewer);
  } else if (now && statusChanged) {
    watcher.Send(SRV_USER_STATUS,
                 PayloadWriter().Dword(uin).Dword(user.status & ~STATUS_INVISIBLE_LIST_FOLLOWS).Data());
  }
}

void Refresh(TestServer& server, Session& user, bool statusChanged) {
  const DWORD uin = user.Uin();
  server.ForEachLoggedIn([&](Session& watcher) {
    if (&watcher != &user && watcher.presence.contacts.count(uin)) Show(watcher, uin, user.presence, statusChanged);
  });
}

void Announce(TestServer& server, Session& user) {
  user.presence.announced = true;
  Refresh(server, user, false);
}

// Reads a count byte and that many UINs (at most 100).
bool ReadUins(const Bytes& data, std::vector<DWORD>& uins) {
  PayloadReader r(data);
  BYTE count = 0;
  if (!r.Byte(count) || count > kMostListed) return false;
  for (BYTE i = 0; i < count; ++i) {
    DWORD uin = 0;
    if (!r.Dword(uin)) return false;
    uins.push_back(uin);
  }
  return true;
}

void OnContactList(TestServer& server, Session& s, const ClientCommand& c) {
  std::vector<DWORD> uins;
  if (!s.LoggedIn() || !ReadUins(c.data, uins)) return;
  std::vector<Session*> visible;
  for (DWORD uin : uins) {
    s.presence.contacts.insert(uin);
    Session* user = server.FindLoggedIn(uin);
    if (user && user != &s && CanSee(user->presence, s.Uin())) visible.push_back(user);
  }
  const bool last970 = server.Replies().onlineAs970 && !visible.empty();
  for (std::size_t i = 0; i < visible.size(); ++i) {
    const WORD command = last970 && i + 1 == visible.size() ? SRV_USER_ONLINE_LAST : SRV_USER_ONLINE;
    s.Send(command, OnlineNoticeBody(visible[i]->Uin(), visible[i]->presence));
    visible[i]->presence.seenBy.insert(s.Uin());
  }
  if (!last970) s.Send(SRV_LIST_REPLY_END, {});
}

void OnContactAdded(TestServer& server, Session& s, const ClientCommand& c) {
  PayloadReader r(c.data);
  DWORD added = 0;
  if (!r.Dword(added) || !s.LoggedIn() || added == s.Uin()) return;
  s.presence.contacts.insert(added);
  if (!server.Directory().Allows(added, s.Uin())) {
    s.Send(SRV_AUTHORIZATION_ASKED, PayloadWriter().Dword(added).Data());
    return;
  }
  // Answered as the log-in's list is, whatever he was shown before: the
  // client adds only a user it shows off-line.
  Session* user = server.FindLoggedIn(added);
  if (!user || !CanSee(user->presence, s.Uin())) return;
  s.Send(SRV_USER_ONLINE, OnlineNoticeBody(added, user->presence));
  user->presence.seenBy.insert(s.Uin());
}

void OnStatus(TestServer& server, Session& s, const ClientCommand& c) {
  PayloadReader r(c.data);
  DWORD status = 0;
  if (!r.Dword(status) || !s.LoggedIn()) return;
  const bool changed = status != s.presence.status;
  s.presence.status = status;
  s.presence.announced = true;
  Refresh(server, s, changed);
}

void OnSecurityList(const ClientCommand& c, std::set<DWORD>& list) {
  std::vector<DWORD> uins;
  if (!ReadUins(c.data, uins)) return;
  list.clear();
  list.insert(uins.begin(), uins.end());
}

void OnInvisibleList(TestServer& server, Session& s, const ClientCommand& c) {
  if (!s.LoggedIn()) return;
  OnSecurityList(c, s.presence.invisibleTo);
  s.presence.announced = true;
  Refresh(server, s, false);
}

void OnVisibleList(TestServer& server, Session& s, const ClientCommand& c) {
  if (!s.LoggedIn()) return;
  OnSecurityList(c, s.presence.visibleTo);
  Refresh(server, s, false);
}

void OnVisibilityChange(TestServer& server, Session& s, const ClientCommand& c) {
  PayloadReader r(c.data);
  DWORD uin = 0;
  BYTE list = 0, add = 0;
  if (!r.Dword(uin) || !r.Byte(list) || !r.Byte(add) || !s.LoggedIn()) return;
  std::set<DWORD>* target = list == LIST_INVISIBLE ? &s.presence.invisibleTo
                            : list == LIST_VISIBLE ? &s.presence.visibleTo
                                                   : nullptr;
  if (!target) return;
  if (add)
    target->insert(uin);
  else
    target->erase(uin);
  Refresh(server, s, false);
}

}  // namespace

void EnterPresence(TestServer& server, Session& user) {
  // Another session of the same user ends: he logged in again elsewhere.
  const DWORD uin = user.Uin();
  server.ForEachLoggedIn([&](Session& other) {
    if (&other != &user && other.Uin() == uin) server.EndSession(other);
  });
  // With his invisible list to come, he is shown once it is there.
  if (!(user.presence.status & STATUS_INVISIBLE_LIST_FOLLOWS)) Announce(server, user);
}

void LeavePresence(TestServer& server, Session& user) {
  const DWORD uin = user.Uin();
  server.ForEachLoggedIn([&](Session& watcher) {
    if (&watcher == &user) return;
    if (user.presence.seenBy.count(watcher.Uin())) watcher.Send(SRV_USER_OFFLINE, PayloadWriter().Dword(uin).Data());
    watcher.presence.seenBy.erase(uin);  // what he was shown ends with him
  });
  user.presence.seenBy.clear();
}

void InstallPresenceHandlers(TestServer& server) {
  server.Handle(CLI_CONTACT_LIST, OnContactList);
  server.Handle(CLI_CONTACT_ADDED, OnContactAdded);
  server.Handle(CLI_SET_STATUS, OnStatus);
  server.Handle(CLI_INVISIBLE_LIST, OnInvisibleList);
  server.Handle(CLI_VISIBLE_LIST, OnVisibleList);
  server.Handle(CLI_VISIBILITY_CHANGE, OnVisibilityChange);
}

}  // namespace testserver
