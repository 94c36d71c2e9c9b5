#pragma once
// The commands of a contact's menus, run for one contact wherever the menu
// was opened: the main window's lists, a floating window and a chat
// participant's menu share them. Also the ways out of the program that
// these commands and the main window's own use: a web page, a mail and a
// folder handed to the desktop, each checked before it leaves.
#include <string>

#include "platform/kernel/WinTypes.h"

class BCContact;

// The dial commands (33568 + location) and the external applications'
// requests (33138 + application).
constexpr UINT kFirstDialCommand = 33568;
constexpr UINT kLastDialCommand = 33578;
constexpr UINT kLastExternalAppCommand = 33338;

// Runs a contact command for the contact; false when the id is none of
// them. A null contact runs only the dial commands, without a contact.
bool RunContactCommand(BCContact* contact, UINT command);

// A web page of the service or of a user: only http, https or ftp reach
// the desktop's opener; one it cannot open says so (box IDS_BROWSER_FAILED). False
// when nothing was opened.
bool OpenWebPage(const std::string& address);
// A page this program names itself (a local file too).
bool OpenLocalPage(const std::string& address);
// Mail to the address: the owner's mail program when he chose one (his
// "Mailer Path" and "Mailer CommandLine" unless "Default Mailer" is set),
// else the desktop's mail opener with an escaped mailto: address.
bool SendMailTo(const std::string& address);

// A program-wide text of the deployment (a DefaultPrefs value), empty when
// it is not set.
std::string ReadDeploymentText(const char* name);
