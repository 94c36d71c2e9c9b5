#pragma once
// The few X11 calls the SDL display makes itself, kept apart so that X's
// headers meet no other header of ours.
#include <vector>

struct SDL_Window;

namespace platform::x11 {

struct Connection {
  void* display = nullptr;  // Display*
  unsigned long window = 0;
};
// The X connection and window behind an SDL window; false where the
// desktop is not X11.
bool Of(SDL_Window* window, Connection* out);
int Descriptor(void* display);
// Events that Xlib read into its buffer and nobody took yet.
bool EventsBuffered(void* display);
// Whether a window manager runs (_NET_SUPPORTING_WM_CHECK on the root).
bool HasWindowManager(void* display);
// Waits until the X server has done every request sent so far (their
// events are read by then).
void Sync(void* display);
// The screen's resolution: the desktop's Xft.dpi setting where it has one,
// else the X server's own from the screen's size in millimetres; 96 when
// neither says.
int Dpi(void* display);
// Gives the focus back to the pointer's window, as a bare X server starts.
void FocusRoot(void* display);
// The window that has the keyboard focus; 0 for none or the pointer's.
unsigned long FocusWindow(void* display);
// Stacks the windows as given, top first (a bare X server only: a window
// manager's frames are its own to stack).
void Restack(void* display, const std::vector<unsigned long>& topFirst);
// Sets (on) or removes the strut and the dock type of a window: edge 0-3
// as left, top, right, bottom; the rectangle in screen pixels.
void SetDock(void* display, unsigned long window, bool on, int edge, int left, int top, int right, int bottom,
             int screenWidth, int screenHeight);

}  // namespace platform::x11
