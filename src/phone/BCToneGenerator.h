#pragma once
// A dial string as touch tones: a whole 16-bit mono WAVE image built in
// memory, then played in one piece so that it sounds without gaps.
#include <cstdint>
#include <vector>

#include "data/BCMemoryStream.h"
#include "platform/kernel/WinTypes.h"

// Sample counts of the parts of a dial. Counts are 32 bits wide: a time the
// settings allow beyond 65535 samples plays at its length.
struct BCToneTimes {
  std::uint32_t tone = 3000;       // each tone pair
  std::uint32_t pause = 20000;     // a blank
  std::uint32_t breakLength = 1000;  // between two characters
  std::uint32_t pauseChar = 10000;   // a pause character
  char ownerPauseChar = ',';
  char testPauseChar = ',';
};

class BCToneGenerator : public BCMemoryStream {
 public:
  static constexpr int kSampleRate = 22050;
  static constexpr int kHeaderSize = 44;

  explicit BCToneGenerator(int sampleRate = kSampleRate, int bits = 16);

  void WriteWaveHeader(int rate, int bits, int channels);
  // Writes the sizes into the header; the image is then complete.
  void FinishWave();
  void AddSamples(std::uint32_t count, const std::int16_t* samples);
  void AddSilence(std::uint32_t count);
  // Times' tone-length samples of the two frequencies together.
  void AddTonePair(int low, int high);
  void Render(const char* text);
  void SetDialString(const char* text);
  // Plays the finished image (SND_MEMORY added to the flags).
  BOOL Play(DWORD flags);

  BCToneTimes m_times;
  // The image so far: the header and the samples written.
  const BYTE* Image() const { return GetBuffer(); }
  std::int32_t ImageSize() const { return m_end; }

 private:
  void WriteChunkSizes();

  bool m_open = false;
  bool m_headerWritten = false;
  int m_bits = 16;
  std::int32_t m_dataHeaderAt = 0;
  std::uint32_t m_riffSize = 0;
  std::uint32_t m_dataTotal = 0;
  std::int32_t m_end = 0;
  std::vector<std::int16_t> m_scratch;
};

// The frequencies of a key, row then column; false for a character that is
// not a key.
bool DtmfPair(char key, int* low, int* high);
