/*
 * Opens addresses, reads the shown page and starts mail programs through whatever handlers the
 * registry names. CreateBrowserBridge picks a browser class from the http entry, and Browser()
 * keeps the one instance in g_Browser. OpenUrl normalizes and checks an address, then asks the
 * browser over DDE or falls back to OpenDirect. Each DDE exchange runs Connect, Request and Drop
 * on the single m_conv; while it is set, OpenUrl and GetWindowInfo refuse with -1, so every path
 * must end in Drop.
 */
#include "integration/BCBrowser.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "data/BCRegKey.h"
#include "integration/BCApiDdeServer.h"
#include "integration/BCBookmarkPages.h"
#include "integration/BCDDEConv.h"
#include "platform/shell/ShellOpen.h"
#include "platform/system/WinFiles.h"
#include "platform/system/WinRegistry.h"

BCBrowser* g_Browser = nullptr;

namespace {

constexpr const char* kHttpDdeApplicationKey = "http\\shell\\open\\ddeexec\\Application";
constexpr const char* kHttpDdeTopicKey = "http\\shell\\open\\ddeexec\\Topic";
constexpr const char* kHttpCommandKey = "http\\shell\\open\\command";
constexpr const char* kMailCommandKey = "mailto\\shell\\open\\command";
constexpr const char* kOpenUrlTopic = "WWW_OpenURL";
constexpr const char* kActivateTopic = "WWW_Activate";
constexpr const char* kWindowInfoTopic = "WWW_GetWindowInfo";
constexpr const char* kExplorerService = "iExplore";
constexpr const char* kNetscapeService = "NETSCAPE";
constexpr const char* kExplorerHistoryKey = "Software\\Microsoft\\Internet Explorer\\TypedURLs";
constexpr const char* kNetscapeHistoryKey = "Software\\Netscape\\Netscape Navigator\\URL History";
constexpr int kRegistryTextSize = 260;
constexpr int kMailCommandSize = 512;
constexpr int kHistoryTextSize = 256;
constexpr unsigned kAnyWindow = 0xFFFFFFFFu;

// A missing value reads as an empty string, which the callers treat as nothing registered.
std::string ReadDefault(const char* path, int size) {
  std::vector<char> buffer(size, '\0');
  if (!RegReadKeyString(HKEY_CLASSES_ROOT, path, nullptr, buffer.data(), size)) return {};
  return buffer.data();
}

// An address inside a quoted item: a quote would end it early.
std::string QuotedSafe(const std::string& address) {
  std::string out;
  for (char c : address) {
    if (c == '"')
      out += "%22";
    else
      out += c;
  }
  return out;
}

// The text between the pair of quotes that starts at or after 'from'.
std::string Quoted(const std::string& text, std::size_t* from) {
  // 'from' moves past the closing quote on success only, so repeated calls walk through the pairs:
  // on "a","b" the first call gives a and sets 'from' to 3, the second gives b.
  std::size_t open = text.find('"', *from);
  if (open == std::string::npos) return {};
  std::size_t close = text.find('"', open + 1);
  if (close == std::string::npos) return {};
  *from = close + 1;
  return text.substr(open + 1, close - open - 1);
}

void CopyCut(const std::string& text, char* out, int size) {
  if (!out || size <= 0) return;
  // Longer text is cut and still terminated: "abcdef" in a buffer of 4 becomes "abc".
  std::snprintf(out, static_cast<std::size_t>(size), "%s", text.c_str());
}

// A registered command with the target in place of its first "%1", inside
// that one argument, or as its last argument.
int RunCommandWith(const std::string& command, const std::string& target) {
  // The command is split before the target goes in, so spaces or quotes in the target cannot break
  // it into further arguments.
  std::vector<std::string> args = platform::SplitCommandLine(command);
  if (args.empty()) return 0;
  std::string program = platform::FindOnPath(platform::HostPath(args.front().c_str()));
  if (program.empty()) return 0;
  args.erase(args.begin());
  bool placed = false;
  for (std::string& arg : args) {
    std::size_t at = arg.find("%1");
    if (at == std::string::npos) continue;
    arg.replace(at, 2, target);
    placed = true;
    break;
  }
  if (!placed) args.push_back(target);
  return platform::StartProgram(program, args) > 0 ? 1 : 0;
}

// The mail program alone, or with the address in its parameters.
bool StartMailer(const char* program, const char* parameters, const char* address) {
  // The parameters matter only with an address; without one the program starts with no arguments
  // at all.
  if (address && *address) return platform::StartMailProgram(program, parameters ? parameters : "", address);
  const std::string host = platform::FindOnPath(platform::HostPath(program));
  return !host.empty() && platform::StartProgram(host, {}) > 0;
}

}  // namespace

