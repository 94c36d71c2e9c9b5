/*
 * Turns a sound name, an alias or a memory image into a wave and plays it as the one current
 * voice. Both entry points end in Play, which offers the call to the recorder first and reaches
 * the audio output only when none is set. g_current is used under CurrentMutex; the recorder has a
 * mutex of its own, and the two are not held together.
 */
#include "platform/system/WinSound.h"

#include <mutex>
#include <string>

#include "platform/system/AudioOutput.h"
#include "platform/system/WinFiles.h"
#include "platform/system/WinRegistry.h"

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

// The voice of the PlaySound sound now playing.
std::mutex& CurrentMutex() {
  static std::mutex m;
  return m;
}
VoiceId g_current = 0;

bool Recorded(const char* sound, DWORD flags, const void* memory, std::size_t size) {
  SoundRecorder recorder;
  {
    // Copied under the lock but called after its release, so a recorder may itself call
    // SetSoundRecorder without deadlock.
    std::lock_guard<std::mutex> lock(RecorderMutex());
    recorder = Recorder();
  }
  if (!recorder) return false;
  recorder(sound, flags, memory, size);
  return true;
}

// Win32's answer to a sound that started, without playing it.
BOOL RecordedAnswer(LPCSTR sound, DWORD flags) {
  if (flags & SND_MEMORY) return sound ? TRUE : FALSE;
  if (!sound || (flags & SND_PURGE)) return TRUE;
  if ((flags & SND_FILENAME) && (flags & SND_NODEFAULT) && !FileSize(sound, nullptr)) return FALSE;
  return TRUE;
}

std::string AliasFile(const char* alias) {
  std::string path = std::string("AppEvents\\Schemes\\Apps\\.Default\\") + alias + "\\.Current";
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char value[MAX_PATH + 1] = {};
  // One less than the zeroed buffer, so the last byte stays zero and the text is terminated.
  DWORD size = MAX_PATH;
  DWORD type = 0;
  LONG result = RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS && type == REG_SZ ? std::string(value) : std::string();
}

std::shared_ptr<const Wave> Find(const char* sound, DWORD flags) {
  if (flags & SND_MEMORY) return LoadWaveImage(sound, RiffImageSize(sound));
  bool alias = (flags & SND_ALIAS) != 0, file = (flags & SND_FILENAME) != 0;
  if (alias || !file) {
    std::string aliased = AliasFile(sound);
    // An alias that names a file settles the search: if that file does not load, the name is not
    // tried as a file.
    if (!aliased.empty()) return LoadWaveFile(HostPath(aliased.c_str()));
    if (alias) return nullptr;
  }
  return LoadWaveFile(HostPath(sound));
}

void StopCurrent() {
  StopVoice(g_current);
  g_current = 0;
}

BOOL Play(LPCSTR sound, DWORD flags) {
  if ((flags & SND_MEMORY) && !sound) return FALSE;
  if (Recorded((flags & SND_MEMORY) ? nullptr : sound, flags, (flags & SND_MEMORY) ? sound : nullptr,
               (flags & SND_MEMORY) ? RiffImageSize(sound) : 0))
    return RecordedAnswer(sound, flags);
  std::unique_lock<std::mutex> lock(CurrentMutex());
  if (!sound || (flags & SND_PURGE)) {
    if (flags & SND_MEMORY) return FALSE;
    StopCurrent();
    return TRUE;
  }
  if ((flags & SND_NOSTOP) && VoicePlaying(g_current)) return FALSE;
  std::shared_ptr<const Wave> wave = Find(sound, flags);
  if (!wave && !(flags & SND_NODEFAULT)) wave = DefaultWave();
  // Comes after the lookup, yet even when nothing was found: a failed call still silences the
  // sound before it.
  StopCurrent();
  if (!wave) return FALSE;
  bool async = (flags & SND_ASYNC) != 0;
  // Loops only when asynchronous, since a synchronous call would wait for an end that does not
  // come.
  VoiceId voice = StartVoice(wave, async && (flags & SND_LOOP), (flags & SND_MEMORY) ? "<memory>" : sound);
  if (!voice) return FALSE;
  g_current = voice;
  if (!async) {
    // Released before the wait, so that another thread's call can stop or replace this sound
    // meanwhile.
    lock.unlock();
    WaitVoice(voice);
  }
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
  // Little-endian: the bytes 24 08 00 00 (hex) give 2084, and 8 more for the tag and the size
  // field make 2092.
  std::size_t chunk = static_cast<std::size_t>(p[4]) | (static_cast<std::size_t>(p[5]) << 8) |
                      (static_cast<std::size_t>(p[6]) << 16) | (static_cast<std::size_t>(p[7]) << 24);
  return chunk + 8;
}

}  // namespace platform

BOOL PlaySound(LPCSTR sound, HMODULE, DWORD flags) { return platform::Play(sound, flags); }

BOOL sndPlaySound(LPCSTR sound, UINT flags) { return platform::Play(sound, flags); }
