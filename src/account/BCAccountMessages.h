#pragma once
// Messages between the account windows and their pages (the account block
// of values). The replies the pages wait for are the core's
// (core/BCRequests.h, core/BCLoginFlow.h, core/BCServerConfig.h).
#include "platform/kernel/WinTypes.h"

enum : UINT {
  // To the registration wizard, sent: answers its random number.
  WM_WIZARD_GET_RANDOM_NUMBER = WM_USER + 0x1280,
  // Posted by the registration wizard to itself: the second-number warning.
  WM_DEFERRED_PROMPT = WM_USER + 0x1281,
  // Sent by the registration wizard's Cancel to the progress page: 0 when a
  // run was under way and has been aborted (the wizard stays open).
  WM_REGISTRATION_ABORT = WM_USER + 0x1282,
  // To the progress page: start the resend timer.
  WM_REGISTRATION_TIMER = WM_USER + 0x1283,
  // Posted by the unregistering progress page to itself: remove the owner
  // (wParam his number) once the handler that decided it has returned.
  WM_DEFERRED_REMOVE_OWNER = WM_USER + 0x1284,
};