BCBrowser::BCBrowser(BCDDEServer* server, std::string service, std::string openTopic, std::string infoTopic)
    : m_server(server), m_service(std::move(service)), m_infoTopic(std::move(infoTopic)),
      m_urlTopic(std::move(openTopic)) {
  m_openTopic = m_urlTopic.empty() ? 0 : 1;
}

BCBrowser::~BCBrowser() { Drop(); }

int BCBrowser::Init() {
  m_mailCommand = GetMailCommand();
  return 1;
}

int BCBrowser::HasOpenTopic() const {
  // The conditional binds looser than the "or", so this reads as (topic or opener) ? 1 : 0.
  return m_openTopic || !platform::FindOnPath("xdg-open").empty() ? 1 : 0;
}

int BCBrowser::OpenDirect(const char* address) {
  if (!address) return 0;
  return platform::OpenAddress(address, platform::AddressSource::Network) ? 1 : 0;
}

BCDDEConv* BCBrowser::Connect(const std::string& topic) {
  // Without a running DDE instance there is nobody to talk through; the null makes OpenUrl fall
  // back to OpenDirect.
  if (!m_server || !m_server->m_idInst) return nullptr;
  m_conv = new BCDDEConv(m_server);
  // This reference is the one Drop releases. A failed connection goes through Drop as well, which
  // leaves m_conv null for the next attempt.
  m_conv->AddRef();
  if (!m_conv->ConnectTo(m_service.c_str(), topic.c_str())) {
    Drop();
    return nullptr;
  }
  return m_conv;
}

void BCBrowser::Drop() {
  // With no conversation this does nothing, so the destructor can call it in any state.
  if (!m_conv) return;
  m_conv->Disconnect();
  m_conv->Release();
  m_conv = nullptr;
}

int BCBrowser::OpenUrl(const char* address) {
  if (m_conv || !address) return -1;
  // Normalizing comes first so that the check sees the address in the form that will be opened;
  // from here on only the checked text is used.
  const std::string checked =
      platform::CheckedAddress(NormalizeUrl(address), platform::AddressSource::Network);
  if (checked.empty()) return -1;
  if (m_service.empty() || m_urlTopic.empty()) return OpenDirect(checked.c_str()) > 0 ? 1 : -1;
  if (!Connect(m_urlTopic)) return OpenDirect(checked.c_str()) > 0 ? 1 : -1;

  char item[64];
  std::snprintf(item, sizeof item, ",,0x%X,", kAnyWindow);
  std::string openItem = "\"";
  openItem += QuotedSafe(checked);
  openItem += "\"";
  openItem += item;
  BYTE* data = nullptr;
  DWORD size = 0;
  const int opened = m_conv->Request(openItem.c_str(), &data, &size);
  DWORD window = 0;
  // A failed request or a reply shorter than a DWORD leaves the window at 0, and the activation
  // step is then skipped.
  if (opened && data && size >= sizeof window) std::memcpy(&window, data, sizeof window);
  delete[] data;
  // The open conversation has to end before the next Connect, which overwrites m_conv.
  Drop();
  // The result is settled by the open request alone; failing to bring the window forward does not
  // change it.
  const int result = opened ? 1 : -1;
  if (!window || !Connect(kActivateTopic)) return result;

  std::snprintf(item, sizeof item, "0x%x,0x0", static_cast<unsigned>(window));
  data = nullptr;
  m_conv->Request(item, &data, &size);
  delete[] data;
  Drop();
  return result;
}

int BCBrowser::GetWindowInfo(char* address, int addressSize, char* title, int titleSize) {
  // Both texts are emptied first, so the caller finds valid strings on every return, failures
  // included.
  CopyCut("", address, addressSize);
  CopyCut("", title, titleSize);
  if (m_service.empty() || m_infoTopic.empty()) return 0;
  if (m_conv || !Connect(m_infoTopic)) return -1;
  char item[32];
  std::snprintf(item, sizeof item, "0x%X,", kAnyWindow);
  BYTE* data = nullptr;
  DWORD size = 0;
  const int got = m_conv->Request(item, &data, &size);
  if (got && data) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();  // up to its first NUL
    std::size_t at = 0;
    // The order of these two calls matters: the first quoted text is the address, and 'at' then
    // leads to the title.
    CopyCut(Quoted(text, &at), address, addressSize);
    CopyCut(Quoted(text, &at), title, titleSize);
  }
  delete[] data;
  Drop();
  return got ? 1 : -1;
}

// A browser not known by name has no history key to read, which gives 0 rather than the -1 of a
// key that cannot be opened.
int BCBrowser::GetUrlHistory(std::vector<std::string>*, int* count) {
  if (count) *count = 0;
  return 0;
}

