#pragma once
// What the display tests do to the X server as another client would.
//
// KeysForText gives every character of a text a key of its own on the X server's
// keyboard before xdotool types it. Otherwise xdotool binds a spare key to
// each character it cannot find, types it and takes the binding back at
// once, and a program that reads the key late (a loaded machine) looks it
// up in the keyboard as it is by then: another character.
#include <string>

namespace displaytest {

bool KeysForText(const std::string& display, const std::string& utf8);
// Asks a window to close as a desktop's close button does (WM_PROTOCOLS
// with WM_DELETE_WINDOW).
bool AskToClose(const std::string& display, unsigned long window);

// Counts the maps and unmaps of one window that the X server reports from
// now on, as another client watching it would see them.
class MapWatch {
 public:
  MapWatch(const std::string& display, unsigned long window);
  ~MapWatch();
  MapWatch(const MapWatch&) = delete;
  MapWatch& operator=(const MapWatch&) = delete;

  // What the X server has reported up to now (after a round trip to it).
  int Maps();
  int Unmaps();

 private:
  void Read();

  void* m_display = nullptr;
  int m_maps = 0;
  int m_unmaps = 0;
};

}  // namespace displaytest
