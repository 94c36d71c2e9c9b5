#include "DriverWindows.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "DriverExternalApps.h"
#include "DriverLines.h"
#include "DriverPrefsPages.h"
#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/seams/BCAccountLaunchers.h"
#include "core/seams/BCDirectoryLaunchers.h"
#include "core/seams/BCIntegrationLaunchers.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCUiLaunchers.h"
#include "platform/ctl/WinControls.h"
#include "platform/ctl/WinListView.h"
#include "platform/kernel/WinMessages.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "ui/BCAppDialogs.h"
#include "ui/BCContactPainter.h"
#include "ui/BCDirDialog.h"
#include "ui/BCInputDialog.h"
#include "ui/BCReportListCtrl.h"
#include "ui/BCUserListBox.h"
#include "messaging/BCRecipientListBox.h"
#include "data/BCEventRecord.h"
#include "ui/BCMessageLogListBox.h"

namespace driver {

namespace {
std::string HistoryLogLine(HWND list, int row, unsigned long long data);
}  // namespace

std::string HandleText(HWND hwnd) {
  char text[32];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)));
  return text;
}

// HANDLE, or HANDLE/ID/ID...: a window's child of that id, its child of
// the next id, and so on (a list inside a tab container).
HWND ParseHandle(const std::string& text) {
  char* end = nullptr;
  unsigned long long value = std::strtoull(text.c_str(), &end, 16);
  HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
  if (text.empty() || end == text.c_str() || !IsWindow(hwnd)) return nullptr;
  while (*end == '/') {
    const char* id = end + 1;
    long child = std::strtol(id, &end, 10);
    if (end == id || !(hwnd = GetDlgItem(hwnd, static_cast<int>(child)))) return nullptr;
  }
  return *end ? nullptr : hwnd;
}

namespace {

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool ParseInt(const std::string& text, long* value) {
  char* end = nullptr;
  *value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && end && !*end;
}

std::string Text(HWND hwnd) {
  int n = GetWindowTextLength(hwnd);
  std::string text(static_cast<size_t>(n) + 1, '\0');
  GetWindowText(hwnd, text.data(), n + 1);
  text.resize(static_cast<size_t>(n));
  return text;
}

std::string Flag(bool on) { return on ? "1" : "0"; }

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom);
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// left (the default), right or double.
bool ParseButton(const std::string& word, platform::MouseButton* button, bool* twice) {
  *button = platform::MouseButton::Left;
  *twice = word == "double";
  if (word == "right") *button = platform::MouseButton::Right;
  return word.empty() || word == "left" || word == "right" || word == "double";
}

struct KeyName {
  const char* name;
  UINT vk;
};
const KeyName kKeys[] = {
    {"enter", VK_RETURN}, {"tab", VK_TAB},     {"esc", VK_ESCAPE},   {"backspace", VK_BACK}, {"space", VK_SPACE},
    {"pgup", VK_PRIOR},   {"pgdn", VK_NEXT},   {"end", VK_END},      {"home", VK_HOME},      {"left", VK_LEFT},
    {"up", VK_UP},        {"right", VK_RIGHT}, {"down", VK_DOWN},    {"insert", VK_INSERT},  {"delete", VK_DELETE},
};

// A key name: one of the table, f1 to f12, or a letter or digit.
UINT ParseKey(const std::string& name) {
  for (const KeyName& k : kKeys)
    if (strcasecmp(k.name, name.c_str()) == 0) return k.vk;
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return static_cast<UINT>(std::toupper(static_cast<unsigned char>(name[0])));
  long f = 0;
  if (name.size() >= 2 && (name[0] == 'f' || name[0] == 'F') && ParseInt(name.substr(1), &f) && f >= 1 && f <= 12)
    return VK_F1 + static_cast<UINT>(f - 1);
  return 0;
}

