/*
 * Turns an external-application definition or request into a launch plan and carries that plan
 * out. PlanLaunch and PlanExternalProgram check the program, extension or server address and fill
 * the template through ExpandTemplate; they only describe the temporary file, so planning writes
 * nothing. CarryOutLaunch passes a plan marked ok to the current runner, by default RunLaunchPlan,
 * which writes the file first and then takes the steps in order. A plan whose ok is still false
 * stands for a refused launch. The runner pointer and the once-only sweep of old temporary files
 * are state shared by the whole process.
 */
#include "data/BCExternalLaunch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "data/BCContact.h"
#include "data/BCExternalApp.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "platform/kernel/WinClock.h"
#include "platform/res/WinResourceLoad.h"
#include "platform/shell/ShellAssoc.h"
#include "platform/shell/ShellOpen.h"
#include "platform/shell/WinShell.h"
#include "platform/system/WinFiles.h"

namespace {

const char kAppPathsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZEL.exe";
constexpr std::size_t kMaxExtension = 16;
constexpr std::size_t kMaxServerText = 255;

std::string Text(const char* s) { return s ? s : ""; }

// Drops bytes below 0x20 and 0x7f, so tabs and line breaks go too. The cast keeps bytes from 0x80
// up, which a signed char would make negative and lose.
std::string WithoutControls(std::string_view value) {
  std::string clean;
  for (char c : value)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) clean += c;
  return clean;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The value of the placeholder "%c", or false when "%c" is none.
bool PlaceholderValue(char c, const BCContact* contact, const char* address, const std::vector<std::string>* args,
                      BCExpandKind kind, std::string* value) {
  switch (c) {
    case 'e': *value = Text(contact ? contact->m_email : nullptr); return true;
    case 'f': *value = Text(contact ? contact->m_firstName : nullptr); return true;
    case 'l': *value = Text(contact ? contact->m_lastName : nullptr); return true;
    case 'h': *value = Text(contact ? contact->m_nick : nullptr); return true;
    case 'i': *value = Text(address); return true;
    case 'u':
      // Outside a command line "%u" is no placeholder and stays in the text as written.
      if (kind != BCExpandKind::CommandLine) return false;
      *value = contact ? std::to_string(contact->m_number) : std::string();
      return true;
    default: break;
  }
  // Values count from '1': with two values "%1" and "%2" are replaced, while "%3" (index 2) and
  // "%0" (index -1) return false and stay literal.
  if (kind == BCExpandKind::CommandLine || !args) return false;
  const int index = static_cast<unsigned char>(c) - '1';
  if (index < 0 || index >= static_cast<int>(args->size())) return false;
  *value = (*args)[static_cast<std::size_t>(index)];
  return true;
}

// Prepares a value for the readable text only; the argument list gets it without this quoting.
// Inner quotes are dropped, and a value with a blank is wrapped unless the template already has a
// quote open there.
std::string Quoted(const std::string& value, bool inQuote) {
  std::string shown;
  for (char c : value)
    if (c != '"') shown += c;
  if (!inQuote && shown.find_first_of(" \t") != std::string::npos) return "\"" + shown + "\"";
  return shown;
}

std::size_t LimitOf(BCExpandKind kind) {
  switch (kind) {
    case BCExpandKind::CommandLine: return kCommandLineLimit;
    case BCExpandKind::ServerCommand: return kServerCommandLimit;
    default: return std::string::npos;
  }
}

// The folder without its trailing slash, except for the root: "/opt/x/zel" gives "/opt/x", "/zel"
// gives "/", and a bare "zel" gives an empty string.
std::string FolderOf(const std::string& hostPath) {
  std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

BCLaunchStep RunStep(const std::string& program, const std::vector<std::string>& args, bool inFolder) {
  BCLaunchStep step;
  step.program = program;
  step.args = args;
  if (inFolder) step.folder = FolderOf(program);
  return step;
}

// Runs the program, with the expanded command line when asked.
BCLaunchPlan RunPlan(const char* path, const char* commandLine, const BCContact* contact, const char* address,
                     bool withCommandLine) {
  BCLaunchPlan plan;
  std::string program = ProgramFile(path);
  if (program.empty()) return plan;
  std::vector<std::string> args;
  if (withCommandLine) {
    BCExpansion e = ExpandTemplate(commandLine, contact, address, nullptr, BCExpandKind::CommandLine);
    if (!e.fits) return plan;
    args = std::move(e.args);
  }
  plan.steps.push_back(RunStep(program, args, true));
  plan.ok = true;
  return plan;
}

// Only records the extension and content; RunLaunchPlan creates the file. False when
// PlainExtension refuses the extension, and the caller must then return the plan without setting
// ok.
bool SetTemp(BCLaunchPlan* plan, const char* extension, std::string content) {
  plan->tempExtension = PlainExtension(extension);
  if (plan->tempExtension.empty()) return false;
  plan->writesTemp = true;
  plan->tempContent = std::move(content);
  return true;
}

// The file's name is unknown until RunLaunchPlan has written it, so tempArgument marks the place
// where it goes.
BCLaunchStep OpenTempStep() {
  BCLaunchStep step;
  step.open = true;
  step.tempArgument = true;
  return step;
}

std::string FormatText(const char* format, const BCContact* contact, const char* address,
                       const std::vector<std::string>* args) {
  return ExpandTemplate(format, contact, address, args, BCExpandKind::Format).text;
}

BCLaunchRunner g_runner = &RunLaunchPlan;

// A relative path is put below the current folder; the result is empty when that folder can't be
// read.
std::string Absolute(const std::string& hostPath) {
  if (!hostPath.empty() && hostPath[0] == '/') return hostPath;
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + hostPath : std::string();
}

// lstat makes a symbolic link to a folder fail the directory test. Mode 0700 passes; 0750 fails,
// since no group or other bit may be set.
bool IsPrivateFolder(const std::string& folder) {
  struct stat st {};
  return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

bool IsHostChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_'; }

// The length test comes before strtol and keeps the number small. 65535 passes, 65536 and 0 don't.
bool IsPort(std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  const long port = std::strtol(std::string(text).c_str(), nullptr, 10);
  return port >= 1 && port <= 65535;
}

// Callers use the icon as a sign of presence, null or not, so one stock picture serves for all.
HICON PresentPicture() { return LoadIcon(nullptr, IDI_APPLICATION); }

}  // namespace

// Builds the readable text and, except for Format, the argument list side by side. With first name
// "Ann Bo" and last name "Li", the template -n %f "%l x" gives the arguments -n, Ann Bo and Li x,
// and the text -n "Ann Bo" "Li x". A null pattern gives an empty result.
BCExpansion ExpandTemplate(const char* pattern, const BCContact* contact, const char* address,
                           const std::vector<std::string>* args, BCExpandKind kind) {
  BCExpansion out;
  if (!pattern) return out;
  const bool run = kind != BCExpandKind::Format;
  // haveArg is kept apart from arg being empty, so that "" in a template still yields an empty
  // argument.
  bool inQuote = false, haveArg = false;
  std::string arg;
  auto endArg = [&] {
    if (haveArg) out.args.push_back(arg);
    arg.clear();
    haveArg = false;
  };
  for (std::size_t i = 0; pattern[i] != '\0'; ++i) {
    const char c = pattern[i];
    std::string value;
    // When the character after "%" is no placeholder, the "%" is copied like other text and that
    // character is looked at in the next round.
    if (c == '%' && pattern[i + 1] != '\0' && PlaceholderValue(pattern[i + 1], contact, address, args, kind, &value)) {
      ++i;
      value = WithoutControls(value);
      if (!run) {
        out.text += value;
        continue;
      }
      out.text += Quoted(value, inQuote);
      // A value that begins an argument loses its leading dashes, so that the program doesn't take
      // it for an option: "--x" becomes "x", and "---" becomes empty. After template text, as in
      // "-n%f", the value is kept whole. The readable text was extended before this and keeps the
      // dashes.
      if (arg.empty()) value.erase(0, value.find_first_not_of('-') == std::string::npos ? value.size()
                                                                                         : value.find_first_not_of('-'));
      // The value is appended whole, so blanks or quotes inside it can't split the argument; only
      // the template's own blanks do that.
      arg += value;
      // An empty value alone makes no argument; the same placeholder between quotes makes an empty
      // one.
      if (!value.empty()) haveArg = true;
      continue;
    }
    out.text += c;
    if (!run) continue;
    if (c == '"') {
      inQuote = !inQuote;
      haveArg = true;
    } else if (IsBlank(c) && !inQuote) {
      endArg();
    } else {
      arg += c;
      haveArg = true;
    }
  }
  // The last argument has no blank after it to end it.
  endArg();
  const std::size_t limit = LimitOf(kind);
  // Only the text is cut, the arguments stay complete; callers that run something must look at
  // fits.
  if (out.text.size() > limit) {
    out.fits = false;
    out.text.resize(limit);
  }
  return out;
}

// For display or storage of the text alone: it may have been cut at the limit, and the caller
// isn't told.
std::string ExpandCommandLine(const BCContact* contact, const char* address, const char* pattern) {
  return ExpandTemplate(pattern, contact, address, nullptr, BCExpandKind::CommandLine).text;
}

BCLaunchPlan PlanLaunch(const BCExternalApp& app, const BCContact* contact, const char* address, int side) {
  switch (app.m_kind) {
    // Both sides run the same program, but only the client role gets the command line.
    case 2: return RunPlan(app.m_path, app.m_commandLine, contact, address, side == 1);
    case 4:
      return side == 1 ? RunPlan(app.m_path, app.m_commandLine, contact, address, true)
                       : RunPlan(app.m_serverPath, app.m_serverCommandLine, contact, address, true);
    // Here the command line is the content of a temporary file, which the client side's program
    // gets as its argument. The other side starts the program bare, without a file.
    case 3: {
      BCLaunchPlan plan;
      const std::string program = ProgramFile(app.m_path);
      if (program.empty()) return plan;
      BCLaunchStep step = RunStep(program, {}, false);
      if (side == 1) {
        if (!SetTemp(&plan, app.m_extension, FormatText(app.m_commandLine, contact, address, nullptr))) return plan;
        step.tempArgument = true;
      }
      plan.steps.push_back(step);
      plan.ok = true;
      return plan;
    }
    // For the remaining kinds the command line is the content of a document opened by its
    // extension. The side that isn't the client first starts the extension's handler, if there is
    // one, and then opens the document.
    default: {
      BCLaunchPlan plan;
      if (!SetTemp(&plan, app.m_extension, FormatText(app.m_commandLine, contact, address, nullptr))) return plan;
      if (side != 1) {
        const std::string handler = platform::FindExtensionHandler(plan.tempExtension);
        if (!handler.empty()) plan.steps.push_back(RunStep(handler, {}, false));
      }
      plan.steps.push_back(OpenTempStep());
      plan.ok = true;
      return plan;
    }
  }
}

// Kind 6 takes extensionOrPath as an extension and opens a filled-in file; kind 8 takes it as a
// program path and fills in its command line. For another kind the plan stays not ok.
BCLaunchPlan PlanExternalProgram(const BCContact* contact, const char* format, const char* extensionOrPath,
                                 const char* server, const std::vector<std::string>& values, int kind) {
  BCLaunchPlan plan;
  const std::string address = CheckedServerAddress(server);
  // No server at all is allowed and leaves "%i" empty. A text that was given but refused, even one
  // of blanks only, ends the launch.
  if (address.empty() && server && *server) return plan;
  if (kind == 6) {
    if (!SetTemp(&plan, extensionOrPath, FormatText(format, contact, address.c_str(), &values))) return plan;
    plan.steps.push_back(OpenTempStep());
    plan.ok = true;
  } else if (kind == 8) {
    const std::string program = ProgramFile(extensionOrPath);
    BCExpansion e = ExpandTemplate(format, contact, address.c_str(), &values, BCExpandKind::ServerCommand);
    if (program.empty() || !e.fits) return plan;
    plan.steps.push_back(RunStep(program, e.args, true));
    plan.ok = true;
  }
  return plan;
}

bool LaunchExternalProgram(const BCContact* contact, const char* format, const char* extensionOrPath,
                           const char* server, const std::vector<std::string>& values, int kind) {
  return CarryOutLaunch(PlanExternalProgram(contact, format, extensionOrPath, server, values, kind));
}

// Stops at the first step that fails. Programs started by earlier steps aren't ended, and the
// temporary file stays until RemoveOldTempFiles finds it old enough.
bool RunLaunchPlan(const BCLaunchPlan& plan) {
  if (!plan.ok) return false;
  std::string temp;
  if (plan.writesTemp && !WriteTempFile(plan.tempExtension.c_str(), plan.tempContent, &temp)) return false;
  for (const BCLaunchStep& step : plan.steps) {
    if (step.open) {
      if (!platform::OpenWithDesktop(Absolute(step.tempArgument ? temp : step.program))) return false;
      continue;
    }
    std::vector<std::string> args = step.args;
    // Added to a copy of the arguments, as the plan is const and the name exists only now.
    if (step.tempArgument) args.push_back(temp);
    if (platform::StartProgram(step.program, args, step.folder) <= 0) return false;
  }
  return true;
}

// Returns the previous runner so that the caller can put it back; null restores RunLaunchPlan.
BCLaunchRunner SetLaunchRunner(BCLaunchRunner runner) {
  BCLaunchRunner previous = g_runner;
  g_runner = runner ? runner : &RunLaunchPlan;
  return previous;
}

bool CarryOutLaunch(const BCLaunchPlan& plan) { return plan.ok && g_runner(plan); }

std::string ExternalTempFolder() {
  const std::string data = platform::DataDir();
  if (data.empty()) return {};
  const std::string folder = data + "/launch";
  // mkdir makes one level at a time, so the data folder comes first. A folder that already exists
  // is accepted here, which is why its owner and mode are checked afterwards.
  if (mkdir(data.c_str(), 0700) != 0 && errno != EEXIST) return {};
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  if (!IsPrivateFolder(folder)) return {};
  // The sweep runs once per process, on the first call that gets past the folder checks.
  static bool swept = false;
  if (!swept) {
    swept = true;
    RemoveOldTempFiles(folder, PlatformTime());
  }
  return folder;
}

// Returns an open descriptor that the caller must close, or -1 with hostPath untouched.
int CreateTempFile(const char* extension, std::string* hostPath) {
  const std::string ext = PlainExtension(extension);
  const std::string folder = ExternalTempFolder();
  if (ext.empty() || folder.empty()) return -1;
  std::string name = folder + "/zelXXXXXX." + ext;
  // mkstemps writes the chosen name over the X's in place. The suffix length counts the dot: 4 for
  // "txt".
  const int fd = mkstemps(name.data(), static_cast<int>(ext.size() + 1));
  if (fd < 0) return -1;
  fchmod(fd, 0600);
  if (hostPath) *hostPath = name;
  return fd;
}

// The empty file is left in place, which keeps the name taken. Unlike the functions around it,
// this one hands out the Windows form of the path.
bool MakeTempFileName(std::string* output, const char* extension) {
  std::string host;
  const int fd = CreateTempFile(extension, &host);
  if (fd < 0) return false;
  close(fd);
  if (output) *output = platform::WinPath(host);
  return true;
}

bool WriteTempFile(const char* extension, const std::string& content, std::string* hostPath) {
  std::string host;
  const int fd = CreateTempFile(extension, &host);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < content.size()) {
    // write may take less than it was offered, so the loop goes on from done; an interrupted call
    // is repeated.
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // close stands first in the condition so that it runs after a short write too; its own failure
  // also counts as a failed write. An incomplete file is removed.
  const bool ok = close(fd) == 0 && done == content.size();
  if (!ok) {
    unlink(host.c_str());
    return false;
  }
  if (hostPath) *hostPath = host;
  return true;
}

int RemoveOldTempFiles(const std::string& folder, std::time_t now) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (dirent* entry = readdir(dir)) {
    struct stat st {};
    // Links aren't followed: a link is judged by its own age and removed itself, not its target.
    // Folders, "." and ".." among them, are passed over.
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if ((S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) && st.st_mtime < now - kTempFileLifetime &&
        unlinkat(dirfd(dir), entry->d_name, 0) == 0)
      ++removed;
  }
  closedir(dir);
  return removed;
}

// Takes off one leading dot and returns an empty string for what it refuses. ".txt" gives "txt";
// "tar.gz" is refused for its inner dot. Slashes are refused as well, so a file name built with
// the result stays in its folder.
std::string PlainExtension(const char* extension) {
  std::string ext = Text(extension);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  if (ext.empty() || ext.size() > kMaxExtension) return {};
  for (char c : ext)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '+' && c != '-') return {};
  return ext;
}

