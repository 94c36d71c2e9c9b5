#pragma once
// The floating windows' seam: the floating window the core opens for the
// owner or a contact. Installed whole by InstallFloatingWindows
// (ui/BCFloatingWnd.h) at start-up.
#include "core/BCFloatingWindows.h"
#include "core/seams/BCSeamTable.h"

class BCContact;
class CWnd;

struct BCFloatingOps {
  // The floating window of the owner (with the tray picture) or of a
  // contact (icon -1), centred at (x, y). Least form: a hidden stand-in of
  // the floating size at the place (core/BCFloatingWindows.h).
  CWnd* (*OpenFloatingWindow)(BCContact* user, int icon, int x, int y, CWnd* parent) =
      [](BCContact*, int icon, int x, int y, CWnd* parent) { return floating::MakeStandInWindow(icon, x, y, parent); };
};

BCFloatingOps InstallFloatingOps(const BCFloatingOps& ops);
const BCFloatingOps& FloatingOps();

CWnd* OpenFloatingWindow(BCContact* user, int icon, int x, int y, CWnd* parent);
