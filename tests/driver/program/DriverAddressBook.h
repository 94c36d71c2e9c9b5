#pragma once
// The driver's address-book commands: the owner's whole database exported
// into one file, another owner's export imported, and the address-book
// contacts listed.
#include <string>

namespace driver {

// export-book PATH -> "ok" or "error ..."; import-book PATH -> "ok" or
// "error ..."; book? -> a "book UIN NAME" line per address-book contact,
// then "ok COUNT". False for any other command.
bool RunAddressBookCommand(const std::string& command, const std::string& rest, std::string* answer);

}  // namespace driver
