#include "core/BCRequests.h"

#include <string>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCPeerSide.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "net/BCServerSession.h"

WORD RequestLogin(CWnd* window) {
  if (!g_Session) return 0;
  WORD id = g_Session->Login(g_QuietReconnect);
  if (window) g_PendingRequests.Add(window, 0, static_cast<short>(id), 0);
  return id;
}

void RequestSetRandomGroup(int group) {
  if (g_Session) g_Session->SendRandomGroup(static_cast<DWORD>(group));
}

WORD SendUserEvent(BCContact* contact, int type, const char* text, int route, DWORD flags, CWnd* window) {
  if (!contact || !g_Session) return 0;
  int kind = contact->GetListKind();
  WORD id = 0;
  int entryKind = contact->m_temporary ? 1 : 0;
  bool server = route == 1 || route == 7 || kind == KIND_NOT_IN_LIST || kind == KIND_RANDOM ||
                kind == KIND_WEB_MESSAGE || kind == KIND_AWAITING_AUTH || kind == KIND_FOUND ||
                contact->m_connection == 6;
  if (server) {
    id = g_Session->SendUserEvent(contact->m_number, static_cast<WORD>(type), text);
  } else if (route == 0) {
    id = static_cast<WORD>(PeerSideSendEvent(contact, type, text, flags));
    if (!contact->m_temporary) entryKind = static_cast<int>(contact->m_number);
  } else {
    id = g_Session->SendThroughServer(contact->m_number, static_cast<WORD>(type), text);
  }
  if (window) g_PendingRequests.Add(window, entryKind, static_cast<short>(id), 0);
  return id;
}

WORD SendAuthorizationRequest(BCContact* contact, int type, const char* reason, int route, CWnd* window) {
  std::string text = OwnerBasicInfo();
  text.push_back(static_cast<char>(0xFE));
  if (reason) text += reason;
  return SendUserEvent(contact, type, text.c_str(), route, EVF_NORMAL, window);
}
