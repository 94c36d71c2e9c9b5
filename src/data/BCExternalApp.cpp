#include "data/BCExternalApp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <iterator>
#include <vector>

#include "data/BCRecordText.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "platform/system/WinRegistry.h"

namespace {

struct KindName {
  int kind;
  const char* type;
};
const KindName kKinds[] = {{1, "Extension"},       {2, "Command"},         {3, "File"},
                           {4, "ClientServer"},    {6, "ServerExtension"}, {8, "ServerCommand"}};

const char* TypeOfKind(int kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return k.type;
  return nullptr;
}

int KindOfType(const char* type) {
  for (const auto& k : kKinds)
    if (std::strcmp(k.type, type) == 0) return k.kind;
  return -1;
}

// The values each kind keeps, in the registry's names.
struct KindValue {
  const char* name;
  char* BCExternalApp::*field;
  bool required;
};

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

}  // namespace

BCExternalArg::BCExternalArg(const char* name, const char* value, int flag)
    : m_name(StrDupOrNull(name)), m_value(StrDupOrNull(value)), m_flag(flag) {}

BCExternalArg::BCExternalArg(const BCExternalArg& other)
    : BCExternalArg(other.m_name, other.m_value, other.m_flag) {}

BCExternalArg::~BCExternalArg() {
  free(m_name);
  free(m_value);
}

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
      m_description(StrDupOrNull(description)) {}

BCExternalApp::BCExternalApp(const BCExternalApp& o)
    : BCExternalApp(o.m_kind, o.m_name, o.m_commandLine, o.m_serverCommandLine, o.m_extension,
                    o.m_path, o.m_serverPath, o.m_description, o.m_version) {
  m_url = StrDupOrNull(o.m_url);
  m_fromServer = o.m_fromServer;
  m_confirmed = StrDupOrNull(o.m_confirmed);
}

BCExternalApp::~BCExternalApp() { FreeTexts(); }

void BCExternalApp::FreeTexts() {
  for (char** slot : {&m_name, &m_commandLine, &m_serverCommandLine, &m_extension, &m_path,
                      &m_serverPath, &m_description, &m_url, &m_confirmed})
    ReplaceString(slot, nullptr);
}

void BCExternalApp::Clear() {
  FreeTexts();
  m_kind = 10;
  m_version = -1;
  m_icon = nullptr;
  m_fromServer = 0;
}

std::string BCExternalApp::LaunchText() const {
  std::string text;
  const char* const parts[] = {m_path, m_commandLine, m_serverPath, m_serverCommandLine};
  for (size_t i = 0; i < std::size(parts); ++i) {
    if (i > 0) text += '\n';
    text += parts[i] ? parts[i] : "";
  }
  return text;
}

bool BCExternalApp::IsConfirmed() const { return m_confirmed != nullptr && LaunchText() == m_confirmed; }

void BCExternalApp::Confirm() { ReplaceString(&m_confirmed, StrDupOrNull(LaunchText().c_str())); }

int BCExternalApp::Load(const char* keyPath, const char* name) {
  BCRegKey key;
  if (!key.OpenJoined(HKEY_CURRENT_USER, keyPath, name)) return 0;
  char buffer[260];
  int ok = key.ReadString("Type", buffer, sizeof buffer);
  int kind = ok ? KindOfType(buffer) : -1;
  if (kind < 0) ok = 0;
  if (ok) {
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
    char confirmed[4 * sizeof buffer];
    if (key.ReadString("Confirmed", confirmed, sizeof confirmed)) ReplaceString(&m_confirmed, StrDupOrNull(confirmed));
    DWORD version;
    m_version = key.ReadDword("Version", &version) ? static_cast<int>(version) : -1;
  }
  key.Close();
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
  if (m_url != nullptr && *m_url != '\0') key.WriteString("URL", m_url);
  if (m_confirmed != nullptr) key.WriteString("Confirmed", m_confirmed);
  if (m_version != -1) key.WriteDword("Version", static_cast<DWORD>(m_version));
  key.Close();
  return 1;
}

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

namespace {

bool SameText(const char* a, const char* b) { return strcasecmp(a ? a : "", b ? b : "") == 0; }

}  // namespace

BCExternalApp* BCExternalAppList::FindMatch(int kind, const char* name, const char* extension,
                                            const char* path) const {
  BCExternalApp* supplied = nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    BCExternalApp* app = GetApp(i);
    if (app->m_kind != kind || !SameText(app->m_name, name) || !SameText(app->m_extension, extension) ||
        !SameText(app->m_path, path))
      continue;
    if (!app->m_fromServer) return app;
    if (!supplied) supplied = app;
  }
  return supplied;
}

int BCExternalAppList::HighestNumber() const {
  int highest = 0;
  for (int i = 0; i < GetCount(); ++i)
    if (GetApp(i)->m_version > highest) highest = GetApp(i)->m_version;
  return highest;
}

const char kServerSuppliedKey[] = "Server Supplied";

namespace {

std::string SuppliedPath(const char* keyPath) { return std::string(keyPath) + kServerSuppliedKey + "\\"; }

void LoadBelow(BCExternalAppList* list, const char* keyPath, int fromServer) {
  HKEY key;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  char name[260];
  for (DWORD i = 0;; ++i) {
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
  RegDeleteKeyTree(HKEY_CURRENT_USER, keyPath);
  const std::string supplied = SuppliedPath(keyPath);
  int result = ERROR_SUCCESS;
  for (int i = 0; i < GetCount(); ++i) {
    const BCExternalApp* app = GetApp(i);
    if (!app->Save(app->m_fromServer ? supplied.c_str() : keyPath)) result = ERROR_CANTWRITE;
  }
  return result;
}

void LoadExternalApps(BCExternalAppList* list, const char* keyPath) {
  LoadBelow(list, keyPath, 0);
  LoadBelow(list, SuppliedPath(keyPath).c_str(), 1);
}
