#pragma once
// The end of the desktop session as WM_QUERYENDSESSION and WM_ENDSESSION.
//
// The thread that calls WatchSessionEnd registers as a client of the
// session manager on the session bus (org.gnome.SessionManager's client
// protocol, which the usual desktops' session managers speak) and is told
// there when the session ends:
//   QueryEndSession  -> WM_QUERYENDSESSION (lParam ENDSESSION_LOGOFF) sent
//                       to the thread's top-level windows until one answers
//                       FALSE; the answer goes back as EndSessionResponse
//                       (a window may ask the user first: the manager waits);
//   CancelEndSession -> WM_ENDSESSION FALSE to the windows that agreed;
//   EndSession       -> WM_ENDSESSION TRUE to every top-level window, the
//                       response, and then WM_QUIT on the thread, as the
//                       program ends with the session;
//   Stop             -> WM_QUIT, when the session ended without asking.
// Without a bus or a session manager nothing is registered and nothing of
// this happens; the program ends by its signals then.
#include <string>

#include "platform/kernel/WinTypes.h"

#ifndef WM_QUERYENDSESSION
#define WM_QUERYENDSESSION 0x0011
#endif
#ifndef WM_ENDSESSION
#define WM_ENDSESSION 0x0016
#endif
#ifndef ENDSESSION_LOGOFF
#define ENDSESSION_LOGOFF 0x80000000u
#endif

namespace platform {

// appId: the program's desktop id. True when the session manager took the
// client.
bool WatchSessionEnd(const std::string& appId);
// Unregisters the calling thread's client, if any.
void StopWatchingSessionEnd();

}  // namespace platform
