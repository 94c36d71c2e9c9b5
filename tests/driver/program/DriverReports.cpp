#include "DriverReports.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "DriverLines.h"
#include "core/BCController.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingSeam.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCRegKey.h"
#include "platform/system/WinSound.h"

namespace driver {

namespace {

const char* const kSchemeSounds[] = {"ZELMessage", "ZELURL",    "ZELChat",      "ZELFile",   "ZELExternal",
                                     "ZELContact", "ZELPhone",  "ZELPIN",       "ZELNotify", "ZELSystem",
                                     "ZELBroadcast", "ZELEMail", "ZELOnline",   "ZELReminder", "ZELStartup"};
const char kSoundSuffix[] = ".wav";

// The pending events as the last report walked them, in their order, each
// with whether it has had its line; g_reported holds those that have.
struct Seen {
  const void* event;
  bool reported;
};
std::vector<Seen> g_seen;
std::unordered_set<const void*> g_reported;
// Counts the reports that have ended, so that one that runs while another
// walks (through the listener) is noticed by the outer one.
unsigned g_reports = 0;
void (*g_refreshRow)(BCContact*) = nullptr;
// The program's own notice window, made as well once a test asks for it.
CWnd* (*g_madeNotice)(BCContact*, int, HWND) = nullptr;
bool g_noticeWindows = false;
void (*g_eventListener)(BCContact*, BCEventRecord*) = nullptr;

bool Queued(const BCContact* user, const void* event) {
  const BCPtrVector* queue = user->m_unreadEvents;
  if (!queue) return false;
  void** items = queue->GetItems();
  return std::find(items, items + queue->GetCount(), event) != items + queue->GetCount();
}

void Report(BCContact* user, BCEventRecord* event) {
  Out("event " + std::to_string(user->m_number) + " " + std::to_string(event->m_kind) + " " + Escape(event->m_text));
  if (g_eventListener) g_eventListener(user, event);
}

// The user an event waits for: the one whose unread queue holds it.
BCContact* WaitingUser(const BCEventRecord* event) {
  if (g_CurrentOwner && Queued(g_CurrentOwner, event)) return g_CurrentOwner;
  for (const BCPtrVector* list : {&g_Contacts, &g_TemporaryContacts})
    for (int i = 0; i < list->GetCount(); ++i)
      if (Queued(static_cast<BCContact*>(list->GetAt(i)), event)) return static_cast<BCContact*>(list->GetAt(i));
  return nullptr;
}

// Reports the pending events that had no line yet: those of that user, or
// with none those of anyone. Only events that are still pending stay
// remembered, so that a new event at a freed one's address is not taken
// for it. Events keep their order in g_PendingEvents, so the last walk's
// events are met again in the same order: those cost one comparison each,
// and only the others (new ones, or a list changed otherwise) are looked up.
void ReportNewEvents(BCContact* only) {
  const unsigned report = g_reports;
  std::vector<Seen> seen;
  seen.reserve(static_cast<size_t>(g_PendingEvents.GetCount()));
  std::vector<const void*> added;
  size_t met = 0;
  for (int i = 0; i < g_PendingEvents.GetCount(); ++i) {
    auto* event = static_cast<BCEventRecord*>(g_PendingEvents.GetAt(i));
    bool reported;
    if (met < g_seen.size() && g_seen[met].event == event)
      reported = g_seen[met++].reported;
    else
      reported = g_reported.count(event) != 0;
    if (!reported) {
      BCContact* user = only ? (Queued(only, event) ? only : nullptr) : WaitingUser(event);
      if (user) {
        reported = true;
        added.push_back(event);
        Report(user, event);
      }
    }
    seen.push_back({event, reported});
  }
  if (met == g_seen.size() && report == g_reports) {
    // Nothing of the last walk left the list: the reported ones stay.
    g_reported.insert(added.begin(), added.end());
  } else {
    g_reported.clear();
    for (const Seen& s : seen)
      if (s.reported) g_reported.insert(s.event);
  }
  g_seen.swap(seen);
  ++g_reports;
}

// A new event files itself in g_PendingEvents, then refreshes its user's
// row: the refresh reports it.
void RefreshAndReport(BCContact* user) {
  g_refreshRow(user);
  ReportNewEvents(user);
}

CWnd* ReportNotice(BCContact* contact, int code, HWND parent) {
  Out("notice " + std::to_string(contact ? contact->m_number : 0u) + " " + std::to_string(code));
  return g_noticeWindows && g_madeNotice ? g_madeNotice(contact, code, parent) : nullptr;
}

std::string SoundName(const char* file) {
  std::string name = file;
  size_t suffix = sizeof kSoundSuffix - 1;
  if (name.size() > suffix && name.compare(name.size() - suffix, suffix, kSoundSuffix) == 0)
    name.resize(name.size() - suffix);
  return name;
}

}  // namespace

void SeedSoundScheme() {
  for (const char* name : kSchemeSounds) {
    std::string sub = std::string(name) + "\\.current";
    RegWriteStringAt(HKEY_CURRENT_USER, "AppEvents\\Schemes\\Apps\\ZEL\\", sub.c_str(), nullptr,
                     (std::string(name) + kSoundSuffix).c_str());
  }
}

void ReportSounds() {
  platform::SetSoundRecorder([](const char* sound, DWORD, const void*, std::size_t) {
    if (sound && *sound) Out("sound " + Escape(SoundName(sound).c_str()));
  });
}

void InstallReportingOps() {
  BCUiDialogOps windows = UiDialogOps();
  windows.OpenOnlineAlert = [](BCContact* contact) {
    Out("alert " + std::to_string(contact->m_number));
    return 0;
  };
  // Nobody is there to answer a modal question: those answer as their least
  // forms do (closed without a choice).
  const BCUiDialogOps least;
  windows.RunPasswordDialog = least.RunPasswordDialog;
  windows.RunConnectionLostDialog = least.RunConnectionLostDialog;
  windows.RunNetMonitorDialog = least.RunNetMonitorDialog;
  InstallUiDialogOps(windows);
  // A notice is reported and, unless a test answers notices, not made: a
  // modal one is closed without a choice.
  BCMessagingOps makers = MessagingOps();
  if (makers.MakeContactNoticeDialog != ReportNotice) g_madeNotice = makers.MakeContactNoticeDialog;
  makers.MakeContactNoticeDialog = ReportNotice;
  InstallMessagingOps(makers);
}

void MakeNoticeWindows(bool on) { g_noticeWindows = on; }

void WatchNewEvents(void (*listener)(BCContact* user, BCEventRecord* event)) {
  g_eventListener = listener;
  BCMainWindowOps ops = MainWindowOps();
  if (ops.RefreshContact == RefreshAndReport) return;
  g_refreshRow = ops.RefreshContact;
  ops.RefreshContact = RefreshAndReport;
  InstallMainWindowOps(ops);
  // Those the start-up queued before (the unread events of the last run).
  ReportNewEvents(nullptr);
}

}  // namespace driver
