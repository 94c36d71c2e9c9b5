#pragma once
// Messages between the preferences dialog and its pages.
#include "platform/kernel/WinTypes.h"

enum : UINT {
  // Sent to every page when the preferences close without OK (Cancel or
  // closing the window): a page that changed settings while it was open
  // (the connection page through the firewall wizard) puts back what it
  // found. No parameters; the answer is ignored.
  WM_PREFS_CANCELLED = WM_USER + 0x1200,
};
