#pragma once
// The directory and security seam: the user search and its wizards, the
// other directories, the random chat search, the add/find users window and
// the security options. Its owner installs it whole with
// InstallDirectoryOps when it exists; until then every maker is null and
// its launcher says "... not opened" (core/seams/BCDirectoryLaunchers.h).
#include "core/seams/BCSeamTable.h"

class CWnd;

struct BCDirectoryOps {
  // The search wizard (1550) and the directory search (106, the focus in
  // its search field).
  CWnd* (*MakeSearchWizard)(int force) = nullptr;
  CWnd* (*MakeDirectorySearchDialog)() = nullptr;
  // The future-users watch wizard (1550) in a mode.
  CWnd* (*MakeNotifyWizard)(int mode) = nullptr;
  // The security options (1566) and the random chat search (102).
  CWnd* (*MakeSecurityDialog)() = nullptr;
  CWnd* (*MakeRandomChatDialog)() = nullptr;
  // The other directories (297) with their names (the window keeps a copy).
  CWnd* (*MakeOtherDirectoriesDialog)(const char* const* names, int count) = nullptr;
  // The add/find users window (263).
  CWnd* (*MakeAddFindDialog)() = nullptr;
};

BCDirectoryOps InstallDirectoryOps(const BCDirectoryOps& ops);
const BCDirectoryOps& DirectoryOps();
