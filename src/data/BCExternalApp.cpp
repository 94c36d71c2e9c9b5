/*
 * Keeps the definitions of external programs that users can ask each other to start, and stores
 * them in the registry under the current user. The kind of a definition decides which values it
 * has; one table of values per kind drives both loading and saving, so the two stay in step.
 * Server-sent texts are cut into pieces and checked against the same size limits that loading
 * applies. The list rewrites its whole registry branch when saved, with server-supplied
 * definitions in a subkey of their own. Launching passes a definition on to the launch planner,
 * and a confirmation is tied to the exact texts that would be launched.
 */
#include "data/BCExternalApp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <iterator>
#include <vector>

#include "data/BCContact.h"
#include "data/BCExternalLaunch.h"
#include "data/BCRecordText.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "platform/system/WinRegistry.h"

namespace {

struct KindName {
  int kind;
  const char* type;
};
// The type texts are what the registry holds and are compared exactly, so changing one makes
// stored definitions of that kind unloadable.
const KindName kKinds[] = {{1, "Extension"},       {2, "Command"},         {3, "File"},
                           {4, "ClientServer"},    {6, "ServerExtension"}, {8, "ServerCommand"}};

// A kind without a name gives null, and Save refuses such a definition.
const char* TypeOfKind(int kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return k.type;
  return nullptr;
}

// An unknown type gives -1, which makes Load fail before it changes the definition.
int KindOfType(const char* type) {
  for (const auto& k : kKinds)
    if (std::strcmp(k.type, type) == 0) return k.kind;
  return -1;
}

// The values each kind keeps, in the registry's names.
struct KindValue {
  const char* name;
  // A pointer to member lets Load fill and Save read the same field from one table row.
  char* BCExternalApp::*field;
  // Load fails when a required value is missing. Save writes a required value that is null as an
  // empty text and leaves out an optional one.
  bool required;
};

// The same field can have a different registry name in each kind: m_commandLine is "Format",
// "Command Line" or "Client Command Line". An unknown kind has no values.
std::vector<KindValue> ValuesOfKind(int kind) {
  switch (kind) {
    case 1:
    case 6:
      return {{"Format", &BCExternalApp::m_commandLine, true},
              {"Extension", &BCExternalApp::m_extension, true}};
    case 2:
      return {{"Command Line", &BCExternalApp::m_commandLine, true},
              {"Path", &BCExternalApp::m_path, true}};
    case 3:
      return {{"Format", &BCExternalApp::m_commandLine, true},
              {"Path", &BCExternalApp::m_path, true},
              {"Extension", &BCExternalApp::m_extension, true}};
    case 4:
      return {{"Client Command Line", &BCExternalApp::m_commandLine, true},
              {"Client Path", &BCExternalApp::m_path, true},
              {"Server Path", &BCExternalApp::m_serverPath, false},
              {"Server Command Line", &BCExternalApp::m_serverCommandLine, false}};
    case 8:
      return {{"Format", &BCExternalApp::m_commandLine, true},
              {"Path", &BCExternalApp::m_path, true}};
    default:
      return {};
  }
}


// Kind 4 has servers but no parameters; kinds 6 and 8 have both.
bool HasServers(int kind) { return kind == 4 || kind == 6 || kind == 8; }
bool HasParams(int kind) { return kind == 6 || kind == 8; }

// Buffer sizes with the terminator, shared by loading and by the checks on server-sent texts, so
// that an accepted text of up to 259 characters fits its buffer when it is read back.
constexpr int kTextSize = 260;
constexpr int kParamNameSize = 256;

std::string Numbered(const char* name, int n) { return name + std::to_string(n); }

// "<name>1", "<name>2", ... until one is missing; false beyond kMaxListed
// or for a text over its buffer.
bool LoadNumbered(BCRegKey& key, const char* name, std::vector<std::string>* values) {
  // Collected apart and handed over at the end, so a failure leaves the caller's values as they
  // were.
  std::vector<std::string> read;
  char buffer[kTextSize];
  for (int n = 1;; ++n) {
    DWORD type = REG_NONE, size = 0;
    const std::string value = Numbered(name, n);
    // Asks for the size alone, to tell the end of the list from a value that exists but cannot be
    // read: the first ends the loop, the second fails. With "Server1" and "Server3" stored,
    // reading ends after the first.
    if (RegQueryValueEx(key.GetKey(), value.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    if (n > kMaxListed || !key.ReadString(value.c_str(), buffer, sizeof buffer)) return false;
    read.push_back(buffer);
  }
  *values = std::move(read);
  return true;
}

// Numbers start at 1, as LoadNumbered expects. Higher numbers left by a longer list are not
// removed here; BCExternalAppList::Save deletes the branch beforehand.
void SaveNumbered(BCRegKey& key, const char* name, const std::vector<std::string>& values) {
  for (size_t i = 0; i < values.size(); ++i) key.WriteString(Numbered(name, static_cast<int>(i + 1)).c_str(), values[i].c_str());
}

bool LoadServers(BCRegKey& key, std::vector<std::string>* servers) { return LoadNumbered(key, "Server", servers); }
void SaveServers(BCRegKey& key, const std::vector<std::string>& servers) { SaveNumbered(key, "Server", servers); }

// Each parameter has a subkey "Param1", "Param2" and so on below the definition's key, and inside
// it the allowed values use the same numbered names. One missing subkey or value fails the whole
// load and leaves the caller's list unchanged.
bool LoadParams(BCRegKey& key, const std::string& appKey, std::vector<BCExternalAppParam>* params) {
  DWORD count = 0;
  if (!key.ReadDword("NumParameters", &count) || count > static_cast<DWORD>(kMaxListed)) return false;
  std::vector<BCExternalAppParam> read;
  for (DWORD n = 1; n <= count; ++n) {
    BCRegKey sub;
    if (!sub.Open(HKEY_CURRENT_USER, (appKey + "\\" + Numbered("Param", static_cast<int>(n))).c_str())) return false;
    BCExternalAppParam param;
    char name[kParamNameSize];
    int canChange = 0;
    if (!sub.ReadString("ParamName", name, sizeof name) || !sub.ReadBool("CanOtherChange", &canChange)) return false;
    param.m_name = name;
    param.m_canOtherChange = canChange;
    if (!LoadNumbered(sub, "Param", &param.m_values)) return false;
    read.push_back(std::move(param));
  }
  *params = std::move(read);
  return true;
}

void SaveParams(BCRegKey& key, const std::string& appKey, const std::vector<BCExternalAppParam>& params) {
  key.WriteDword("NumParameters", static_cast<DWORD>(params.size()));
  for (size_t i = 0; i < params.size(); ++i) {
    BCRegKey sub;
    if (!sub.Create(HKEY_CURRENT_USER, (appKey + "\\" + Numbered("Param", static_cast<int>(i + 1))).c_str())) continue;
    sub.WriteString("ParamName", params[i].m_name.c_str());
    sub.WriteBool("CanOtherChange", params[i].m_canOtherChange);
    SaveNumbered(sub, "Param", params[i].m_values);
  }
}

// The program's file name without folder and extension.
std::string ProgramStem(const char* path) {
  std::string p = path ? path : "";
  // Both slash forms end a folder, and the last dot starts the extension: "C:\Tools\view.exe"
  // gives "view". A dot in first place is kept, so ".cfg" does not become empty.
  const size_t slash = p.find_last_of("\\/");
  if (slash != std::string::npos) p.erase(0, slash + 1);
  const size_t dot = p.rfind('.');
  if (dot != std::string::npos && dot > 0) p.resize(dot);
  return p;
}

// Removes one leading dot, so that ".txt" and "txt" compare as equal.
std::string BareExtension(const char* extension) {
  std::string e = extension ? extension : "";
  if (!e.empty() && e[0] == '.') e.erase(0, 1);
  return e;
}

// Ignores case. An empty name equals nothing, not even another empty one, so two definitions
// without a path are not taken for the same program.
bool SameName(const std::string& a, const std::string& b) { return !a.empty() && strcasecmp(a.c_str(), b.c_str()) == 0; }

bool ByExtension(int kind) { return kind == 1 || kind == 6; }

// The "|" pieces of a server-sent text read in order.
class Pieces {
 public:
  // Keeps empty pieces, since position gives a piece its meaning: "2||b" gives "2", "" and "b". A
  // null or empty text gives one empty piece.
  explicit Pieces(const char* text) {
    std::string s = text ? text : "";
    size_t start = 0;
    for (;;) {
      const size_t bar = s.find('|', start);
      m_pieces.push_back(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  }
  bool Next(std::string* piece) {
    if (m_at >= m_pieces.size()) return false;
    *piece = m_pieces[m_at++];
    return true;
  }
  // Accepts one to three digits, without sign or blanks, so atoi cannot overflow, and then applies
  // the limit on list length.
  bool Count(int* n) {
    std::string piece;
    if (!Next(&piece) || piece.empty() || piece.size() > 3 || piece.find_first_not_of("0123456789") != std::string::npos)
      return false;
    *n = std::atoi(piece.c_str());
    return *n <= kMaxListed;
  }
  // A text for a registry value: no control characters, within its buffer.
  bool Value(std::string* piece, size_t size = kTextSize) {
    if (!Next(piece) || piece->size() >= size) return false;
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
    // refused as control characters.
    for (char c : *piece)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
  }
  // Stores the address that CheckedServerAddress returns, not the piece itself. An empty return
  // counts as a refusal.
  bool Server(std::vector<std::string>* servers) {
    std::string piece;
    if (!Next(&piece)) return false;
    std::string address = CheckedServerAddress(piece.c_str());
    if (address.empty() || address.size() >= kTextSize) return false;
    servers->push_back(address);
    return true;
  }
  const std::vector<std::string>& All() const { return m_pieces; }

 private:
  std::vector<std::string> m_pieces;
  size_t m_at = 0;
};

// Reads a count, then for each parameter its name, a flag of 0 or 1, the number of values and the
// values. "1|Mode|1|2|fast|slow" is one parameter that the other side may change, with two values.
// On failure params may be partly filled, so the caller passes a local list.
bool ParseParams(Pieces& pieces, std::vector<BCExternalAppParam>* params) {
  int count = 0;
  if (!pieces.Count(&count)) return false;
  for (int i = 0; i < count; ++i) {
    BCExternalAppParam param;
    std::string flag;
    int values = 0;
    if (!pieces.Value(&param.m_name, kParamNameSize) || !pieces.Next(&flag) || !pieces.Count(&values)) return false;
    if (flag != "0" && flag != "1") return false;
    param.m_canOtherChange = flag == "1";
    for (int v = 0; v < values; ++v) {
      std::string value;
      if (!pieces.Value(&value)) return false;
      param.m_values.push_back(value);
    }
    params->push_back(std::move(param));
  }
  return true;
}
}  // namespace

// Holds its own copies of both texts, which the destructor frees; the copy constructor comes
// through here too, so two arguments do not share a text.
BCExternalArg::BCExternalArg(const char* name, const char* value, int flag)
    : m_name(StrDupOrNull(name)), m_value(StrDupOrNull(value)), m_flag(flag) {}

BCExternalArg::BCExternalArg(const BCExternalArg& other)
    : BCExternalArg(other.m_name, other.m_value, other.m_flag) {}

BCExternalArg::~BCExternalArg() {
  free(m_name);
  free(m_value);
}

// Reading must keep the order of writing: name, value, flag. Any tag other than TAG_WRIT reads.
void BCExternalArg::Serialize(BCStream* stream, DWORD tag) {
  if (tag == TAG_WRIT) {
    WriteRecordString(stream, m_name);
    WriteRecordString(stream, m_value);
    stream->WriteInt(m_flag);
    return;
  }
  ReplaceString(&m_name, stream->ReadString(0));
  ReplaceString(&m_value, stream->ReadString(0));
  m_flag = stream->ReadInt();
}

BCExternalApp::BCExternalApp(int kind) : m_kind(kind) {}

BCExternalApp::BCExternalApp(int kind, const char* name, const char* commandLine,
                             const char* serverCommandLine, const char* extension,
                             const char* path, const char* serverPath, const char* description,
                             int version)
    : m_kind(kind),
      m_version(version),
      m_name(StrDupOrNull(name)),
      m_commandLine(StrDupOrNull(commandLine)),
      m_serverCommandLine(StrDupOrNull(serverCommandLine)),
      m_extension(StrDupOrNull(extension)),
      m_path(StrDupOrNull(path)),
      m_serverPath(StrDupOrNull(serverPath)),
      m_description(StrDupOrNull(description)) {
  // Has to come after the members are set, because the icons are looked up from the kind, the
  // extension and the paths.
  LoadIcons();
}

BCExternalApp::BCExternalApp(const BCExternalApp& o)
    : BCExternalApp(o.m_kind, o.m_name, o.m_commandLine, o.m_serverCommandLine, o.m_extension,
                    o.m_path, o.m_serverPath, o.m_description, o.m_version) {
  // The fields from here on are not parameters of the constructor delegated to. A new member has
  // to be added here or to that constructor, or copies will lack it. The icons replace those just
  // looked up.
  m_url = StrDupOrNull(o.m_url);
  m_fromServer = o.m_fromServer;
  m_confirmed = StrDupOrNull(o.m_confirmed);
  m_icon = o.m_icon;
  m_serverIcon = o.m_serverIcon;
  m_servers = o.m_servers;
  m_params = o.m_params;
}

BCExternalApp::~BCExternalApp() { FreeTexts(); }

void BCExternalApp::FreeTexts() {
  // Leaves each text null, so Load, Clear and the destructor can call this in any order. A new
  // text member must be listed here.
  for (char** slot : {&m_name, &m_commandLine, &m_serverCommandLine, &m_extension, &m_path,
                      &m_serverPath, &m_description, &m_url, &m_confirmed})
    ReplaceString(slot, nullptr);
}

void BCExternalApp::Clear() {
  FreeTexts();
  // Kind 10 has no type name, so Save refuses a cleared definition. Version -1 stands for none.
  m_kind = 10;
  m_version = -1;
  m_icon = nullptr;
  m_serverIcon = nullptr;
  m_servers.clear();
  m_params.clear();
  m_fromServer = 0;
}

// Joins the four texts that decide what is launched. A missing one still keeps its place, so a
// path "a" alone gives "a" and three line feeds, and a text that moves from one part to another
// changes the result.
std::string BCExternalApp::LaunchText() const {
  std::string text;
  const char* const parts[] = {m_path, m_commandLine, m_serverPath, m_serverCommandLine};
  for (size_t i = 0; i < std::size(parts); ++i) {
    if (i > 0) text += '\n';
    text += parts[i] ? parts[i] : "";
  }
  return text;
}

// Compares with the texts as they are now, so a later change to a path or command line ends the
// confirmation without any reset.
bool BCExternalApp::IsConfirmed() const { return m_confirmed != nullptr && LaunchText() == m_confirmed; }

// Changes the definition in memory; Save is what makes it last.
void BCExternalApp::Confirm() { ReplaceString(&m_confirmed, StrDupOrNull(LaunchText().c_str())); }

int BCExternalApp::Load(const char* keyPath, const char* name) {
  BCRegKey key;
  if (!key.OpenJoined(HKEY_CURRENT_USER, keyPath, name)) return 0;
  char buffer[260];
  int ok = key.ReadString("Type", buffer, sizeof buffer);
  int kind = ok ? KindOfType(buffer) : -1;
  if (kind < 0) ok = 0;
  if (ok) {
    // Reached once the type is known, so a key that does not open or has an unknown type leaves
    // the definition untouched. A failure after this point leaves it partly filled; LoadBelow
    // deletes it then.
    FreeTexts();
    m_kind = kind;
    m_name = StrDupOrNull(name);
    for (const KindValue& v : ValuesOfKind(kind)) {
      if (key.ReadString(v.name, buffer, sizeof buffer))
        ReplaceString(&(this->*v.field), StrDupOrNull(buffer));
      else if (v.required)
        ok = 0;
    }
    if (key.ReadString("URL", buffer, sizeof buffer)) ReplaceString(&m_url, StrDupOrNull(buffer));
    // Room for LaunchText at its longest: four texts of 259 characters, three line feeds and the
    // terminator are 1036 + 3 + 1 = 1040 bytes, which is 4 * 260.
    char confirmed[4 * sizeof buffer];
    if (key.ReadString("Confirmed", confirmed, sizeof confirmed)) ReplaceString(&m_confirmed, StrDupOrNull(confirmed));
    DWORD version;
    m_version = key.ReadDword("Version", &version) ? static_cast<int>(version) : -1;
    if (ok && HasServers(kind)) ok = LoadServers(key, &m_servers);
    // The name is appended directly, so keyPath must end in a backslash.
    if (ok && HasParams(kind)) ok = LoadParams(key, std::string(keyPath) + name, &m_params);
  }
  key.Close();
  if (ok) LoadIcons();
  return ok;
}

int BCExternalApp::Save(const char* keyPath) const {
  const char* type = TypeOfKind(m_kind);
  if (type == nullptr || m_name == nullptr) return 0;
  BCRegKey key;
  if (!key.CreateJoined(HKEY_CURRENT_USER, keyPath, m_name)) return 0;
  key.WriteString("Type", type);
  for (const KindValue& v : ValuesOfKind(m_kind)) {
    const char* text = this->*v.field;
    if (text != nullptr || v.required) key.WriteString(v.name, text == nullptr ? "" : text);
  }
  if (HasServers(m_kind)) SaveServers(key, m_servers);
  if (HasParams(m_kind)) SaveParams(key, std::string(keyPath) + m_name, m_params);
  if (m_url != nullptr && *m_url != '\0') key.WriteString("URL", m_url);
  if (m_confirmed != nullptr) key.WriteString("Confirmed", m_confirmed);
  if (m_version != -1) key.WriteDword("Version", static_cast<DWORD>(m_version));
  key.Close();
  return 1;
}

// The number searched for is m_version, and the first match in list order is returned.
BCExternalApp* BCExternalAppList::FindByNumber(int number) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetApp(i)->m_version == number) return GetApp(i);
  return nullptr;
}

BCExternalApp* BCExternalAppList::FindByKindName(int kind, const char* name) const {
  if (name == nullptr) return nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    BCExternalApp* app = GetApp(i);
    if (app->m_kind == kind && app->m_name != nullptr && strcasecmp(app->m_name, name) == 0)
      return app;
  }
  return nullptr;
}

// Equal in the sense of IsSame, so name, command line and folder may differ.
BCExternalApp* BCExternalAppList::FindEqual(const BCExternalApp* app) const {
  if (!app) return nullptr;
  for (int i = 0; i < GetCount(); ++i)
    if (GetApp(i)->IsSame(*app)) return GetApp(i);
  return nullptr;
}

// Searches with a temporary definition that holds just what IsSame compares. A definition of the
// user's own is returned at once; the first server-supplied match is kept back and returned if no
// own one turns up, whatever their order in the list.
BCExternalApp* BCExternalAppList::FindMatch(int kind, const char* path, const char* serverPath,
                                            const char* extension) const {
  BCExternalApp probe(kind);
  probe.m_path = StrDupOrNull(path);
  probe.m_serverPath = StrDupOrNull(serverPath);
  probe.m_extension = StrDupOrNull(extension);
  BCExternalApp* supplied = nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    BCExternalApp* app = GetApp(i);
    if (!app->IsSame(probe)) continue;
    if (!app->m_fromServer) return app;
    if (!supplied) supplied = app;
  }
  return supplied;
}

