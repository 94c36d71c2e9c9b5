#pragma once
// External-application definitions (the owner's list of programs that can be
// started on both ends of a direct connection) and the arguments of an
// external-application request. Kept in the registry one key per definition.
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
  // given ones without regard to case (a missing text equals an empty one).
  BCExternalApp* FindMatch(int kind, const char* name, const char* extension, const char* path) const;
  int HighestNumber() const;
  // Replaces the key and everything below it by the list's definitions.
  int Save(const char* keyPath) const;
};

// Appends every definition below the key (which ends in a backslash).
void LoadExternalApps(BCExternalAppList* list, const char* keyPath);
