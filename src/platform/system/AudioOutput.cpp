/*
 * Decodes waves, opens one SDL device per playing sound and answers for each by its id. StartVoice
 * puts a voice into the shared Audio state and unpauses its device; SDL's thread then pulls
 * samples through Fill until the wave ends or StopVoice marks it. Ended voices keep their device
 * open until a later start or a stop of a voice still in the table closes it through CloseEnded.
 * Where both locks are needed, the Audio mutex is taken before the voice's, while Fill takes only
 * the voice's.
 */
#include "platform/system/AudioOutput.h"

#include <SDL.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>

namespace platform {
namespace {

constexpr std::size_t kLargestWave = 64u << 20;
constexpr std::size_t kHistory = 64;

// The mutex guards position, delivered, ended and stopped, which Fill shares with the callers.
// Position wraps at each pass while delivered keeps growing: a looped wave of 1000 bytes after
// 2500 bytes played has position 500 and delivered 2500.
struct Voice {
  VoiceId id = 0;
  SDL_AudioDeviceID device = 0;
  std::shared_ptr<const Wave> wave;
  bool loop = false;
  std::string name;
  std::uint8_t silence = 0;
  std::mutex mutex;
  std::condition_variable done;
  std::size_t position = 0;
  std::size_t delivered = 0;
  bool ended = false;
  bool stopped = false;
};

struct Audio {
  std::mutex mutex;
  bool started = false;
  bool available = false;
  std::string driver;
  VoiceId next = 1;
  std::map<VoiceId, std::shared_ptr<Voice>> voices;
  std::vector<std::shared_ptr<Voice>> history;
};

// Never destroyed, so code that still runs while the process exits finds the state and its mutex
// intact.
Audio& Output() {
  static Audio* audio = new Audio;
  return *audio;
}

// Runs on SDL's audio thread.
void Fill(void* userdata, Uint8* stream, int length) {
  Voice& v = *static_cast<Voice*>(userdata);
  std::lock_guard<std::mutex> lock(v.mutex);
  std::size_t want = static_cast<std::size_t>(length), done = 0;
  const std::vector<std::uint8_t>& samples = v.wave->samples;
  while (done < want && !v.ended && !v.stopped) {
    // Takes what fits the request or what is left of the pass, whichever is less: a loop of 1000
    // bytes at position 900 asked for 300 copies 100, wraps, then copies 200.
    std::size_t n = std::min(want - done, samples.size() - v.position);
    std::memcpy(stream + done, samples.data() + v.position, n);
    done += n;
    v.position += n;
    v.delivered += n;
    if (v.position >= samples.size()) {
      v.position = 0;
      // An empty wave ends even when looped; otherwise each turn would copy nothing and the loop
      // would never leave.
      if (!v.loop || samples.empty()) {
        v.ended = true;
        v.done.notify_all();
      }
    }
  }
  if (done < want) std::memset(stream + done, v.silence, want - done);
}

// Starts SDL's audio once; the lock is held.
bool Started(Audio& a) {
  if (!a.started) {
    // Set before the outcome is known, so a failed start is not tried again until SetAudioDriver
    // clears it.
    a.started = true;
    if (a.driver.empty())
      SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    else
      SDL_SetHint(SDL_HINT_AUDIODRIVER, a.driver.c_str());
    a.available = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  return a.available;
}

// Closes the devices of voices that are over; the lock is held.
void CloseEnded(Audio& a) {
  for (auto it = a.voices.begin(); it != a.voices.end();) {
    bool over;
    {
      std::lock_guard<std::mutex> lock(it->second->mutex);
      over = it->second->ended || it->second->stopped;
    }
    if (over) {
      // The voice's lock is released by now: closing waits for a running Fill, which needs that
      // lock. Only after the close may the map drop the voice, since the device holds a bare
      // pointer to it.
      SDL_CloseAudioDevice(it->second->device);
      it = a.voices.erase(it);
    } else {
      ++it;
    }
  }
}

std::shared_ptr<const Wave> Decode(SDL_RWops* source) {
  if (!source) return nullptr;
  SDL_AudioSpec decoded;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // The 1 hands the source to SDL, which closes it on failure too.
  if (!SDL_LoadWAV_RW(source, 1, &decoded, &buffer, &length)) return nullptr;
  auto wave = std::make_shared<Wave>();
  wave->frequency = decoded.freq;
  wave->channels = decoded.channels;
  wave->format = decoded.format;
  wave->samples.assign(buffer, buffer + length);
  SDL_FreeWAV(buffer);
  if (wave->frequency <= 0 || wave->channels <= 0) return nullptr;
  return wave;
}

std::shared_ptr<Voice> Find(VoiceId id) {
  Audio& a = Output();
  std::lock_guard<std::mutex> lock(a.mutex);
  auto it = a.voices.find(id);
  return it == a.voices.end() ? nullptr : it->second;
}

}  // namespace

std::uint32_t Wave::LengthMs() const {
  // The default tone has 3307 frames of 2 bytes, so 6614 * 1000 / 44100 gives 149 ms. A wave
  // without a rate or channels answers 0 rather than dividing by zero.
  std::uint64_t perSecond = static_cast<std::uint64_t>(frequency) * static_cast<std::uint64_t>(channels) *
                            (SDL_AUDIO_BITSIZE(format) / 8);
  return perSecond ? static_cast<std::uint32_t>(samples.size() * 1000ull / perSecond) : 0;
}

std::shared_ptr<const Wave> LoadWaveFile(const std::string& hostPath) {
  struct stat st {};
  if (stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > kLargestWave)
    return nullptr;
  return Decode(SDL_RWFromFile(hostPath.c_str(), "rb"));
}

std::shared_ptr<const Wave> LoadWaveImage(const void* bytes, std::size_t size) {
  if (!bytes || size == 0 || size > kLargestWave) return nullptr;
  // The bytes are not copied by the stream, but Decode is done with them before this returns. The
  // size limit also keeps the cast to int in range.
  return Decode(SDL_RWFromConstMem(bytes, static_cast<int>(size)));
}

std::shared_ptr<const Wave> DefaultWave() {
  static const std::shared_ptr<const Wave> tone = [] {
    auto wave = std::make_shared<Wave>();
    wave->frequency = 22050;
    wave->channels = 1;
    wave->format = AUDIO_S16LSB;
    const int frames = wave->frequency * 150 / 1000;
    for (int i = 0; i < frames; ++i) {
      // Ramps the volume over the first and last 200 frames, so that the tone does not start or
      // stop with a click: frame 100 gets 0.5, a peak of 4000.
      double fade = std::min(1.0, std::min(i, frames - i) / 200.0);
      auto s = static_cast<std::int16_t>(8000.0 * fade * std::sin(2.0 * M_PI * 880.0 * i / wave->frequency));
      // Low byte first, as AUDIO_S16LSB demands on any host.
      wave->samples.push_back(static_cast<std::uint8_t>(s & 0xFF));
      wave->samples.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
    return wave;
  }();
  return tone;
}

VoiceId StartVoice(std::shared_ptr<const Wave> wave, bool loop, const std::string& name) {
  if (!wave) return 0;
  Audio& a = Output();
  std::lock_guard<std::mutex> lock(a.mutex);
  CloseEnded(a);
  if (!Started(a)) return 0;
  auto voice = std::make_shared<Voice>();
  voice->wave = std::move(wave);
  voice->loop = loop;
  voice->name = name;
  SDL_AudioSpec want{};
  want.freq = voice->wave->frequency;
  want.format = voice->wave->format;
  want.channels = static_cast<Uint8>(voice->wave->channels);
  want.samples = 1024;
  want.callback = Fill;
  want.userdata = voice.get();
  SDL_AudioSpec have{};
  // No changes are allowed, so SDL converts for the hardware itself and Fill can copy the wave's
  // bytes as they are. The device opens paused: Fill does not run before the voice is complete.
  voice->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (voice->device == 0) return 0;
  voice->silence = have.silence;
  // Ids are used up only by devices that opened and start at 1, which leaves 0 to mean failure.
  voice->id = a.next++;
  a.voices[voice->id] = voice;
  a.history.push_back(voice);
  // The history shares ownership, so a voice and its wave outlive their device until 64 newer
  // starts push them out.
  if (a.history.size() > kHistory) a.history.erase(a.history.begin());
  SDL_PauseAudioDevice(voice->device, 0);
  return voice->id;
}

void StopVoice(VoiceId id) {
  Audio& a = Output();
  std::lock_guard<std::mutex> lock(a.mutex);
  auto it = a.voices.find(id);
  if (it == a.voices.end()) return;
  {
    std::lock_guard<std::mutex> voiceLock(it->second->mutex);
    // A voice that already played out is not marked, so its record still tells a natural end from
    // a stop.
    if (!it->second->ended) it->second->stopped = true;
    it->second->done.notify_all();
  }
  CloseEnded(a);
}

bool VoicePlaying(VoiceId id) {
  std::shared_ptr<Voice> v = Find(id);
  if (!v) return false;
  std::lock_guard<std::mutex> lock(v->mutex);
  return !v->ended && !v->stopped;
}

void WaitVoice(VoiceId id) {
  std::shared_ptr<Voice> v = Find(id);
  if (!v) return;
  // A device that stops taking samples must not hold the caller for good.
  auto limit = std::chrono::milliseconds(v->wave->LengthMs() + 2000);
  bool over;
  {
    std::unique_lock<std::mutex> lock(v->mutex);
    over = v->done.wait_for(lock, limit, [&] { return v->ended || v->stopped; });
  }
  // Called with the voice's lock released, because StopVoice takes the Audio mutex and then that
  // same lock.
  if (!over) StopVoice(id);
}

bool AudioAvailable() {
  Audio& a = Output();
  std::lock_guard<std::mutex> lock(a.mutex);
  return Started(a);
}

void SetAudioDriver(const std::string& driver) {
  Audio& a = Output();
  std::lock_guard<std::mutex> lock(a.mutex);
  // Devices close before the maps let go of the voices that Fill points to. The id counter is not
  // reset, so an old id never names a newer voice.
  for (auto& [id, voice] : a.voices) SDL_CloseAudioDevice(voice->device);
  a.voices.clear();
  a.history.clear();
  if (a.started && a.available) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  a.started = a.available = false;
  a.driver = driver;
}

std::vector<VoiceRecord> PlayedVoices() {
  Audio& a = Output();
  std::lock_guard<std::mutex> lock(a.mutex);
  std::vector<VoiceRecord> out;
  for (const auto& v : a.history) {
    std::lock_guard<std::mutex> voiceLock(v->mutex);
    out.push_back(VoiceRecord{v->name, v->wave->frequency, v->wave->channels, v->wave->format,
                              v->wave->samples.size(), v->delivered, v->stopped});
  }
  return out;
}

}  // namespace platform
