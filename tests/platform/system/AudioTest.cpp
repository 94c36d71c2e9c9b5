// Sounds through SDL's dummy and disk audio drivers: what reaches the device,
// and damaged or missing waves that must fail without playing garbage.
#include <gtest/gtest.h>
#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel/WinClock.h"
#include "platform/system/AudioOutput.h"
#include "platform/system/WinMci.h"
#include "platform/system/WinRegistry.h"
#include "platform/system/WinSound.h"
#include "support/TempHome.h"

namespace {

// Appends the low bytes of v, least significant first, as RIFF fields are stored: 8000 (0x1F40)
// written in 4 bytes becomes 40 1F 00 00.
void Le(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 16-bit wave of the given frames; its samples count up from first.
std::string WaveImage(int frequency, int channels, int frames, std::uint16_t first = 1) {
  std::string data;
  // The cast wraps the counter after 65535, so waves with more samples than that start again at 0
  // and long ones do contain silent samples.
  for (int i = 0; i < frames * channels; ++i) Le(data, static_cast<std::uint16_t>(first + i), 2);
  // The body starts at the form type because the RIFF size counts from there. Up to the samples it
  // holds 36 bytes (8 + 4 + 16 + 8), so the size written below is 36 plus the data.
  std::string body = "WAVEfmt ";
  Le(body, 16, 4);
  Le(body, 1, 2);
  Le(body, static_cast<std::uint32_t>(channels), 2);
  Le(body, static_cast<std::uint32_t>(frequency), 4);
  // Bytes per second: 11025 Hz in stereo gives 11025 * 2 * 2 = 44100. The next field is the size
  // of one frame, 4 bytes for stereo.
  Le(body, static_cast<std::uint32_t>(frequency * channels * 2), 4);
  Le(body, static_cast<std::uint32_t>(channels * 2), 2);
  Le(body, 16, 2);
  body += "data";
  Le(body, static_cast<std::uint32_t>(data.size()), 4);
  body += data;
  std::string file = "RIFF";
  Le(file, static_cast<std::uint32_t>(body.size()), 4);
  return file + body;
}

// The samples start at 44: 8 bytes of RIFF header and the 36 that WaveImage puts before the data.
// This holds only for images laid out by WaveImage, and substr throws on anything shorter than 44
// bytes.
std::string Samples(const std::string& image) { return image.substr(44); }

class Audio : public ::testing::Test {
 protected:
  // The tests index PlayedVoices from 0, so each must start with no voices recorded. If the dummy
  // driver cannot be opened, the assertion skips the test body, but TearDown still runs.
  void SetUp() override {
    platform::SetSoundRecorder(nullptr);
    platform::SetAudioDriver("dummy");
    ASSERT_TRUE(platform::AudioAvailable());
  }
  // Sounds and wave players are ended before the driver is changed, since an asynchronous or
  // looping sound may still be running when a test body returns.
  void TearDown() override {
    PlaySound(nullptr, nullptr, 0);
    mciSendString("close all", nullptr, 0, nullptr);
    platform::SetAudioDriver("");
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = m_home.Path() + "/" + name;
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before a caller plays it. Binary mode keeps the bytes as built.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  testsupport::TempHome m_home;
};

// 1100 stereo frames are 4400 bytes, about a tenth of a second. SND_SYNC returns only after the
// sound has ended, so the delivered count can be compared exactly.
TEST_F(Audio, AFilePlaysWithItsOwnFormatToTheEnd) {
  std::string image = WaveImage(11025, 2, 1100);
  std::string path = Write("ring.wav", image);
  ASSERT_TRUE(PlaySound(path.c_str(), nullptr, SND_FILENAME | SND_SYNC));
  auto played = platform::PlayedVoices();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].name, path);
  EXPECT_EQ(played[0].frequency, 11025);
  EXPECT_EQ(played[0].channels, 2);
  EXPECT_EQ(played[0].format, AUDIO_S16LSB);
  EXPECT_EQ(played[0].bytes, Samples(image).size());
  EXPECT_EQ(played[0].delivered, Samples(image).size());
  EXPECT_FALSE(played[0].stopped);
}

TEST_F(Audio, AnAsynchronousSoundStopsForTheNextAndOnPurge) {
  // Twenty seconds of sound, 320000 bytes, so that it is still playing when the next calls arrive.
  std::string longWave = Write("long.wav", WaveImage(8000, 1, 8000 * 20));
  std::string shortWave = Write("short.wav", WaveImage(8000, 1, 400));
  ASSERT_TRUE(PlaySound(longWave.c_str(), nullptr, SND_FILENAME | SND_ASYNC));
  // With SND_NOSTOP the call gives way to the running sound. It must leave no voice behind either,
  // which the count of two below confirms.
  EXPECT_FALSE(PlaySound(shortWave.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NOSTOP));
  // 400 frames last only 50 ms. Looping keeps the sound alive until the purge, so its stopped flag
  // cannot depend on timing.
  ASSERT_TRUE(PlaySound(shortWave.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_LOOP));
  EXPECT_TRUE(PlaySound(nullptr, nullptr, SND_PURGE));
  auto played = platform::PlayedVoices();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].name, longWave);
  EXPECT_TRUE(played[0].stopped);
  EXPECT_LT(played[0].delivered, played[0].bytes);
  EXPECT_EQ(played[1].name, shortWave);
  EXPECT_TRUE(played[1].stopped);
}

