/*
 * Checks, row by row, which display kind ChooseDisplay picks from a forced name and an X display
 * string.
 */
#include <gtest/gtest.h>

#include "platform/display/DisplayChoice.h"

namespace {

using platform::DisplayKind;

struct Case {
  const char* forced;
  const char* x11;
  DisplayKind kind;
};

TEST(DisplayChoice, TheEnvironmentForcesEitherAndADisplayPicksSdl) {
  // A known forced name wins in upper or lower case; an unknown one counts as none, so "other"
  // gives Sdl with ":0" but Headless with nullptr.
  const Case cases[] = {
      {nullptr, nullptr, DisplayKind::Headless}, {nullptr, "", DisplayKind::Headless},
      {nullptr, ":0", DisplayKind::Sdl},         {"", ":1", DisplayKind::Sdl},
      {"headless", ":0", DisplayKind::Headless}, {"HEADLESS", ":0", DisplayKind::Headless},
      {"sdl", nullptr, DisplayKind::Sdl},        {"Sdl", "", DisplayKind::Sdl},
      {"other", ":0", DisplayKind::Sdl},         {"other", nullptr, DisplayKind::Headless},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::ChooseDisplay(c.forced, c.x11), c.kind)
        << (c.forced ? c.forced : "(none)") << " " << (c.x11 ? c.x11 : "(none)");
}

}  // namespace
