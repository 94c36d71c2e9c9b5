/*
 * Keeps the test server's users in a map ordered by number and moves them to and from a
 * tab-separated text file. Loading runs from ReadTabFile through SplitTabs and ParseLine to Add;
 * SaveFile writes the same columns back. Log-ins and registrations may add users as they go, and
 * these changes, like removals, end in Changed, which rewrites the whole file when savePath is
 * set.
 */
#include "testserver/UserDirectory.h"

#include <cstdio>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

namespace testserver {
namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  // The sizes are compared first so that std::equal cannot read past the end of b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values, which a plain char may hold, hence the
           // casts.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool Matches(const std::string& criterion, const std::string& field) {
  return criterion.empty() || SameIgnoringCase(criterion, field);
}

}  // namespace

bool ParseDecimal(const std::string& text, DWORD& out) {
  // strtoull would accept leading blanks and a sign, so the first character must be a digit. Ten
  // digits are enough for 4294967295.
  if (text.empty() || text.size() > 10 || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  // Trailing characters ("12x") and ten-digit values above 32 bits ("4294967296") fail here, with
  // out left untouched.
  if (*end != 0 || v > 0xFFFFFFFFull) return false;
  out = static_cast<DWORD>(v);
  return true;
}

UserRecord MakeUser(DWORD uin, const std::string& password, const std::string& nick, const std::string& first,
                    const std::string& last, const std::string& email) {
  UserRecord u;
  u.uin = uin;
  u.password = password;
  u.nick = nick;
  u.first = first;
  u.last = last;
  u.email = email;
  return u;
}

// Does not save by itself: CheckLogin and NewUser call Changed afterwards, while loading a file
// adds its lines without writing.
void UserDirectory::Add(UserRecord user) {
  const DWORD uin = user.uin;
  m_users[uin] = std::move(user);
}

UserRecord* UserDirectory::Find(DWORD uin) {
  auto it = m_users.find(uin);
  return it == m_users.end() ? nullptr : &it->second;
}

const UserRecord* UserDirectory::Find(DWORD uin) const {
  auto it = m_users.find(uin);
  return it == m_users.end() ? nullptr : &it->second;
}

bool UserDirectory::Remove(DWORD uin) {
  if (m_users.erase(uin) == 0) return false;
  Changed();
  return true;
}

LoginCheck UserDirectory::CheckLogin(DWORD uin, const std::string& password) {
  if (const UserRecord* user = Find(uin))
    return user->password == password ? LoginCheck::Accepted : LoginCheck::WrongPassword;
  // Number 0 is never adopted, even when unknown numbers are.
  if (!adoptUnknown || uin == 0) return LoginCheck::Unknown;
  UserRecord adopted;
  adopted.uin = uin;
  adopted.password = password;
  Add(std::move(adopted));
  Changed();
  return LoginCheck::Accepted;
}

DWORD UserDirectory::NewUser(const std::string& password, DWORD randomNumber) {
  auto known = m_newByRandom.find(randomNumber);
  // A remembered number counts only while its user still exists; after a removal the same random
  // number gets a fresh one.
  if (known != m_newByRandom.end() && Find(known->second)) return known->second;
  while (Find(nextNewUin) || nextNewUin == 0) ++nextNewUin;
  UserRecord user;
  // With 200000 and 200001 taken, the loop stops at 200002 and the next search starts at 200003.
  // Zero is skipped if the counter wraps.
  user.uin = nextNewUin++;
  user.password = password;
  m_newByRandom[randomNumber] = user.uin;
  const DWORD uin = user.uin;
  Add(std::move(user));
  Changed();
  return uin;
}

// The pointers lead into m_users, in ascending order of number, and hold until the user they point
// to is removed.
std::vector<const UserRecord*> UserDirectory::Search(const std::string& nick, const std::string& first,
                                                     const std::string& last, const std::string& email) const {
  std::vector<const UserRecord*> out;
  if (nick.empty() && first.empty() && last.empty() && email.empty()) return out;
  for (const auto& [uin, user] : m_users)
    if (Matches(nick, user.nick) && Matches(first, user.first) && Matches(last, user.last) &&
        Matches(email, user.email))
      out.push_back(&user);
  return out;
}

bool UserDirectory::Allows(DWORD owner, DWORD adder) const {
  const UserRecord* user = Find(owner);
  // An unknown owner allows everyone, and so does any authorization value other than
  // AUTH_REQUIRED.
  return !user || user->authorization != AUTH_REQUIRED || user->authorized.count(adder) != 0;
}

bool UserDirectory::ParseLine(const std::vector<std::string>& f) {
  if (f.size() < 3 || f[0] != "user") return false;
  UserRecord user;
  if (!ParseDecimal(f[1], user.uin) || user.uin == 0) return false;
  user.password = f[2];
  std::string* texts[] = {&user.nick, &user.first, &user.last, &user.email};
  // Missing trailing fields stay empty: five fields set nick and first only.
  for (std::size_t i = 0; i < 4 && 3 + i < f.size(); ++i) *texts[i] = f[3 + i];
  if (f.size() > 7) {
    DWORD auth = 0;
    if (!ParseDecimal(f[7], auth) || auth > 3) return false;
    user.authorization = static_cast<BYTE>(auth);
  }
  // Reached only after every check, so a refused line adds nothing.
  Add(std::move(user));
  return true;
}

// Users from lines before a refused one stay in the directory.
bool UserDirectory::LoadFile(const std::string& path, std::string* error) {
  return ReadTabFile(
      path, [this](const std::vector<std::string>& f) { return ParseLine(f); }, error);
}

bool UserDirectory::SaveFile(const std::string& path) const {
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    for (const auto& [uin, u] : m_users) {
      // The column order must match the indexes ParseLine reads, f[0] to f[7].
      out << "user\t" << uin << '\t' << u.password << '\t' << u.nick << '\t' << u.first << '\t' << u.last << '\t'
          << u.email << '\t' << static_cast<unsigned>(u.authorization) << '\n';
    }
    // On failure the file at path keeps its former content. The block's end closes the stream
    // before the rename.
    if (!out.flush()) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

void UserDirectory::Changed() const {
  // A failed write is only reported; the change stays in memory.
  if (!savePath.empty() && !SaveFile(savePath)) std::fprintf(stderr, "zel-testserver: %s not written\n", savePath.c_str());
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    // Empty fields are kept, so positions hold: "user", "7", "" and "Bob" come out of a line with
    // an empty password.
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

bool ReadTabFile(const std::string& path, const std::function<bool(const std::vector<std::string>&)>& parse,
                 std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = path + ": cannot be read";
    return false;
  }
  std::string line;
  // Skipped lines count too, so the number in the error is the line's place in the file.
  for (int number = 1; std::getline(in, line); ++number) {
    // getline leaves the carriage return of a CRLF line, which would otherwise end up in the last
    // field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (!parse(SplitTabs(line))) {
      if (error) *error = path + ":" + std::to_string(number) + ": not understood";
      return false;
    }
  }
  return true;
}

}  // namespace testserver
