// Dialing through the speaker: the owner's times, the core's entry, and the
// short-lived thread that plays the image to its end and frees it.
#include "phone/BCToneDialing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/seams/BCPhoneBookSeam.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "phone/BCPhoneInstall.h"
#include "phone/BCToneGenerator.h"
#include "platform/afx/AfxThread.h"
#include "platform/kernel/WinSync.h"
#include "platform/system/AudioOutput.h"
#include "platform/system/WinSound.h"
#include "support/ScopedOps.h"

namespace {

// Atomic because the recorder sets them on the dialing thread while the test reads them on its
// own.
std::atomic<std::size_t> g_playedSize{0};
std::atomic<int> g_plays{0};

// Looks every 10 ms, up to 1000 times, so a sound that does not come fails after about ten seconds
// instead of hanging the test.
bool WaitFor(const std::atomic<int>& counter, int at_least) {
  for (int i = 0; i < 1000 && counter.load() < at_least; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return counter.load() >= at_least;
}

class ToneDialing : public ::testing::Test {
 protected:
  void SetUp() override {
    g_playedSize = 0;
    g_plays = 0;
    platform::SetSoundRecorder([](const char*, DWORD flags, const void*, std::size_t size) {
      // The size is stored before the count goes up, so a test that has seen the new count also
      // sees the size that belongs to it.
      if (flags & SND_MEMORY) g_playedSize = size;
      ++g_plays;
    });
  }
  void TearDown() override {
    platform::SetSoundRecorder(nullptr);
    // m_owner goes with the fixture, so the global must not keep pointing at it.
    g_CurrentOwner = nullptr;
  }
  BCOwner m_owner{1001};
};

// Each setting is multiplied by 100: 30 gives 3000 samples, 6 gives 600, and 800 gives 80000, more
// than 16 bits can hold.
TEST_F(ToneDialing, TheOwnersTimesAreHundredsOfSamplesAndHisPauseCharacterCounts) {
  EXPECT_EQ(OwnerToneTimes(nullptr).tone, 3000u) << "without an owner the initial times";
  EXPECT_EQ(OwnerToneTimes(nullptr).pause, 20000u);
  m_owner.m_phoneToneTime = 30;
  m_owner.m_phoneBreakTime = 6;
  m_owner.m_phonePauseTime = 800;
  m_owner.SetDtmfPauseChar('p');
  const BCToneTimes times = OwnerToneTimes(&m_owner);
  EXPECT_EQ(times.tone, 3000u);
  EXPECT_EQ(times.breakLength, 600u);
  EXPECT_EQ(times.pause, 80000u) << "past 16 bits, at its length";
  EXPECT_EQ(times.ownerPauseChar, 'p');
  EXPECT_EQ(times.testPauseChar, ',');
}

TEST_F(ToneDialing, TheCoresEntryDialsWithTheLoggedInOwnersTimes) {
  m_owner.m_phoneToneTime = 30;
  m_owner.m_phoneBreakTime = 30;
  g_CurrentOwner = &m_owner;
  // An empty set goes in first, so the entry that dials can only be the one InstallPhoneWindows
  // puts there.
  ScopedOps<BCPhoneBookOps, InstallPhoneBookOps> installed(BCPhoneBookOps{});
  InstallPhoneWindows();
  ASSERT_EQ(StartToneDialing("12"), 1);
  ASSERT_TRUE(WaitFor(g_plays, 1));
  // A header of 44 bytes, then two bytes a sample for tone, break and tone: 44 + 2 x 9000 = 18044.
  EXPECT_EQ(g_playedSize.load(), 44u + 2 * (3000 + 3000 + 3000));
  EXPECT_EQ(StartToneDialing(""), 0) << "nothing to play, nothing started";
}

TEST_F(ToneDialing, ATestsPauseCharacterIsForThatTestAlone) {
  g_CurrentOwner = &m_owner;
  ASSERT_NE(StartToneTest("15", 40, 50, 500, "5"), nullptr);
  ASSERT_TRUE(WaitFor(g_plays, 1));
  // The 5 is a pause of 10000 samples here, giving 38044 bytes; as a tone of 5000 in the next dial
  // it gives 28044.
  EXPECT_EQ(g_playedSize.load(), 44u + 2 * (5000 + 4000 + 10000));
  ASSERT_NE(StartDialing("15"), nullptr);
  // The count goes on from the first sound, so the second is awaited as 2.
  ASSERT_TRUE(WaitFor(g_plays, 2));
  EXPECT_EQ(g_playedSize.load(), 44u + 2 * (5000 + 4000 + 5000)) << "the next dial sounds its 5";
}

TEST(ToneDialingThread, PlaysTheImageToItsEndAndFreesIt) {
  platform::SetSoundRecorder(nullptr);
  platform::SetAudioDriver("dummy");
  ASSERT_TRUE(platform::AudioAvailable());
  // Handed to the thread, which frees it; the test must not touch it after ResumeThread.
  auto* generator = new BCToneGenerator;
  generator->m_times.tone = 2205;
  generator->SetDialString("9");
  // Started suspended so that auto-delete can be turned off before it runs. Otherwise the thread
  // object could delete itself and close the handle being waited on; now the test deletes it after
  // the wait.
  CWinThread* thread = AfxBeginThread(ToneDialingThread, generator, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  HANDLE done = thread->m_hThread;
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  EXPECT_EQ(WaitForSingleObject(done, 10000), WAIT_OBJECT_0);
  delete thread;
  const std::vector<platform::VoiceRecord> played = platform::PlayedVoices();
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played.back().frequency, 22050);
  EXPECT_EQ(played.back().channels, 1);
  // 2205 samples of two bytes, a tenth of a second at 22050 a second.
  EXPECT_EQ(played.back().bytes, 2u * 2205);
  EXPECT_EQ(played.back().delivered, played.back().bytes);
  EXPECT_FALSE(played.back().stopped);
  platform::SetAudioDriver("");
}

}  // namespace
