/*
 * Checks that a new thread reads a last error of zero while the calling thread keeps its own.
 */
#include "platform/kernel/WinError.h"

#include <gtest/gtest.h>
#include <thread>

TEST(WinError, LastErrorIsPerThread) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  DWORD seenByOther = 1;
  std::thread([&] { seenByOther = GetLastError(); }).join();
  EXPECT_EQ(seenByOther, 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}
