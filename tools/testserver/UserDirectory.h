#pragma once
// The server's users: their numbers, passwords, the information they keep
// about themselves and whom they have authorized. Tests fill it directly;
// the binary reads it from a file. With adoption on, a number the directory
// does not know becomes a user with the password of its first log-in.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/WinTypes.h"

namespace testserver {

// The authorization byte of a user's basic information.
constexpr BYTE AUTH_REQUIRED = 0;
constexpr BYTE AUTH_NOT_REQUIRED = 1;

struct UserDetails {
  std::string city;
  WORD country = 0;
  BYTE timeZone = 0;
  std::string state;
  WORD age = 0;
  BYTE gender = 0;
  std::string phone;
  std::string homepage;
  std::string about;
  DWORD zip = 0;
};

struct UserRecord {
  DWORD uin = 0;
  std::string password;
  std::string nick;
  std::string first;
  std::string last;
  std::string email;
  BYTE authorization = AUTH_NOT_REQUIRED;
  BYTE webAware = 0;
  BYTE publicAddress = 1;
  UserDetails details;
  DWORD randomGroup = 0;       // 0: in no random-chat group
  std::set<DWORD> authorized;  // users he has allowed to list him
};

UserRecord MakeUser(DWORD uin, const std::string& password, const std::string& nick = "", const std::string& first = "",
                    const std::string& last = "", const std::string& email = "");

enum class LoginCheck { Accepted, WrongPassword, Unknown };

class UserDirectory {
 public:
  bool adoptUnknown = true;
  DWORD nextNewUin = 200000;  // where numbers for new users start
  // With a path, every change of the users (a new or adopted one, a
  // removal, a change of his own record) is written back there: to a
  // temporary name first, then renamed, so a reader never sees half a file.
  std::string savePath;

  void Add(UserRecord user);  // replaces a user of the same number
  UserRecord* Find(DWORD uin);
  const UserRecord* Find(DWORD uin) const;
  bool Remove(DWORD uin);
  std::size_t Size() const { return m_users.size(); }

  // The log-in's password test; an unknown number is adopted when allowed.
  LoginCheck CheckLogin(DWORD uin, const std::string& password);
  // A new user: the same random number (a resent request) gets the same UIN.
  DWORD NewUser(const std::string& password, DWORD randomNumber);
  // Users whose fields match every criterion that is not empty, ignoring
  // case; all criteria empty matches nobody.
  std::vector<const UserRecord*> Search(const std::string& nick, const std::string& first, const std::string& last,
                                        const std::string& email) const;
  // Whether "owner" lets "adder" list him without asking.
  bool Allows(DWORD owner, DWORD adder) const;

  // Lines "user<TAB>uin<TAB>password[<TAB>nick<TAB>first<TAB>last<TAB>e-mail
  // <TAB>authorization]"; empty lines and lines starting with # are skipped.
  // False with the line's number in the error when a line is malformed.
  bool LoadFile(const std::string& path, std::string* error);
  // Writes every user as a line LoadFile reads; false when it could not.
  bool SaveFile(const std::string& path) const;
  // A user changed: saved when there is a path.
  void Changed() const;
  bool ParseLine(const std::vector<std::string>& fields);

 private:
  std::map<DWORD, UserRecord> m_users;
  std::map<DWORD, DWORD> m_newByRandom;
};

// A whole decimal number of at most 32 bits.
bool ParseDecimal(const std::string& text, DWORD& out);
// Splits a line at tabs.
std::vector<std::string> SplitTabs(const std::string& line);
// The lines of a text file, each handed to the parser; false with "path:line"
// in the error at the first line the parser refuses.
bool ReadTabFile(const std::string& path, const std::function<bool(const std::vector<std::string>&)>& parse,
                 std::string* error);

}  // namespace testserver
