#pragma once
// What WinHelp was asked, and where the bundled help page is written.
//
// The program's help file of the old kind cannot be shown here; every help
// request is recorded and, unless it is HELP_QUIT, opens the page bundled
// with the program (resources/help/index.html), written to
// DataDir()/help/index.html when it is missing or out of date.
#include <string>
#include <vector>

#include "platform/kernel/WinTypes.h"

namespace platform {

struct HelpRequest {
  HWND window = nullptr;
  std::string helpFile;  // as given (may be empty)
  UINT command = 0;
  ULONG_PTR data = 0;  // the context number for HELP_CONTEXT
};

// Every request so far, oldest first; ClearHelpRequests empties the list.
std::vector<HelpRequest> HelpRequests();
void ClearHelpRequests();

// Writes the bundled page where WinHelp opens it; answers its host path, or
// empty when it cannot be written.
std::string WriteHelpPage();
// Writes the bundled page and hands it to the desktop's opener: false when
// it could not be written or the opener not started.
bool OpenHelpPage();

}  // namespace platform
