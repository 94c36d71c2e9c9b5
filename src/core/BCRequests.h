#pragma once
// The request wrappers: every window that asks something of the server or of
// a peer goes through one of these. Each makes one call into the session or
// peer builder and registers the waiting window in g_PendingRequests under
// the request number the call answers (kind 0 for the server, the peer's UIN
// or 1 for a temporary record for a peer); the reply routing
// (core/BCRequestReplies.h) posts the result to that window later. Every
// wrapper that registers answers the request number in the low half of its
// result. Also the route of a user event and the launchers of the chat and
// file windows.
#include "platform/kernel/WinTypes.h"

class BCContact;
class BCExternalApp;
class BCFileList;
class BCPtrVector;
class CWnd;

// ---- messages to waiting windows ----------------------------------------------
// wParam is a result code (core/BCResults.h), lParam the request number
// unless said otherwise.
enum : UINT {
  WM_SEND_RESULT = WM_USER + 32,
  WM_REQUEST_DONE = WM_USER + 42,    // searches (lParam the more flag), probes
  WM_NEW_UIN_REPLY = WM_USER + 43,
  WM_USER_INFO_REPLY = WM_USER + 44,  // lParam a packet copy on success
  WM_USER_EXT_INFO_REPLY = WM_USER + 45,
  WM_OWNER_INFO_REPLY = WM_USER + 46,
  WM_BASIC_INFO_SAVED = WM_USER + 47,
  WM_SECURITY_SAVED = WM_USER + 48,
  WM_DETAILS_SAVED = WM_USER + 49,
  WM_PASSWORD_SAVED = WM_USER + 50,
  WM_SEARCH_RESULT = WM_USER + 51,    // wParam the request number, lParam a BCContact the window owns
  WM_PEER_REPLY = WM_USER + 52,
  WM_RANDOM_PARTNER_REPLY = WM_USER + 53,
  WM_VERIFY_UIN_REPLY = WM_USER + 55,
  WM_UNREGISTER_REPLY = WM_USER + 56,
};

// Window kinds these functions look at.
constexpr int WK_HISTORY = 2000;
constexpr int WK_INCOMING_EVENT = 2001;

// The number of the last phone-details request.
extern short g_PhoneDetailsRequestId;

// ---- server requests ---------------------------------------------------------
// The command of a recent server request registered with a window, or 0.
WORD SentServerCommand(WORD requestId);
// Forgets every remembered server request (a test starts from nothing).
void ForgetSentServerCommands();
WORD RequestVisibilityChange(DWORD uin, BYTE list, BYTE add);
void ResendStatus();
WORD SendServerProbe(CWnd* window);
WORD RequestSearchByUin(const char* uinText, CWnd* window);
WORD RequestSearchByName(const char* first, const char* last, const char* nick, const char* email, CWnd* window);
WORD RequestUpdateBasicInfo(const char* nick, const char* first, const char* last, const char* email, CWnd* window);
WORD RequestUpdateDetails(const char* city, WORD country, const char* state, WORD age, BYTE gender, const char* phone,
                          const char* homepage, const char* about, DWORD zip, CWnd* window);
WORD RequestUpdateSecurity(BYTE authorization, BYTE webAware, BYTE hideIp, CWnd* window);
void RequestSetRandomGroup(int group);
WORD RequestRandomUser(int group, CWnd* window);
WORD RequestChangePassword(const char* password, CWnd* window);
WORD RequestUserInfo(DWORD uin, CWnd* window);
WORD RequestUserDetails(DWORD uin, CWnd* window);
WORD RequestSendPagerAddress(const char* email, const char* text, CWnd* window);
WORD RequestRemoveUser(DWORD uin, const char* password, CWnd* window);
WORD RequestExistingUser(DWORD uin, const char* password, CWnd* window);
// Only while (0, requestId) is still pending: the same command again under
// that number; 0 when it is no longer pending.
WORD ResendExistingUser(DWORD uin, const char* password, WORD requestId);
WORD RequestNewUser(DWORD number, CWnd* window);
WORD ResendNewUser(DWORD number, WORD requestId);
WORD RequestLogin(CWnd* window);

