/*
 * Speaks to an X server over connections of its own, apart from the program under test.
 * KeysForText and AskToClose open the display, send their requests, wait in XSync until the server
 * has handled them, and close again. MapWatch instead keeps its connection for the object's life,
 * and its counters move only when a caller asks for them.
 */
#include "XClient.h"

#include <X11/Xlib.h>

#include <set>
#include <vector>

namespace displaytest {

namespace {

// The X keysym of a character: Latin-1 as it is, the rest in the Unicode
// keysym range.
KeySym KeysymOf(char32_t c) { return c < 0x100 ? static_cast<KeySym>(c) : static_cast<KeySym>(0x01000000 | c); }

// The lead byte gives the length and the first bits, and later bytes add six bits apiece: C3 A9
// starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
std::vector<char32_t> CodePoints(const std::string& s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < n && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

}  // namespace

bool KeysForText(const std::string& name, const std::string& utf8) {
  Display* d = XOpenDisplay(name.c_str());
  if (!d) return false;
  int low = 0, high = 0, per = 0;
  XDisplayKeycodes(d, &low, &high);
  KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(low), high - low + 1, &per);
  std::set<KeySym> present;
  std::vector<int> spare;
  for (int code = low; code <= high; ++code) {
    bool empty = true;
    for (int i = 0; i < per; ++i) {
      // The mapping is one flat array with per keysyms for a keycode, starting at low.
      KeySym k = map[(code - low) * per + i];
      if (k != NoSymbol) {
        present.insert(k);
        empty = false;
      }
    }
    if (empty) spare.push_back(code);
  }
  XFree(map);
  bool ok = true;
  size_t next = 0;
  for (char32_t c : CodePoints(utf8)) {
    KeySym k = KeysymOf(c);
    // ASCII is taken as present without a look. Adding new keysyms to the set makes a repeated
    // character use up one spare key.
    if (c < 0x80 || present.count(k)) continue;
    if (next >= spare.size()) {
      ok = false;
      break;
    }
    // The same keysym with and without Shift, so the modifier does not change the character.
    KeySym both[2] = {k, k};
    XChangeKeyboardMapping(d, spare[next++], 2, both, 1);
    present.insert(k);
  }
  XSync(d, False);
  XCloseDisplay(d);
  return ok;
}

bool AskToClose(const std::string& name, unsigned long window) {
  Display* d = XOpenDisplay(name.c_str());
  if (!d) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  bool ok = XSendEvent(d, window, False, NoEventMask, &e) != 0;
  XSync(d, False);
  XCloseDisplay(d);
  return ok;
}

MapWatch::MapWatch(const std::string& name, unsigned long window) {
  Display* d = XOpenDisplay(name.c_str());
  if (!d) return;
  // The sync makes the selection take effect before the constructor returns, so a map that follows
  // is counted.
  XSelectInput(d, window, StructureNotifyMask);
  XSync(d, False);
  m_display = d;
}

MapWatch::~MapWatch() {
  if (m_display) XCloseDisplay(static_cast<Display*>(m_display));
}

void MapWatch::Read() {
  auto* d = static_cast<Display*>(m_display);
  if (!d) return;
  // The round trip brings in the events sent so far; the loop then drains them without blocking.
  XSync(d, False);
  while (XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapNotify) ++m_maps;
    if (e.type == UnmapNotify) ++m_unmaps;
  }
}

int MapWatch::Maps() {
  Read();
  return m_maps;
}

int MapWatch::Unmaps() {
  Read();
  return m_unmaps;
}

}  // namespace displaytest
