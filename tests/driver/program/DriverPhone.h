#pragma once
// The driver's phone commands: the owner's locations and approval, a
// stand-in phone requester whose answers are written as they came, a
// details request with the locations it brings, the phone request window,
// and the owner's reminders (tests/driver/README.md).
#include <string>

namespace driver {

// True when command is a phone command, with *answer its answer line.
bool RunPhoneCommand(const std::string& command, const std::string& rest, std::string* answer);

}  // namespace driver
