/*
 * Turns a list of run values into desktop entry files and clears away the entries whose value is
 * gone. SyncAutostart drives it: each command is split into words, the first word decides which
 * file name is used, EntryText builds the content through AutostartExec, and WriteEntry puts it on
 * disk. A second pass over the folder then deletes marked files that the first pass did not ask
 * for. Nothing is remembered between calls; the marker line inside a file tells a later call that
 * it may replace or delete it.
 */
#include "platform/system/RegistryAutostart.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/system/WinFiles.h"

namespace platform {

const char* const kRunKeyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

namespace {

constexpr const char* kMarker = "X-Zel-Run-Value=";
constexpr const char* kOwnEntry = "zel.desktop";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "zel", "ZEL.exe", ".../zel": the program's own file name.
bool IsOwnProgram(const std::string& path) {
  // With no separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is the
  // name. "ZEL.exe" is lowered to 7 characters, cut to 3 and matches.
  std::string name = path.substr(path.find_last_of("/\\") + 1);
  for (char& c : name) c = Lower(c);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  return name == "zel";
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  // Folders usually pass the X_OK test too, hence the check for a regular file.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string HostProgram(const std::string& program) {
  const std::string host = HostPath(program.c_str());
  if (IsExecutableFile(host) || !IsOwnProgram(host)) return host;
  const std::string running = RunningProgram();
  return running.empty() ? host : running;
}

// A value of a desktop entry on one line: control characters become blanks.
std::string OneLine(const std::string& text) {
  std::string line;
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would count as negative and be
  // blanked.
  for (char c : text) line += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  return line;
}

// A value named "My App 2" gives "zel-run-my-app-2.desktop". The "zel" start and ".desktop" end
// must stay in step with the filter in SyncAutostart's folder pass.
std::string EntryFileName(const RunValue& value, bool own) {
  if (own) return kOwnEntry;
  std::string name = "zel-run-";
  for (char c : value.name) {
    c = Lower(c);
    name += (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '-';
  }
  return name + ".desktop";
}

std::string EntryText(const RunValue& value) {
  std::string text = "[Desktop Entry]\nType=Application\n";
  text += "Name=" + OneLine(value.name) + "\n";
  text += "Exec=" + AutostartExec(value.command) + "\n";
  text += "X-GNOME-Autostart-enabled=true\n";
  // IsOurEntry looks for the marker right after a line break, so this line cannot become the first
  // of the file.
  text += std::string(kMarker) + OneLine(value.name) + "\n";
  return text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Whether the file is an entry written here (regular, small, marked).
bool IsOurEntry(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 64 * 1024) return false;
  const std::string text = ReadFile(path);
  return text.find(std::string("\n") + kMarker) != std::string::npos;
}

void WriteEntry(const std::string& path, const std::string& text) {
  // A missing file reads as empty text, which differs from any entry, so it is written; an
  // unchanged entry is left untouched.
  if (ReadFile(path) == text) return;
  const std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) return;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) std::remove(temp.c_str());
}

}  // namespace

// A quote sets inWord even when nothing follows it, so "" yields an empty word instead of
// vanishing. An unclosed quote runs to the end of the command.
std::vector<std::string> SplitRunCommand(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : command) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// Two layers of escaping, in this order: the argument C:\a b first becomes "C:\\a b" in quotes,
// then each backslash is doubled again, giving "C:\\\\a b". A lone 100% becomes 100%% and needs no
// quotes.
std::string QuoteExecArgument(const std::string& argument) {
  static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
  bool quote = argument.empty() || argument.find_first_of(reserved) != std::string::npos;
  std::string out;
  for (char c : argument) {
    if (c == '%') {
      out += "%%";
      continue;
    }
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
  }
  if (quote) out = '"' + out + '"';
  // The Exec value is a string: its backslashes are written doubled.
  std::string escaped;
  for (char c : out) {
    if (c == '\\') escaped += '\\';
    escaped += c == '\n' ? ' ' : c;
  }
  return escaped;
}

std::string AutostartExec(const std::string& command) {
  std::vector<std::string> words = SplitRunCommand(command);
  if (words.empty()) return std::string();
  words[0] = HostProgram(words[0]);
  std::string exec;
  for (const std::string& word : words) {
    if (!exec.empty()) exec += ' ';
    exec += QuoteExecArgument(word);
  }
  return exec;
}

void SyncAutostart(const std::vector<RunValue>& values) {
  const std::string folder = CurrentFileRoots().autostart;
  if (folder.empty()) return;
  std::set<std::string> wanted;
  bool ownTaken = false;
  for (const RunValue& value : values) {
    const std::vector<std::string> words = SplitRunCommand(value.command);
    if (words.empty()) continue;
    // Just the first value that starts this program gets the plain name; later ones fall back to
    // names built from the value.
    const bool own = !ownTaken && IsOwnProgram(HostPath(words[0].c_str()));
    ownTaken = ownTaken || own;
    const std::string path = folder + "/" + EntryFileName(value, own);
    // An entry of the user's own under that name is never replaced.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !IsOurEntry(path)) continue;
    if (wanted.empty()) {
      struct stat dir;
      if (::stat(folder.c_str(), &dir) != 0 && !EnsurePrivateDir(folder)) return;
    }
    // Recorded before writing, so a failed write does not let the pass below delete the entry
    // already there.
    wanted.insert(path);
    WriteEntry(path, EntryText(value));
  }
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // The length test comes first because size() - 8 would wrap for shorter names.
    if (name.rfind("zel", 0) != 0 || name.size() < 8 || name.compare(name.size() - 8, 8, ".desktop") != 0) continue;
    const std::string path = folder + "/" + name;
    if (!wanted.count(path) && IsOurEntry(path)) ::unlink(path.c_str());
  }
  ::closedir(dir);
}

}  // namespace platform
