#pragma once
// A fixture run at the display resolution of its parameter (96 or 192 dpi),
// put back to 96 after each test: for the suites that leave pictures of
// their windows for people to look at.
#include <gtest/gtest.h>

#include "platform/gdi/WinGdi.h"

namespace accounttest {

template <class Fixture>
class AtDpi : public Fixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    platform::SetDisplayDpi(GetParam());
    Fixture::SetUp();
  }
  void TearDown() override {
    Fixture::TearDown();
    platform::SetDisplayDpi(96);
  }
};

}  // namespace accounttest
