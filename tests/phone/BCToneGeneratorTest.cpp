// The dialer's wave images: byte for byte against images computed here from
// the format's fields, the sample counts and the oscillators' recurrence,
// and by ear: a tone decoder written here gives back the keys dialled.
#include "phone/BCToneGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The owner's default times: tone 50, break 40, pause 500 (x 100 samples).
BCToneTimes DefaultTimes() {
  BCToneTimes t;
  t.tone = 5000;
  t.breakLength = 4000;
  t.pause = 50000;
  return t;
}

// The Fast preset: tone 30, break 30.
BCToneTimes FastTimes() {
  BCToneTimes t = DefaultTimes();
  t.tone = 3000;
  t.breakLength = 3000;
  return t;
}

std::vector<std::uint8_t> Render(const char* dial, const BCToneTimes& times) {
  BCToneGenerator generator;
  generator.m_times = times;
  generator.SetDialString(dial);
  return {generator.Image(), generator.Image() + generator.ImageSize()};
}

// ---- The image as the format and the numbers make it ----

void Le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void Text(std::vector<std::uint8_t>& out, const char* four) { out.insert(out.end(), four, four + 4); }

struct Expected {
  std::vector<std::int16_t> samples;
  void Silence(std::uint32_t n) { samples.insert(samples.end(), n, 0); }
  // y[n] = 2 cos(w) y[n-1] - y[n-2] from y[-1] = sin(-w), y[-2] = sin(-2w),
  // w = 6.28318 f / 22050; the sample is (y1 + y2) x 13000 cut toward zero.
  void Tones(int f1, int f2, std::uint32_t n) {
    double w1 = 6.28318 * f1 / 22050, w2 = 6.28318 * f2 / 22050;
    double p1 = std::sin(-w1), q1 = std::sin(-2 * w1), p2 = std::sin(-w2), q2 = std::sin(-2 * w2);
    for (std::uint32_t i = 0; i < n; ++i) {
      double y1 = 2 * std::cos(w1) * p1 - q1, y2 = 2 * std::cos(w2) * p2 - q2;
      q1 = p1, p1 = y1, q2 = p2, p2 = y2;
      samples.push_back(static_cast<std::int16_t>(std::trunc((y1 + y2) * 13000)));
    }
  }
  std::vector<std::uint8_t> Image() const {
    const auto data = static_cast<std::uint32_t>(2 * samples.size());
    std::vector<std::uint8_t> out;
    Text(out, "RIFF");
    Le(out, 36 + data, 4);
    Text(out, "WAVE");
    Text(out, "fmt ");
    Le(out, 16, 4);
    Le(out, 1, 2);
    Le(out, 1, 2);
    Le(out, 22050, 4);
    Le(out, 44100, 4);
    Le(out, 2, 2);
    Le(out, 16, 2);
    Text(out, "data");
    Le(out, data, 4);
    for (std::int16_t s : samples) Le(out, static_cast<std::uint16_t>(s), 2);
    return out;
  }
};

struct Key {
  char key;
  int row, column;
};
constexpr Key kKeys[] = {{'1', 697, 1209}, {'2', 697, 1336}, {'3', 697, 1477}, {'4', 770, 1209},
                         {'5', 770, 1336}, {'6', 770, 1477}, {'7', 852, 1209}, {'8', 852, 1336},
                         {'9', 852, 1477}, {'*', 941, 1209}, {'0', 941, 1336}, {'#', 941, 1477}};

TEST(ToneGenerator, EveryKeyIsItsPairOfTonesByteForByte) {
  for (const Key& k : kKeys) {
    SCOPED_TRACE(k.key);
    Expected e;
    e.Tones(k.row, k.column, 5000);
    const char dial[] = {k.key, 0};
    EXPECT_EQ(Render(dial, DefaultTimes()), e.Image());
  }
}

