#pragma once
// What the inter-program interfaces (the DDE topic "ZEL_Call" and the
// message interface) answer, and the notification kinds they send: reply
// records are little-endian int32s, int16s, bytes and NUL-ended texts.
#include <string>
#include <vector>

#include "platform/kernel/WinTypes.h"

enum BCNotifyKind {
  NOTIFY_ONLINE_LIST_CHANGE = 0,
  NOTIFY_FULL_USER_DATA_CHANGE = 1,
  NOTIFY_APPBAR_STATE_CHANGE = 2,
  NOTIFY_ONLINE_PLACEMENT_CHANGE = 3,
  NOTIFY_OWNER_CHANGE = 4,
  NOTIFY_OWNER_DATA_CHANGE = 5,
  NOTIFY_ONLINE_LIST_HANDLE_CHANGE = 6,
  NOTIFY_FILE_RECEIVED = 8,
};

// A registration's mask: kind k is wanted when bit k mod 8 of byte k div 8
// is set.
constexpr int kNotifyMaskBytes = 10;
struct BCNotifyMask {
  BYTE bytes[kNotifyMaskBytes] = {};
  bool Wants(int kind) const;
};

constexpr std::int32_t kApiVersion = 0x10000;

// A reply block under construction.
class BCApiReply {
 public:
  BCApiReply& Int(std::int32_t value);
  BCApiReply& Short(std::int16_t value);
  BCApiReply& Byte(BYTE value);
  BCApiReply& Text(const char* text);
  const std::string& Bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

// Each answers false (declined) when it has nothing to say.
bool ReplyVersion(BCApiReply* out);
bool ReplyWindowHandle(BCApiReply* out);
bool ReplyOnlineListHandle(BCApiReply* out);
bool ReplyOnlinePlacement(BCApiReply* out);
bool ReplyDockingState(BCApiReply* out);
bool ReplyOnlineListDetails(BCApiReply* out);
bool ReplyFullUserData(DWORD uin, BCApiReply* out);
bool ReplyFullOwnerData(BCApiReply* out);
// The SOCKS password is never part of it.
bool ReplyFirewallSettings(BCApiReply* out);

// What the main window last told: its docking code and the list box of
// the tab now shown.
void NoteDockingCode(int code);
void NoteOnlineListHandle(HWND list);
// Back to a fresh process's (tests).
void ResetApiNotes();

// A handle as the interfaces carry it: 32 bits.
std::int32_t HandleValue(HWND window);
// The fields of a text between its commas (one empty field for "").
std::vector<std::string> SplitCommas(const std::string& text);
// A decimal number; false when the text is not one.
bool ParseNumber(const std::string& text, long long* out);
