/*
 * Turns calls from the user-interface side into packets and passes them as window messages,
 * pointer and ownership together, to the Session Window. PostRequest is the usual way out: it
 * stamps the request number and the owner's number, then picks the destination by m_loginState and
 * m_quietAttempt, so a command given outside a session goes back to the UI window as not
 * connected. Connect, Login, SendExistingUser and SendNewUser must get through before a session
 * stands, so they raise m_loginState to 1 around their own post. A window has to be in place
 * first, from Start or SetWindows.
 */
#include "net/BCServerSession.h"

#include <algorithm>
#include <cstring>

#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPacket.h"
#include "data/BCRecordStore.h"
#include "data/BCSerializable.h"
#include "data/BCTime.h"
#include "net/BCSessionCodes.h"
#include "net/BCSessionThread.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"

BCServerSession* g_Session = nullptr;

namespace {

constexpr WORD kLastRequestId = 32766;
// The count goes into a packet as a single byte, so this must stay at 255 or below.
constexpr int kListChunk = 100;
constexpr std::size_t kMailUserMax = 255;
constexpr BYTE kNoTimeZone = 156;

const char* OrUnknown(const char* text) { return text && *text ? text : "Unknown"; }
// A std::string must not be built from a null pointer, so owner texts that may be null pass
// through here first.
const char* OrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

BCServerSession::~BCServerSession() { Stop(); }

// ---- Session control -----------------------------------------------------------

int BCServerSession::Start(HWND uiWindow) {
  HWND window = nullptr;
  m_thread = BCSessionThread::StartAndWait(&window);
  if (!m_thread) return 0;
  m_sessionWindow = window;
  m_uiWindow = uiWindow;
  PostToSession(SESSION_REQ_START, reinterpret_cast<LPARAM>(uiWindow));
  return 1;
}

void BCServerSession::Stop() {
  // A window given through SetWindows has no thread here, so Stop leaves it alone; a second Stop
  // also ends here because both members are cleared below.
  if (!m_sessionWindow || !m_thread) return;
  // Messages posted to one window are taken in order, so the disconnect is handled before the
  // quit. The handles are cleared once the thread has ended, since both posts need the window.
  Logout(1);
  PostToSession(SESSION_REQ_QUIT, 0);
  BCSessionThread::WaitForEnd(m_thread);
  m_thread = nullptr;
  m_sessionWindow = nullptr;
}

void BCServerSession::PostToSession(WPARAM code, LPARAM value) const {
  ::PostMessage(m_sessionWindow, WM_SESSION_REQUEST, code, value);
}

void BCServerSession::RefreshOwnerValues() {
  // Without an owner the values already held stay as they are, such as those given through
  // SetOwnerValues.
  if (!g_CurrentOwner) return;
  const BCOwner& o = *g_CurrentOwner;
  m_owner.uin = o.m_number;
  m_owner.port = static_cast<DWORD>(o.m_port);
  m_owner.loginPassword = OrEmpty(o.m_loginPassword);
  m_owner.storedPassword = OrEmpty(o.m_storedPassword);
  m_owner.realIp = o.m_realIp;
  m_owner.connection = o.m_connection;
  m_owner.serverStatus = o.GetServerStatus();
  m_owner.invisibleListNotEmpty = o.CountInvisibleList(0) > 0;
  m_owner.socksProxyAddress = g_SocksProxyAddress;
  m_owner.loginInfoWord = o.GetLoginInfoWord();
}

// Takes over the packet: it belongs to the window that receives the message, or is deleted here
// when the post fails, so a caller must not touch it afterwards. The number is returned in either
// case.
WORD BCServerSession::PostRequest(WPARAM code, BCPacket* packet) {
  const WORD id = m_requestCounter;
  packet->m_requestId = id;
  packet->m_uin = g_CurrentOwner ? g_CurrentOwner->m_number : m_owner.uin;
  // Login states 0 and -1 both count as no session. The packet then goes to the UI window with
  // SESSION_EVT_NOT_CONNECTED, so that side can see which request was turned back; a quiet attempt
  // reaches the Session Window whatever the state.
  const bool session = m_loginState > 0 || m_quietAttempt;
  const BOOL posted = session ? ::PostMessage(m_sessionWindow, WM_SESSION_REQUEST, code, reinterpret_cast<LPARAM>(packet))
                              : ::PostMessage(m_uiWindow, WM_SESSION_EVENT, SESSION_EVT_NOT_CONNECTED,
                                              reinterpret_cast<LPARAM>(packet));
  if (!posted) delete packet;  // no window to own it
  // After 32766 the next number is 1. Number 0 is never given out, which leaves it free to mean
  // that nothing was sent in the methods that return early.
  if (++m_requestCounter > kLastRequestId) m_requestCounter = 1;
  return id;
}

// Lets one packet through to the Session Window outside a session. The former state is put back,
// unlike in Connect and Login, which leave a fixed state of their own.
WORD BCServerSession::PostAsSession(WPARAM code, BCPacket* packet) {
  const int state = m_loginState;
  m_loginState = 1;
  const WORD id = PostRequest(code, packet);
  m_loginState = state;
  return id;
}

void BCServerSession::Logout(int discard) { EndSession(discard ? DISCONNECT_DISCARD : DISCONNECT_RETURN); }

void BCServerSession::LogoutKeepingCommands() { EndSession(DISCONNECT_KEEP); }

// The flags decide whether there is something to disconnect, so they are read before they are
// cleared. A quiet attempt is called off even when nothing is connected.
void BCServerSession::EndSession(LPARAM mode) {
  m_quietAttempt = 0;
  if (m_sessionWindow && (m_connected || m_registering)) {
    PostToSession(SESSION_REQ_DISCONNECT, mode);
    m_loginState = -1;
    m_connected = 0;
    m_registering = 0;
    // Request numbers start at 1, so no reply to an earlier Connect matches this any more.
    m_connectRequestId = 0;
  }
}

WORD BCServerSession::Connect(int quietAttempt, const char* serverHost, int serverPort, int mode,
                              int periodicInterval, int proxyPort, const char* proxyHost, int socksVersion,
                              int authenticate, const char* user, const char* password) {
  // The packet's order differs from the parameter list: periodicInterval goes before mode.
  // Whatever reads SESSION_REQ_CONNECT has to take the fields in this same order.
  auto* packet = new BCPacket(SESSION_REQ_CONNECT, 0);
  packet->WriteInt(quietAttempt);
  packet->WriteString(serverHost);
  packet->WriteInt(serverPort);
  packet->WriteInt(periodicInterval);
  packet->WriteByte(static_cast<BYTE>(mode));
  packet->WriteInt(proxyPort);
  packet->WriteString(proxyHost);
  packet->WriteByte(static_cast<BYTE>(socksVersion));
  packet->WriteByte(static_cast<BYTE>(authenticate));
  packet->WriteString(user);
  packet->WriteString(password);
  m_registering = 1;
  m_loginState = 1;
  m_quietAttempt = quietAttempt;
  const WORD id = PostRequest(SESSION_REQ_CONNECT, packet);
  m_loginState = -1;
  m_connectRequestId = id;
  return id;
}

int BCServerSession::IsSessionReply(WORD id) const {
  return (id == m_connectRequestId && m_connected) || m_quietAttempt;
}

int BCServerSession::IsRegistrationReply(WORD id) const {
  // State 0 is what Login leaves behind, so replies to the connect request still count after the
  // log-in was posted, even with m_registering off.
  return id == m_connectRequestId && (m_registering || m_loginState == 0);
}

DWORD BCServerSession::GetClientVersion() const {
  // Build 0x0102 with log-in word 0x0003 gives 0x01020003.
  return (static_cast<DWORD>(g_BuildNumber) << 16) | m_owner.loginInfoWord;
}

// ---- Commands ------------------------------------------------------------------

WORD BCServerSession::Simple(WORD command) { return PostRequest(SESSION_REQ_SEND, new BCPacket(command, 0)); }

WORD BCServerSession::WithDword(WORD command, DWORD value) {
  auto* packet = new BCPacket(command, 0);
  packet->WriteInt(static_cast<std::int32_t>(value));
  return PostRequest(SESSION_REQ_SEND, packet);
}

WORD BCServerSession::Login(int keepCommands) {
  RefreshOwnerValues();
  // Restarting the count makes the log-in request number 1; it has to happen before PostRequest
  // reads the counter.
  m_requestCounter = 1;
  auto* packet = new BCPacket(CMD_LOGIN, static_cast<WORD>(keepCommands));
  packet->WriteInt(static_cast<std::int32_t>(PlatformTime()));
  packet->WriteInt(static_cast<std::int32_t>(m_owner.port));
  packet->WriteString(m_owner.loginPassword.c_str());
  packet->WriteShort(static_cast<std::int16_t>(g_BuildNumber));
  const int platform = g_OsKind == 95 ? 0 : g_OsKind == 35 ? 1 : 2;
  packet->WriteShort(static_cast<std::int16_t>(platform));
  packet->WriteInt(static_cast<std::int32_t>(m_owner.realIp));
  packet->WriteByte(m_owner.connection);
  DWORD status = m_owner.serverStatus;
  // Adding works as setting a flag as long as the status word has this bit clear: 0x20 becomes
  // 0x100020.
  if (m_owner.invisibleListNotEmpty) status += 0x100000;
  packet->WriteInt(static_cast<std::int32_t>(status));
  packet->WriteShort(4);
  packet->WriteShort(0);
  packet->WriteInt(static_cast<std::int32_t>(m_owner.connection == 2 ? m_owner.socksProxyAddress : 0));
  packet->WriteInt(static_cast<std::int32_t>(GetClientVersion()));
  m_loginState = 1;
  // Posted ahead of the log-in packet so that the session side gets the number before it handles
  // the log-in.
  PostToSession(SESSION_REQ_SET_UIN, static_cast<LPARAM>(m_owner.uin));
  const WORD id = PostRequest(SESSION_REQ_LOGIN, packet);
  // State 0 still returns ordinary commands to the UI window, as -1 does, yet IsRegistrationReply
  // can tell the two apart.
  m_loginState = 0;
  return id;
}

// Leaves m_requestId and m_uin to the caller: PostRequest stamps them for the first sending,
// ResendExistingUser sets them itself.
BCPacket* BCServerSession::BuildExistingUser(DWORD uin, const char* password) {
  auto* packet = new BCPacket(CMD_EXISTING_USER, 0);
  packet->WriteInt(static_cast<std::int32_t>(uin));
  packet->WriteString(password);
  packet->WriteInt(g_BuildNumber);
  return packet;
}

WORD BCServerSession::SendExistingUser(DWORD uin, const char* password) {
  PostToSession(SESSION_REQ_SET_UIN, static_cast<LPARAM>(uin));
  m_loginState = 1;
  // PostRequest stamps the current owner's number, or the one in m_owner, on the packet; the uin
  // given here travels in the body and in SESSION_REQ_SET_UIN.
  const WORD id = PostRequest(SESSION_REQ_SEND, BuildExistingUser(uin, password));
  m_loginState = -1;
  return id;
}

WORD BCServerSession::SendNewUser(DWORD number) {
  RefreshOwnerValues();
  PostToSession(SESSION_REQ_SET_UIN, static_cast<LPARAM>(m_owner.uin));
  auto* packet = new BCPacket(CMD_NEW_USER, 0);
  packet->WriteString(m_owner.storedPassword.c_str());
  packet->WriteInt(g_BuildNumber);
  packet->WriteInt(static_cast<std::int32_t>(number));
  packet->WriteInt(static_cast<std::int32_t>(GetClientVersion()));
  packet->WriteInt(4);
  m_loginState = 1;
  const WORD id = PostRequest(SESSION_REQ_SEND, packet);
  m_loginState = -1;
  return id;
}

WORD BCServerSession::ResendExistingUser(DWORD uin, const char* password, WORD requestId) {
  BCPacket* packet = BuildExistingUser(uin, password);
  // Keeping the first sending's number lets a reply be matched to the same request. PostRequest
  // would give a new one and check the login state, so this goes around it.
  packet->m_requestId = requestId;
  packet->m_uin = m_owner.uin;
  PostToSession(SESSION_REQ_SET_UIN, static_cast<LPARAM>(uin));
  PostToSession(SESSION_REQ_SEND, reinterpret_cast<LPARAM>(packet));
  return requestId;
}

WORD BCServerSession::ResendNewUser(DWORD number, WORD requestId) {
  auto* packet = new BCPacket(CMD_NEW_USER, 0);
  packet->WriteString(m_owner.storedPassword.c_str());
  packet->WriteInt(g_BuildNumber);
  packet->WriteInt(static_cast<std::int32_t>(number));
  packet->m_requestId = requestId;
  packet->m_uin = m_owner.uin;
  PostToSession(SESSION_REQ_SET_UIN, static_cast<LPARAM>(m_owner.uin));
  PostToSession(SESSION_REQ_SEND, reinterpret_cast<LPARAM>(packet));
  return requestId;
}

// Splits the list into packets of 100 and goes on until one is not full, so the last packet is
// always short. 250 uins give 100, 100 and 50, which is 3 packets; exactly 100 give a full packet
// and an empty one; an empty list still sends one packet with count 0.
int BCServerSession::SendContactList(const std::vector<DWORD>& uins) {
  int packets = 0;
  std::size_t next = 0;
  do {
    const std::size_t count = std::min<std::size_t>(kListChunk, uins.size() - next);
    auto* packet = new BCPacket(CMD_CONTACT_LIST, 0);
    packet->WriteByte(static_cast<BYTE>(count));
    for (std::size_t i = 0; i < count; ++i) packet->WriteInt(static_cast<std::int32_t>(uins[next + i]));
    PostRequest(SESSION_REQ_SEND, packet);
    ++packets;
    next += count;
    if (count < static_cast<std::size_t>(kListChunk)) break;
  } while (true);
  return packets;
}

// Unlike SendContactList this makes a single packet: of 250 uins the first 100 go out. An empty
// list sends nothing.
WORD BCServerSession::SendList(WORD command, const std::vector<DWORD>& uins) {
  if (uins.empty()) return 0;
  const std::size_t count = std::min<std::size_t>(uins.size(), kListChunk);
  auto* packet = new BCPacket(command, 0);
  packet->WriteByte(static_cast<BYTE>(count));
  for (std::size_t i = 0; i < count; ++i) packet->WriteInt(static_cast<std::int32_t>(uins[i]));
  return PostRequest(SESSION_REQ_SEND, packet);
}

WORD BCServerSession::SendStoredList(WORD command, BCRecordStore& store, int count) {
  if (count <= 0 || !store.BeginRead()) return 0;
  const std::size_t wanted = std::min(count, kListChunk);
  std::vector<DWORD> uins;
  // The limit counts collected contacts, not entries looked at, so skipped entries do not use up
  // places.
  for (BCIndexEntry* entry = store.m_index.GetFirst(); entry && uins.size() < wanted; entry = entry->m_next) {
    if (entry->m_key == -1 || entry->m_key == 0) continue;
    BCMemoryStream record;
    BCContact contact;
    try {
      // A failed read is thrown so that it shares the exit of a failed Serialize, where the read
      // is ended before returning.
      if (!store.ReadRecord(entry, record)) throw ZCException();
      record.Seek(0);
      contact.Serialize(&record, TAG_READ);
    } catch (const ZCException&) {
      store.EndRead();
      return 0;  // one record that does not load cancels the list
    }
    uins.push_back(contact.m_number);
  }
  // The numbers are copied out by now, so the store is released before the packet is built. An
  // empty result makes SendList answer 0.
  store.EndRead();
  return SendList(command, uins);
}

WORD BCServerSession::SendInvisibleList() {
  return g_CurrentOwner ? SendStoredList(CMD_INVISIBLE_LIST, g_InvisibleStore, g_CurrentOwner->CountInvisibleList(0))
                        : 0;
}

WORD BCServerSession::SendVisibleList() {
  return g_CurrentOwner ? SendStoredList(CMD_VISIBLE_LIST, g_VisibleStore, g_CurrentOwner->CountVisibleList(0)) : 0;
}

WORD BCServerSession::SendInvisibleList(const std::vector<DWORD>& uins) { return SendList(CMD_INVISIBLE_LIST, uins); }
WORD BCServerSession::SendVisibleList(const std::vector<DWORD>& uins) { return SendList(CMD_VISIBLE_LIST, uins); }

WORD BCServerSession::SearchByUin(DWORD uin) { return WithDword(CMD_SEARCH_BY_UIN, uin); }

WORD BCServerSession::SearchByName(const char* first, const char* last, const char* nick, const char* email) {
  auto* packet = new BCPacket(CMD_SEARCH_BY_NAME, 0);
  // The nick goes first in the packet although it is the third parameter.
  packet->WriteString(nick);
  packet->WriteString(first);
  packet->WriteString(last);
  packet->WriteString(email);
  return PostRequest(SESSION_REQ_SEND, packet);
}

WORD BCServerSession::AckStoredMessages() { return Simple(CMD_STORED_EVENTS_ACK); }
WORD BCServerSession::RequestStoredMessages() { return Simple(CMD_STORED_EVENTS_REQUEST); }

WORD BCServerSession::SendUserEvent(DWORD uin, WORD type, const char* text) {
  auto* packet = new BCPacket(CMD_USER_EVENT, 0);
  packet->WriteInt(static_cast<std::int32_t>(uin));
  packet->WriteShort(static_cast<std::int16_t>(type));
  packet->WriteString(text);
  return PostRequest(SESSION_REQ_SEND, packet);
}

WORD BCServerSession::SendThroughServer(DWORD uin, WORD type, const char* text) {
  auto* packet = new BCPacket(CMD_SEND_THROUGH_SERVER, 0);
  packet->WriteInt(static_cast<std::int32_t>(uin));
  packet->WriteShort(static_cast<std::int16_t>(type));
  packet->WriteString(text);
  return PostRequest(SESSION_REQ_SEND, packet);
}

WORD BCServerSession::RequestUserInfo(DWORD uin) { return WithDword(CMD_USER_INFO_REQUEST, uin); }
WORD BCServerSession::RequestUserDetails(DWORD uin) { return WithDword(CMD_USER_DETAILS_REQUEST, uin); }

WORD BCServerSession::WatchFutureUser(const char* email) {
  auto* packet = new BCPacket(CMD_WATCH_FUTURE_USER, 0);
  packet->WriteString(email);
  return PostRequest(SESSION_REQ_SEND, packet);
}

WORD BCServerSession::SendNewPassword(const char* password) {
  auto* packet = new BCPacket(CMD_SET_PASSWORD, 0);
  packet->WriteString(password);
  return PostRequest(SESSION_REQ_SEND, packet);
}

WORD BCServerSession::SendServerListVersion(DWORD version) { return WithDword(CMD_SERVER_LIST_VERSION, version); }
WORD BCServerSession::SendExternalAppsVersion(DWORD version) { return WithDword(CMD_EXTERNAL_APPS_VERSION, version); }
WORD BCServerSession::SendServerTextsVersion(DWORD version) { return WithDword(CMD_SERVER_TEXTS_VERSION, version); }
WORD BCServerSession::SendStatus(DWORD status) { return WithDword(CMD_SET_STATUS, status); }
// Goes through PostAsSession so that it reaches the Session Window even when nobody is logged in.
WORD BCServerSession::SendServerProbe() { return PostAsSession(SESSION_REQ_SEND, new BCPacket(CMD_SERVER_PROBE, 0)); }
WORD BCServerSession::SendAnnouncementSerial(DWORD serial) { return WithDword(CMD_ANNOUNCEMENT_SERIAL, serial); }

WORD BCServerSession::SendRemoveUser(DWORD uin, const char* password) {
  auto* packet = new BCPacket(CMD_REMOVE_USER, 0);
  packet->WriteInt(static_cast<std::int32_t>(uin));
  packet->WriteString(password);
  return PostRequest(SESSION_REQ_SEND, packet);
}

WORD BCServerSession::SendBasicInfo(const char* a, const char* b, const char* c, const char* d) {
  auto* packet = new BCPacket(CMD_BASIC_INFO, 0);
  for (const char* text : {a, b, c, d}) packet->WriteString(text);
  return PostRequest(SESSION_REQ_SEND, packet);
}

WORD BCServerSession::SendSecurityOptions(BYTE a, BYTE b, BYTE c) {
  auto* packet = new BCPacket(CMD_SECURITY_OPTIONS, 0);
  for (BYTE v : {a, b, c}) packet->WriteByte(v);
  return PostRequest(SESSION_REQ_SEND, packet);
}

WORD BCServerSession::AddContact(DWORD uin) { return WithDword(CMD_CONTACT_ADDED, uin); }
WORD BCServerSession::SendRandomGroup(DWORD group) { return WithDword(CMD_SET_RANDOM_GROUP, group); }
WORD BCServerSession::RequestRandomUser(DWORD group) { return WithDword(CMD_RANDOM_PARTNER_REQUEST, group); }

WORD BCServerSession::SendRandomGroupsVersion(WORD word, DWORD version) {
  auto* packet = new BCPacket(CMD_RANDOM_GROUPS_VERSION, 0);
  packet->WriteShort(static_cast<std::int16_t>(word));
  packet->WriteInt(static_cast<std::int32_t>(version));
  return PostRequest(SESSION_REQ_SEND, packet);
}

WORD BCServerSession::SendVisibilityChange(DWORD uin, BYTE list, BYTE add) {
  auto* packet = new BCPacket(CMD_VISIBILITY_CHANGE, 0);
  packet->WriteInt(static_cast<std::int32_t>(uin));
  packet->WriteByte(list);
  packet->WriteByte(add);
  return PostRequest(SESSION_REQ_SEND, packet);
}

WORD BCServerSession::SendClientRelayRefusal(DWORD uin, DWORD a, DWORD b) {
  auto* packet = new BCPacket(CMD_CLIENT_RELAY_REFUSAL, 0);
  for (DWORD v : {uin, a, b}) packet->WriteInt(static_cast<std::int32_t>(v));
  return PostRequest(SESSION_REQ_SEND, packet);
}

WORD BCServerSession::SendClientRelayRequest(BCPacket* request) {
  auto* packet = new BCPacket(CMD_CLIENT_RELAY_REQUEST, 0);
  try {
    // The copy reads from the front whatever the position was. The request stays with the caller,
    // with its position moved past the fields read.
    request->Seek(0);
    // Three ints, a byte, two ints and a short make 23 bytes; further bytes in the request are not
    // copied.
    for (int i = 0; i < 3; ++i) packet->WriteInt(request->ReadInt());
    packet->WriteByte(request->ReadByte());
    packet->WriteInt(request->ReadInt());
    packet->WriteInt(request->ReadInt());
    packet->WriteShort(request->ReadShort());
  } catch (const ZCException&) {
    delete packet;  // a request too short for its fields is not sent
    return 0;
  }
  return PostRequest(SESSION_REQ_SEND, packet);
}

WORD BCServerSession::SendDetails(const char* city, WORD country, const char* state, WORD age, BYTE gender,
                                  const char* phone, const char* homepage, const char* about, DWORD zip) {
  auto* packet = new BCPacket(CMD_OWNER_DETAILS, 0);
  packet->WriteString(city);
  packet->WriteShort(static_cast<std::int16_t>(country));
  // Country 0 and 0xFFFF count as not given, and kNoTimeZone then replaces the zone. Otherwise the
  // zone comes from the local time zone, not from the country.
  const bool known = country != 0 && country != 0xFFFF;
  packet->WriteByte(known ? static_cast<BYTE>(ZoneFromSeconds(static_cast<std::int32_t>(LocalTimezoneSeconds())))
                          : kNoTimeZone);
  packet->WriteString(state);
  packet->WriteShort(static_cast<std::int16_t>(age));
  packet->WriteByte(gender);
  packet->WriteString(phone);
  packet->WriteString(homepage);
  packet->WriteString(about);
  packet->WriteInt(static_cast<std::int32_t>(zip));
  return PostRequest(SESSION_REQ_SEND, packet);
}

WORD BCServerSession::SendOwnerNotice(const char* email) {
  if (!g_CurrentOwner) return 0;
  std::string text = g_CurrentOwner->FormatBasicInfo();
  text += static_cast<char>(0xFE);
  auto* packet = new BCPacket(CMD_OWNER_NOTICE, 0);
  packet->WriteString(email);
  packet->WriteString(text.c_str());
  return PostRequest(SESSION_REQ_SEND, packet);
}

WORD BCServerSession::SendMailRequest(WORD command, const char* address, const char* text) {
  if (!g_CurrentOwner) return 0;
  const std::string whole = OrEmpty(address);
  // Splits at the first @: ab@cd gives user ab and domain cd. Without an @ find returns npos, so
  // substr takes the whole text as the user and the domain stays empty.
  const std::size_t at = whole.find('@');
  std::string user = whole.substr(0, at);
  if (user.size() > kMailUserMax) user.resize(kMailUserMax);
  const std::string domain = at == std::string::npos ? "" : whole.substr(at + 1);
  auto* packet = new BCPacket(command, 0);
  packet->WriteString(OrUnknown(g_CurrentOwner->m_firstName));
  packet->WriteString(OrUnknown(g_CurrentOwner->m_lastName));
  packet->WriteString(OrUnknown(g_CurrentOwner->m_email));
  packet->WriteString(user.c_str());
  packet->WriteString(domain.c_str());
  packet->WriteString(text);
  return PostRequest(SESSION_REQ_SEND, packet);
}

WORD BCServerSession::SendOwnerBasicInfo() {
  if (!g_CurrentOwner) return 0;
  const BCOwner& o = *g_CurrentOwner;
  auto* packet = new BCPacket(CMD_OWNER_BASIC_INFO, 0);
  for (const char* text : {o.m_nick, o.m_firstName, o.m_lastName, o.m_email}) packet->WriteString(text);
  packet->WriteByte(o.m_authorization);
  packet->WriteByte(o.m_webAware);
  packet->WriteByte(o.m_addressPublic);
  return PostRequest(SESSION_REQ_SEND, packet);
}

WORD BCServerSession::SendOwnerDetails() {
  if (!g_CurrentOwner) return 0;
  const BCOwner& o = *g_CurrentOwner;
  // Narrowing turns a stored country of -1 into 0xFFFF, which SendDetails treats as not given.
  return SendDetails(o.m_city, static_cast<WORD>(o.m_country), o.m_state, static_cast<WORD>(o.m_age), o.m_gender,
                     o.m_phone, o.m_homepage, o.m_about, static_cast<DWORD>(o.m_zip));
}

WORD BCServerSession::SendUsageStatistics() {
  if (!g_CurrentOwner) return 0;
  // Leaving the status class for a moment and coming back adds the time
  // spent in it up to now to the block.
  const int statusClass = g_CurrentOwner->m_statusClass;
  // The block is written between the two calls: the first has settled the time, and the second
  // returns the owner to the former class.
  g_CurrentOwner->AccountStatusChange(statusClass, 4);
  BCMemoryStream block;
  g_CurrentOwner->SerializeStats(&block);
  g_CurrentOwner->AccountStatusChange(4, statusClass);
  auto* packet = new BCPacket(CMD_USAGE_STATISTICS, 0);
  // The block was just written, so Tell gives its whole length; it goes ahead of the bytes as 16
  // bits so the reader knows where they end.
  packet->WriteShort(static_cast<std::int16_t>(block.Tell()));
  packet->WriteBytes(block.GetBuffer(), block.Tell());
  return PostRequest(SESSION_REQ_SEND, packet);
}

int BCServerSession::SendContactList() {
  std::vector<DWORD> uins;
  for (std::int32_t i = 0; i < g_Contacts.GetCount(); ++i) {
    const auto* contact = static_cast<const BCContact*>(g_Contacts.GetAt(i));
    if (contact && (contact->GetListKind() == 0 || contact->GetListKind() == 2)) uins.push_back(contact->m_number);
  }
  return SendContactList(uins);
}

WORD BCServerSession::SendServerListVersion() {
  return g_CurrentOwner ? SendServerListVersion(static_cast<DWORD>(g_CurrentOwner->m_serversVersion)) : 0;
}

WORD BCServerSession::SendAnnouncementSerial() {
  return g_CurrentOwner ? SendAnnouncementSerial(static_cast<DWORD>(g_CurrentOwner->m_serverMsgVersion)) : 0;
}