TEST(ToneGenerator, DialStringsAreTonesBreaksAndPausesByteForByte) {
  struct Case {
    const char* dial;
    void (*build)(Expected&);
  };
  const Case cases[] = {
      {"1", [](Expected& e) { e.Tones(697, 1209, 5000); }},
      {"12", [](Expected& e) { e.Tones(697, 1209, 5000), e.Silence(4000), e.Tones(697, 1336, 5000); }},
      // The '-' is skipped; its break stays.
      {"1-2",
       [](Expected& e) { e.Tones(697, 1209, 5000), e.Silence(4000), e.Silence(4000), e.Tones(697, 1336, 5000); }},
      // The pause character: 10000 samples with a break before and after.
      {"1,2",
       [](Expected& e) {
         e.Tones(697, 1209, 5000), e.Silence(4000), e.Silence(10000), e.Silence(4000), e.Tones(697, 1336, 5000);
       }},
      {" ", [](Expected& e) { e.Silence(50000); }},
      {"", [](Expected&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dial);
    Expected e;
    c.build(e);
    const std::vector<std::uint8_t> image = Render(c.dial, DefaultTimes());
    EXPECT_EQ(image, e.Image());
  }
  Expected one;
  one.Tones(697, 1209, 5000);
  EXPECT_EQ(one.samples[0], 0) << "the first sample of a tone is 0";
}

TEST(ToneGenerator, TheChunkSizesCountEveryByteOfTheImage) {
  for (const char* dial : {"", "1", "555 ,1234", "0123456789*#", "  "}) {
    SCOPED_TRACE(dial);
    const std::vector<std::uint8_t> image = Render(dial, DefaultTimes());
    ASSERT_GE(image.size(), 44u);
    auto at = [&](size_t i) {
      return static_cast<std::uint32_t>(image[i] | image[i + 1] << 8 | image[i + 2] << 16 | image[i + 3] << 24);
    };
    EXPECT_EQ(at(4), image.size() - 8);
    EXPECT_EQ(at(40), image.size() - 44);
  }
}

TEST(ToneGenerator, PauseCharactersAndCommasThatAreNone) {
  struct Case {
    const char* name;
    char owner, test;
    const char* dial;
    void (*build)(Expected&);
  };
  const Case cases[] = {
      // A ',' that is no pause character sounds nothing, not the tone before.
      {"comma not a pause", 'p', '#', "1,2",
       [](Expected& e) { e.Tones(697, 1209, 5000), e.Silence(4000), e.Silence(4000), e.Tones(697, 1336, 5000); }},
      {"owner's own pause character", 'p', ',', "1p",
       [](Expected& e) { e.Tones(697, 1209, 5000), e.Silence(4000), e.Silence(10000); }},
      {"the test's pause character", ',', '5', "15",
       [](Expected& e) { e.Tones(697, 1209, 5000), e.Silence(4000), e.Silence(10000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCToneTimes times = DefaultTimes();
    times.ownerPauseChar = c.owner;
    times.testPauseChar = c.test;
    Expected e;
    c.build(e);
    EXPECT_EQ(Render(c.dial, times), e.Image());
  }
}

TEST(ToneGenerator, ATimePastSixteenBitsPlaysAtItsLength) {
  BCToneTimes times = DefaultTimes();
  times.pause = 700 * 100;
  const std::vector<std::uint8_t> image = Render(" ", times);
  EXPECT_EQ(image.size(), 44u + 2 * 70000);
}

// ---- By ear: Goertzel filters at the eight frequencies ----

double Power(const std::int16_t* s, size_t n, int frequency) {
  const double k = 2 * std::cos(2 * M_PI * frequency / 22050);
  double a = 0, b = 0;
  for (size_t i = 0; i < n; ++i) {
    double y = s[i] + k * a - b;
    b = a, a = y;
  }
  return a * a + b * b - k * a * b;
}

// The keys of the tone spans of an image: a span is a run of non-zero
// samples; its strongest row and column frequencies name the key.
std::string Decode(const std::vector<std::uint8_t>& image) {
  std::vector<std::int16_t> s((image.size() - 44) / 2);
  std::memcpy(s.data(), image.data() + 44, 2 * s.size());
  const int rows[] = {697, 770, 852, 941}, columns[] = {1209, 1336, 1477};
  std::string keys;
  for (size_t i = 0; i < s.size();) {
    // A tone's first sample is 0 and it may cross zero: a span ends only
    // after 50 silent samples.
    size_t j = i, quiet = 0;
    while (j < s.size() && quiet < 50) quiet = s[j++] == 0 ? quiet + 1 : 0;
    const size_t end = j - quiet;
    if (end > i + 200) {
      int row = 0, column = 0;
      for (int r = 0; r < 4; ++r)
        if (Power(&s[i], end - i, rows[r]) > Power(&s[i], end - i, rows[row])) row = r;
      for (int c = 0; c < 3; ++c)
        if (Power(&s[i], end - i, columns[c]) > Power(&s[i], end - i, columns[column])) column = c;
      for (const Key& k : kKeys)
        if (k.row == rows[row] && k.column == columns[column]) keys += k.key;
    }
    i = j;
  }
  return keys;
}

TEST(ToneGenerator, ADecoderHearsTheKeysDialledWithTheDefaultAndFastTimes) {
  struct Case {
    const char* dial;
    const char* heard;
  };
  const Case cases[] = {{"0123456789*#", "0123456789*#"}, {"555,1234", "5551234"}};
  for (const BCToneTimes& times : {DefaultTimes(), FastTimes()})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.dial);
      EXPECT_EQ(Decode(Render(c.dial, times)), c.heard);
    }
}

}  // namespace