// The host path of an existing, executable regular file, otherwise empty. stat follows links, so a
// link to a program is accepted.
std::string ProgramFile(const char* path) {
  if (!path || !*path) return {};
  const std::string host = platform::HostPath(path);
  struct stat st {};
  if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(host.c_str(), X_OK) != 0) return {};
  return host;
}

std::string ProgramFilesFolder() {
  BCRegKey key;
  char folder[260];
  if (!key.Open(HKEY_LOCAL_MACHINE, kAppPathsKey) || !key.ReadString("Path", folder, sizeof folder)) return {};
  return folder;
}

// Returns the trimmed text itself, port and brackets included, or an empty string. Blanks, commas
// and other separators inside fail the character tests, so a list of servers is refused.
std::string CheckedServerAddress(const char* text) {
  std::string_view s = text ? text : "";
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  if (s.empty() || s.size() > kMaxServerText) return {};
  std::string_view host = s, port;
  // A bracketed address may have a port after it: "[::1]:80" gives the host "::1" and the rest
  // ":80", of which "80" must be a port.
  if (s.front() == '[') {
    const std::size_t close = s.find(']');
    if (close == std::string_view::npos) return {};
    host = s.substr(1, close - 1);
    std::string_view rest = s.substr(close + 1);
    if (!rest.empty() && (rest.front() != ':' || !IsPort(rest.substr(1)))) return {};
    for (char c : host)
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return {};
    return host.empty() ? std::string() : std::string(s);
  }
  // The split is at the first colon, so an IPv6 address without brackets fails the port test, and
  // so does "host:" with nothing after it.
  const std::size_t colon = s.find(':');
  if (colon != std::string_view::npos) {
    host = s.substr(0, colon);
    port = s.substr(colon + 1);
    if (!IsPort(port)) return {};
  }
  if (host.empty() || host.front() == '-' || host.front() == '.') return {};
  for (char c : host)
    if (!IsHostChar(c)) return {};
  return std::string(s);
}

