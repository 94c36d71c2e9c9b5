// The registry opened on a damaged database. Either the rows of the two
// tables are given by the input (keys with any parent, names and folded
// names that need not agree, values of any type and size), or the input is
// the database file itself. Then the program's walks run over it: opening,
// enumerating, reading values, and deleting trees.
#include <sqlite3.h>

#include <filesystem>

#include "FuzzSupport.h"
#include "data/BCNumberedRecords.h"
#include "data/BCRegKey.h"
#include "platform/system/WinRegistry.h"

using fuzzsupport::Bytes;

namespace {

std::string Database() { return fuzzsupport::PrivateHome() + "/registry.db"; }

// The registry is reopened first, so that it does not go on using a database whose files are gone.
// SQLite's side files go too: a journal or log left behind could be applied to the next input's
// database.
void RemoveDatabase() {
  platform::ReopenRegistry();
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(Database() + suffix, ignored);
}

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Lowers the letters A to Z and leaves other bytes alone: "Server1" becomes "server1".
std::string Folded(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Rows: a tag byte (even: a key, odd: a value), then the fields.
void InsertRows(fuzzsupport::Input& in) {
  sqlite3* db = nullptr;
  // Opened without SQLITE_OPEN_CREATE: the tables must already be there, and a missing file fails
  // instead of becoming an empty database. SQLite can hand back a handle even when the open fails,
  // so it is closed on that path as well.
  if (sqlite3_open_v2(Database().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return;
  }
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 0; i < 48 && in.Left() > 0; ++i) {
    const BYTE tag = in.Byte();
    // a is the key's id in both kinds of row; b is the parent of a key or the type of a value.
    // Being single bytes, they easily repeat, and a key can name itself or its own descendant as
    // parent.
    const std::int64_t a = in.Byte(), b = in.Byte();
    const std::string name = Text(in.Piece());
    // Bit 1 of the tag says that the folded name is a piece of its own, which may disagree with
    // the name. Tag 0 is thus a key with a computed folded name, tag 3 a value with a given one.
    const std::string folded = tag & 2 ? Text(in.Piece()) : Folded(name);
    sqlite3_stmt* s = nullptr;
    if (!(tag & 1)) {
      // With OR REPLACE a row that clashes with a unique column takes the place of the earlier
      // one, so the last of several keys with one id wins.
      sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO reg_keys(id, parent, name, folded) VALUES (?1, ?2, ?3, ?4)", -1,
                         &s, nullptr);
      sqlite3_bind_int64(s, 1, a);
      sqlite3_bind_int64(s, 2, b);
    } else {
      const Bytes data = in.Piece();
      sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO reg_values(key, name, folded, type, data) VALUES (?1, ?2, ?3, ?4, ?5)",
                         -1, &s, nullptr);
      sqlite3_bind_int64(s, 1, a);
      // Keeps the type within 0 to 11: 4 stays REG_DWORD, and 16 becomes 4 too.
      sqlite3_bind_int64(s, 4, b % 12);
      // SQLite has to take its own copy, because data is gone at the end of this block, before the
      // statement runs.
      sqlite3_bind_blob(s, 5, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
    }
    // The name is parameter 3 in the key statement but 2 in the value statement; the folded name
    // is the next one in both.
    const int nameAt = tag & 1 ? 2 : 3;
    sqlite3_bind_text(s, nameAt, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, nameAt + 1, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
    // The result is ignored, so a row the tables refuse is dropped and the next one still goes in.
    sqlite3_step(s);
    sqlite3_finalize(s);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
}

void ReadValues(HKEY key) {
  for (DWORD i = 0; i < 16; ++i) {
    char name[64];
    // Both lengths are set again on each pass, since RegEnumValue overwrites them with what it
    // found.
    DWORD nameLength = sizeof name, type = 0;
    BYTE data[64];
    DWORD size = sizeof data;
    const LONG r = RegEnumValue(key, i, name, &nameLength, nullptr, &type, data, &size);
    if (r == ERROR_NO_MORE_ITEMS) break;
    // ERROR_MORE_DATA only means that this value or its name is larger than the buffers here; it
    // is passed over and the next index tried.
    if (r != ERROR_SUCCESS && r != ERROR_MORE_DATA) break;
    if (r == ERROR_SUCCESS) {
      DWORD small = 0;
      // Each value is asked for by name both as a number and as a text, whatever its type, the
      // text into a buffer shorter than the one above.
      RegQueryDword(key, name, &small);
      char text[16];
      RegQueryString(key, name, text, sizeof text);
    }
  }
}

constexpr const char* kBase = "Software\\ZEL";

// The numbered records of the settings: servers, random groups, phone
// locations and predefined messages.
void ReadNumberedRecords() {
  BCServerList servers;
  servers.ReadRegistry(kBase, "\\Servers");
  servers.DeleteAll<BCServerEntry>();
  BCRandomGroupList groups;
  groups.ReadRegistry(kBase, "\\Groups");
  groups.DeleteAll<BCRandomGroup>();
  BCPhoneLocationList phones;
  phones.ReadRegistry(kBase, "\\Phones");
  phones.DeleteLocations();
  // WriteNumberedRecords stores number 1 only, so with the database seed numbers 2 and 3 are reads
  // of missing records.
  for (int n = 1; n <= 3; ++n) {
    BCPredefinedMessage message;
    message.ReadRegistry(kBase, "\\MOTD", n);
  }
}

// The key names must stay the same as in ReadNumberedRecords, or the database seed would hold
// records that are not read back.
void WriteNumberedRecords() {
  BCServerList servers;
  servers.Add(new BCServerEntry("localhost", 4000, 2));
  servers.Add(new BCServerEntry("127.0.0.1", 4001));
  servers.WriteRegistry(kBase, "\\Servers");
  servers.DeleteAll<BCServerEntry>();
  BCRandomGroupList groups;
  groups.Add(new BCRandomGroup(3, "Friends", 1));
  groups.WriteRegistry(kBase, "\\Groups");
  groups.DeleteAll<BCRandomGroup>();
  BCPhoneLocationList phones;
  phones.Add(new BCPhoneLocation("Home", "1", "2", "3", nullptr, nullptr, nullptr, 1, 1, "x"));
  phones.WriteRegistry(kBase, "\\Phones");
  phones.DeleteLocations();
  BCPredefinedMessage("hello", "site", "http://localhost/", "2026").WriteRegistry(kBase, "\\MOTD", 1);
}

// The walk of a settings reader: sub-keys by index, bounded in depth.
void Walk(HKEY key, int depth) {
  // The values come before the depth test, so keys at the last level still have theirs read. The
  // depth limit is also what ends the walk when keys are their own ancestors. From depth 6 with
  // eight sub-keys each, the lowest level has at most 8^6 = 262144 visits.
  ReadValues(key);
  if (depth == 0) return;
  for (DWORD i = 0; i < 8; ++i) {
    char name[260];
    DWORD length = sizeof name;
    if (RegEnumKeyEx(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY sub = nullptr;
    // A key that was listed may still not open by its name, as name and folded name can differ.
    // Only that key is skipped, whereas a failed enumeration ends the loop.
    if (RegOpenKeyEx(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    Walk(sub, depth - 1);
    RegCloseKey(sub);
  }
}

void WriteSeeds(const std::string& folder) {
  RemoveDatabase();
  HKEY key = nullptr;
  RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\ZEL\\Servers\\Server0", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                 nullptr);
  const DWORD port = 4000;
  RegSetValueEx(key, "Port", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&port), sizeof port);
  // The size 10 is the nine letters of "localhost" and the closing zero.
  RegSetValueEx(key, "Host", 0, REG_SZ, reinterpret_cast<const BYTE*>("localhost"), 10);
  RegCloseKey(key);
  WriteNumberedRecords();
  // Needed before the file is read: while a connection is open, SQLite can hold the latest rows in
  // its log, outside the main file.
  platform::ReopenRegistry();
  Bytes file = fuzzsupport::ReadFile(Database());
  // The mode byte: odd, so the rest is taken as the database file, with both delete bits clear.
  file.insert(file.begin(), 1);
  fuzzsupport::WriteSeed(folder, "database", file);
  // Rows: Software (4) under the user's root, ZEL (5), Servers (6) and one
  // server (7) with its values.
  Bytes rows = {0};
  // Puts the fields in the order InsertRows reads them. Bit 1 of the tag is clear, so no folded
  // name may follow.
  auto key_row = [&](BYTE id, BYTE parent, const std::string& name) {
    rows.push_back(0);
    rows.push_back(id);
    rows.push_back(parent);
    fuzzsupport::AppendPiece(rows, Bytes(name.begin(), name.end()));
  };
  key_row(4, 1, "Software");
  key_row(5, 4, "ZEL");
  key_row(6, 5, "Servers");
  key_row(7, 6, "Server1");
  auto value_row = [&](BYTE keyId, BYTE type, const std::string& name, const Bytes& data) {
    rows.push_back(1);
    rows.push_back(keyId);
    rows.push_back(type);
    fuzzsupport::AppendPiece(rows, Bytes(name.begin(), name.end()));
    fuzzsupport::AppendPiece(rows, data);
  };
  // The bytes are little-endian: 0xA0, 0x0F is 0x0FA0, or 4000.
  value_row(7, REG_DWORD, "Port", {0xA0, 0x0F, 0, 0});
  value_row(7, REG_SZ, "Host", {'l', 'o', 'c', 'a', 'l', 'h', 'o', 's', 't', 0});
  fuzzsupport::WriteSeed(folder, "rows", rows);
  RemoveDatabase();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::PrivateHome();
  fuzzsupport::SeedsIfAsked(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Input in(data, size);
  // Bit 0 takes the rest as a database file, bit 1 deletes the ZEL tree and bit 2 the whole
  // Software tree. Mode 6 inserts rows and then makes both deletions.
  const BYTE mode = in.Byte();
  RemoveDatabase();
  if (mode & 1) {
    fuzzsupport::WriteFile(Database(), in.Rest());
  } else {
    // The registry makes its tables; the rows go in behind its back.
    HKEY made = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr);
    RegCloseKey(made);
    // The registry is reopened between its own write and InsertRows, which uses a separate
    // connection to the same file.
    platform::ReopenRegistry();
    InsertRows(in);
  }
  HKEY root = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &root) == ERROR_SUCCESS) {
    Walk(root, 6);
    RegCloseKey(root);
  }
  // Starts one level higher, to reach keys beside Software, and runs even if Software could not be
  // opened.
  Walk(HKEY_CURRENT_USER, 2);
  ReadNumberedRecords();
  // The deletions come last because the walks and reads need the tree, and the smaller tree goes
  // before the one that contains it.
  if (mode & 2) RegDeleteKeyTree(HKEY_CURRENT_USER, "Software\\ZEL");
  if (mode & 4) RegDeleteTree(HKEY_CURRENT_USER, "Software");
  return 0;
}
