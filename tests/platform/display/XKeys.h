#pragma once
// Gives every character of a text a key of its own on the X server's
// keyboard before xdotool types it. Otherwise xdotool binds a spare key to
// each character it cannot find, types it and takes the binding back at
// once, and a program that reads the key late (a loaded machine) looks it
// up in the keyboard as it is by then: another character.
#include <string>

namespace displaytest {

bool KeysForText(const std::string& display, const std::string& utf8);

}  // namespace displaytest
