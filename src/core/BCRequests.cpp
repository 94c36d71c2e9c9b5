/*
 * Starts requests on the server session or the peer connections and enters the waiting window in
 * g_PendingRequests, so that a later answer can find it by kind and request number. Most wrappers
 * return that number, or 0 when the session, the connections or a needed contact is absent. Server
 * requests made through the Server helper also leave their command in a small table, which turns a
 * later error reply into the right window message. The last part opens chat and file windows, with
 * the owner's settings and the ports converted between byte orders where needed.
 */
#include "core/BCRequests.h"

#include <cstdlib>
#include <string>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCPeerSide.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCPeerSeam.h"
#include "data/BCConnectionSettings.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCSeams.h"
#include "data/BCUtil.h"
#include "net/BCPeerConnections.h"
#include "net/BCServerSession.h"
#include "net/BCSessionCodes.h"

// Holds the number of the latest phone details request, whether or not a window waits for it; each
// new request overwrites it.
short g_PhoneDetailsRequestId = 0;

namespace {

constexpr WORD CMD_PAGER_ADDRESS = 1250;
constexpr WORD CMD_INVITE_BY_MAIL = 1170;
constexpr DWORD REPLY_STATUS_WAIT = 13;
// Marks the type word of a text event. Code that compares types has to mask it off first, as
// RouteEventReply and BuildPeerEvent do with 0x7FFF.
constexpr int TYPE_TEXT_FLAG = 0x8000;

// Registers the waiting window, when there is one, and answers the number.
WORD Register(CWnd* window, int kind, WORD id) {
  // The key is the number as a signed short, the form used by the lookups; a request without a
  // window is sent but not tracked.
  if (window) g_PendingRequests.Add(window, kind, static_cast<short>(id), 0);
  return id;
}

// The commands of the last server requests by number, so that the server's
// error reply (command 30) finds the message of its request.
struct SentCommand {
  WORD id;
  WORD command;
};
// A number uses slot id % 64, so a later request can push out an earlier one: 70 and 134 both fall
// into slot 6. An id of 0 marks an empty slot.
SentCommand g_sentCommands[64] = {};

// The command given here should be one that has a window message, because an error reply is
// translated through it. Nothing is remembered without a window, as there would be no one to tell.
WORD Server(CWnd* window, WORD id, WORD command) {
  if (window && id != 0) g_sentCommands[id % 64] = {id, command};
  return Register(window, 0, id);
}

// The kind a peer request of this contact is registered under.
int PeerKind(const BCContact* contact) { return contact->m_temporary ? 1 : static_cast<int>(contact->m_number); }

BCPeerConnections* Peers() { return g_PeerConnections; }

// Swaps the two low bytes and drops anything above them: 80 (0x0050) becomes 20480 (0x5000).
// Applying it twice gives the first value back, so it converts in either direction.
WORD PortInHostOrder(int port) { return static_cast<WORD>(((port & 0xFF) << 8) | ((port >> 8) & 0xFF)); }

}  // namespace

WORD SentServerCommand(WORD requestId) {
  // The stored id is compared because the slot may have been reused: once 134 has replaced 70,
  // asking for 70 answers 0, and OnServerError falls back on the command in the reply's body.
  const SentCommand& sent = g_sentCommands[requestId % 64];
  return requestId != 0 && sent.id == requestId ? sent.command : 0;
}

void ForgetSentServerCommands() {
  for (SentCommand& sent : g_sentCommands) sent = {};
}

// ---- server requests ---------------------------------------------------------------

WORD RequestVisibilityChange(DWORD uin, BYTE list, BYTE add) {
  // No window is registered; the caller gets just the number.
  return g_Session ? g_Session->SendVisibilityChange(uin, list, add) : 0;
}

void ResendStatus() {
  // Does nothing unless there is a session, an owner and a connection, so callers need not test
  // for these first.
  if (g_Session && g_CurrentOwner && IsConnected()) g_Session->SendStatus(g_CurrentOwner->GetServerStatus());
}