// The text of a list box's row: none for an owner-drawn list without
// strings, whose rows are only their item data.
std::string RowText(HWND list, int row) {
  if ((GetWindowLong(list, GWL_STYLE) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) &&
      !(GetWindowLong(list, GWL_STYLE) & LBS_HASSTRINGS))
    return "";
  LRESULT n = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
  if (n < 0) return "";
  std::string text(static_cast<size_t>(n) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// A contact list's row as it is drawn: what it is, its pictures, its
// name's look and its text.
std::string LookText(int row, const BCRowLook& look) {
  static const char* const kKinds[] = {"separator", "button", "contact"};
  std::string flags;
  if (look.waiting) flags += 'w';
  if (look.italic) flags += 'i';
  if (look.doubled) flags += 'd';
  if (flags.empty()) flags = "-";
  return "look " + std::to_string(row) + " " + kKinds[look.kind] + " " + std::to_string(look.picture) + " " +
         std::to_string(look.overlay) + " " + flags + " " + Escape(look.text.c_str());
}

bool IsRecipientList(HWND list) {
  return dynamic_cast<BCRecipientListBox*>(CWnd::FromHandlePermanent(list)) != nullptr;
}

bool IsContactList(HWND list) {
  return dynamic_cast<BCUserListBox*>(CWnd::FromHandlePermanent(list)) != nullptr;
}

// A list view's first cell: a list that draws its rows itself gives the
// text it draws.
std::string FirstCellText(HWND list, int row, LPARAM data) {
  if (auto* report = dynamic_cast<BCReportListCtrl*>(CWnd::FromHandlePermanent(list))) {
    const char* text = report->GetCellText(data, 0);
    return text ? text : "";
  }
  char text[256] = "";
  LVITEM cell{};
  cell.pszText = text;
  cell.cchTextMax = sizeof text;
  SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
  return text;
}

// A list view's rows as a list box's are written (the text of the first
// column), each chosen one followed by a "chosen" line.
std::string ListViewRows(HWND list) {
  int count = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    SendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    char hex[32];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(item.lParam));
    RECT r{};
    r.left = LVIR_BOUNDS;
    SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    const std::string text = FirstCellText(list, row, item.lParam);
    Out("row " + std::to_string(row) + " " + hex + " " + RectText(r) + " " + Escape(text.c_str()));
    if (SendMessage(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED)
      Out("chosen " + std::to_string(row));
  }
  return "ok " + std::to_string(count);
}

}  // namespace

bool WindowCommands::Run(const std::string& command, const std::string& rest, std::string* answer) {
  if (command == "windows?") *answer = Windows();
  else if (command == "controls?") *answer = Controls(rest);
  else if (command == "rows?") *answer = Rows(rest);
  else if (command == "png") *answer = Snapshot(rest);
  else if (command == "modal") *answer = AnswerModal(rest);
  else if (command == "menu") *answer = AnswerMenu(rest);
  else if (command == "click") *answer = Click(rest, false);
  else if (command == "click-at") *answer = Click(rest, true);
  else if (command == "key") *answer = Key(rest);
  else if (command == "drag") *answer = Drag(rest);
  else if (command == "open") *answer = Open(rest);
  else if (command == "type") {
    Out("ok");
    m_input.Type(Unescape(rest));
    *answer = "";
  } else
    return false;
  return true;
}

std::string WindowCommands::Windows() const {
  int count = 0;
  for (HWND top : platform::ChildrenInZOrder(nullptr)) {
    ++count;
    RECT r{};
    GetWindowRect(top, &r);
    Out("window " + HandleText(top) + " " + std::to_string(platform::DialogTemplateId(top)) + " " +
        Flag(IsWindowVisible(top) != FALSE) + " " + RectText(r) + " " + Escape(Text(top).c_str()));
  }
  return "ok " + std::to_string(count);
}

std::string WindowCommands::Controls(const std::string& args) const {
  HWND parent = ParseHandle(args);
  if (!parent) return "error controls? needs a window";
  std::vector<platform::ControlInfo> all = m_input.Controls(parent);
  for (const platform::ControlInfo& c : all) {
    Out("control " + std::to_string(c.id) + " " + c.className + " " + Flag(c.visible) + " " + Flag(c.enabled) + " " +
        RectText(c.rect) + " " + Escape(c.text.c_str()));
  }
  return "ok " + std::to_string(all.size());
}

