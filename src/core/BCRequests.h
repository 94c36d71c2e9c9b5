#pragma once
// The request wrappers: every window that asks something of the server or of
// a peer goes through one of these. Each makes one call into the session or
// peer builder and registers the waiting window in g_PendingRequests under
// the request number the call answers; the reply routing posts the result to
// that window later.
#include "platform/kernel/WinTypes.h"

class BCContact;
class CWnd;

WORD RequestLogin(CWnd* window);
void RequestSetRandomGroup(int group);
WORD SendUserEvent(BCContact* contact, int type, const char* text, int route, DWORD flags, CWnd* window);
WORD SendAuthorizationRequest(BCContact* contact, int type, const char* reason, int route, CWnd* window);