WORD SendServerProbe(CWnd* window) { return g_Session ? Server(window, g_Session->SendServerProbe(), 1260) : 0; }

WORD RequestSearchByUin(const char* uinText, CWnd* window) {
  if (!g_Session) return 0;
  // The digits up to the first other character.
  DWORD uin = 0;
  // Null or text without a leading digit gives 0, which is still searched for. There is no range
  // check: the value wraps at 32 bits, so 4294967297 becomes 1.
  for (const char* p = uinText ? uinText : ""; *p >= '0' && *p <= '9'; ++p) uin = uin * 10 + static_cast<DWORD>(*p - '0');
  return Server(window, g_Session->SearchByUin(uin), 1050);
}

WORD RequestSearchByName(const char* first, const char* last, const char* nick, const char* email, CWnd* window) {
  return g_Session ? Server(window, g_Session->SearchByName(first, last, nick, email), 1060) : 0;
}

WORD RequestUpdateBasicInfo(const char* nick, const char* first, const char* last, const char* email, CWnd* window) {
  return g_Session ? Server(window, g_Session->SendBasicInfo(nick, first, last, email), 1290) : 0;
}

WORD RequestUpdateDetails(const char* city, WORD country, const char* state, WORD age, BYTE gender, const char* phone,
                          const char* homepage, const char* about, DWORD zip, CWnd* window) {
  if (!g_Session) return 0;
  return Server(window, g_Session->SendDetails(city, country, state, age, gender, phone, homepage, about, zip), 1200);
}

WORD RequestUpdateSecurity(BYTE authorization, BYTE webAware, BYTE hideIp, CWnd* window) {
  return g_Session ? Server(window, g_Session->SendSecurityOptions(authorization, webAware, hideIp), 1300) : 0;
}

void RequestSetRandomGroup(int group) {
  // Takes no window and returns no number, so the caller cannot follow the outcome.
  if (g_Session) g_Session->SendRandomGroup(static_cast<DWORD>(group));
}

WORD RequestRandomUser(int group, CWnd* window) {
  return g_Session ? Server(window, g_Session->RequestRandomUser(static_cast<DWORD>(group)), 1390) : 0;
}

WORD RequestChangePassword(const char* password, CWnd* window) {
  return g_Session ? Server(window, g_Session->SendNewPassword(password), 1180) : 0;
}

WORD RequestUserInfo(DWORD uin, CWnd* window) { return g_Session ? Server(window, g_Session->RequestUserInfo(uin), 1120) : 0; }

WORD RequestUserDetails(DWORD uin, CWnd* window) {
  return g_Session ? Server(window, g_Session->RequestUserDetails(uin), 1130) : 0;
}

WORD RequestSendPagerAddress(const char* email, const char* text, CWnd* window) {
  return g_Session ? Server(window, g_Session->SendMailRequest(CMD_PAGER_ADDRESS, email, text), 1250) : 0;
}

WORD RequestRemoveUser(DWORD uin, const char* password, CWnd* window) {
  return g_Session ? Server(window, g_Session->SendRemoveUser(uin, password), 1280) : 0;
}

WORD RequestExistingUser(DWORD uin, const char* password, CWnd* window) {
  return g_Session ? Server(window, g_Session->SendExistingUser(uin, password), 1010) : 0;
}

WORD ResendExistingUser(DWORD uin, const char* password, WORD requestId) {
  // A repeat keeps the number of the first attempt, so the window's existing entry serves the
  // answer and no second one is added. When that entry is gone, because the request was completed
  // or failed, nothing is sent.
  if (!g_Session || !g_PendingRequests.Contains(0, static_cast<short>(requestId))) return 0;
  return g_Session->ResendExistingUser(uin, password, requestId);
}

WORD RequestNewUser(DWORD number, CWnd* window) { return g_Session ? Server(window, g_Session->SendNewUser(number), 1020) : 0; }

