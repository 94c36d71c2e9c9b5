#pragma once
// Sound output through SDL2 audio: the one place that talks to SDL's audio.
//
// Waves are decoded by SDL (RIFF/WAVE, PCM and the usual compressed forms);
// each sound plays on a device of its own opened with the wave's format, so
// several sounds may sound at once and nothing is converted here. Without an
// audio device (SDL finds no driver, or the device cannot be opened) every
// start answers 0 and nothing else happens: a silent machine.
//
// SDL's driver is its own choice, or the SDL_AUDIODRIVER environment
// variable's; tests choose "dummy" or "disk" with SetAudioDriver.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct Wave {
  int frequency = 0;
  int channels = 0;
  std::uint16_t format = 0;  // SDL's AUDIO_* value
  std::vector<std::uint8_t> samples;
  std::uint32_t LengthMs() const;
};

// Decoded waves, or null when the file is missing or the bytes are not a
// wave SDL can read (a damaged one included). Files over 64 MiB are refused.
std::shared_ptr<const Wave> LoadWaveFile(const std::string& hostPath);
std::shared_ptr<const Wave> LoadWaveImage(const void* bytes, std::size_t size);
// A short tone, for a sound that cannot be found when a default may play.
std::shared_ptr<const Wave> DefaultWave();

using VoiceId = std::uint64_t;
// Starts playing (over and over with loop); 0 when there is no device.
VoiceId StartVoice(std::shared_ptr<const Wave> wave, bool loop, const std::string& name);
// Stops it at once (nothing for an unknown or ended voice).
void StopVoice(VoiceId id);
bool VoicePlaying(VoiceId id);
// Waits in real time until the voice has played to its end (or stopped);
// a device that has not played it 2 s after its length is given up on and
// the voice stopped.
void WaitVoice(VoiceId id);

// Whether an audio device can be used (SDL's audio starts on first need).
bool AudioAvailable();
// For tests: the driver for the next start of SDL's audio (empty: SDL's
// choice); stops the audio and forgets what was played.
void SetAudioDriver(const std::string& driver);

// What was handed to the devices, oldest first, the last 64 (for tests).
struct VoiceRecord {
  std::string name;
  int frequency;
  int channels;
  std::uint16_t format;
  std::size_t bytes;      // of one pass of the wave
  std::size_t delivered;  // taken by the device so far
  bool stopped;           // stopped before its end
};
std::vector<VoiceRecord> PlayedVoices();

}  // namespace platform
