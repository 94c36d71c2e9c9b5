/*
 * Drives MCI command strings and command messages with small wave files written on the spot, under
 * a virtual clock instead of real time. A play started with notify reports its end as MM_MCINOTIFY
 * to the recording window, so a test advances the clock, pumps messages and then reads what the
 * window recorded. The clock, the open devices and the list of played waves live outside the
 * fixture, which therefore resets them around each test. A table of failing commands pins down the
 * error codes.
 */
#include "support/RecordingWindow.h"
#include "support/TempHome.h"

#include "platform/kernel/WinClock.h"
#include "platform/system/WinMci.h"
#include "platform/kernel/WinMessages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

using testplatform::Pump;

namespace {

// A wave file whose data lasts ms at 8000 bytes a second; no "fmt " chunk
// when broken.
std::string WriteWave(const std::string& path, DWORD ms, bool broken = false) {
  // RIFF numbers are little-endian, so the low byte goes first: 8000 (0x1F40) is written as 40 1F
  // 00 00.
  auto le32 = [](std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto le16 = [](std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  };
  // 8000 bytes a second is 8 a millisecond: 1500 ms needs 12000 bytes. The result is even, so the
  // data chunk needs no pad byte.
  std::uint32_t dataSize = ms * 8;
  std::string body = "WAVE";
  if (!broken) {
    body += "fmt ";
    le32(body, 16);
    // The fields are PCM, one channel, 8000 samples and 8000 bytes a second, one byte a block and
    // 8 bits a sample. The byte rate must match the factor in dataSize, or the length would no
    // longer come out as ms.
    le16(body, 1);
    le16(body, 1);
    le32(body, 8000);
    le32(body, 8000);
    le16(body, 1);
    le16(body, 8);
  }
  body += "data";
  le32(body, dataSize);
  body += std::string(dataSize, '\x80');
  std::string file = "RIFF";
  // The RIFF size counts what follows it: for 1500 ms that is 4 + 24 + 8 + 12000 = 12036.
  le32(file, static_cast<std::uint32_t>(body.size()));
  file += body;
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(path, std::ios::binary) << file;
  return path;
}

class WavePlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UseVirtualClock(1700000000);
    platform::ClearPlayedWaves();
    first = WriteWave(home.Path() + "/first.wav", 1500);
    second = WriteWave(home.Path() + "/second.wav", 250);
  }
  void TearDown() override {
    // Closing may still post notices, so they are pumped while the window exists and before the
    // real clock returns.
    mciSendString("close all", nullptr, 0, nullptr);
    Pump();
    platform::UseRealClock();
  }
  std::vector<std::pair<WPARAM, LPARAM>> Notices() const {
    std::vector<std::pair<WPARAM, LPARAM>> out;
    // Only the outcome in wParam is kept. The lParam carries the device ID, and a fixed 0 keeps
    // the expected lists independent of it.
    for (const auto& s : window.Messages())
      if (s.message == MM_MCINOTIFY) out.emplace_back(s.wParam, 0);
    return out;
  }
  MCIERROR Send(const std::string& command) {
    return mciSendString(command.c_str(), nullptr, 0, window.Handle());
  }

  testsupport::TempHome home;
  testplatform::RecordingWindow window;
  std::string first, second;
};

TEST_F(WavePlayer, NotifiesSuccessWhenTheLengthHasPassedOnTheClock) {
  ASSERT_EQ(Send("open \"waveaudio!" + first + "\" alias mysound"), 0u);
  ASSERT_EQ(Send("play mysound notify"), 0u);
  char mode[32];
  mciSendString("status mysound mode", mode, sizeof mode, nullptr);
  EXPECT_STREQ(mode, "playing");
  // One millisecond short of the 1500 ms length, so no notice may have come; the next single
  // millisecond completes it.
  platform::AdvanceClock(1499);
  Pump();
  EXPECT_TRUE(Notices().empty());
  platform::AdvanceClock(1);
  Pump();
  EXPECT_EQ(Notices(), (std::vector<std::pair<WPARAM, LPARAM>>{{MCI_NOTIFY_SUCCESSFUL, 0}}));
  mciSendString("status mysound length", mode, sizeof mode, nullptr);
  EXPECT_STREQ(mode, "1500");
  auto played = platform::PlayedWaves();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].file, first);
  EXPECT_EQ(played[0].lengthMs, 1500u);
  EXPECT_EQ(played[0].notifyWindow, window.Handle());
}