WORD ResendNewUser(DWORD number, WORD requestId) {
  // The same rule as in ResendExistingUser: no pending entry, no repeat.
  if (!g_Session || !g_PendingRequests.Contains(0, static_cast<short>(requestId))) return 0;
  return g_Session->ResendNewUser(number, requestId);
}

WORD RequestLogin(CWnd* window) {
  if (!g_Session) return 0;
  // The number is stored before registration and also when no window waits; a later login replaces
  // it.
  g_LoginCommandId = g_Session->Login(g_QuietReconnect);  // the one request a busy answer reaches
  return Server(window, g_LoginCommandId, 1000);
}

// ---- peer requests -------------------------------------------------------------------

WORD StartMailCheck(const char* server, const char* user, const char* password, int headers, CWnd* window) {
  if (!Peers()) return 0;
  // The peer connections run the check, but its window waits under kind 0, together with the
  // server requests. It goes through Register and not Server, so no command is remembered for its
  // number.
  return Register(window, 0, static_cast<WORD>(Peers()->StartMailCheck(server, user, password, headers)));
}

WORD CancelMailCheck(CWnd* window) {
  if (!Peers()) return 0;
  // The cancellation has a number of its own, and the window is registered under that one.
  return Register(window, 0, static_cast<WORD>(Peers()->CancelMailCheck()));
}

WORD SendDirectEvent(BCContact* contact, int type, const char* text, DWORD flags, CWnd* window) {
  if (!Peers() || !contact) return 0;
  // Kind 1 is used for every contact here, not just temporary ones. RouteEventReply looks there
  // first and stops when it finds an entry, so an event with a waiting window leaves no record
  // through BuildPeerEvent.
  return Register(window, 1, static_cast<WORD>(Peers()->SendEventPacket(contact, type, text, flags)));
}

// Answers a request the peer made: requestId is the number of his request, and no window is
// registered for the answer.
WORD SendPeerInfoReply(DWORD uin, const char* text, DWORD status, short requestId) {
  return Peers() ? static_cast<WORD>(Peers()->SendPeerInfoReply(uin, text, status, requestId)) : 0;
}

WORD SendFileRequest(BCContact* contact, const char* text, const char* fileNames, int totalSize, DWORD flags,
                     CWnd* window) {
  if (!Peers() || !contact) return 0;
  short id = Peers()->SendFileRequest(contact, text, fileNames, totalSize, flags);
  return Register(window, PeerKind(contact), static_cast<WORD>(id));
}

WORD ReplyFileRequest(DWORD uin, const char* text, DWORD status, short requestId, int port, int second) {
  return Peers() ? static_cast<WORD>(Peers()->ReplyFileRequest(uin, text, status, requestId, port, second)) : 0;
}

WORD SendExternalAppRequest(BCContact* contact, const char* text, const BCExternalApp* app, const BCPtrVector* args,
                            int packetValue, DWORD flags, const char* paramText, int storedValue, int eventType,
                            CWnd* window) {
  if (!Peers() || !contact) return 0;
  short id = Peers()->SendExternalAppRequest(contact, text, app, args, packetValue, flags, paramText, storedValue,
                                             eventType);
  return Register(window, PeerKind(contact), static_cast<WORD>(id));
}

WORD ReplyExternalAppRequest(DWORD uin, const char* text, const char* appName, DWORD status, short requestId,
                             const char* paramText, int packetValue, int eventType) {
  if (!Peers()) return 0;
  return static_cast<WORD>(
      Peers()->ReplyExternalAppRequest(uin, text, appName, status, requestId, paramText, packetValue, eventType));
}

WORD SendPhoneRequest(BCContact* contact, const char* text, DWORD flags, CWnd* window) {
  if (!Peers() || !contact) return 0;
  return Register(window, PeerKind(contact), static_cast<WORD>(Peers()->SendPhoneRequest(contact, text, flags)));
}