std::string WindowCommands::Rows(const std::string& args) const {
  std::vector<std::string> w = Words(args);
  long id = 0;
  HWND parent = w.size() == 2 ? ParseHandle(w[0]) : nullptr;
  if (!parent || !ParseInt(w[1], &id)) return "error rows? needs a window and a control id";
  platform::ControlInfo list = m_input.Control(parent, static_cast<int>(id));
  if (list.hwnd && strcasecmp(list.className.c_str(), WC_LISTVIEW) == 0) return ListViewRows(list.hwnd);
  if (!list.hwnd || strcasecmp(list.className.c_str(), "ListBox") != 0) return "error " + w[1] + " is not a list box";
  int count = static_cast<int>(SendMessage(list.hwnd, LB_GETCOUNT, 0, 0));
  bool contactList = IsContactList(list.hwnd), recipients = IsRecipientList(list.hwnd);
  for (int row = 0; row < count; ++row) {
    auto data = static_cast<unsigned long long>(SendMessage(list.hwnd, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
    char hex[32];
    std::snprintf(hex, sizeof hex, "%llx", data);
    RECT r{};
    SendMessage(list.hwnd, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    Out("row " + std::to_string(row) + " " + hex + " " + RectText(r) + " " + Escape(RowText(list.hwnd, row).c_str()));
    if (contactList) Out(LookText(row, DescribeContactItem(reinterpret_cast<const BCRowEntry*>(data))));
    if (std::string log = HistoryLogLine(list.hwnd, row, data); !log.empty()) Out(log);
    if (recipients && data) {
      std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(reinterpret_cast<const BCRowEntry*>(data)->tag));
      Out("mark " + std::to_string(row) + " " + hex);
    }
  }
  return "ok " + std::to_string(count);
}

std::string WindowCommands::Snapshot(const std::string& args) const {
  std::istringstream in(args);
  std::string handle, path;
  in >> handle;
  std::getline(in >> std::ws, path);
  HWND hwnd = ParseHandle(handle);
  if (!hwnd || path.empty()) return "error png needs a window and a path";
  return m_input.Snapshot(hwnd, path) ? "ok" : "error " + path + " not written";
}

// modal TEMPLATE BUTTON: the next modal dialog of the template is answered
// with a click on its button.
std::string WindowCommands::AnswerModal(const std::string& args) {
  std::vector<std::string> w = Words(args);
  long templateId = 0, button = 0;
  if (w.size() != 2 || !ParseInt(w[0], &templateId) || !ParseInt(w[1], &button) || templateId < 0)
    return "error modal needs a template and a button id";
  platform::InputRouting* input = &m_input;
  m_input.OnModal(static_cast<UINT>(templateId), [input, button](HWND dialog) {
    HWND control = GetDlgItem(dialog, static_cast<int>(button));
    RECT r{};
    if (!control || !GetWindowRect(control, &r)) return;
    input->Click(Centre(r));
  });
  return "ok";
}

std::string WindowCommands::AnswerMenu(const std::string& args) {
  long command = 0;
  if (!ParseInt(args, &command) || command < 0) return "error menu needs a command id";
  m_input.AnswerMenu(static_cast<UINT>(command));
  return "ok";
}

// click WINDOW ID [BUTTON [X Y]]: the centre of the window's control, or
// a point of it in its client coordinates; click-at X Y [BUTTON]: a point
// of the screen.
std::string WindowCommands::Click(const std::string& args, bool atPoint) {
  std::vector<std::string> w = Words(args);
  const size_t most = atPoint ? 3 : 5;
  if (w.size() < 2 || w.size() > most || w.size() == 4) return "error click needs a place";
  platform::MouseButton button;
  bool twice = false;
  if (!ParseButton(w.size() >= 3 ? w[2] : "", &button, &twice)) return "error unknown button " + w[2];
  long x = 0, y = 0;
  POINT at{};
  if (atPoint) {
    if (!ParseInt(w[0], &x) || !ParseInt(w[1], &y)) return "error click-at needs X Y";
    at = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
  } else {
    HWND parent = ParseHandle(w[0]);
    long id = 0;
    if (!parent || !ParseInt(w[1], &id)) return "error click needs a window and a control id";
    HWND control = GetDlgItem(parent, static_cast<int>(id));
    RECT r{};
    if (!control || !GetWindowRect(control, &r)) return "error no control " + w[1];
    at = Centre(r);
    if (w.size() == 5) {
      if (!ParseInt(w[3], &x) || !ParseInt(w[4], &y)) return "error click needs X Y in the control";
      at = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
      ClientToScreen(control, &at);
    }
  }
  Out("ok");
  m_input.QueuedClick(at, button, twice);
  return "";
}

// key [ctrl+][shift+][alt+]NAME
std::string WindowCommands::Key(const std::string& args) {
  std::vector<UINT> modifiers;
  std::string rest = args;
  for (size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size(); rest.erase(0, plus + 1)) {
    std::string m = rest.substr(0, plus);
    if (strcasecmp(m.c_str(), "ctrl") == 0) modifiers.push_back(VK_CONTROL);
    else if (strcasecmp(m.c_str(), "shift") == 0) modifiers.push_back(VK_SHIFT);
    else if (strcasecmp(m.c_str(), "alt") == 0) modifiers.push_back(VK_MENU);
    else return "error unknown modifier " + m;
  }
  UINT vk = ParseKey(rest);
  if (!vk) return "error unknown key " + rest;
  Out("ok");
  m_input.Key(vk, modifiers);
  return "";
}

std::string WindowCommands::Drag(const std::string& args) {
  std::vector<std::string> w = Words(args);
  long v[4] = {};
  if (w.size() != 4) return "error drag needs X1 Y1 X2 Y2";
  for (int i = 0; i < 4; ++i)
    if (!ParseInt(w[static_cast<size_t>(i)], &v[i])) return "error drag needs X1 Y1 X2 Y2";
  Out("ok");
  m_input.Drag(POINT{static_cast<LONG>(v[0]), static_cast<LONG>(v[1])},
               POINT{static_cast<LONG>(v[2]), static_cast<LONG>(v[3])});
  return "";
}

// ---- the history windows ----------------------------------------------------

namespace {

// After each row of a history's message log, the message it shows: `log
// ROW DIRECTION TEXT` (1 sent, 0 received).
std::string HistoryLogLine(HWND list, int row, unsigned long long data) {
  if (!dynamic_cast<BCMessageLogListBox*>(CWnd::FromHandlePermanent(list)) || !data) return "";
  const auto* event = reinterpret_cast<const BCEventRecord*>(data);
  return "log " + std::to_string(row) + " " + std::to_string(event->m_direction) + " " +
         Escape(event->m_text ? event->m_text : "");
}

// open history UIN|owner [TAB]: a record's history as its commands open it
// (a record without stored events opens none); open announcements: the
// announcements as the menu opens them.
std::string OpenHistoryWindows(const std::string& what, const std::string& rest) {
  if (what == "announcements") return OpenAnnouncements(0) ? "ok" : "error the announcements did not open";
  std::istringstream in(rest);
  std::string who;
  int tab = 0;
  in >> who >> tab;
  BCContact* record = who == "owner" ? static_cast<BCContact*>(g_CurrentOwner)
                                     : FindContact(static_cast<DWORD>(std::strtoul(who.c_str(), nullptr, 10)));
  if (!record) return "error open history needs a listed contact's number or owner";
  return OpenEventHistory(record, tab, -1) ? "ok" : "error the history did not open";
}

}  // namespace
// The owner command that unregisters owner i is this plus i.
constexpr int kUnregisterOwnerCommand = 33458;

// open about|message UIN|netmonitor|input|folder PATH: the program's own
// windows (the about box and a contact's message window are modeless, the
// others modal: they say how they closed).
std::string WindowCommands::Open(const std::string& args) {
  if (args == "about") return OpenAbout() ? "ok" : "error the about box did not open";
  std::istringstream in(args);
  std::string what, path;
  in >> what;
  std::getline(in >> std::ws, path);
  if (what == "message") {
    // As a double click on his row would: the message window of a listed
    // contact (or the open one brought forward).
    BCContact* contact = FindContact(static_cast<DWORD>(std::strtoul(path.c_str(), nullptr, 10)));
    if (!contact) return "error open message needs a listed contact's number";
    return OpenMessageSend(contact) ? "ok" : "error the message window did not open";
  }
  if (what == "history" || what == "announcements") return OpenHistoryWindows(what, path);
  // ---- messaging: the file request window, as another program asks for it ----
  if (what == "files") {
    std::istringstream words(path);
    DWORD uin = 0;
    words >> uin;
    std::vector<std::string> files;
    for (std::string file; words >> file;) files.push_back(file);
    return OpenFileSendByUin(uin, files) ? "ok" : "error the file request window did not open";
  }
  // ---- end of messaging: the file request window ----
  // ---- account: the wizards of the account windows, as their commands open them ----
  if (what == "registration") {
    StartNewOwner(std::atoi(path.c_str()), 1);
    return "ok";
  }
  if (what == "unregister") return OpenUnregisterWizard() ? "ok" : "error the unregistering wizard did not open";
  if (what == "unregister-owner")
    return OpenUnregisterOwner(kUnregisterOwnerCommand + std::atoi(path.c_str()))
               ? "ok"
               : "error the unregistering wizard did not open";
  if (what == "firewall") return OpenFirewallWizard() ? "ok" : "error the firewall wizard did not open";
  if (what == "external-apps") return OpenExternalApps() ? "ok" : "error the external applications did not open";
  // ---- end of account ----
  // ---- preferences: servers, connection, mail ----
  if (what == "prefs") return OpenPrefsPage(path) ? "ok" : "error open prefs needs servers, connection, email or mailcheck";
  if (what == "mailcheck") return OpenOwnersMailCheck() ? "ok" : "error the mail check window did not open";
  // ---- end of preferences ----
  // ---- mail: the invitation and pager-address windows, as the menu opens them ----
  if (what == "invite") return OpenSendProgram(g_CurrentOwner, path.c_str()) ? "ok" : "error the invitation did not open";
  if (what == "pager") return OpenSendPagerAddress() ? "ok" : "error the pager address did not open";
  // ---- directory: the directory search, as Find Users opens it ----
  if (what == "search") return OpenUserSearch(20, 0) ? "ok" : "error the directory search did not open";
  // ---- end of directory ----
  // ---- search wizards and add/find: as Find Users and the add/find button open them ----
  if (what == "search-wizard") return OpenUserSearch(10, 0) ? "ok" : "error the search wizard did not open";
  if (what == "notify-wizard") return OpenNotifyWizard(0) ? "ok" : "error the future-users wizard did not open";
  if (what == "add-find") return OpenAddFindUser() ? "ok" : "error the add/find window did not open";
  // ---- end of search wizards and add/find ----
  // ---- security and random chat, as their menu items open them ----
  if (what == "security") return OpenSecurityOptions() ? "ok" : "error the security dialog did not open";
  if (what == "random") return OpenRandomChatSearch() ? "ok" : "error the random chat search did not open";
  // ---- end of security and random chat ----
  if (what != "netmonitor" && what != "input" && !(what == "folder" && !path.empty()))
    return "error open needs about, netmonitor, input or folder PATH";
  Out("ok");
  std::string closed;
  if (what == "netmonitor") {
    // The dialog itself: the driver's question entry answers without one,
    // since nobody may be there when the program asks on its own.
    BCNetMonitorDialog dialog;
    closed = std::to_string(dialog.DoModal());
  } else if (what == "input") {
    BCInputDialog dialog(nullptr, "Input", "Name:");
    closed = std::to_string(dialog.DoModal());
    closed += " " + Escape(static_cast<const char*>(dialog.m_text));
  } else {
    BCDirDialog dialog(TRUE);
    dialog.m_ofn.lpstrInitialDir = path.c_str();
    closed = std::to_string(dialog.DoModal());
    closed += " " + Escape(static_cast<const char*>(dialog.GetChosenFolder()));
  }
  Out("closed " + closed);
  return "";
}

}  // namespace driver
