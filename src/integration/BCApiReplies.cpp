/*
 * Builds the binary answers given to other programs, from the owner, the contact list, the
 * firewall settings and the last notes left by the main window. Reply functions append fields to a
 * BCApiReply in a fixed order that readers depend on, as fields carry no tags. They return false
 * before writing anything if there is no owner or contact to describe. Helpers here also split and
 * parse request text.
 */
#include "integration/BCApiReplies.h"

#include <cerrno>
#include <cstdlib>

#include "core/BCContactList.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCUtil.h"
#include "platform/afx/AfxWnd.h"
#include "platform/ctl/WinControls.h"

namespace {

// This and the list handle are set through the Note functions and only read by the replies.
int g_dockingCode = 0;
HWND g_onlineList = nullptr;

constexpr const char* kNoCountry = "N\\A";
constexpr const char* kNotEntered = "Not Entered";

const char* CountryText(int code) {
  if (code == 0) return kNoCountry;
  const char* name = GetCountryName(code);
  return name && *name ? name : kNotEntered;
}

// Shared by the contact and owner replies; the order and widths of the fields are the record's
// layout, so a change here breaks readers of both.
void UserRecord(const BCContact& user, BCApiReply* out) {
  out->Int(static_cast<std::int32_t>(user.m_realIp))
      .Text(user.GetDisplayName())
      .Text(user.m_firstName)
      .Text(user.m_lastName)
      .Text(user.m_email)
      .Text(user.m_city)
      .Text(user.m_state)
      .Int(user.m_country)
      .Text(CountryText(user.m_country))
      .Text(user.m_homepage)
      .Int(user.m_age)
      .Text(user.m_phone)
      .Byte(user.m_gender)
      .Int(user.m_zip);
}

}  // namespace

bool BCNotifyMask::Wants(int kind) const {
  // Kinds 0 to 79 fit the ten bytes; others would index outside the array. Kind 8, for example, is
  // bit 0 of byte 1.
  if (kind < 0 || kind >= kNotifyMaskBytes * 8) return false;
  return (bytes[kind / 8] >> (kind % 8)) & 1;
}

BCApiReply& BCApiReply::Int(std::int32_t value) {
  // Shifting as unsigned avoids sign extension. Low byte first: 0x10000 is written as 00 00 01 00
  // on any host.
  const auto v = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) m_bytes += static_cast<char>((v >> shift) & 0xFF);
  return *this;
}

BCApiReply& BCApiReply::Short(std::int16_t value) {
  const auto v = static_cast<std::uint16_t>(value);
  m_bytes += static_cast<char>(v & 0xFF);
  m_bytes += static_cast<char>(v >> 8);
  return *this;
}

BCApiReply& BCApiReply::Byte(BYTE value) {
  m_bytes += static_cast<char>(value);
  return *this;
}

BCApiReply& BCApiReply::Text(const char* text) {
  // A null text is written as an empty one, so the NUL is always there and later fields keep their
  // place.
  if (text) m_bytes += text;
  m_bytes += '\0';
  return *this;
}

std::int32_t HandleValue(HWND window) {
  // Keeps the low 32 bits of the handle; null becomes 0.
  return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(window));
}

// Always gives one field more than there are commas: "1,,5" gives "1", "" and "5", and "a," gives
// "a" and "".
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> fields;
  for (std::size_t at = 0;;) {
    const std::size_t comma = text.find(',', at);
    fields.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) return fields;
    at = comma + 1;
  }
}

bool ParseNumber(const std::string& text, long long* out) {
  // Twenty characters is the length of the smallest long long, -9223372036854775808.
  if (text.empty() || text.size() > 20) return false;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // Refuses overflow, which sets errno, and anything after the digits. Leading blanks and a sign
  // pass, as strtoll accepts them. On failure the output is left untouched.
  if (errno || !end || *end) return false;
  *out = value;
  return true;
}

void NoteDockingCode(int code) { g_dockingCode = code; }
void NoteOnlineListHandle(HWND list) { g_onlineList = list; }
void ResetApiNotes() {
  g_dockingCode = 0;
  g_onlineList = nullptr;
}

bool ReplyVersion(BCApiReply* out) {
  out->Int(kApiVersion);
  return true;
}

bool ReplyWindowHandle(BCApiReply* out) {
  out->Int(HandleValue(g_MainWnd ? g_MainWnd->m_hWnd : nullptr));
  return true;
}

bool ReplyOnlineListHandle(BCApiReply* out) {
  // The noted window may be gone by now, so a dead handle is reported as 0.
  out->Int(HandleValue(::IsWindow(g_onlineList) ? g_onlineList : nullptr));
  return true;
}

bool ReplyOnlinePlacement(BCApiReply* out) {
  if (!g_CurrentOwner) return false;
  out->Int(g_CurrentOwner->m_showOnlineList);
  return true;
}

bool ReplyDockingState(BCApiReply* out) {
  out->Int(g_dockingCode);
  return true;
}

// The rows of the list box now shown that hold a contact of the on-line
// list, from the top.
bool ReplyOnlineListDetails(BCApiReply* out) {
  // Gathered apart because the count goes first in the reply and is known only after the walk.
  BCApiReply pairs;
  std::int32_t count = 0;
  HWND list = ::IsWindow(g_onlineList) ? g_onlineList : nullptr;
  // LB_GETCOUNT gives -1 on error, in which case the loop does not run.
  const LRESULT rows = list ? ::SendMessage(list, LB_GETCOUNT, 0, 0) : 0;
  for (LRESULT row = 0; row < rows; ++row) {
    auto* item = reinterpret_cast<BCListItem*>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
    // Rows may hold other kinds of item, so the tag must be checked before the cast to BCContact.
    if (!item || item == reinterpret_cast<BCListItem*>(LB_ERR) || item->m_tag != TAG_USER) continue;
    auto* contact = static_cast<BCContact*>(item);
    if (contact->GetListKind() != KIND_LISTED_ONLINE) continue;
    pairs.Int(static_cast<std::int32_t>(contact->m_number));
    pairs.Int(HandleValue(contact->m_floatingWindow ? contact->m_floatingWindow->m_hWnd : nullptr));
    ++count;
  }
  out->Int(count);
  // Copied byte by byte, since the numbers contain zero bytes at which Text would stop.
  for (char c : pairs.Bytes()) out->Byte(static_cast<BYTE>(c));
  return true;
}

bool ReplyFullUserData(DWORD uin, BCApiReply* out) {
  // Number 0 is refused without a search.
  BCContact* contact = uin ? FindListedContact(uin) : nullptr;
  if (!contact) return false;
  UserRecord(*contact, out);
  return true;
}

bool ReplyFullOwnerData(BCApiReply* out) {
  if (!g_CurrentOwner) return false;
  out->Int(static_cast<std::int32_t>(g_CurrentOwner->m_number));
  UserRecord(*g_CurrentOwner, out);
  return true;
}

// The record's length depends on its own flags. Firewall off is the single byte 0, and firewall on
// without SOCKS is 1, 0. Otherwise version, server and port follow, and version 5 adds the
// authentication byte. Readers must test each flag before reading on.
bool ReplyFirewallSettings(BCApiReply* out) {
  if (!g_CurrentOwner) return false;
  out->Byte(g_FirewallOn ? 1 : 0);
  if (!g_FirewallOn) return true;
  out->Byte(g_SocksOn ? 1 : 0);
  if (!g_SocksOn) return true;
  out->Short(g_SocksVersion).Text(g_SocksServer).Int(g_SocksPort);
  if (g_SocksVersion == 5) out->Byte(g_SocksAuthentication);
  return true;
}
