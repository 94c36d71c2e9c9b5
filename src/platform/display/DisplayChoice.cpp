#include "platform/display/DisplayChoice.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "platform/display/ScreenSaver.h"
#include "platform/display/SdlDisplay.h"
#include "platform/gdi/TextEngineStart.h"

namespace platform {

namespace {
bool g_noDesktop = false;
}  // namespace

DisplayKind ChooseDisplay(const char* forced, const char* x11Display) {
  if (forced && strcasecmp(forced, "sdl") == 0) return DisplayKind::Sdl;
  if (forced && strcasecmp(forced, "headless") == 0) return DisplayKind::Headless;
  return x11Display && *x11Display ? DisplayKind::Sdl : DisplayKind::Headless;
}

namespace {

// The display's resolution is known: the text engine starts on a thread of
// its own while the program opens its data.
DisplayKind Started(DisplayKind kind) {
  StartTextEngine();
  return kind;
}

}  // namespace

DisplayKind StartDisplay() {
  const char* forced = std::getenv("ZEL_DISPLAY");
  if (forced && *forced && strcasecmp(forced, "sdl") != 0 && strcasecmp(forced, "headless") != 0)
    std::fprintf(stderr, "zel: ZEL_DISPLAY is \"sdl\" or \"headless\", not \"%s\"\n", forced);
  const bool askedHeadless = forced && strcasecmp(forced, "headless") == 0;
  g_noDesktop = !askedHeadless;
  if (ChooseDisplay(forced, std::getenv("DISPLAY")) == DisplayKind::Headless) return Started(DisplayKind::Headless);
  // The headless display needs no start: the windows start it on first use.
  if (!StartSdlDisplay()) return Started(DisplayKind::Headless);
  g_noDesktop = false;
  WatchDesktopInput(std::getenv("DISPLAY"));
  return Started(DisplayKind::Sdl);
}

bool NoDesktop() { return g_noDesktop; }

void StopDisplay() {
  JoinTextEngineStart();
  StopWatchingDesktopInput();
  StopSdlDisplay();
}

}  // namespace platform