int BCBrowser::ReadHistory(const char* key, const char* format, std::vector<std::string>* urls, int* count) {
  if (count) *count = 0;
  HKEY opened = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return -1;
  int read = 0;
  // Values are numbered from 1 and reading stops at the first gap: with url1, url2 and url4
  // present, two are read.
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    char value[kHistoryTextSize] = {};
    if (!RegQueryString(opened, name, value, sizeof value)) break;
    if (urls) urls->emplace_back(value);
    ++read;
  }
  RegCloseKey(opened);
  if (count) *count = read;
  return 1;
}

int BCBrowser::AddBookmark(BCContact* contact, const char* description, const char* address, int) {
  return AddBookmarkToPages(contact, NormalizeUrl(address).c_str(), description) > 0 ? 1 : -1;
}

BCExplorerBrowser::BCExplorerBrowser(BCDDEServer* server)
    : BCBrowser(server, kExplorerService, kOpenUrlTopic, kWindowInfoTopic) {}

int BCExplorerBrowser::GetUrlHistory(std::vector<std::string>* urls, int* count) {
  return ReadHistory(kExplorerHistoryKey, "url%d", urls, count);
}

BCNetscapeBrowser::BCNetscapeBrowser(BCDDEServer* server)
    : BCBrowser(server, kNetscapeService, kOpenUrlTopic, kWindowInfoTopic) {}

int BCNetscapeBrowser::OpenDirect(const char* address) {
  if (!address) return 0;
  const std::string command = ReadDefault(kHttpCommandKey, kRegistryTextSize);
  if (command.empty()) return 0;
  // OpenUrl passes an address it has already checked, but this method can also be called directly,
  // so it checks before running the command.
  const std::string checked = platform::CheckedAddress(address, platform::AddressSource::Network);
  return checked.empty() ? 0 : RunCommandWith(command, checked);
}

int BCNetscapeBrowser::GetUrlHistory(std::vector<std::string>* urls, int* count) {
  return ReadHistory(kNetscapeHistoryKey, "URL_%d", urls, count);
}

BCBrowser* CreateBrowserBridge(BCDDEServer* server) {
  const std::string application = ReadDefault(kHttpDdeApplicationKey, kRegistryTextSize);
  BCBrowser* browser = nullptr;
  // The two known browsers bring their own service and topics. Any other application name becomes
  // the service itself, with its topic read from the registry. With no name both stay empty, which
  // sends OpenUrl to OpenDirect, and the empty information topic makes GetWindowInfo return 0.
  if (!strcasecmp(application.c_str(), "netscape") || !strcasecmp(application.c_str(), "NSShell"))
    browser = new BCNetscapeBrowser(server);
  else if (!strcasecmp(application.c_str(), "iexplore"))
    browser = new BCExplorerBrowser(server);
  else
    browser = new BCBrowser(server, application,
                            application.empty() ? std::string() : ReadDefault(kHttpDdeTopicKey, kRegistryTextSize),
                            std::string());
  browser->Init();
  return browser;
}

BCBrowser& Browser() {
  if (!g_Browser) g_Browser = CreateBrowserBridge(&g_DdeServer);
  return *g_Browser;
}

void DeleteBrowserBridge() {
  if (!g_Browser) return;
  // Cleanup runs while the object is still whole, so an override in a derived class is reached.
  // The next Browser() call reads the registry again.
  g_Browser->Cleanup();
  delete g_Browser;
  g_Browser = nullptr;
}

std::string NormalizeUrl(const char* text) {
  std::string url = text ? text : "";
  const bool kept = url.find(":\\") != std::string::npos || url.find("://") != std::string::npos ||
                    platform::HasScheme(url);
  if (!kept) url = "http://" + url;
  for (char& c : url)
    if (c == '\\') c = '/';
  return url;
}

std::string GetMailCommand() { return ReadDefault(kMailCommandKey, kMailCommandSize); }

int BuildMailCommand(const std::string& mailCommand, const char* address) {
  if (mailCommand.empty()) return 0;
  const std::string link = platform::MailtoAddress(address && *address ? address : "a");
  // An empty link means no usable mail address came out, so the command is not run.
  if (link.empty()) return 0;
  return RunCommandWith(mailCommand, link);
}

int ShellOpen(const char* address, const char* program, const char* parameters) {
  // The bridge is needed only when no program started. Its mail command was read in Init, so a
  // later change in the registry is not seen until Init runs again.
  if (program && *program && StartMailer(program, parameters, address)) return 1;
  return BuildMailCommand(Browser().MailCommand(), address);
}
