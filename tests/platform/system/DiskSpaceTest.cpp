/*
 * Compares the sizes from GetDiskFreeSpaceEx with statvfs on the same temporary folder, then tries
 * null outputs and a missing path. Only the total is compared exactly, since free space may change
 * between the two calls.
 */
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include "platform/kernel/WinError.h"
#include "platform/system/WinDiskSpace.h"
#include "support/TempHome.h"

namespace {

TEST(DiskSpace, FreeSpaceIsReadInSixtyFourBits) {
  testsupport::TempHome home;
  ULARGE_INTEGER caller{}, total{}, free{};
  ASSERT_TRUE(GetDiskFreeSpaceEx(home.Path().c_str(), &caller, &total, &free));
  struct statvfs fs {};
  ASSERT_EQ(statvfs(home.Path().c_str(), &fs), 0);
  EXPECT_EQ(total.QuadPart, static_cast<ULONGLONG>(fs.f_frsize) * fs.f_blocks);
  // Blocks reserved for the superuser count as free but not as available to the caller, so the
  // caller's share may be smaller.
  EXPECT_GE(free.QuadPart, caller.QuadPart);
  EXPECT_GT(total.QuadPart, 0u);
  EXPECT_TRUE(GetDiskFreeSpaceEx(home.Path().c_str(), nullptr, nullptr, nullptr));
  EXPECT_FALSE(GetDiskFreeSpaceEx((home.Path() + "/missing").c_str(), &caller, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
