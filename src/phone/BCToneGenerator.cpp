/*
 * Builds a WAVE image in a memory stream and plays it from there. The constructor writes a header
 * with provisional sizes, Render appends tones and silences through AddSamples, and FinishWave
 * goes back to fill in the real sizes. The timings in m_times must be set before rendering. Play
 * refuses an image that is still open.
 */
#include "phone/BCToneGenerator.h"

#include <cmath>
#include <cstring>

#include "platform/system/WinSound.h"

namespace {

// The oscillators' constant, as the dialer has always used it.
constexpr double kTwoPi = 6.28318;
// Two sines at this height add up to at most 26000, which stays within a 16-bit sample.
constexpr double kAmplitude = 13000.0;
constexpr char kDialable[] = "01234567890*# ,";

constexpr int kRows[] = {697, 770, 852, 941};
constexpr int kColumns[] = {1209, 1336, 1477};
constexpr char kKeys[4][4] = {"123", "456", "789", "*0#"};

}  // namespace

// The key '5' is in row 1, column 1 and gives 770 and 1336. On false, low and high are left as
// they were.
bool DtmfPair(char key, int* low, int* high) {
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 3; ++column)
      if (kKeys[row][column] == key) {
        *low = kRows[row];
        *high = kColumns[column];
        return true;
      }
  return false;
}

BCToneGenerator::BCToneGenerator(int sampleRate, int bits) { WriteWaveHeader(sampleRate, bits, 1); }

void BCToneGenerator::WriteWaveHeader(int rate, int bits, int channels) {
  if (m_open) FinishWave();
  Seek(0);
  m_open = m_headerWritten = true;
  m_bits = bits;
  // The RIFF size leaves out its own first 8 bytes: a 44-byte header without samples counts 36.
  m_riffSize = 36;
  WriteBytes("RIFF", 4);
  WriteInt(static_cast<std::int32_t>(m_riffSize));
  WriteBytes("WAVE", 4);
  WriteBytes("fmt ", 4);
  WriteInt(16);
  WriteShort(1);
  WriteShort(static_cast<std::int16_t>(channels));
  WriteInt(rate);
  // Bytes per second, then bytes per sample frame: 22050 Hz, 16 bits and one channel give 44100
  // and 2.
  WriteInt(rate * bits * channels / 8);
  WriteShort(static_cast<std::int16_t>(bits * channels / 8));
  WriteShort(static_cast<std::int16_t>(bits));
  m_dataHeaderAt = Tell();
  m_dataTotal = 0;
  WriteBytes("data", 4);
  WriteInt(0);
  m_end = Tell();
}

void BCToneGenerator::WriteChunkSizes() {
  Seek(0);
  WriteBytes("RIFF", 4);
  WriteInt(static_cast<std::int32_t>(m_riffSize));
  Seek(m_dataHeaderAt);
  WriteBytes("data", 4);
  WriteInt(static_cast<std::int32_t>(m_dataTotal));
  // Back to the end, so that the stream position is behind the samples again.
  Seek(m_end);
}

void BCToneGenerator::FinishWave() {
  if (!m_open) return;
  m_open = false;
  if (m_headerWritten) WriteChunkSizes();
}

void BCToneGenerator::AddSamples(std::uint32_t count, const std::int16_t* samples) {
  if (count == 0) return;
  std::uint32_t bytes;
  if (m_bits == 16) {
    bytes = 2 * count;
    std::vector<BYTE> out(bytes);
    for (std::uint32_t i = 0; i < count; ++i) {
      // WAVE data has the low byte first: 0x1234 is stored as 34 12.
      auto s = static_cast<std::uint16_t>(samples[i]);
      out[2 * i] = static_cast<BYTE>(s & 0xFF);
      out[2 * i + 1] = static_cast<BYTE>(s >> 8);
    }
    WriteBytes(out.data(), static_cast<int>(bytes));
  } else {
    bytes = count;
    std::vector<BYTE> out(bytes);
    for (std::uint32_t i = 0; i < count; ++i) out[i] = static_cast<BYTE>(static_cast<std::uint16_t>(samples[i]) >> 8);
    WriteBytes(out.data(), static_cast<int>(bytes));
  }
  m_end = Tell();
  m_riffSize += bytes;
  m_dataTotal += bytes;
}

void BCToneGenerator::AddSilence(std::uint32_t count) {
  m_scratch.assign(count, 0);
  AddSamples(count, m_scratch.data());
}

void BCToneGenerator::AddTonePair(int low, int high) {
  // Each sine comes from its two predecessors, sin(nw) = 2cos(w)sin((n-1)w) - sin((n-2)w), so the
  // loop needs no sine call. Starting from sin(-w) and sin(-2w) makes the first sample 0, and
  // every tone begins at silence.
  const double w1 = kTwoPi * low / kSampleRate, w2 = kTwoPi * high / kSampleRate;
  const double c1 = 2 * std::cos(w1), c2 = 2 * std::cos(w2);
  double a1 = std::sin(-w1), b1 = std::sin(-2 * w1);  // y[n-1], y[n-2]
  double a2 = std::sin(-w2), b2 = std::sin(-2 * w2);
  m_scratch.resize(m_times.tone);
  for (std::uint32_t n = 0; n < m_times.tone; ++n) {
    const double y1 = c1 * a1 - b1, y2 = c2 * a2 - b2;
    b1 = a1, a1 = y1;
    b2 = a2, a2 = y2;
    m_scratch[n] = static_cast<std::int16_t>((y1 + y2) * kAmplitude);
  }
  AddSamples(m_times.tone, m_scratch.data());
}

// The pause characters pause whatever they are, so that one chosen outside
// the keys still pauses; a ',' that is neither has no pair of its own and
// is skipped, its break kept, rather than sounding whatever came before.
void BCToneGenerator::Render(const char* text) {
  if (!text) return;
  for (const char* c = text; *c; ++c) {
    // The break goes before each character but the first. With the initial times "12" gives 3000 +
    // 1000 + 3000 samples, 14000 bytes, and an image of 14044 bytes.
    if (c != text) AddSilence(m_times.breakLength);
    int low = 0, high = 0;
    // Tested first, so a blank keeps its own length even when it is also the chosen pause
    // character.
    if (*c == ' ')
      AddSilence(m_times.pause);
    else if (*c == m_times.ownerPauseChar || *c == m_times.testPauseChar)
      AddSilence(m_times.pauseChar);
    else if (std::strchr(kDialable, *c) && DtmfPair(*c, &low, &high))
      AddTonePair(low, high);
  }
}

void BCToneGenerator::SetDialString(const char* text) {
  Render(text);
  FinishWave();
}

BOOL BCToneGenerator::Play(DWORD flags) {
  if (m_open || !Image()) return FALSE;
  return PlaySound(reinterpret_cast<LPCSTR>(Image()), nullptr, flags | SND_MEMORY);
}
