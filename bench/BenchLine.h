#pragma once
// The one machine-readable line per figure that scripts/bench collects into
// its table, beside what each benchmark prints for people:
//   bench: NAME ours=X baseline=Y ratio=Z unit=U
// The ratio is the one the benchmark prints (scripts/bench knows which way
// each goal points); a figure that could not be taken is not reported.
#include <cstdio>
#include <string>

namespace bench {

inline void ReportLine(const std::string& name, double ours, double baseline, double ratio, const char* unit) {
  if (!(ours > 0) || !(baseline > 0)) return;
  std::printf("bench: %s ours=%.6g baseline=%.6g ratio=%.4g unit=%s\n", name.c_str(), ours, baseline, ratio, unit);
  std::fflush(stdout);
}

}  // namespace bench