// Tells only that the file is there; unlike ProgramFile it doesn't ask for the right to execute
// it.
HICON GetFileIcon(const char* path) {
  if (!path || !*path) return nullptr;
  struct stat st {};
  const std::string host = platform::HostPath(path);
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? PresentPicture() : nullptr;
}

HICON GetExtensionIcon(const char* extension) {
  const std::string ext = PlainExtension(extension);
  return !ext.empty() && !platform::FindExtensionHandler(ext).empty() ? PresentPicture() : nullptr;
}

// Takes off the leading quotes and as many from the end backwards, then cuts at the first "%".
// "C:\a b\zel.exe" /x %e, with its path quoted, gives the program C:\a b\zel.exe and the arguments
// /x.
void SplitCommandLine(const char* commandLine, std::string* program, std::string* arguments) {
  std::string text = Text(commandLine);
  std::size_t quotes = 0;
  while (quotes < text.size() && text[quotes] == '"') ++quotes;
  text.erase(0, quotes);
  for (std::size_t i = 0; i < quotes; ++i) {
    const std::size_t last = text.rfind('"');
    if (last == std::string::npos) break;
    text.erase(last, 1);
  }
  const std::size_t percent = text.find('%');
  if (percent != std::string::npos) text.resize(percent);
  std::string prog = text, args;
  // The endings are tried in this order, not by their position in the text. at + 4 keeps the
  // ending and at + 5 skips its blank. Without a match the whole text is the program and there are
  // no arguments.
  for (const char* end : {".exe ", ".com ", ".COM ", ".EXE "}) {
    const std::size_t at = text.find(end);
    if (at == std::string::npos) continue;
    prog = text.substr(0, at + 4);
    args = text.substr(at + 5);
    break;
  }
  const std::size_t first = args.find_first_not_of(" \t");
  args = first == std::string::npos ? std::string() : args.substr(first, args.find_last_not_of(" \t") - first + 1);
  if (program) *program = prog;
  if (arguments) *arguments = args;
}

bool OpenWithShell(const char* commandLine, const char* parameters) {
  std::string program, args;
  SplitCommandLine(commandLine, &program, &args);
  // Parameters that were passed in replace those in the command line. The pointer may lead into
  // args, which must live until the call below is done.
  const char* given = parameters && *parameters ? parameters : args.c_str();
  // ShellExecute reports success by a value above 32; lower ones are error codes.
  return reinterpret_cast<INT_PTR>(ShellExecute(nullptr, "open", program.c_str(), given, nullptr, SW_SHOWNORMAL)) > 32;
}