// ---- peer requests ---------------------------------------------------------------
WORD StartMailCheck(const char* server, const char* user, const char* password, int headers, CWnd* window);
WORD CancelMailCheck(CWnd* window);
WORD SendDirectEvent(BCContact* contact, int type, const char* text, DWORD flags, CWnd* window);
WORD SendPeerInfoReply(DWORD uin, const char* text, DWORD status, short requestId);
WORD SendFileRequest(BCContact* contact, const char* text, const char* fileNames, int totalSize, DWORD flags,
                     CWnd* window);
WORD ReplyFileRequest(DWORD uin, const char* text, DWORD status, short requestId, int port, int second);
WORD SendExternalAppRequest(BCContact* contact, const char* text, const BCExternalApp* app, const BCPtrVector* args,
                            int packetValue, DWORD flags, const char* paramText, int storedValue, int eventType,
                            CWnd* window);
WORD ReplyExternalAppRequest(DWORD uin, const char* text, const char* appName, DWORD status, short requestId,
                             const char* paramText, int packetValue, int eventType);
WORD SendPhoneRequest(BCContact* contact, const char* text, DWORD flags, CWnd* window);
WORD ReplyPhoneRequest(DWORD uin, short requestId, const char* text, DWORD flags, CWnd* window);
WORD RequestPhoneDetails(BCContact* contact, DWORD flags, CWnd* window);
// The locations are the builder's to delete.
WORD SendPhoneDetails(BCContact* contact, BCPtrVector* locations, DWORD flags, short requestId, const char* text,
                      int noDetails);
WORD SendContactsEventDirect(BCContact* contact, int type, const char* text, DWORD flags, int throughServer,
                             CWnd* window);
WORD SendEventReply(int type, DWORD uin, const char* text, DWORD status, short requestId);
// The chat port is given in network order; the builder gets it in host
// order as well.
WORD SendChatRequest(BCContact* contact, const char* text, int port, const char* chatName, DWORD flags,
                     CWnd* window);
WORD ReplyChatRequest(DWORD uin, const char* text, const char* chatName, DWORD status, short requestId, int port);
// A wait answer (status 13) to a request of that type.
WORD SendHoldReply(DWORD uin, int type, const char* text, short requestId);
void CancelPeerRequest(BCContact* contact, short requestId, int type);

// ---- user events ------------------------------------------------------------------
// Routes: 0 direct when possible, 1 and 7 through the server (1110), any
// other through the server as a relayed event (270). Contacts not on the
// list, random and pseudo-contacts, those waiting for authorization, found
// records and those behind connection byte 6 always go with 1110.
WORD SendUserEvent(BCContact* contact, int type, const char* text, int route, DWORD flags, CWnd* window);
// Bit 0x8000 of the type word when the contact speaks a protocol above 2 or
// the route is 2.
WORD SendTextEvent(BCContact* contact, int type, const char* text, int route, DWORD flags, CWnd* window);
WORD SendContactsEvent(BCContact* contact, int type, const char* text, int route, DWORD flags, CWnd* window);
// The owner's basic information, 0xFE and the reason, flags 0x100000.
WORD SendAuthorizationRequest(BCContact* contact, int type, const char* reason, int route, CWnd* window);
// Invite (1170), notice (1150) and watch (1140) by e-mail: the number of
// requests sent. Without a slot each registers the window; with one, none
// does, and after the watch a future user of that address is listed and the
// notice 18 shown, the slot holding it while it is up.
int InviteByEmail(const char* email, int invite, int watch, int notice, const char* text, CWnd* window,
                  CWnd** slot);

// ---- chat and file windows --------------------------------------------------------------
// Each hands a new connection record filled by the owner to the window,
// with the relay window as the receiver of its events. The ports coming in
// are in network order.
int OpenHostChatWindow(BCContact* contact, int* result, int* port, int show);
int StartFileReceive(BCContact* contact, const char* text, int* result, int* port, int minimized);
// The window takes the list (it is freed when none opens). The port is the
// one the peer's acceptance gives, in host order: his receive window's.
int StartFileSend(BCContact* contact, BCFileList* files, int peerPort, int number);
int OpenJoinChatWindow(BCContact* contact, int peerPort, int number);
