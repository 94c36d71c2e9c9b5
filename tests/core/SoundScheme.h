#pragma once
// The owner's sound scheme for a test: every named sound has a file, so a
// sound that does not play was muted; the sounds played are noted by name.
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/BCRegKey.h"
#include "platform/system/WinSound.h"

namespace coretest {

struct SoundScheme {
  static inline std::vector<std::string> played;

  explicit SoundScheme(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      BCRegKey key;
      std::string path = std::string("AppEvents\\Schemes\\Apps\\ZEL\\") + name + "\\.current";
      if (key.Create(HKEY_CURRENT_USER, path.c_str())) key.WriteString(nullptr, (std::string(name) + ".wav").c_str());
    }
    played.clear();
    platform::SetSoundRecorder([](const char* sound, DWORD, const void*, std::size_t) {
      if (sound && std::strlen(sound) > 4) played.push_back(std::string(sound, std::strlen(sound) - 4));
    });
  }
  ~SoundScheme() { platform::SetSoundRecorder({}); }
  SoundScheme(const SoundScheme&) = delete;
  SoundScheme& operator=(const SoundScheme&) = delete;
};

}  // namespace coretest
