#include "DriverReports.h"

#include <cstring>
#include <string>

#include "DriverLines.h"
#include "core/BCCoreOps.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCRegKey.h"
#include "platform/system/WinSound.h"

namespace driver {

namespace {

const char* const kSchemeSounds[] = {"ZELMessage", "ZELURL",    "ZELChat",      "ZELFile",   "ZELExternal",
                                     "ZELContact", "ZELPhone",  "ZELPIN",       "ZELNotify", "ZELSystem",
                                     "ZELBroadcast", "ZELEMail", "ZELOnline",   "ZELReminder", "ZELStartup"};
const char kSoundSuffix[] = ".wav";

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
  windows.ShowContactNotice = [](BCContact* contact, int code, int, HWND, void**) {
    Out("notice " + std::to_string(contact ? contact->m_number : 0u) + " " + std::to_string(code));
    return 0;
  };
  InstallWindowOps(windows);
  BCCoreStepOps steps = CoreStepOps();
  static void (*installedNotify)(BCContact*, BCEventRecord*) = steps.NotifyNewEvent;
  steps.NotifyNewEvent = [](BCContact* contact, BCEventRecord* event) {
    Out("event " + std::to_string(contact->m_number) + " " + std::to_string(event->m_kind) + " " +
        Escape(event->m_text));
    installedNotify(contact, event);
  };
  InstallCoreStepOps(steps);
}

}  // namespace driver
