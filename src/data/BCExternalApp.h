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
#include <vector>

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

class BCContact;

// A parameter of a kind 6 or 8 definition: its values, the first the
// default, and whether the other side may choose another.
struct BCExternalAppParam {
  std::string m_name;
  int m_canOtherChange = 0;
  std::vector<std::string> m_values;
  bool operator==(const BCExternalAppParam&) const = default;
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

  // A broken key (another "Type", a required value or parameter missing, a
  // text over its buffer, counts beyond kMaxListed) loads nothing: 0.
  int Load(const char* keyPath, const char* name);
  int Save(const char* keyPath) const;
  void Clear();

  // which: 0 the client side, 1 the server side. A path's first "%s" is the
  // program folder (ProgramFilesFolder) for kinds other than 1 and 6.
  void SetPath(const char* text, int which);
  void SetCommandLine(const char* text, int which);
  void SetUrl(const char* text);
  // The server list and parameters of a server-sent definition, "|"
  // separated. False, with the lists as they were, for a text that breaks
  // the layout, names a server that is not one address or goes beyond
  // kMaxListed or the registry's text sizes.
  bool ParseServerList(const char* text);
  void LoadIcons();
  bool IsSame(const BCExternalApp& other) const;
  // Appends a one-valued parameter per argument (BCExternalArg).
  void AddParams(const BCPtrVector* args);
  // A new array of BCExternalArg, one per parameter with its default (the
  // caller deletes it), or null without parameters.
  BCPtrVector* CopyParams() const;
  // The values of the parameters for a request's arguments: a parameter
  // the other side may not change keeps its default; one it may change
  // takes the argument of its name when that is one of its values or it
  // lists none. The request's other arguments are dropped.
  std::vector<std::string> ParamValues(const BCPtrVector* requested) const;

  // Starts this side of the program (BCExternalLaunch.h): side 1 the client
  // role, 0 the other. True when it started.
  bool Launch(const BCContact* contact, const char* address, int side) const;
  bool LaunchForPeer(const BCContact* contact, DWORD ip, int side) const;

  // What would start: the paths and command lines of both ends, as the
  // owner is shown them and confirms them.
  std::string LaunchText() const;
  bool IsConfirmed() const;
  void Confirm();
  // The definition's programs are present (their icons could be loaded):
  // kind 4 both, the others the client's.
  bool IsAvailable() const { return m_icon != nullptr && (m_kind != 4 || m_serverIcon != nullptr); }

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
  HICON m_serverIcon = nullptr;
  std::vector<std::string> m_servers;
  std::vector<BCExternalAppParam> m_params;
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
  // The first definition IsSame as the given one.
  BCExternalApp* FindEqual(const BCExternalApp* app) const;
  // The definition of that kind for the same program: kinds 1 and 6 by
  // extension, the others by the program's file name (no folder, no
  // extension) and for kind 4 the server program's too, without regard to
  // case; the owner's own before one the server supplied. Empty names
  // match nothing.
  BCExternalApp* FindMatch(int kind, const char* path, const char* serverPath, const char* extension) const;
  int HighestNumber() const;
  // Replaces the key and everything below it by the list's definitions.
  int Save(const char* keyPath) const;
};

// The most servers, parameters and values of one a definition keeps.
constexpr int kMaxListed = 64;

// The subkey that keeps the definitions the server supplied.
extern const char kServerSuppliedKey[];

// Appends every definition below the key (which ends in a backslash), and
// those the server supplied, marked so, from below its subkey.
void LoadExternalApps(BCExternalAppList* list, const char* keyPath);
