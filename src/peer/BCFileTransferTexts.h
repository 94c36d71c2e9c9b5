#pragma once
// The texts the transfer windows show: byte counts, times, rates and the
// summary at the end. Counts are 64-bit, so sums beyond 2 GiB read right.
#include <cstdint>
#include <string>

// "%d Bytes" below 1024, "%dK" below 1 MiB, else "%.02fM".
std::string TransferSizeText(std::int64_t bytes);
// "<done> of <total>".
std::string TransferByteText(std::int64_t done, std::int64_t total);
// "%02d:%02d:%02d".
std::string TransferTimeText(std::int64_t seconds);
// "%d B/Sec" up to 1024, else "%.01f K/Sec".
std::string TransferRateText(std::uint32_t bytesPerSecond);
// The completion summary: for one file its name (and " ( 1 File skipped )"
// when it did not complete); else the counts, and the skipped ones.
std::string TransferSummary(int files, int folders, int completed, const std::string& oneName);
// done × 100 / total, 0 without a total.
int TransferPercent(std::int64_t done, std::int64_t total);
