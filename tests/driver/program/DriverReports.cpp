#include "DriverReports.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "DriverLines.h"
#include "core/BCController.h"
#include "core/BCCoreOps.h"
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

// The events of g_PendingEvents that have had their line.
std::set<const void*> g_reported;
void (*g_refreshRow)(BCContact*) = nullptr;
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
// for it.
void ReportNewEvents(BCContact* only) {
  std::set<const void*> reported;
  for (int i = 0; i < g_PendingEvents.GetCount(); ++i) {
    auto* event = static_cast<BCEventRecord*>(g_PendingEvents.GetAt(i));
    if (g_reported.count(event)) {
      reported.insert(event);
      continue;
    }
    BCContact* user = only ? (Queued(only, event) ? only : nullptr) : WaitingUser(event);
    if (!user) continue;
    reported.insert(event);
    Report(user, event);
  }
  g_reported.swap(reported);
}

// A new event files itself in g_PendingEvents, then refreshes its user's
// row: the refresh reports it.
void RefreshAndReport(BCContact* user) {
  g_refreshRow(user);
  ReportNewEvents(user);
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
  BCWindowOps windows = WindowOps();
  windows.OpenOnlineAlert = [](BCContact* contact) {
    Out("alert " + std::to_string(contact->m_number));
    return 0;
  };
  // Nobody is there to answer a modal question: those answer as their least
  // forms do (closed without a choice).
  const BCWindowOps least;
  windows.RunPasswordDialog = least.RunPasswordDialog;
  windows.RunConnectionLostDialog = least.RunConnectionLostDialog;
  windows.RunNetMonitorDialog = least.RunNetMonitorDialog;
  InstallWindowOps(windows);
  // A notice is reported and not made: a modal one is closed without a
  // choice.
  BCWindowMakers makers = WindowMakers();
  makers.MakeContactNoticeDialog = [](BCContact* contact, int code, HWND) {
    Out("notice " + std::to_string(contact ? contact->m_number : 0u) + " " + std::to_string(code));
    return static_cast<CWnd*>(nullptr);
  };
  InstallWindowMakers(makers);
}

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
