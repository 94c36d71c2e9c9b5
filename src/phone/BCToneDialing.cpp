/*
 * Turns a dial string and its timings into a finished sound image and plays it on a new thread.
 * Both entry points begin with the owner's times; the test then puts its own over them. Start owns
 * the generator until the thread has started, and from then on the thread deletes it.
 */
#include "phone/BCToneDialing.h"

#include <algorithm>
#include <cstdint>

#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "phone/BCToneGenerator.h"
#include "platform/afx/AfxThread.h"
#include "platform/system/WinSound.h"

namespace {

constexpr int kSamplesPerTimeUnit = 100;

// Negative times count as 0; a time of 30 gives 3000 samples, about 136 ms at 22050 Hz.
std::uint32_t Samples(int time) { return static_cast<std::uint32_t>(std::max(0, time)) * kSamplesPerTimeUnit; }

char FirstOr(const char* text, char fallback) { return text && *text ? *text : fallback; }

CWinThread* Start(const char* dial, const BCToneTimes& times) {
  auto* generator = new BCToneGenerator(BCToneGenerator::kSampleRate, 16);
  // The times must be set first, because SetDialString renders with them at once.
  generator->m_times = times;
  generator->SetDialString(dial);
  if (generator->ImageSize() <= BCToneGenerator::kHeaderSize) {
    delete generator;
    return nullptr;
  }
  CWinThread* thread = AfxBeginThread(ToneDialingThread, generator);
  if (!thread) delete generator;
  return thread;
}

}  // namespace

BCToneTimes OwnerToneTimes(const BCOwner* owner) {
  BCToneTimes times;
  if (!owner) return times;
  times.tone = Samples(owner->m_phoneToneTime);
  times.breakLength = Samples(owner->m_phoneBreakTime);
  times.pause = Samples(owner->m_phonePauseTime);
  times.ownerPauseChar = FirstOr(owner->m_phonePauseChar, ',');
  return times;
}

CWinThread* StartDialing(const char* dial) { return Start(dial, OwnerToneTimes(g_CurrentOwner)); }

CWinThread* StartToneTest(const char* dial, int breakTime, int toneTime, int pauseTime, const char* pauseChar) {
  BCToneTimes times = OwnerToneTimes(g_CurrentOwner);
  times.breakLength = Samples(breakTime);
  times.tone = Samples(toneTime);
  times.pause = Samples(pauseTime);
  times.testPauseChar = FirstOr(pauseChar, ',');
  return Start(dial, times);
}

UINT ToneDialingThread(LPVOID param) {
  auto* generator = static_cast<BCToneGenerator*>(param);
  // SND_SYNC returns only when the sound has ended, so the image is not freed while it plays.
  generator->Play(SND_SYNC);
  delete generator;
  return 0;
}