WORD ReplyPhoneRequest(DWORD uin, short requestId, const char* text, DWORD flags, CWnd* window) {
  if (!Peers()) return 0;
  short id = Peers()->ReplyPhoneRequest(uin, requestId, text, flags);
  // With no contact at hand, the number itself is the kind, even if the user is a temporary
  // contact.
  return Register(window, static_cast<int>(uin), static_cast<WORD>(id));
}

WORD RequestPhoneDetails(BCContact* contact, DWORD flags, CWnd* window) {
  if (!Peers() || !contact) return 0;
  // Stored before registration, so the number is kept even when the window is null.
  g_PhoneDetailsRequestId = Peers()->RequestPhoneDetails(contact, flags);
  return Register(window, PeerKind(contact), static_cast<WORD>(g_PhoneDetailsRequestId));
}

WORD SendPhoneDetails(BCContact* contact, BCPtrVector* locations, DWORD flags, short requestId, const char* text,
                      int noDetails) {
  if (!Peers() || !contact) return 0;
  return static_cast<WORD>(Peers()->SendPhoneDetails(contact, locations, flags, requestId, text, noDetails));
}

WORD SendContactsEventDirect(BCContact* contact, int type, const char* text, DWORD flags, int throughServer,
                             CWnd* window) {
  if (!contact) return 0;
  // The server route registers under kind 0 even for a temporary contact, while the direct route
  // uses PeerKind. RouteEventReply tries kind 1 and then 0 for a server result, so it finds
  // either.
  if (throughServer) {
    if (!g_Session) return 0;
    return Server(window, g_Session->SendThroughServer(contact->m_number, static_cast<WORD>(type), text), 270);
  }
  if (!Peers()) return 0;
  short id = Peers()->SendContactsEvent(contact, type, text, flags);
  return Register(window, PeerKind(contact), static_cast<WORD>(id));
}

WORD SendEventReply(int type, DWORD uin, const char* text, DWORD status, short requestId) {
  return Peers() ? static_cast<WORD>(Peers()->SendEventReply(uin, type, text, status, requestId)) : 0;
}

WORD SendChatRequest(BCContact* contact, const char* text, int port, const char* chatName, DWORD flags,
                     CWnd* window) {
  if (!Peers() || !contact) return 0;
  // The port goes out twice, as given and with its bytes swapped.
  short id = Peers()->SendChatRequest(contact, text, port, chatName, PortInHostOrder(port), flags);
  return Register(window, PeerKind(contact), static_cast<WORD>(id));
}

WORD ReplyChatRequest(DWORD uin, const char* text, const char* chatName, DWORD status, short requestId, int port) {
  if (!Peers()) return 0;
  return static_cast<WORD>(Peers()->ReplyChatRequest(uin, text, chatName, status, requestId, port, PortInHostOrder(port)));
}

WORD SendHoldReply(DWORD uin, int type, const char* text, short requestId) {
  return Peers() ? static_cast<WORD>(Peers()->SendHoldReply(uin, type, text, REPLY_STATUS_WAIT, requestId)) : 0;
}

// Drops the local record when its state allows and then withdraws the request at the peer
// connections. The record is handled first, so that part happens even without connections.
void CancelPeerRequest(BCContact* contact, short requestId, int type) {
  if (!contact) return;
  for (int i = 0; i < g_PendingPeerRequests.GetCount(); ++i) {
    auto* event = static_cast<BCEventRecord*>(g_PendingPeerRequests.GetAt(i));
    // Number, request number and kind must all agree, since request numbers alone are not compared
    // across users. The signed cast matches the form in which BuildPeerEvent stores the number.
    if (event->m_number != contact->m_number || static_cast<short>(event->m_requestId) != requestId ||
        event->m_kind != type)
      continue;
    // A record with one of these results is deleted without being filed in the history; one with
    // another result stays in the table. The loop ends after the first match either way, so the
    // shifted indexes after RemoveAt do no harm.
    if (event->m_result == 1 || event->m_result == 4) {
      g_PendingPeerRequests.RemoveAt(i);
      delete event;
    }
    break;
  }
  if (!Peers()) return;
  switch (type) {
    case EVT_EXTERNAL_REQUEST: Peers()->CancelExternalAppRequest(contact->m_number, requestId, type); break;
    case EVT_FILE_REQUEST: Peers()->CancelFileRequest(contact->m_number, requestId); break;
    case EVT_CHAT_REQUEST: Peers()->CancelChatRequest(contact->m_number, requestId); break;
    case EVT_PHONE_REQUEST: Peers()->CancelPhoneRequest(contact->m_number, requestId); break;
    // Types without a cancel call of their own are withdrawn by request number alone.
    default: Peers()->CancelRequest(requestId); break;
  }
}

