/*
 * Keeps the configuration changes and announcements in the order they were added and finds the
 * next one a client lacks. The four lists share one vector; the typed adders encode their fields
 * and pass through Add, which lets serials only rise within a list. The lookups depend on that
 * order, since they take the first match as the next one. ParseLine maps a line's fields onto the
 * adders, and LoadFile runs it over a file while m_pendingFirst tracks an unfinished two-part
 * definition. The body functions turn a found entry into a packet's payload.
 */
#include "testserver/ServerConfig.h"

#include "testserver/UserDirectory.h"

namespace testserver {
namespace {

bool IsFirstOfTwo(DWORD kind) { return kind == 4 || kind == 6 || kind == 8; }

}  // namespace

// The lists are interleaved in m_changes, so the whole vector is scanned and the last match is the
// newest. An empty list gives 0, which makes its first automatic serial 1.
DWORD ServerConfig::Serial(ConfigList list) const {
  DWORD newest = 0;
  for (const auto& c : m_changes)
    if (c.list == list) newest = c.serial;
  return newest;
}

DWORD ServerConfig::Add(ConfigChange change) {
  const DWORD newest = Serial(change.list);
  if (change.serial == 0) change.serial = newest + 1;
  // Serials may skip but not repeat or go back: after 5, a given 9 is accepted and a given 5 is
  // not. The lookups would miss changes stored out of order.
  if (change.serial <= newest) return 0;
  m_changes.push_back(std::move(change));
  return m_changes.back().serial;
}

DWORD ServerConfig::AddServer(const std::string& host, DWORD port, DWORD serial) {
  return Add({ConfigList::Servers, CFG_ADD_SERVER, serial, PayloadWriter().Text(host).Dword(port).Data()});
}

DWORD ServerConfig::RemoveServer(DWORD id, DWORD serial) {
  return Add({ConfigList::Servers, CFG_REMOVE_SERVER, serial, PayloadWriter().Dword(id).Data()});
}

Bytes ExternalFields(const ExternalPart& p) {
  return PayloadWriter()
      .Text(p.name)
      .Dword(p.definitionKind)
      .Text(p.extension)
      .Text(p.path)
      .Text(p.description)
      .Text(p.commandLine)
      .Data();
}

DWORD ServerConfig::AddExternal(const ExternalPart& part, DWORD serial) {
  return Add({ConfigList::Externals, CFG_ADD_EXTERNAL, serial, ExternalFields(part)});
}

DWORD ServerConfig::AddExternalPair(const ExternalPart& first, const ExternalPart& second) {
  const DWORD serial = AddExternal(first);
  // Passing serial + 1 explicitly keeps the two parts consecutive.
  AddExternal(second, serial + 1);
  return serial;
}

DWORD ServerConfig::RemoveExternal(DWORD number, DWORD serial) {
  return Add({ConfigList::Externals, CFG_REMOVE_EXTERNAL, serial, PayloadWriter().Dword(number).Data()});
}

DWORD ServerConfig::AddTip(const std::string& text, DWORD serial) {
  return Add({ConfigList::Tips, CFG_TIP, serial, PayloadWriter().Text(text).Data()});
}

DWORD ServerConfig::AddRandomGroup(DWORD number, const std::string& name, DWORD serial) {
  // Number 3 and name Music become "a 3 [Music]".
  return AddRandomGroupText("a " + std::to_string(number) + " [" + name + "]", serial);
}

DWORD ServerConfig::RemoveRandomGroup(DWORD number, DWORD serial) {
  return AddRandomGroupText("r " + std::to_string(number), serial);
}

DWORD ServerConfig::AddRandomGroupText(const std::string& text, DWORD serial) {
  return Add({ConfigList::Groups, CFG_RANDOM_GROUP, serial, PayloadWriter().Text(text).Data()});
}

DWORD ServerConfig::AddAnnouncement(Announcement a) {
  const DWORD newest = AnnouncementSerial();
  if (a.serial == 0) a.serial = newest + 1;
  if (a.serial <= newest) return 0;
  m_announcements.push_back(std::move(a));
  return m_announcements.back().serial;
}

// The pointer leads into the vector, so use it before anything is added; growth may move the
// elements.
const ConfigChange* ServerConfig::NextAbove(ConfigList list, DWORD serial) const {
  for (const auto& c : m_changes)
    if (c.list == list && c.serial > serial) return &c;
  return nullptr;
}

const Announcement* ServerConfig::AnnouncementAbove(DWORD serial) const {
  for (const auto& a : m_announcements)
    if (a.serial > serial) return &a;
  return nullptr;
}

bool ServerConfig::ParseLine(const std::vector<std::string>& f) {
  if (f.empty()) return false;
  const std::string& what = f[0];
  DWORD n = 0;
  if (what == "server" && f.size() == 3 && ParseDecimal(f[2], n) && n >= 1 && n <= 65535)
    return AddServer(f[1], n) != 0;
  if (what == "tip" && f.size() == 2) return AddTip(f[1]) != 0;
  if (what == "group" && f.size() == 3 && ParseDecimal(f[1], n)) return AddRandomGroup(n, f[2]) != 0;
  if (what == "announce" && (f.size() == 4 || f.size() == 5)) {
    Announcement a{0, f[1], f[2], f[3], std::nullopt};
    // With four fields the date stays unset and AnnouncementBody leaves the field out, which
    // differs from sending an empty text.
    if (f.size() == 5) a.date = f[4];
    return AddAnnouncement(std::move(a)) != 0;
  }
  if (what == "external" && f.size() == 7 && ParseDecimal(f[1], n) && n >= 1 && n <= 9) {
    ExternalPart part{n, f[2], f[3], f[4], f[5], f[6]};
    // The first of two parts waits in the list until its second arrives.
    const bool pairing = !m_changes.empty() && m_changes.back().list == ConfigList::Externals &&
                         m_changes.back().kind == CFG_ADD_EXTERNAL && m_pendingFirst;
    if (IsFirstOfTwo(n)) {
      m_pendingFirst = AddExternal(part) != 0;
      return m_pendingFirst;
    }
    if (n == 5 || n == 7 || n == 9) {
      // A second part is accepted only while a first one is pending and the newest change is an
      // added external, so a tip between the two lines makes the second fail.
      if (!pairing) return false;
      m_pendingFirst = false;
      return AddExternal(part) != 0;
    }
    return AddExternal(part) != 0;
  }
  return false;
}

bool ServerConfig::LoadFile(const std::string& path, std::string* error) {
  // Clears what an earlier load may have left pending, so a second part can't join a first from
  // another file.
  m_pendingFirst = false;
  if (!ReadTabFile(
          path, [this](const std::vector<std::string>& f) { return ParseLine(f); }, error))
    return false;
  // Reached when every line was accepted but the file ended after a first part. The load fails,
  // yet the changes already added stay in the lists.
  if (m_pendingFirst && error) *error = path + ": a two-part definition lacks its second part";
  return !m_pendingFirst;
}

Bytes ConfigUpdateBody(const ConfigChange& c) {
  return PayloadWriter().Word(c.kind).Dword(c.serial).Raw(c.fields).Data();
}

Bytes AnnouncementBody(const Announcement& a) {
  PayloadWriter w;
  w.Dword(a.serial).Text(a.message).Text(a.linkName).Text(a.link);
  if (a.date) w.Text(*a.date);
  return w.Data();
}

}  // namespace testserver
