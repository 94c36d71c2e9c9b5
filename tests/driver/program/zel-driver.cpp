// zel-driver: one headless client core as a process, for tests. It starts as
// the zel program does (the application object, the hidden main window, the
// controller logging in the last owner, every window in its least form),
// takes commands on standard input and writes a line per event on standard
// output. The line protocol is in tests/driver/README.md.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DriverAddressBook.h"
#include "DriverChat.h"
#include "DriverLines.h"
#include "DriverPhone.h"
#include "DriverQueries.h"
#include "DriverReports.h"
#include "DriverSecurity.h"
#include "DriverTransfers.h"
#include "DriverTrialPort.h"
#include "DriverWindows.h"
#include "app/BCApp.h"
#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCOutbox.h"
#include "core/BCRequests.h"
#include "core/BCSessionEvents.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "integration/BCHttpDownload.h"
#include "integration/BCMailSender.h"
#include "net/BCServerSession.h"
#include "net/BCSocketsWnd.h"
#include "platform/afx/AfxWnd.h"
#include "platform/display/InputRouting.h"
#include "platform/kernel/WinMessages.h"
#include "platform/kernel/WinWaiter.h"
#include "platform/system/WinRegistry.h"
#include "ui/BCMainWnd.h"

namespace {

using driver::Escape;
using driver::Hex;
using driver::Out;

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMs = 50;
// "echo on": each received message goes back to its sender at once, through
// the server, with the same text (the round-trip benchmark's other end).
constexpr UINT WM_DRIVER_ECHO = WM_APP + 1;
// Reports new events from then on (driver::WatchNewEvents).
constexpr UINT WM_DRIVER_WATCH = WM_APP + 2;
bool g_echo = false;
HWND g_driverWindow = nullptr;

// After its event line, a received message goes back to its sender.
void Echo(BCContact* contact, BCEventRecord* event) {
  if (g_echo && event->m_kind == EVT_MESSAGE && event->m_direction == EVENT_DIR_RECEIVED)
    ::PostMessage(g_driverWindow, WM_DRIVER_ECHO, contact->m_number,
                  reinterpret_cast<LPARAM>(strdup(event->m_text ? event->m_text : "")));
}

const char* StateName(int state) {
  switch (state) {
    case 1: return "online";
    case 2: return "connecting";
    case 3: return "registering";
    default: return "offline";
  }
}

// What was last reported of each contact: list kind and status.
struct Shown {
  int kind;
  DWORD flags;
};

// How a send command goes: over the server (route 1), directly (route 0),
// or into the outbox with a delivery mode.
struct SendWay {
  int route = 1;
  int laterMode = 0;
};

const char* const kReplyKinds[] = {"away", "na", "occupied", "dnd", "chat"};

class Driver : public CWnd {
 public:
  void Start() {
    platform::StartWindowManager();
    m_routing.Install(&Driver::WaitInput, this);
    m_routing.WatchModals([](HWND dialog, UINT templateId) {
      Out("modal " + std::to_string(templateId) + " " + driver::HandleText(dialog));
    });
    CreateEx(0, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr);
    g_driverWindow = GetSafeHwnd();
    SetTimer(kPollTimer, kPollMs, nullptr);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER && wParam == kPollTimer) {
      Poll();
      return 0;
    }
    if (message == WM_DRIVER_WATCH) {
      driver::InstallReportingOps();
      driver::WatchNewEvents(Echo);
      return 0;
    }
    if (message == WM_DRIVER_ECHO) {
      char* text = reinterpret_cast<char*>(lParam);
      if (BCContact* contact = FindContact(static_cast<DWORD>(wParam)))
        SendUserEvent(contact, EVT_MESSAGE, text, 1, EVF_NORMAL, this);
      std::free(text);
      return 0;
    }
    // A send that fails while its request is pending (the owner went
    // off-line: 104) is settled by this message instead.
    if (message == WM_SEND_RESULT || message == WM_REQUEST_FAILED) {
      Out("result " + std::to_string(static_cast<WORD>(lParam)) + " " + std::to_string(wParam));
      return 0;
    }
    if (message == WM_PEER_REPLY) {
      auto* answer = reinterpret_cast<BCEventRecord*>(lParam);
      if (answer) {
        Out("reply " + std::to_string(static_cast<WORD>(answer->m_requestId)) + " " + std::to_string(answer->m_result) +
            " " + Escape(answer->m_text));
        delete answer;
      }
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  void Poll() {
    driver::OutBatch batch;
    driver::WatchNewEvents(Echo);
    if (!m_started) {
      // Commands are taken once the start-up has finished.
      if (g_App.m_exitReason != EXIT_NORMAL || !g_App.m_mainWnd || !g_CurrentOwner) return;
      m_started = true;
      Out("ready " + std::to_string(g_CurrentOwner->m_number));
      m_watch = platform::WatchDescriptor(0, POLLIN, [this](int, short) { ReadInput(); });
    }
    if (g_ConnectState != m_state) {
      m_state = g_ConnectState;
      Out(std::string("state ") + StateName(m_state));
    }
    for (int i = 0; i < g_Contacts.GetCount(); ++i) ReportContact(static_cast<BCContact*>(g_Contacts.GetAt(i)));
    ReportTray();
    if (driver::OutboxCount() != m_outbox) {
      m_outbox = driver::OutboxCount();
      Out("outbox " + std::to_string(m_outbox));
    }
  }

  // While an event waits the main timer blinks the tray every tick: the
  // event's picture, then the dark one. As on a tray that shows a blinking
  // item, the blink is no change: a line says that the tip or the picture
  // shown changed.
  void ReportTray() {
    BCMainWnd* main = GetMainWindow();
    if (!main || main->m_trayChanges == m_trayChanges) return;
    m_trayChanges = main->m_trayChanges;
    const bool sameTip = m_trayShown && main->GetTrayIcon()->GetTip() == m_trayTip;
    if (sameTip && (main->m_trayIcon == m_trayIcon || g_BlinkPhase == 0)) return;
    m_trayShown = true;
    m_trayTip = main->GetTrayIcon()->GetTip();
    m_trayIcon = main->m_trayIcon;
    Out("tray " + Escape(m_trayTip.c_str()) + " " + std::to_string(m_trayIcon));
  }

  void ReportContact(const BCContact* contact) {
    Shown now{contact->GetListKind(), contact->m_statusFlags};
    auto it = m_shown.find(contact->m_number);
    if (it != m_shown.end() && it->second.kind == now.kind && it->second.flags == now.flags) return;
    m_shown[contact->m_number] = now;
    std::string line = "contact " + std::to_string(contact->m_number) + " ";
    if (now.kind == KIND_LISTED_ONLINE)
      line += "online " + Hex(now.flags);
    else if (now.kind == KIND_LISTED_OFFLINE)
      line += "offline";
    else
      line += "kind " + std::to_string(now.kind);
    Out(line);
  }

  // Commands run one after the other: a line that comes while one runs
  // (read by a pump inside it) waits for it, unless that command waits in
  // a modal loop, which then runs the next commands (WaitInput).
  void ReadInput() {
    char buffer[4096];
    ssize_t n = read(0, buffer, sizeof buffer);
    if (n <= 0) {
      platform::UnwatchDescriptor(m_watch);
      Quit();
      return;
    }
    m_input.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = m_input.find('\n')) != std::string::npos;) {
      std::string line = m_input.substr(0, end);
      m_input.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) m_lines.push_back(line);
    }
    if (!m_busy) RunQueued();
  }

  void RunQueued() {
    while (!m_lines.empty()) {
      std::string line = m_lines.front();
      m_lines.pop_front();
      m_busy = true;
      std::string answer = Run(line);
      m_busy = false;
      if (!answer.empty()) Out(answer);
    }
  }

  // A modal loop of the program with nothing to do: the rest of a drag's
  // script, else the next command (or the wait for one). It never ends the
  // loop by itself, as a user who has not answered yet does not; only the
  // end of the program does.
  static bool WaitInput(void* context) {
    auto* self = static_cast<Driver*>(context);
    if (self->m_routing.RunScriptStep()) return true;
    if (self->m_quitting) return false;
    const bool busy = self->m_busy;
    self->m_busy = false;
    if (self->m_lines.empty())
      WaitMessage();
    else
      self->RunQueued();
    self->m_busy = busy;
    return true;
  }

  void Quit() {
    if (m_quitting) return;
    m_quitting = true;
    ::PostMessage(GetMainWindowHandle(), WM_CLOSE, 0, 0);
  }

  std::string Run(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    std::string rest;
    std::getline(in >> std::ws, rest);
    if (command == "quit") {
      Quit();
      return "ok";
    }
    if (command == "login") {
      GoOnline(g_MainWnd, 1, 0);
      return "ok";
    }
    if (command == "logout") {
      GoOffline(1, 0, 0);
      return "ok";
    }
    if (command == "status") return SetStatus(rest);
    if (command == "reply") return SetReply(rest);
    if (command == "notices" && (rest == "windows" || rest == "reported")) {
      driver::MakeNoticeWindows(rest == "windows");
      return "ok";
    }
    if (command == "echo" && (rest == "on" || rest == "off")) {
      g_echo = rest == "on";
      return "ok";
    }
    if (command == "contacts?") {
      m_shown.clear();
      Poll();
      return "ok";
    }
    if (command == "history?" || command == "unread?") {
      DWORD uin = 0;
      if (!ParseUin(rest, &uin)) return "error " + command + " needs a number";
      return command == "history?" ? driver::ListStoredEvents(uin) : driver::ListUnreadEvents(uin);
    }
    if (command == "outbox?") return driver::ListOutbox();
    if (command == "message" || command == "url" || command == "contacts") return Send(command, rest);
    // ---- mail: the Internet clients' servers and the deployment's values ----
    if (command == "ports") return SetInternetPorts(rest);
    // ---- registration: the server's trial port ----
    if (command == "trial-port") return driver::SetTrialPort(rest);
    if (command == "default") return SetDefaultValue(rest);
    if (command == "checkmail") return CheckMail();
    std::string answer;
    if (driver::RunChatCommand(command, rest, &answer)) return answer;
    if (driver::RunTransferCommand(command, rest, &answer)) return answer;
    // ---- phone requests ----
    if (driver::RunPhoneCommand(command, rest, &answer)) return answer;
    if (driver::RunSecurityCommand(command, rest, &answer)) return answer;  // security and random chat
    // ---- the address book: its export file ----
    if (driver::RunAddressBookCommand(command, rest, &answer)) return answer;
    if (m_windows.Run(command, rest, &answer)) return answer;
    return "error unknown command " + command;
  }

  // ports [http N] [smtp N] [pop3 N]: the servers of the update download,
  // the mail sender and the mail check at those ports of theirs.
  static std::string SetInternetPorts(const std::string& args) {
    std::istringstream in(args);
    std::string name;
    int port = 0;
    while (in >> name >> port) {
      if (port <= 0 || port > 65535) return "error ports needs ports 1 to 65535";
      if (name == "http") {
        BCHttpDownloadWnd::SetPort(port);
      } else if (name == "smtp") {
        BCMailSender::SetPort(port);
      } else if (name == "pop3") {
        BCSocketsWnd::SetMailPort(port);
      } else {
        return "error ports knows http, smtp and pop3";
      }
    }
    return in.eof() ? "ok" : "error ports needs NAME PORT pairs";
  }

  // checkmail: the owner's mailbox is checked now, as his timed check does.
  static std::string CheckMail() {
    const BCOwner* owner = g_CurrentOwner;
    if (!owner || !owner->m_popServer) return "error checkmail needs an owner with a mailbox";
    StartMailCheck(owner->m_popServer, owner->m_popUser, owner->m_popPassword, owner->m_checkHeaders, g_MainWnd);
    return "ok";
  }

  // default NAME=VALUE: a DefaultPrefs value, as a deployment writes it.
  static std::string SetDefaultValue(const std::string& args) {
    const std::size_t at = args.find('=');
    if (at == std::string::npos || at == 0) return "error default needs NAME=VALUE";
    const std::string name = args.substr(0, at);
    const std::string value = args.substr(at + 1);
    RegWriteStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", name.c_str(), value.c_str());
    return "ok";
  }

  static bool ParseUin(const std::string& text, DWORD* uin) {
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || (end && *end) || value == 0 || value > 0xFFFFFFFFul) return false;
    *uin = static_cast<DWORD>(value);
    return true;
  }

  std::string SetStatus(const std::string& text) {
    char* end = nullptr;
    unsigned long flags = std::strtoul(text.c_str(), &end, 16);
    if (text.empty() || (end && *end)) return "error status needs hexadecimal flags";
    g_CurrentOwner->SetStatusFlags(static_cast<DWORD>(flags));
    if (g_Session && g_ConnectState == 1) g_Session->SendStatus(g_CurrentOwner->GetServerStatus());
    return "ok";
  }

  // reply away|na|occupied|dnd|chat TEXT: the reply in use for that status.
  std::string SetReply(const std::string& args) {
    std::istringstream in(args);
    std::string kind, text;
    in >> kind;
    std::getline(in >> std::ws, text);
    for (int mode = 0; mode < static_cast<int>(std::size(kReplyKinds)); ++mode) {
      if (kind != kReplyKinds[mode]) continue;
      ReplaceString(&g_CurrentOwner->m_replyInUse[mode], StrDupOrNull(text.c_str()));
      return "ok";
    }
    return "error reply needs away, na, occupied, dnd or chat";
  }

  // The event text of a send command: a message as it is, a URL as
  // description and address, a contact list as its count and pairs.
  static std::string EventText(const std::string& kind, const std::string& rest, int* type) {
    const char separator = static_cast<char>(0xFE);
    *type = EVT_MESSAGE;
    if (kind == "message") return rest;
    std::istringstream parts(rest);
    if (kind == "url") {
      *type = EVT_URL;
      std::string url, description;
      parts >> url;
      std::getline(parts >> std::ws, description);
      return description + separator + url;
    }
    *type = EVT_CONTACTS;
    std::vector<std::string> entries;
    for (std::string e; parts >> e;) entries.push_back(e);
    std::string text = std::to_string(entries.size()) + separator;
    for (const std::string& e : entries) {
      size_t colon = e.find(':');
      text += e.substr(0, colon) + separator + (colon == std::string::npos ? "" : e.substr(colon + 1)) + separator;
    }
    return text;
  }

  // message [WAY] UIN TEXT; url [WAY] UIN URL [DESCRIPTION];
  // contacts [WAY] UIN NUMBER[:NICK]... with WAY --direct, --later or
  // --later-direct.
  std::string Send(const std::string& kind, const std::string& args) {
    std::istringstream in(args);
    std::string word;
    in >> word;
    SendWay way;
    if (word == "--direct") way.route = 0;
    if (word == "--later") way.laterMode = EVENT_DIR_SEND_LATER_SERVER;
    if (word == "--later-direct") way.laterMode = EVENT_DIR_SEND_LATER_DIRECT;
    if (word.rfind("--", 0) == 0) {
      if (way.route == 1 && !way.laterMode) return "error unknown way " + word;
      in >> word;
    }
    DWORD uin = static_cast<DWORD>(std::strtoul(word.c_str(), nullptr, 10));
    BCContact* contact = FindContact(uin);
    if (!contact) return "error " + word + " is not a listed contact";
    std::string rest;
    std::getline(in >> std::ws, rest);
    int type = EVT_MESSAGE;
    std::string text = EventText(kind, rest, &type);
    if (way.laterMode) {
      BCEventRecord* event = MakeStoredEvent(type);
      event->m_kind = static_cast<short>(type);
      event->SetText(text.c_str());
      event->m_flags = EVF_NORMAL;
      AddSendLaterEvent(event, contact, way.laterMode);
      return "ok later";
    }
    WORD id = SendUserEvent(contact, type, text.c_str(), way.route, EVF_NORMAL, this);
    if (!id) return "error not sent";
    return "ok " + std::to_string(id);
  }

  bool m_started = false;
  bool m_quitting = false;
  int m_state = -1;
  int m_outbox = -1;
  int m_trayChanges = 0;
  bool m_trayShown = false;
  std::string m_trayTip;
  int m_trayIcon = -1;
  platform::WatchId m_watch = 0;
  std::string m_input;
  std::deque<std::string> m_lines;
  bool m_busy = false;
  platform::InputRouting m_routing;
  driver::WindowCommands m_windows{m_routing};
  std::map<DWORD, Shown> m_shown;
};

}  // namespace

int main() {
  platform::SeedInstallPaths();
  driver::SeedSoundScheme();
  driver::ReportSounds();
  driver::InstallReportingOps();
  Driver driver;
  driver.Start();
  // The first message of the loop: the main window, made by the start-up
  // before anything reaches the program, has installed its table by then.
  ::PostMessage(g_driverWindow, WM_DRIVER_WATCH, 0, 0);
  BCApp* app = &g_App;
  char commandLine[] = "";
  int code = AfxWinMain(nullptr, nullptr, commandLine, SW_HIDE);
  if (code == -1 && !app) code = 1;
  Out("bye");
  return code;
}