TEST_F(Audio, MemoryImagesAndAliasesPlay) {
  std::string image = WaveImage(8000, 1, 80);
  ASSERT_TRUE(PlaySound(image.data(), nullptr, SND_MEMORY | SND_SYNC));
  std::string path = Write("alias.wav", WaveImage(16000, 1, 160));
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "AppEvents\\Schemes\\Apps\\.Default\\SystemStart\\.Current", &key),
            ERROR_SUCCESS);
  // A null value name sets the key's default value, which is where the alias finds its file. The
  // size includes the terminator, as REG_SZ data should.
  ASSERT_EQ(RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                          static_cast<DWORD>(path.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_TRUE(PlaySound("SystemStart", nullptr, SND_ALIAS | SND_SYNC | SND_NODEFAULT));
  // SND_NODEFAULT makes the unknown alias fail instead of sounding a default, so the list stays at
  // two voices.
  EXPECT_FALSE(PlaySound("NoSuchAlias", nullptr, SND_ALIAS | SND_SYNC | SND_NODEFAULT));
  auto played = platform::PlayedVoices();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].name, "<memory>");
  // 80 mono frames of 2 bytes each.
  EXPECT_EQ(played[0].bytes, 160u);
  EXPECT_EQ(played[1].frequency, 16000);
}

TEST_F(Audio, MissingAndDamagedWavesFailOrPlayTheDefaultTone) {
  std::string good = WaveImage(8000, 1, 100);
  std::string noFormat = good;
  // Offset 12 holds the "fmt " chunk name. Renaming it leaves a well-formed chunk that no reader
  // recognises as the format.
  noFormat.replace(12, 4, "junk");
  std::string zeroChannels = good;
  // Offset 22 is the low byte of the channel count. The high byte is already 0, so the count
  // becomes 0, a trap for code that divides by the frame size.
  zeroChannels[22] = 0;
  std::string hugeData = good;
  // Offset 40 holds the data size. The new value is 0x7FFFFFF0, while only 200 bytes of samples
  // follow.
  hugeData.replace(40, 4, std::string("\xF0\xFF\xFF\x7F", 4));
  std::string hugeFormat = good;
  // Offset 16 holds the size of the format chunk. At 0x7FFFFFFF, adding it to an offset in signed
  // 32 bits would overflow.
  hugeFormat.replace(16, 4, std::string("\xFF\xFF\xFF\x7F", 4));
  const std::pair<const char*, std::string> damaged[] = {
      {"empty", ""},
      {"riff only", "RIFF"},
      {"header only", good.substr(0, 20)},
      {"text", "this is not a wave at all, only words"},
      {"no format chunk", noFormat},
      {"no channels", zeroChannels},
      {"data beyond the file", hugeData},
      {"format chunk beyond the file", hugeFormat},
  };
  for (const auto& [what, bytes] : damaged) {
    SCOPED_TRACE(what);
    std::string path = Write("damaged.wav", bytes);
    // The list grows from one round to the next, so each round compares with its own starting
    // count.
    std::size_t before = platform::PlayedVoices().size();
    BOOL ok = PlaySound(path.c_str(), nullptr, SND_FILENAME | SND_SYNC | SND_NODEFAULT);
    auto played = platform::PlayedVoices();
    // Both outcomes are allowed: a damaged wave may be refused, leaving no voice, or played, but
    // then with no more bytes than the file has.
    if (ok) {
      ASSERT_EQ(played.size(), before + 1);
      EXPECT_LE(played.back().bytes, bytes.size());
    } else {
      EXPECT_EQ(played.size(), before);
    }
  }
  std::string missing = m_home.Path() + "/missing.wav";
  EXPECT_FALSE(PlaySound(missing.c_str(), nullptr, SND_FILENAME | SND_SYNC | SND_NODEFAULT));
  // Without SND_NODEFAULT a missing file still succeeds: the voice keeps the requested name but
  // carries the default wave's frequency and samples.
  EXPECT_TRUE(PlaySound(missing.c_str(), nullptr, SND_FILENAME | SND_SYNC));
  auto played = platform::PlayedVoices();
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played.back().name, missing);
  EXPECT_EQ(played.back().frequency, platform::DefaultWave()->frequency);
  EXPECT_EQ(played.back().delivered, platform::DefaultWave()->samples.size());
}

