#include "phone/BCPhoneInstall.h"

#include "phone/BCToneDialing.h"

BCPhoneBookOps InstallPhoneWindows() {
  BCPhoneBookOps ops;
  // Tone dialing through the speaker.
  ops.StartToneDialing = [](const char* dial) { return StartDialing(dial) ? 1 : 0; };
  return InstallPhoneBookOps(ops);
}
