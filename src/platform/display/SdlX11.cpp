/*
 * Wraps Xlib calls behind untyped handles, so callers need none of X's types. Of takes the
 * connection and window id out of an SDL window, and the other functions work on that connection.
 * SDL still owns it, so nothing here opens or closes it. A null display is accepted throughout and
 * gives a neutral answer: 96 dpi, descriptor -1, false, 0 or no action.
 */
#include "platform/display/SdlX11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

namespace platform::x11 {

bool Of(SDL_Window* window, Connection* out) {
  SDL_SysWMinfo info;
  // SDL reads the version from the struct to know its layout, so it must be filled in before the
  // query.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  out->display = info.info.x11.display;
  out->window = info.info.x11.window;
  return true;
}

namespace {

// "Xft.dpi:\t144" among the resource lines, or 0.
int XftDpi(const char* resources) {
  if (!resources) return 0;
  std::string all = resources;
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(start, end - start);
    start = end + 1;
    if (line.rfind("Xft.dpi:", 0) != 0) continue;
    // The 8 skips "Xft.dpi:", and atof skips the tab after it. The first matching line decides: a
    // value that is not positive gives 0, and Dpi then measures the screen.
    double dpi = std::atof(line.c_str() + 8);
    return dpi > 0 ? static_cast<int>(dpi + 0.5) : 0;
  }
  return 0;
}

}  // namespace

int Dpi(void* display) {
  auto* d = static_cast<Display*>(display);
  if (!d) return 96;
  if (int dpi = XftDpi(XResourceManagerString(d)); dpi > 0) return dpi;
  int screen = DefaultScreen(d);
  int millimetres = DisplayHeightMM(d, screen);
  if (millimetres <= 0) return 96;
  // 25.4 mm make an inch: 1080 pixels over 286 mm give 95.9, rounded to 96.
  return static_cast<int>(DisplayHeight(d, screen) * 25.4 / millimetres + 0.5);
}

int Descriptor(void* display) { return display ? ConnectionNumber(static_cast<Display*>(display)) : -1; }

bool EventsBuffered(void* display) {
  // QueuedAlready neither reads the socket nor flushes, so this counts just the events that
  // polling the descriptor would not report.
  return display && XEventsQueued(static_cast<Display*>(display), QueuedAlready) > 0;
}

bool HasWindowManager(void* display) {
  auto* d = static_cast<Display*>(display);
  if (!d) return false;
  // True looks the atom up without creating it; None means that no client has ever named it.
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  int r = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &items, &after,
                             &data);
  bool found = r == Success && type == XA_WINDOW && format == 32 && items == 1;
  if (data) XFree(data);
  return found;
}

void Sync(void* display) {
  if (display) XSync(static_cast<Display*>(display), False);
}

void FocusRoot(void* display) {
  if (display) XSetInputFocus(static_cast<Display*>(display), PointerRoot, RevertToPointerRoot, CurrentTime);
}

unsigned long FocusWindow(void* display) {
  if (!display) return 0;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(static_cast<Display*>(display), &focus, &revert);
  // PointerRoot is a special value, not a window id, so it must not reach the caller.
  return focus == None || focus == PointerRoot ? 0 : focus;
}

void Restack(void* display, const std::vector<unsigned long>& topFirst) {
  auto* d = static_cast<Display*>(display);
  if (!d || topFirst.empty()) return;
  std::vector<Window> windows(topFirst.begin(), topFirst.end());
  // XRestackWindows leaves the first window where it is and puts the others beneath it, so that
  // one is raised first.
  XRaiseWindow(d, windows[0]);
  if (windows.size() > 1) XRestackWindows(d, windows.data(), static_cast<int>(windows.size()));
  XFlush(d);
}

void SetDock(void* display, unsigned long window, bool on, int edge, int left, int top, int right, int bottom,
             int screenWidth, int screenHeight) {
  auto* d = static_cast<Display*>(display);
  if (!d || !window) return;
  Atom strut = XInternAtom(d, "_NET_WM_STRUT", False);
  Atom partial = XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False);
  // An app bar is an ordinary window docked or floating: a desktop does not
  // take a new type from a window it shows, and the strut alone reserves
  // the strip.
  Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
  Atom normal = XInternAtom(d, "_NET_WM_WINDOW_TYPE_NORMAL", False);
  XChangeProperty(d, window, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&normal), 1);
  if (!on) {
    XDeleteProperty(d, window, strut);
    XDeleteProperty(d, window, partial);
    XFlush(d);
    return;
  }
  // left, right, top, bottom, then the start and end of each along its edge.
  long p[12] = {0};
  // Thickness counts from the screen's edge, and right and bottom are exclusive, hence the -1. A
  // bottom bar from 0,1040 to 1920,1080 on a 1920x1080 screen gives p[3] = 40, p[10] = 0 and p[11]
  // = 1919.
  switch (edge) {
    case 0: p[0] = right; p[4] = top; p[5] = bottom - 1; break;
    case 1: p[2] = bottom; p[8] = left; p[9] = right - 1; break;
    case 2: p[1] = screenWidth - left; p[6] = top; p[7] = bottom - 1; break;
    default: p[3] = screenHeight - top; p[10] = left; p[11] = right - 1; break;
  }
  // Xlib takes format 32 data as an array of long, even where long has 64 bits. The plain strut
  // below is the first four values.
  XChangeProperty(d, window, partial, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(p), 12);
  XChangeProperty(d, window, strut, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(p), 4);
  XFlush(d);
}

}  // namespace platform::x11
