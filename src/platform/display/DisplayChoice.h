#pragma once
// Which display runs the windows. ZEL_DISPLAY=sdl or ZEL_DISPLAY=headless
// forces one; otherwise the SDL display runs when DISPLAY names an X
// display (also XWayland's), and the headless one everywhere else.
namespace platform {

enum class DisplayKind { Headless, Sdl };

DisplayKind ChooseDisplay(const char* forced, const char* x11Display);
// Starts the display that the environment picks, on the calling thread;
// answers the one that runs (headless when SDL cannot open its display).
DisplayKind StartDisplay();
void StopDisplay();
// Whether the windows run headless only for want of a desktop (no DISPLAY,
// or one SDL could not open), not because ZEL_DISPLAY asked for it: then
// nobody sees them.
bool NoDesktop();

}  // namespace platform
