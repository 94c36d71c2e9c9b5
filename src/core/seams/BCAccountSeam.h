#pragma once
// The account and settings seam: the registration and unregistering
// wizards, the preferences and their windows. Its owner, the account and
// settings windows, installs it whole with InstallAccountOps when they
// exist; until then every maker is null and its launcher says "... not
// opened" (core/seams/BCAccountLaunchers.h).
#include "core/seams/BCSeamTable.h"
#include "platform/kernel/WinTypes.h"

class BCContact;
class BCExternalApp;
class BCOwner;
class BCPtrVector;
class CWnd;

struct BCAccountOps {
  // The preferences at a page (1541, 0: the first) and the registration
  // wizard (167).
  CWnd* (*MakePrefsDialog)(int page) = nullptr;
  CWnd* (*MakeRegistrationWizard)(BCOwner* owner, int mode) = nullptr;
  // The unregistering wizard of an owner (257, 0: the current one).
  CWnd* (*MakeUnregisterWizard)(DWORD ownerUin) = nullptr;
  // A user's sounds (1642).
  CWnd* (*MakeUserSoundDialog)(BCContact* user) = nullptr;
  // The mail check's progress (1564): the mail server, the account and its
  // password, whether the headers are read, and the window that waits.
  CWnd* (*MakeMailCheckDialog)(const char* server, const char* user, const char* password, int headers,
                               HWND parent) = nullptr;
  // A user's details (178; fetched from the server at once when asked, or
  // when the record lacks them).
  CWnd* (*MakeUserInfoDialog)(BCContact* user, int fetch) = nullptr;
  // The firewall and proxy wizard (1579) for the current owner.
  CWnd* (*MakeFirewallWizard)() = nullptr;
  // Run modal by the request windows (their runner deletes them). A user's
  // request's definition edited (1540): IDOK once the definition changed.
  // Null: nothing opens, the definition stays as it is.
  CWnd* (*MakeExternalAppDialog)(BCContact* user, BCExternalApp* app, CWnd* parent) = nullptr;
  // A request's parameters (286): the definition, mode 1 when every
  // parameter may be chosen, the request's arguments (BCExternalArg), which
  // take the chosen values on IDOK. Null: the request keeps its values.
  CWnd* (*MakeExternalParamsDialog)(BCContact* user, BCExternalApp* app, int mode, BCPtrVector* args,
                                    CWnd* parent) = nullptr;
};

BCAccountOps InstallAccountOps(const BCAccountOps& ops);
const BCAccountOps& AccountOps();