// ---- user events -------------------------------------------------------------------------

WORD SendUserEvent(BCContact* contact, int type, const char* text, int route, DWORD flags, CWnd* window) {
  if (!contact) return 0;
  int kind = contact->GetListKind();
  // A temporary contact's event waits under kind 1 even when it goes through the server, which is
  // where RouteEventReply looks first.
  int entryKind = contact->m_temporary ? 1 : 0;
  // These cases overrule the route asked for: route 0 to a contact of kind KIND_RANDOM goes
  // through the session, not to the peer. The test must come before the route is examined below.
  bool server = route == 1 || route == 7 || kind == KIND_NOT_IN_LIST || kind == KIND_RANDOM ||
                kind == KIND_WEB_MESSAGE || kind == KIND_AWAITING_AUTH || kind == KIND_FOUND ||
                contact->m_connection == 6;
  WORD id = 0;
  if (server) {
    if (!g_Session) return 0;
    id = g_Session->SendUserEvent(contact->m_number, static_cast<WORD>(type), text);
  } else if (route == 0) {
    if (!Peers()) return 0;
    id = static_cast<WORD>(Peers()->SendEvent(contact, type, text, flags));
    // A direct event waits under the contact's number instead of 0, unless the contact is
    // temporary.
    entryKind = PeerKind(contact);
  } else {
    if (!g_Session) return 0;
    // Reached by routes other than 0, 1 and 7, such as 2, when no case above forced the plain
    // server event.
    id = g_Session->SendThroughServer(contact->m_number, static_cast<WORD>(type), text);
  }
  return Register(window, entryKind, id);
}

WORD SendTextEvent(BCContact* contact, int type, const char* text, int route, DWORD flags, CWnd* window) {
  if (!contact) return 0;
  // Type 1 becomes 0x8001 for a contact with protocol version 3, or for any contact on route 2;
  // with version 2 on route 0 it stays 1.
  if (contact->m_protocolVersion > 2 || route == 2) type |= TYPE_TEXT_FLAG;
  return SendUserEvent(contact, type, text, route, flags, window);
}

WORD SendContactsEvent(BCContact* contact, int type, const char* text, int route, DWORD flags, CWnd* window) {
  return SendTextEvent(contact, type, text, route, flags, window);
}

WORD SendAuthorizationRequest(BCContact* contact, int type, const char* reason, int route, CWnd* window) {
  std::string text = OwnerBasicInfo();
  // The separator is added even without a reason, so the text then ends in 0xFE. The type goes
  // straight to SendUserEvent and does not get the text flag.
  text.push_back(static_cast<char>(0xFE));
  if (reason) text += reason;
  return SendUserEvent(contact, type, text.c_str(), route, EVF_NORMAL, window);
}

