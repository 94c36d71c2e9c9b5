// Rendering a 32-key dial string into its wave image: the dialer's
// oscillator recurrence against a std::sin call per sample, same sample
// counts and the same image writes. Prints the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchLine.h"
#include "phone/BCToneGenerator.h"

namespace {

// 32 keys with no separators, so a dial adds 31 breaks between tones.
constexpr char kDial[] = "01234567890*#98765432101234567*#";

// Keyed by benchmark name. The library may call a benchmark function several times with growing
// iteration counts; each call overwrites its entry, so main() reads the last run.
std::map<std::string, double>& NsPerDial() {
  static std::map<std::string, double> m;
  return m;
}

// The same image, each sample from std::sin.
class SineToneGenerator : public BCToneGenerator {
 public:
  // A break goes before each key but the first. A key that DtmfPair refuses adds no tone, though
  // its break is already in the image.
  void RenderWithSine(const char* text) {
    for (const char* c = text; *c; ++c) {
      if (c != text) AddSilence(m_times.breakLength);
      int low = 0, high = 0;
      if (!DtmfPair(*c, &low, &high)) continue;
      const double w1 = 6.28318 * low / kSampleRate, w2 = 6.28318 * high / kSampleRate;
      samples_.resize(m_times.tone);
      // The phase restarts at n = 0 for each key. Two sines of at most 1 each, times 13000, peak
      // at 26000, which fits the 16-bit sample.
      for (std::uint32_t n = 0; n < m_times.tone; ++n)
        samples_[n] = static_cast<std::int16_t>((std::sin(n * w1) + std::sin(n * w2)) * 13000.0);
      AddSamples(m_times.tone, samples_.data());
    }
    FinishWave();
  }

 private:
  std::vector<std::int16_t> samples_;
};

template <typename Fn>
void Measure(benchmark::State& state, const char* name, Fn&& fn) {
  double total = 0;
  long dials = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    // The generator lives inside fn, so its construction and destruction are timed too, on both
    // sides alike.
    fn();
    total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    ++dials;
  }
  NsPerDial()[name] = total / static_cast<double>(dials);
}

void Recurrence(benchmark::State& state) {
  Measure(state, "recurrence", [] {
    BCToneGenerator generator;
    generator.SetDialString(kDial);
    benchmark::DoNotOptimize(generator.Image());
  });
}

void SinePerSample(benchmark::State& state) {
  Measure(state, "sine", [] {
    SineToneGenerator generator;
    generator.RenderWithSine(kDial);
    benchmark::DoNotOptimize(generator.Image());
  });
}

BENCHMARK(Recurrence);
BENCHMARK(SinePerSample);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto& m = NsPerDial();
  // A benchmark left out by a filter reads as 0 here, hence the checks on base before dividing.
  // Below 1 the recurrence is the faster.
  const double ours = m["recurrence"], base = m["sine"];
  if (base > 0) std::printf("tone dial: %.0f us per 32 keys, %.2fx std::sin per sample\n", ours / 1000, ours / base);
  bench::ReportLine("tone_dial", ours, base, base > 0 ? ours / base : 0, "ns");
  return 0;
}
