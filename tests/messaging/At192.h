#pragma once
// A window fixture at 192 dpi: the display's resolution is set before the
// fixture makes its fonts and put back after it is gone.
#include "platform/gdi/WinGdi.h"

template <class Fixture>
class At192 : public Fixture {
 protected:
  void SetUp() override {
    platform::SetDisplayDpi(192);
    Fixture::SetUp();
  }
  void TearDown() override {
    Fixture::TearDown();
    platform::SetDisplayDpi(96);
  }
};
