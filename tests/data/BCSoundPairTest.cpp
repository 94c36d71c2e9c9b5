/*
 * Plays pairs of sounds through the emulated MCI player on a virtual clock and looks at the list
 * of waves that were started. The end of the first sound arrives as a window message, and the test
 * window answers it by calling PlaySoundPair with null, which starts the waiting second sound.
 * Time therefore moves only through AdvanceClock, and Pump must follow it before a result can be
 * seen. The last test covers the sounds a contact has for single events.
 */
#include "data/BCSoundPair.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "data/BCControllerState.h"
#include "data/BCContact.h"
#include "platform/afx/Afx.h"
#include "platform/kernel/WinClock.h"
#include "platform/system/WinMci.h"
#include "platform/kernel/WinMessages.h"
#include "support/TempHome.h"

namespace {

// An 8 kHz, 8-bit mono wave of the given length.
void WriteWave(const std::string& path, int ms) {
  // One byte per sample at 8000 samples a second makes 8 bytes a millisecond, so 300 ms take 2400
  // bytes.
  std::uint32_t data = static_cast<std::uint32_t>(8 * ms);
  auto u32 = [](std::ofstream& o, std::uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](std::ofstream& o, std::uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
  std::ofstream o(path, std::ios::binary);
  o.write("RIFF", 4);
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header give 36.
  u32(o, 36 + data);
  o.write("WAVEfmt ", 8);
  u32(o, 16);
  u16(o, 1);
  u16(o, 1);
  u32(o, 8000);
  u32(o, 8000);
  u16(o, 1);
  u16(o, 8);
  o.write("data", 4);
  u32(o, data);
  // 0x80 is the midpoint of unsigned 8-bit samples, which is silence.
  o << std::string(data, '\x80');
}

LRESULT CALLBACK PlayerWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only a sound that played to its end moves the pair on; a notification that it was aborted or
  // superseded goes to the default handler.
  if (message == MM_MCINOTIFY && wParam == MCI_NOTIFY_SUCCESSFUL) {
    PlaySoundPair(nullptr);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class BCSoundPairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UseVirtualClock(1700000000);
    InitSoundLock();
    platform::ClearPlayedWaves();
    WNDCLASS wc{};
    wc.lpfnWndProc = &PlayerWindow;
    wc.lpszClassName = "SoundPairTestWindow";
    RegisterClass(&wc);
    m_window = CreateWindowEx(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
    m_main.m_hWnd = m_window;
    g_MainWnd = &m_main;
    m_first = m_home.Path() + "/first.wav";
    m_second = m_home.Path() + "/second.wav";
    WriteWave(m_first, 300);
    WriteWave(m_second, 200);
  }
  void TearDown() override {
    // Uses up a pending pair first, so that "close all" then also stops a second sound this may
    // have started.
    PlaySoundPair(nullptr);
    mciSendString("close all", nullptr, 0, nullptr);
    DeleteSoundLock();
    g_MainWnd = nullptr;
    // The CWnd only borrows the handle; the fixture destroys the window itself.
    m_main.m_hWnd = nullptr;
    DestroyWindow(m_window);
    platform::UseRealClock();
  }
  // Delivers what is queued and returns without waiting.
  void Pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }
  std::vector<std::string> Played() {
    std::vector<std::string> files;
    for (const platform::WavePlay& p : platform::PlayedWaves()) files.push_back(p.file);
    return files;
  }
  std::string Wave(const std::string& path) { return "waveaudio!" + path; }

  testsupport::TempHome m_home;
  HWND m_window = nullptr;
  CWnd m_main;
  std::string m_first, m_second;
};

TEST_F(BCSoundPairTest, SecondSoundFollowsWhenTheFirstEnds) {
  PlaySoundPair(new BCSoundPair(m_first.c_str(), m_second.c_str()));
  Pump();
  ASSERT_EQ(Played().size(), 1u);
  EXPECT_EQ(platform::PlayedWaves()[0].notifyWindow, m_window);
  // 200 of the 300 ms have passed; the next 150 carry the clock beyond the end.
  platform::AdvanceClock(200);
  Pump();
  EXPECT_EQ(Played().size(), 1u);  // still playing
  platform::AdvanceClock(150);
  Pump();
  ASSERT_EQ(Played().size(), 2u);
  EXPECT_NE(Played()[0].find("first.wav"), std::string::npos);
  EXPECT_NE(Played()[1].find("second.wav"), std::string::npos);
  EXPECT_EQ(g_PendingSoundPair, nullptr);
  // The second sound lasts 200 ms, so it has ended too, and its end must start nothing more.
  platform::AdvanceClock(300);
  Pump();
  EXPECT_EQ(Played().size(), 2u);
}

TEST_F(BCSoundPairTest, MissingFirstFilePlaysTheSecondAtOnce) {
  PlaySoundPair(new BCSoundPair(nullptr, m_second.c_str()));
  ASSERT_EQ(Played().size(), 1u);
  EXPECT_NE(Played()[0].find("second.wav"), std::string::npos);
  EXPECT_EQ(g_PendingSoundPair, nullptr);
}

// The first sound of the old pair has already started and counts as one play, but its second never
// follows.
TEST_F(BCSoundPairTest, ANewPairReplacesThePendingOne) {
  PlaySoundPair(new BCSoundPair(m_first.c_str(), m_first.c_str()));
  PlaySoundPair(new BCSoundPair(m_second.c_str(), nullptr));
  platform::AdvanceClock(1000);
  Pump();
  ASSERT_EQ(Played().size(), 2u);
  EXPECT_NE(Played()[1].find("second.wav"), std::string::npos);
}

TEST_F(BCSoundPairTest, EventSoundsOfAContact) {
  BCContact plain;
  EXPECT_FALSE(PlayEventSound(&plain, 1));
  EXPECT_TRUE(Played().empty());
  BCContact own;
  own.m_sounds.SetInt(1, 1);
  own.m_sounds.SetString(1, m_first.c_str());
  EXPECT_TRUE(PlayEventSound(&own, 1));
  EXPECT_FALSE(PlayEventSound(&own, 4));
  BCContact identified;
  // Event 4 also finds a sound stored under 2007.
  identified.m_sounds.SetInt(2007, 1);
  identified.m_sounds.SetString(2007, m_second.c_str());
  EXPECT_TRUE(PlayEventSound(&identified, 4));
  ASSERT_EQ(Played().size(), 2u);
  EXPECT_NE(Played()[1].find("second.wav"), std::string::npos);
}

}  // namespace
