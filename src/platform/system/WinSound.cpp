#include "platform/system/WinSound.h"

#include <mutex>

#include "platform/system/WinFiles.h"

namespace platform {
namespace {

std::mutex& RecorderMutex() {
  static std::mutex m;
  return m;
}

SoundRecorder& Recorder() {
  static SoundRecorder recorder;
  return recorder;
}

void Record(const char* sound, DWORD flags, const void* memory, std::size_t size) {
  SoundRecorder recorder;
  {
    std::lock_guard<std::mutex> lock(RecorderMutex());
    recorder = Recorder();
  }
  if (recorder) recorder(sound, flags, memory, size);
}

BOOL Play(LPCSTR sound, DWORD flags) {
  if (flags & SND_MEMORY) {
    if (!sound) return FALSE;
    Record(nullptr, flags, sound, RiffImageSize(sound));
    return TRUE;
  }
  Record(sound, flags, nullptr, 0);
  if (!sound || (flags & SND_PURGE)) return TRUE;
  // A missing file plays the default sound unless the caller forbids it.
  if ((flags & SND_FILENAME) && (flags & SND_NODEFAULT) && !FileSize(sound, nullptr)) return FALSE;
  return TRUE;
}

}  // namespace

void SetSoundRecorder(SoundRecorder recorder) {
  std::lock_guard<std::mutex> lock(RecorderMutex());
  Recorder() = std::move(recorder);
}

std::size_t RiffImageSize(const void* image) {
  const unsigned char* p = static_cast<const unsigned char*>(image);
  if (!p || p[0] != 'R' || p[1] != 'I' || p[2] != 'F' || p[3] != 'F') return 0;
  std::size_t chunk = static_cast<std::size_t>(p[4]) | (static_cast<std::size_t>(p[5]) << 8) |
                      (static_cast<std::size_t>(p[6]) << 16) | (static_cast<std::size_t>(p[7]) << 24);
  return chunk + 8;
}

}  // namespace platform

BOOL PlaySound(LPCSTR sound, HMODULE, DWORD flags) { return platform::Play(sound, flags); }

BOOL sndPlaySound(LPCSTR sound, UINT flags) { return platform::Play(sound, flags); }
