#pragma once
// The driver's chat commands: a stand-in chat requester, hosting and joining
// a chat, and reading a chat's members, pending list and transcript
// (tests/driver/README.md).
#include <string>

namespace driver {

// True when command is a chat command, with *answer its answer line.
bool RunChatCommand(const std::string& command, const std::string& rest, std::string* answer);

}  // namespace driver
