#pragma once
// The driver's file-transfer commands: a receive window on a folder, and a
// send of files to an address and port. The windows they open are read
// and driven with the window commands.
#include <string>

namespace driver {

// receive FOLDER -> "ok PORT"; send-to PORT PATH... -> "ok". False for any
// other command.
bool RunTransferCommand(const std::string& command, const std::string& rest, std::string* answer);

}  // namespace driver
