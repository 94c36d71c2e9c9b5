/*
 * Turns transfer numbers into display text. The size, time and rate functions pick a unit and pass
 * it to Format, while TransferSummary takes its wording from string resources and fills in the
 * counts.
 */
#include "peer/BCFileTransferTexts.h"

#include <cstdio>

#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr std::int64_t kKilo = 1024;
constexpr std::int64_t kMega = 1048576;
constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;

// Text beyond 255 characters is cut off by snprintf. The arguments must match the format's
// placeholders in type and order, including formats that come from resources.
template <class... Args>
std::string Format(const char* format, Args... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

std::string Text(UINT id) { return static_cast<const char*>(ResourceText(id)); }

}  // namespace

// Whole K are rounded down and M keeps two decimals: 1536 gives "1K" and 1572864 gives "1.50M".
std::string TransferSizeText(std::int64_t bytes) {
  if (bytes < kKilo) return Format("%lld Bytes", static_cast<long long>(bytes));
  if (bytes < kMega) return Format("%lldK", static_cast<long long>(bytes / kKilo));
  return Format("%.02fM", static_cast<double>(bytes) / static_cast<double>(kMega));
}

std::string TransferByteText(std::int64_t done, std::int64_t total) {
  return TransferSizeText(done) + " of " + TransferSizeText(total);
}

// Negative times show as zero. 3725 seconds become 01:02:05: 3725 / 3600 is 1, 62 % 60 is 2 and
// 3725 % 60 is 5.
std::string TransferTimeText(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  return Format("%02lld:%02lld:%02lld", static_cast<long long>(seconds / kSecondsPerHour),
                static_cast<long long>(seconds / kSecondsPerMinute % kSecondsPerMinute),
                static_cast<long long>(seconds % kSecondsPerMinute));
}

std::string TransferRateText(std::uint32_t rate) {
  if (rate <= kKilo) return Format("%u B/Sec", rate);
  return Format("%.01f K/Sec", static_cast<double>(rate) / static_cast<double>(kKilo));
}

// A single file is named even when folders came with it. Otherwise, 5 files with 3 completed adds
// the skipped text with 2.
std::string TransferSummary(int files, int folders, int completed, const std::string& oneName) {
  if (files == 1) return oneName + (completed < 1 ? Text(IDS_XFER_ONE_SKIPPED) : "");
  std::string text;
  if (folders > 1)
    text = Format(Text(IDS_XFER_DIRS_FILES).c_str(), folders, files);
  else if (folders == 1)
    text = Format(Text(IDS_XFER_DIR_FILES).c_str(), folders, files);
  else
    text = Format(Text(IDS_XFER_FILES).c_str(), files);
  if (completed < files) text += Format(Text(IDS_XFER_SKIPPED).c_str(), files - completed);
  return text;
}

// Rounds down, so 1 of 3 gives 33.
int TransferPercent(std::int64_t done, std::int64_t total) {
  if (total <= 0) return 0;
  return static_cast<int>(done * 100 / total);
}