TEST_F(Audio, TheWavePlayerSoundsItsFilesAndStops) {
  platform::UseVirtualClock(1700000000);
  std::string path = Write("mci.wav", WaveImage(8000, 1, 8000 * 10));
  // The quotes keep the device type and path together as one word even if the path contains
  // spaces.
  std::string open = "open \"waveaudio!" + path + "\" alias mysound";
  ASSERT_EQ(mciSendString(open.c_str(), nullptr, 0, nullptr), 0u);
  ASSERT_EQ(mciSendString("play mysound", nullptr, 0, nullptr), 0u);
  ASSERT_EQ(mciSendString("stop mysound", nullptr, 0, nullptr), 0u);
  auto played = platform::PlayedVoices();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].name, path);
  // Ten seconds at 8000 mono frames of 2 bytes. The size is that of the whole wave, although the
  // stop comes right after the play.
  EXPECT_EQ(played[0].bytes, 160000u);
  EXPECT_TRUE(played[0].stopped);
  platform::UseRealClock();
}

TEST(DiskAudio, TheDeviceReceivesTheWavesSamples) {
  testsupport::TempHome home;
  std::string out = home.Path() + "/out.raw";
  // SDL's disk driver takes its output path from this variable when the device opens, so it is set
  // before the driver is chosen.
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  platform::SetSoundRecorder(nullptr);
  platform::SetAudioDriver("disk");
  // Counting from 7 to 2211 avoids a zero sample, and the first byte, 07, is not zero. A first
  // sample of 256 (00 01) would make the search below start one byte late.
  std::string image = WaveImage(22050, 1, 2205, 7);
  std::string path = home.Path() + "/tone.wav";
  std::ofstream(path, std::ios::binary) << image;
  ASSERT_TRUE(PlaySound(path.c_str(), nullptr, SND_FILENAME | SND_SYNC));
  platform::SetAudioDriver("");  // closes the device, so the file is complete
  unsetenv("SDL_DISKAUDIOFILE");
  std::ifstream in(out, std::ios::binary);
  // The extra parentheses around the first iterator stop the line from being parsed as a function
  // declaration.
  std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The device may play silence before the sound starts and after it ends.
  std::string samples = Samples(image);
  size_t start = written.find_first_not_of('\0');
  ASSERT_NE(start, std::string::npos);
  ASSERT_GE(written.size() - start, samples.size());
  EXPECT_TRUE(written.compare(start, samples.size(), samples) == 0) << "the samples differ from byte " << start;
  // Only zeros may follow the samples; a repeated or leftover buffer would show up here.
  EXPECT_EQ(written.find_first_not_of('\0', start + samples.size()), std::string::npos);
}

}  // namespace
