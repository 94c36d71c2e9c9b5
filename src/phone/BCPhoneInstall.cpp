/*
 * Gathers the phone windows' entry points in one local table and installs it with a single call at
 * the end, after two fill functions have added the request and phone-book entries. The makers
 * written here only construct a window object and answer it as a CWnd. A null owner or contact
 * gives null instead of a window.
 */
#include "phone/BCPhoneInstall.h"

#include "phone/BCDialingDialog.h"
#include "phone/BCPhoneBookWindowEntries.h"
#include "phone/BCPhoneDetailsDialog.h"

#include "phone/BCPhoneLocationsPage.h"
#include "phone/BCPhoneRequestEntries.h"
#include "phone/BCToneDialing.h"

BCPhoneBookOps InstallPhoneWindows() {
  BCPhoneBookOps ops;
  // Tone dialing through the speaker.
  ops.StartToneDialing = [](const char* dial) { return StartDialing(dial) ? 1 : 0; };
  // The preferences' dialing settings page.
  ops.MakePhoneLocationsPage = [](BCOwner* owner) -> CWnd* {
    return owner ? new BCPhoneLocationsPage(owner) : nullptr;
  };
  // ---- phone details and dialing windows ----
  ops.MakeDialingDialog = [](BCContact* user, BCEventRecord* reminder) -> CWnd* {
    return user ? new BCDialingDialog(user, reminder) : nullptr;
  };
  ops.MakePhoneDetailsDialog = [](BCContact* user, HWND parent) -> CWnd* {
    return user ? new BCPhoneDetailsDialog(user, CWnd::FromHandle(parent)) : nullptr;
  };
  FillPhoneRequestEntries(ops);
  FillPhoneBookWindowEntries(ops);
  return InstallPhoneBookOps(ops);
}