int BCExternalAppList::HighestNumber() const {
  // Starting at 0 makes an empty list, or one whose versions are all -1, give 0.
  int highest = 0;
  for (int i = 0; i < GetCount(); ++i)
    if (GetApp(i)->m_version > highest) highest = GetApp(i)->m_version;
  return highest;
}

// This subkey lies among the definitions' own keys, so LoadBelow meets it as a name too. Having no
// "Type" value, it fails to load and is dropped.
const char kServerSuppliedKey[] = "Server Supplied";

namespace {

std::string SuppliedPath(const char* keyPath) { return std::string(keyPath) + kServerSuppliedKey + "\\"; }

void LoadBelow(BCExternalAppList* list, const char* keyPath, int fromServer) {
  HKEY key;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  char name[260];
  for (DWORD i = 0;; ++i) {
    // RegEnumKeyEx overwrites size with the length of the name found, so it must be set to the
    // full buffer before each call.
    DWORD size = sizeof name;
    if (RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    BCExternalApp* app = new BCExternalApp;
    if (app->Load(keyPath, name)) {
      app->m_fromServer = fromServer;
      list->Add(app);
    } else {
      delete app;
    }
  }
  RegCloseKey(key);
}

}  // namespace

int BCExternalAppList::Save(const char* keyPath) const {
  // Clears the branch so that removed definitions and the ends of shortened lists do not come back
  // at the next load. The server-supplied subkey goes with it and is written again below.
  RegDeleteKeyTree(HKEY_CURRENT_USER, keyPath);
  const std::string supplied = SuppliedPath(keyPath);
  int result = ERROR_SUCCESS;
  for (int i = 0; i < GetCount(); ++i) {
    const BCExternalApp* app = GetApp(i);
    // A definition that cannot be saved does not stop the others; the failure shows in the return
    // value.
    if (!app->Save(app->m_fromServer ? supplied.c_str() : keyPath)) result = ERROR_CANTWRITE;
  }
  return result;
}

void LoadExternalApps(BCExternalAppList* list, const char* keyPath) {
  // The user's own definitions are added first, so searches that return the first match prefer
  // them. The list is not emptied beforehand.
  LoadBelow(list, keyPath, 0);
  LoadBelow(list, SuppliedPath(keyPath).c_str(), 1);
}

// ---- the parts a definition is made of ----

void BCExternalApp::SetPath(const char* text, int which) {
  std::string path = text ? text : "";
  const size_t at = path.find("%s");
  // A "%s" in a path stands for the program files folder: with "C:\Program Files",
  // "%s\Tools\view.exe" becomes "C:\Program Files\Tools\view.exe". The first one is replaced, and
  // it stays as it is when the folder is not known.
  if (at != std::string::npos && !ByExtension(m_kind)) {
    const std::string folder = ProgramFilesFolder();
    if (!folder.empty()) path.replace(at, 2, folder);
  }
  // A null text clears the path instead of making it empty. 0 selects the client's path, any other
  // value the server's.
  ReplaceString(which == 0 ? &m_path : &m_serverPath, text ? StrDupOrNull(path.c_str()) : nullptr);
}

void BCExternalApp::SetCommandLine(const char* text, int which) {
  ReplaceString(which == 0 ? &m_commandLine : &m_serverCommandLine, StrDupOrNull(text));
}

void BCExternalApp::SetUrl(const char* text) { ReplaceString(&m_url, StrDupOrNull(text)); }

// Parses into local lists and moves them over at the end, so a bad text returns false and keeps
// the old servers and parameters. Kinds without servers return true unchanged.
bool BCExternalApp::ParseServerList(const char* text) {
  Pieces pieces(text);
  std::vector<std::string> servers;
  std::vector<BCExternalAppParam> params;
  if (m_kind == 4) {
    // A text without a bar is not taken as a list and leaves the servers as they are.
    if (pieces.All().size() < 2) return true;
    for (const std::string& piece : pieces.All()) {
      if (piece.empty()) continue;
      if (static_cast<int>(servers.size()) >= kMaxListed) return false;
      // The piece holds no bar, so it becomes a single piece again and goes through the same check
      // as the servers of the other kinds.
      Pieces one(piece.c_str());
      if (!one.Server(&servers)) return false;
    }
  } else if (HasParams(m_kind)) {
    int count = 0;
    if (!pieces.Count(&count)) return false;
    for (int i = 0; i < count; ++i)
      if (!pieces.Server(&servers)) return false;
    if (!ParseParams(pieces, &params)) return false;
  } else {
    return true;
  }
  m_servers = std::move(servers);
  m_params = std::move(params);
  return true;
}

void BCExternalApp::LoadIcons() {
  if (ByExtension(m_kind)) {
    m_icon = GetExtensionIcon(m_extension);
    m_serverIcon = nullptr;
    return;
  }
  // A path that names no program file gets no icon; the server icon exists for kind 4 alone.
  m_icon = ProgramFile(m_path).empty() ? nullptr : GetFileIcon(m_path);
  m_serverIcon = m_kind == 4 && !ProgramFile(m_serverPath).empty() ? GetFileIcon(m_serverPath) : nullptr;
}

// Kinds that go by extension compare just that. The others compare program names without folder,
// extension or case, so "C:\A\view.exe" matches "D:\B\VIEW.EXE"; kind 4 needs the server program
// to match too.
bool BCExternalApp::IsSame(const BCExternalApp& other) const {
  if (m_kind != other.m_kind) return false;
  if (ByExtension(m_kind)) return SameName(BareExtension(m_extension), BareExtension(other.m_extension));
  if (!SameName(ProgramStem(m_path), ProgramStem(other.m_path))) return false;
  return m_kind != 4 || SameName(ProgramStem(m_serverPath), ProgramStem(other.m_serverPath));
}

// Appends to the parameters already there. Each argument becomes a parameter whose single value is
// both its default and its one allowed choice.
void BCExternalApp::AddParams(const BCPtrVector* args) {
  if (!args) return;
  for (int i = 0; i < args->GetCount(); ++i) {
    const auto* arg = static_cast<const BCExternalArg*>(args->GetAt(i));
    BCExternalAppParam param;
    param.m_name = arg->m_name ? arg->m_name : "";
    param.m_canOtherChange = arg->m_flag;
    param.m_values.push_back(arg->m_value ? arg->m_value : "");
    m_params.push_back(std::move(param));
  }
}

// Gives the first value of each parameter, its default. The caller owns the returned list and the
// arguments in it; without parameters it gets null.
BCPtrVector* BCExternalApp::CopyParams() const {
  if (m_params.empty()) return nullptr;
  auto* copies = new BCPtrVector;
  for (const BCExternalAppParam& p : m_params)
    copies->Add(new BCExternalArg(p.m_name.c_str(), p.m_values.empty() ? "" : p.m_values[0].c_str(), p.m_canOtherChange));
  return copies;
}

// Returns one value for each parameter, in their order. The default holds unless the parameter may
// be changed and the first argument of that name asks for a listed value: with "fast" and "slow"
// listed, asking for "slow" gives "slow" and asking for "other" gives "fast".
std::vector<std::string> BCExternalApp::ParamValues(const BCPtrVector* requested) const {
  std::vector<std::string> values;
  for (const BCExternalAppParam& p : m_params) {
    std::string value = p.m_values.empty() ? std::string() : p.m_values[0];
    for (int i = 0; p.m_canOtherChange && requested && i < requested->GetCount(); ++i) {
      const auto* arg = static_cast<const BCExternalArg*>(requested->GetAt(i));
      if (!arg->m_name || strcasecmp(arg->m_name, p.m_name.c_str()) != 0) continue;
      const std::string asked = arg->m_value ? arg->m_value : "";
      // A parameter with no listed values accepts whatever is asked for.
      bool listed = p.m_values.empty();
      for (const std::string& v : p.m_values) listed = listed || v == asked;
      if (listed) value = asked;
      break;
    }
    values.push_back(value);
  }
  return values;
}

// Planning works out the launch from the definition, the contact and the address; carrying it out
// is a separate step that takes the plan.
bool BCExternalApp::Launch(const BCContact* contact, const char* address, int side) const {
  return CarryOutLaunch(PlanLaunch(*this, contact, address, side));
}

bool BCExternalApp::LaunchForPeer(const BCContact* contact, DWORD ip, int side) const {
  // A dotted address needs at most 15 characters and the terminator.
  char address[32];
  FormatIpAddress(ip, address, sizeof address);
  return Launch(contact, address, side);
}
