#pragma once
// What the server tells its clients about itself: the servers to connect to,
// the external-application definitions (one packet, or two with consecutive
// serials), the tips, the random-chat groups and the announcements. Every
// change of a list carries a serial above the ones before it; the log-in
// reply gives each list's newest serial, and a client that reports an older
// one gets the next change above it (the client asks again until it has
// caught up).
#include <optional>
#include <string>
#include <vector>

#include "testserver/ServerDatagram.h"

namespace testserver {

// Kinds of a configuration update (command 130).
constexpr WORD CFG_ADD_SERVER = 10;
constexpr WORD CFG_ADD_EXTERNAL = 20;
constexpr WORD CFG_TIP = 25;
constexpr WORD CFG_REMOVE_SERVER = 30;
constexpr WORD CFG_REMOVE_EXTERNAL = 40;
constexpr WORD CFG_RANDOM_GROUP = 100;

enum class ConfigList { Servers, Externals, Tips, Groups };

struct ConfigChange {
  ConfigList list = ConfigList::Servers;
  WORD kind = 0;
  DWORD serial = 0;
  Bytes fields;  // what follows the serial in the update
};

// One external-application definition packet (kind 20).
struct ExternalPart {
  DWORD definitionKind = 1;  // 1-3 whole, 4/6/8 first of two, 5/7/9 second
  std::string name;
  std::string extension;
  std::string path;
  std::string description;
  std::string commandLine;
};

struct Announcement {
  DWORD serial = 0;
  std::string message;
  std::string linkName;
  std::string link;
  std::optional<std::string> date;
};

class ServerConfig {
 public:
  // Each adder gives the change the list's next serial unless one is given
  // (it must lie above the list's newest) and answers the serial used, or 0
  // when the given serial is not above the newest.
  DWORD AddServer(const std::string& host, DWORD port, DWORD serial = 0);
  DWORD RemoveServer(DWORD id, DWORD serial = 0);  // id: the serial that added it
  DWORD AddExternal(const ExternalPart& part, DWORD serial = 0);
  // A two-part definition: the first part gets the next serial, the second the one after.
  DWORD AddExternalPair(const ExternalPart& first, const ExternalPart& second);
  DWORD RemoveExternal(DWORD number, DWORD serial = 0);
  DWORD AddTip(const std::string& text, DWORD serial = 0);
  DWORD AddRandomGroup(DWORD number, const std::string& name, DWORD serial = 0);  // "a N [name]"
  DWORD RemoveRandomGroup(DWORD number, DWORD serial = 0);                        // "r N"
  DWORD AddRandomGroupText(const std::string& text, DWORD serial = 0);            // sent as it stands
  DWORD AddAnnouncement(Announcement a);                                          // a.serial 0: the next one
  DWORD Add(ConfigChange change);

  DWORD Serial(ConfigList list) const;
  DWORD AnnouncementSerial() const { return m_announcements.empty() ? 0 : m_announcements.back().serial; }
  const ConfigChange* NextAbove(ConfigList list, DWORD serial) const;
  const Announcement* AnnouncementAbove(DWORD serial) const;
  const std::vector<ConfigChange>& Changes() const { return m_changes; }

  // Lines (fields split at tabs): "server host port", "external kind name
  // extension path description command-line" (kinds 4-9 given as two lines
  // in a row), "tip text", "group number name", "announce message link-name
  // link [date]"; # starts a comment. False with "path:line" in the error.
  bool LoadFile(const std::string& path, std::string* error);
  bool ParseLine(const std::vector<std::string>& fields);

 private:
  std::vector<ConfigChange> m_changes;  // every list, each in serial order
  std::vector<Announcement> m_announcements;
  bool m_pendingFirst = false;  // reading a file: a first part awaits its second
};

// The bodies the server sends.
Bytes ConfigUpdateBody(const ConfigChange& change);  // command 130
Bytes AnnouncementBody(const Announcement& a);       // command 450
Bytes ExternalFields(const ExternalPart& part);

}  // namespace testserver
