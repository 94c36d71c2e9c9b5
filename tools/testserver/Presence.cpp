/*
 * Decides who may see a user, fills his presence from a log-in and writes the notice that tells
 * others about him.
 */
#include "testserver/Presence.h"

namespace testserver {

// The announced test comes first, so until it is set even viewers on his visible list are refused.
bool CanSee(const UserPresence& user, DWORD viewer) {
  if (!user.announced) return false;
  if (user.status & STATUS_INVISIBLE) return user.visibleTo.count(viewer) != 0;
  return user.invisibleTo.count(viewer) == 0;
}

void ReadLogin(const Bytes& data, std::string& password, UserPresence& p) {
  // A log-in cut short keeps the defaults for what is missing; its password
  // is then empty, which a known user's check refuses.
  PayloadReader r(data);
  DWORD time = 0, status = 0;
  WORD build = 0, platform = 0;
  password.clear();
  // Reads in wire order and stops at the first missing field; status goes through a local, so
  // p.status changes only when all of these were read.
  if (!r.Dword(time) || !r.Dword(p.port) || !r.Text(password) || !r.Word(build) || !r.Word(platform) ||
      !r.Dword(p.realIp) || !r.Byte(p.connection) || !r.Dword(status))
    return;
  p.status = status;
  // Both words are taken or neither.
  WORD version = 0, second = 0;
  if (r.Word(version) && r.Word(second)) {
    p.version = version;
    p.secondWord = second;
  }
}

Bytes OnlineNoticeBody(DWORD uin, const UserPresence& p) {
  const DWORD ip = p.addressPublic ? p.ip : 0;
  // A public user who reported no real address is shown with the one the server sees.
  const DWORD realIp = p.addressPublic ? (p.realIp ? p.realIp : p.ip) : 0;
  return PayloadWriter()
      .Dword(uin)
      .Dword(ip)
      .Dword(p.port)
      .Dword(realIp)
      .Byte(p.connection)
      .Dword(p.status & ~STATUS_INVISIBLE_LIST_FOLLOWS)
      .Word(p.version)
      .Word(p.secondWord)
      .Data();
}

}  // namespace testserver
