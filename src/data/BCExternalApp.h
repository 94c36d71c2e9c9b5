#pragma once
// External-application definitions (the owner's list of programs that can be
// started on both ends of a direct connection) and the arguments of an
// external-application request. Kept in the registry one key per definition;
// those the server supplied are kept apart, below the key "Server Supplied".
//
// A peer's request starts a definition only once the owner has confirmed it
// with the command lines shown; the confirmation holds for exactly what was
// shown, so a changed definition asks again.
#include <string>

#include "data/BCPtrVector.h"
#include "data/BCStream.h"
#include "platform/kernel/WinTypes.h"

class BCExternalArg {
 public:
  BCExternalArg() = default;
  BCExternalArg(const char* name, const char* value, int flag);
  BCExternalArg(const BCExternalArg& other);
  BCExternalArg& operator=(const BCExternalArg&) = delete;
  ~BCExternalArg();

  void Serialize(BCStream* stream, DWORD tag);

  char* m_name = nullptr;
  char* m_value = nullptr;
  int m_flag = 0;
};

class BCExternalApp {
 public:
  explicit BCExternalApp(int kind = 10);
  BCExternalApp(int kind, const char* name, const char* commandLine, const char* serverCommandLine,
                const char* extension, const char* path, const char* serverPath,
                const char* description, int version);
  BCExternalApp(const BCExternalApp& other);
  BCExternalApp& operator=(const BCExternalApp&) = delete;
  virtual ~BCExternalApp();

  int Load(const char* keyPath, const char* name);
  int Save(const char* keyPath) const;
  void Clear();

  // What would start: the paths and command lines of both ends, as the
  // owner is shown them and confirms them.
  std::string LaunchText() const;
  bool IsConfirmed() const;
  void Confirm();
  // The definition's program is present (its icon could be loaded).
  bool IsAvailable() const { return m_icon != nullptr; }

  int m_kind;
  int m_version = -1;
  char* m_name = nullptr;
  char* m_commandLine = nullptr;
  char* m_serverCommandLine = nullptr;
  char* m_extension = nullptr;
  char* m_path = nullptr;
  char* m_serverPath = nullptr;
  char* m_description = nullptr;
  char* m_url = nullptr;
  HICON m_icon = nullptr;
  // The server supplied the definition (it never was the owner's).
  int m_fromServer = 0;
  // The launch text the owner confirmed, or none.
  char* m_confirmed = nullptr;

 private:
  void FreeTexts();
};

class BCExternalAppList : public BCPtrVector {
 public:
  BCExternalAppList() = default;
  virtual ~BCExternalAppList() = default;

  BCExternalApp* GetApp(int i) const { return static_cast<BCExternalApp*>(GetAt(i)); }
  BCExternalApp* FindByNumber(int number) const;
  BCExternalApp* FindByKindName(int kind, const char* name) const;
  // The definition of that kind whose name, extension and path equal the
  // given ones without regard to case (a missing text equals an empty one):
  // the owner's own before one the server supplied.
  BCExternalApp* FindMatch(int kind, const char* name, const char* extension, const char* path) const;
  int HighestNumber() const;
  // Replaces the key and everything below it by the list's definitions.
  int Save(const char* keyPath) const;
};

// The subkey that keeps the definitions the server supplied.
extern const char kServerSuppliedKey[];

// Appends every definition below the key (which ends in a backslash), and
// those the server supplied, marked so, from below its subkey.
void LoadExternalApps(BCExternalAppList* list, const char* keyPath);
