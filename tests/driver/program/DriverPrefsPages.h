#pragma once
// The preferences' server, connection and mail pages in the driver: each
// in a tabbed window of its own that acts as the preferences window does
// (OK commits the page and saves the owner's preferences, Cancel tells
// the page and writes nothing), and the mail check window of the owner's
// mailbox.
#include <string>

namespace driver {

// "servers", "connection", "email" or "mailcheck": the page's window is
// open (modeless, listed as the preferences); false for another name.
bool OpenPrefsPage(const std::string& name);
// The mail check window for the owner's mailbox, as the mail-check page's
// Check Now opens it.
bool OpenOwnersMailCheck();

}  // namespace driver
