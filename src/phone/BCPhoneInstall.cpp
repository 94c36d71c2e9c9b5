#include "phone/BCPhoneInstall.h"

#include "phone/BCPhoneLocationsPage.h"
#include "phone/BCToneDialing.h"

BCPhoneBookOps InstallPhoneWindows() {
  BCPhoneBookOps ops;
  // Tone dialing through the speaker.
  ops.StartToneDialing = [](const char* dial) { return StartDialing(dial) ? 1 : 0; };
  // The preferences' dialing settings page.
  ops.MakePhoneLocationsPage = [](BCOwner* owner) -> CWnd* {
    return owner ? new BCPhoneLocationsPage(owner) : nullptr;
  };
  return InstallPhoneBookOps(ops);
}
