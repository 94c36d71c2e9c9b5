/*
 * Checks that GetVersionEx reports NT 4.0 and refuses a structure whose size field was left at
 * zero, with the reason in GetLastError.
 */
#include "platform/kernel/WinError.h"
#include "platform/system/WinVersion.h"

#include <gtest/gtest.h>

namespace {

TEST(Version, AnswersAnNtFourSystemAndChecksTheStructureSize) {
  OSVERSIONINFO info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionEx(&info));
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(info.dwMajorVersion, 4u);
  EXPECT_EQ(info.dwMinorVersion, 0u);

  OSVERSIONINFO unsized{};
  // Cleared first, so that the code read below comes from this call.
  SetLastError(0);
  EXPECT_FALSE(GetVersionEx(&unsized));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

}  // namespace
