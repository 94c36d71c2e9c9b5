/*
 * Checks what PlaySound and sndPlaySound answer and what they pass on, with no need to hear
 * anything. The fixture installs a recorder that lists each call's name, flags and memory size and
 * keeps the latest memory pointer; the tests make calls and then compare the list. The recorder
 * points back into the fixture, so it must be removed before the fixture goes. One test removes it
 * early to see the answers when there is no working audio driver either.
 */
#include "platform/system/WinSound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/AudioOutput.h"
#include "platform/system/WinFiles.h"
#include "support/TempHome.h"

namespace {

struct Call {
  std::string sound;  // "<null>" for none
  DWORD flags;
  // Zero for a sound given by file or alias; for SND_MEMORY, the size worked out from the image's
  // header.
  std::size_t memorySize;
  bool operator==(const Call&) const = default;
};

class Sound : public ::testing::Test {
 protected:
  void SetUp() override {
    m_home = std::make_unique<testsupport::TempHome>();
    platform::SetSoundRecorder([this](const char* sound, DWORD flags, const void* memory, std::size_t size) {
      // A std::string must not be built from a null pointer, so null gets a marker of its own.
      m_calls.push_back(Call{sound ? sound : "<null>", flags, size});
      m_memory = memory;
    });
  }
  void TearDown() override { platform::SetSoundRecorder(nullptr); }

  std::unique_ptr<testsupport::TempHome> m_home;
  std::vector<Call> m_calls;
  const void* m_memory = nullptr;
};

TEST_F(Sound, EveryCallIsRecorded) {
  std::string wave = platform::WinPath(m_home->Path()) + "\\ring.wav";
  std::ofstream(platform::HostPath(wave.c_str())) << "RIFF";
  std::string missing = platform::WinPath(m_home->Path()) + "\\none.wav";

  EXPECT_TRUE(PlaySound(wave.c_str(), nullptr, SND_FILENAME | SND_ASYNC));
  EXPECT_TRUE(PlaySound("SystemStart", nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT));
  // A missing file still succeeds, as the default sound may stand in for it. SND_NODEFAULT on the
  // next call rules that out, and that call fails but is recorded all the same.
  EXPECT_TRUE(PlaySound(missing.c_str(), nullptr, SND_FILENAME | SND_ASYNC));
  EXPECT_FALSE(PlaySound(missing.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT));
  EXPECT_TRUE(PlaySound(nullptr, nullptr, SND_PURGE));
  EXPECT_TRUE(sndPlaySound("Message", SND_ASYNC | SND_NOSTOP));

  std::vector<Call> expected = {
      {wave, SND_FILENAME | SND_ASYNC, 0},
      {"SystemStart", SND_ALIAS | SND_ASYNC | SND_NODEFAULT, 0},
      {missing, SND_FILENAME | SND_ASYNC, 0},
      {missing, SND_FILENAME | SND_ASYNC | SND_NODEFAULT, 0},
      {"<null>", SND_PURGE, 0},
      {"Message", SND_ASYNC | SND_NOSTOP, 0},
  };
  EXPECT_EQ(m_calls, expected);
}

TEST_F(Sound, InMemoryWavesKeepTheirSize) {
  // A RIFF image: "RIFF", the chunk size (bytes after these 8), then the rest.
  std::vector<unsigned char> image(8 + 36 + 100, 0);
  std::memcpy(image.data(), "RIFF", 4);
  // The size is little-endian, so 136 (36 + 100) fits in its first byte and the other three stay
  // zero. With the 8 bytes of header the whole image is 144.
  image[4] = 136;
  std::memcpy(image.data() + 8, "WAVE", 4);
  const char* bytes = reinterpret_cast<const char*>(image.data());

  EXPECT_TRUE(PlaySound(bytes, nullptr, SND_MEMORY | SND_ASYNC));
  EXPECT_TRUE(sndPlaySound(bytes, SND_MEMORY | SND_SYNC));
  // Without an image there is nothing to measure: the call fails and is not recorded, hence two
  // calls below and not three.
  EXPECT_FALSE(PlaySound(nullptr, nullptr, SND_MEMORY));
  ASSERT_EQ(m_calls.size(), 2u);
  EXPECT_EQ(m_calls[0], (Call{"<null>", SND_MEMORY | SND_ASYNC, 144}));
  EXPECT_EQ(m_calls[1], (Call{"<null>", SND_MEMORY | SND_SYNC, 144}));
  EXPECT_EQ(m_memory, image.data());
  EXPECT_EQ(platform::RiffImageSize("not a wave"), 0u);
}

TEST_F(Sound, WithoutRecorderOrDeviceCallsFailQuietly) {
  platform::SetSoundRecorder(nullptr);
  platform::SetAudioDriver("no-such-driver");
  EXPECT_FALSE(PlaySound("Anything", nullptr, SND_ALIAS | SND_ASYNC));
  // A purge starts no sound, so it succeeds even without a device.
  EXPECT_TRUE(PlaySound(nullptr, nullptr, SND_PURGE));
  EXPECT_TRUE(m_calls.empty());
  EXPECT_TRUE(platform::PlayedVoices().empty());
  platform::SetAudioDriver("");
}

}  // namespace
