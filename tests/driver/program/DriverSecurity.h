#pragma once
// The driver's commands about the owner's security settings and random
// chat: what the security dialog stored, and making him available to
// random chat partners.
#include <string>

namespace driver {

// Answers true when the command is one of these, with its answer line.
bool RunSecurityCommand(const std::string& command, const std::string& rest, std::string* answer);

}  // namespace driver
