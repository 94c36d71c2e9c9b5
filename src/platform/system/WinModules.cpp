/*
 * Answers library loads from a fixed table of modules instead of the file system. LoadLibrary
 * finds an entry by file name and hands out its address as the handle; GetProcAddress and
 * FreeLibrary accept that handle only while its load count is above zero. Entry points come from
 * the test overrides first, then from the socket library's export list. One mutex guards the
 * table, and the helpers that search it expect it to be held.
 */
#include "platform/system/WinModules.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

#include "platform/kernel/WinError.h"
#include "platform/sockets/WinSock.h"

namespace {

// One table entry. A null override differs from a missing one: it hides the built-in entry point.
struct Module {
  std::string fileName;  // lower case
  std::map<std::string, FARPROC> overrides;  // null value: removed
  bool loadable = true;
  int loads = 0;
};

struct Table {
  std::mutex mu;
  std::map<std::string, Module> modules;
};

std::string Lower(std::string s) {
  // The unsigned char parameter matters, as tolower is undefined for negative values.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// "C:\Zel\WSock32.DLL" and "wsock32.dll" both give "wsock32.dll". A null path gives an empty name,
// which matches no module.
std::string FileNameOf(const char* path) {
  std::string p = path ? path : "";
  size_t cut = p.find_last_of("\\/");
  return Lower(cut == std::string::npos ? p : p.substr(cut + 1));
}

void AddBuiltIns(Table& t) {
  for (const char* name : {"wsock32.dll", "zelwsock32.dll"}) t.modules[name] = Module{name, {}, true, 0};
}

Table& ModuleTable() {
  static Table* table = [] {
    auto* t = new Table;
    AddBuiltIns(*t);
    return t;
  }();
  return *table;
}

// Handles are the address of the table entry; entries are never erased.
Module* FromHandle(HMODULE h) {
  // Compares addresses without following the handle, so an arbitrary value yields null instead of
  // a bad read.
  for (auto& [name, m] : ModuleTable().modules)
    if (reinterpret_cast<HMODULE>(&m) == h) return &m;
  return nullptr;
}

// Both modules share one export list, and names are matched with case.
FARPROC BuiltIn(const Module&, const std::string& name) {
  int count = 0;
  const platform::wsock::Export* exports = platform::wsock::Exports(&count);
  for (int i = 0; i < count; ++i)
    if (name == exports[i].name) return reinterpret_cast<FARPROC>(exports[i].function);
  return nullptr;
}

}  // namespace

HMODULE LoadLibrary(LPCSTR path) {
  std::lock_guard<std::mutex> lock(ModuleTable().mu);
  auto it = ModuleTable().modules.find(FileNameOf(path));
  // A module switched off by a test fails new loads, while handles already given out keep working.
  if (it == ModuleTable().modules.end() || !it->second.loadable) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  ++it->second.loads;
  return reinterpret_cast<HMODULE>(&it->second);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  std::lock_guard<std::mutex> lock(ModuleTable().mu);
  Module* m = FromHandle(module);
  if (!m || m->loads == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  FARPROC f = nullptr;
  if (name) {
    auto o = m->overrides.find(name);
    // An override found with a null function ends the search, so the name counts as not exported.
    f = o != m->overrides.end() ? o->second : BuiltIn(*m, name);
  }
  if (!f) SetLastError(ERROR_PROC_NOT_FOUND);
  return f;
}

BOOL FreeLibrary(HMODULE module) {
  std::lock_guard<std::mutex> lock(ModuleTable().mu);
  Module* m = FromHandle(module);
  if (!m || m->loads == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  --m->loads;
  return TRUE;
}

namespace platform {

void SetModuleLoadable(LPCSTR fileName, bool loadable) {
  std::lock_guard<std::mutex> lock(ModuleTable().mu);
  auto it = ModuleTable().modules.find(FileNameOf(fileName));
  if (it != ModuleTable().modules.end()) it->second.loadable = loadable;
}

void OverrideProcAddress(LPCSTR fileName, LPCSTR name, FARPROC function) {
  std::lock_guard<std::mutex> lock(ModuleTable().mu);
  auto it = ModuleTable().modules.find(FileNameOf(fileName));
  if (it != ModuleTable().modules.end() && name) it->second.overrides[name] = function;
}

// Restores overrides and loadability but leaves load counts alone, so handles still held stay
// valid.
void ResetModules() {
  std::lock_guard<std::mutex> lock(ModuleTable().mu);
  for (auto& [name, m] : ModuleTable().modules) {
    m.overrides.clear();
    m.loadable = true;
  }
}

int ModuleLoadCount(LPCSTR fileName) {
  std::lock_guard<std::mutex> lock(ModuleTable().mu);
  auto it = ModuleTable().modules.find(FileNameOf(fileName));
  return it == ModuleTable().modules.end() ? 0 : it->second.loads;
}

}  // namespace platform