// Sends up to three independent mail requests and returns how many were started, from 0 to 3. A
// request is counted without looking at the number it returned.
int InviteByEmail(const char* email, int invite, int watch, int notice, const char* text, CWnd* window,
                  CWnd** slot) {
  if (!g_Session) return 0;
  // With a slot given, no window is registered for these requests, so their results are not posted
  // to it; without one, the window waits for each request sent.
  CWnd* waiting = slot ? nullptr : window;
  int sent = 0;
  if (invite) {
    Server(waiting, g_Session->SendMailRequest(CMD_INVITE_BY_MAIL, email, text), 1170);
    ++sent;
  }
  if (notice) {
    Server(waiting, g_Session->SendOwnerNotice(email), 1150);
    ++sent;
  }
  if (watch) {
    Server(waiting, g_Session->WatchFutureUser(email), 1140);
    ++sent;
    // The name test keeps a second invitation to the same address from adding another contact. The
    // slot is passed to the notice first and cleared after it, and it is left alone when the
    // contact already exists.
    if (slot && !ContactNameExists(email)) {
      auto* future = new BCContact(KIND_FUTURE_USER, email);
      InsertContact(future, 0, 1);
      ShowContactNotice(future, 18, 1, nullptr, slot);
      *slot = nullptr;
    }
  }
  return sent;
}

// ---- chat and file windows ----------------------------------------------------------------

namespace {

// Returns a new object on each call; the callers here hand it to a window launcher and do not
// delete it. The connection value is set before the owner fills in his settings, so it remains as
// the default when there is no owner.
BCConnectionSettings* OwnerSettings() {
  auto* settings = new BCConnectionSettings;
  settings->m_address.m_connection = 4;
  if (g_CurrentOwner) g_CurrentOwner->FillConnectionSettings(settings);
  return settings;
}

void AddressWithPort(const BCContact* contact, int peerPort, BCPeerAddress* address) {
  // The contact's address is filled in first because the port must be the one given here, not one
  // from the contact. Without a contact just the port is set.
  if (contact) contact->FillPeerAddress(address);
  address->m_port = PortInHostOrder(peerPort);
}

}  // namespace

int OpenHostChatWindow(BCContact*, int* result, int* port, int show) {
  int answer = HostChatSession(mainwnd::GetRelayWindow(), OwnerSettings(), show, g_OwnerKeyPath);
  if (result) *result = answer;
  // An answer of 1 or more is a port and is handed out with its bytes swapped: 5000 (0x1388)
  // becomes 34835 (0x8813). A lower answer gives port 0, while result and the return value keep
  // the answer unchanged.
  if (port) *port = answer >= 1 ? PortInHostOrder(answer) : 0;
  return answer;
}

int StartFileReceive(BCContact* contact, const char* text, int* result, int* port, int minimized) {
  // A missing contact and a contact without a display name both end up as an empty name, so the
  // launcher does not get null.
  const char* name = contact ? contact->GetDisplayName() : "";
  int answer = OpenFileReceiveWindow(mainwnd::GetRelayWindow(), OwnerSettings(), text, minimized, g_OwnerKeyPath,
                                     name ? name : "");
  if (result) *result = answer;
  // The same conversion as in OpenHostChatWindow; the unswapped answer is still in result.
  if (port) *port = answer >= 1 ? PortInHostOrder(answer) : 0;
  return answer;
}

int StartFileSend(BCContact* contact, BCFileList* files, int peerPort, int number) {
  BCPeerAddress address;
  // Has to run before the ports are set, or the contact's own ports could replace the peer's
  // listening port.
  if (contact) contact->FillPeerAddress(&address);
  // The transfer connects to the port the peer's receive window listens on,
  // as his reply gives it (in host order), not to his connection port.
  address.m_port = address.m_connectPort = static_cast<WORD>(peerPort);
  return OpenFileSendWindow(mainwnd::GetRelayWindow(), OwnerSettings(), &address, number, files, g_OwnerKeyPath);
}

int OpenJoinChatWindow(BCContact* contact, int peerPort, int number) {
  BCPeerAddress address;
  // Here the peer's port is swapped on its way into the address, whereas StartFileSend takes it as
  // it is. A port passed to the wrong one of the two would have its bytes reversed.
  AddressWithPort(contact, peerPort, &address);
  return JoinChatSession(mainwnd::GetRelayWindow(), OwnerSettings(), &address, number, g_OwnerKeyPath);
}