TEST_F(WavePlayer, ClosingCutsThePlayShortAndAborts) {
  Send("open \"waveaudio!" + first + "\" alias mysound");
  Send("play mysound notify");
  EXPECT_EQ(Send("close mysound"), 0u);
  // Well past the 1500 ms the wave would have lasted, so a success notice following the abort
  // would show up here.
  platform::AdvanceClock(5000);
  Pump();
  EXPECT_EQ(Notices(), (std::vector<std::pair<WPARAM, LPARAM>>{{MCI_NOTIFY_ABORTED, 0}}));
  EXPECT_EQ(platform::OpenWaveDevices(), 0);
}

TEST_F(WavePlayer, TwoSoundsOneAfterTheOther) {
  Send("close mysound");
  Send("open \"waveaudio!" + first + "\" alias mysound");
  Send("play mysound notify");
  platform::AdvanceClock(1500);
  Pump();
  ASSERT_EQ(Notices().size(), 1u);
  // The alias must be free before it can name the second file. The first play has already ended,
  // so this close must add no notice: the final count is one for each play.
  Send("close mysound");
  Send("open \"waveaudio!" + second + "\" alias mysound");
  Send("play mysound notify");
  platform::AdvanceClock(250);
  Pump();
  EXPECT_EQ(Notices().size(), 2u);
  auto played = platform::PlayedWaves();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[1].file, second);
}

struct ErrorCase {
  const char* name;
  std::string command;  // %F is replaced by a broken wave file's path
  MCIERROR expected;
};

class WaveErrors : public WavePlayer, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(WaveErrors, AnswerTheirCode) {
  std::string broken = WriteWave(home.Path() + "/broken.wav", 100, true);
  std::string command = GetParam().command;
  // Only the first %F is replaced, and a command without one is sent as it stands.
  auto at = command.find("%F");
  if (at != std::string::npos) command.replace(at, 2, broken);
  EXPECT_EQ(Send(command), GetParam().expected);
  // A failed open must not leave a device behind.
  EXPECT_EQ(platform::OpenWaveDevices(), 0);
  char text[128];
  EXPECT_TRUE(mciGetErrorString(GetParam().expected, text, sizeof text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, WaveErrors,
    ::testing::Values(ErrorCase{"MissingFile", "open \"waveaudio!/no/such.wav\" alias mysound", MCIERR_FILE_NOT_FOUND},
                      ErrorCase{"NotAWave", "open \"waveaudio!%F\" alias mysound", MCIERR_INVALID_FILE},
                      ErrorCase{"OtherDevice", "open \"cdaudio!x\" alias mysound", MCIERR_INVALID_DEVICE_NAME},
                      ErrorCase{"PlayUnopened", "play mysound notify", MCIERR_INVALID_DEVICE_NAME},
                      ErrorCase{"UnknownVerb", "rewind mysound", MCIERR_INVALID_DEVICE_NAME},
                      ErrorCase{"Empty", "", MCIERR_UNRECOGNIZED_COMMAND}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WavePlayer, CommandMessagesOpenPlayAndClose) {
  MCI_OPEN_PARMS open{};
  open.lpstrDeviceType = "waveaudio";
  open.lpstrElementName = second.c_str();
  // The two flags say which fields of the structure are filled in. The new device's ID comes back
  // in open.wDeviceID, which the later commands need.
  ASSERT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open)), 0u);
  MCI_PLAY_PARMS play{};
  play.dwCallback = reinterpret_cast<DWORD_PTR>(window.Handle());
  ASSERT_EQ(mciSendCommand(open.wDeviceID, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play)), 0u);
  platform::AdvanceClock(250);
  Pump();
  EXPECT_EQ(Notices().size(), 1u);
  EXPECT_EQ(mciSendCommand(open.wDeviceID, MCI_CLOSE, 0, 0), 0u);
  // The first close ended the ID, so using it again must be refused.
  EXPECT_EQ(mciSendCommand(open.wDeviceID, MCI_CLOSE, 0, 0), static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_ID));
}

}  // namespace
