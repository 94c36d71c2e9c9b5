/*
 * Builds a server-style event packet from plain strings and posts it to the relay window, so that
 * the ordinary receiving path handles it. PostSystemMessage has the packet made only once a live
 * relay window is found, and passes the pointer in the message's LPARAM.
 */
#include "core/BCSystemMessages.h"

#include <cstring>

#include "core/seams/BCMainWindowSeam.h"
#include "data/BCPacket.h"
#include "data/BCUtil.h"
#include "net/BCSessionCodes.h"
#include "platform/kernel/WinMessages.h"

namespace {

// The longest text an event read from a packet may carry.
constexpr std::size_t kEventTextMax = 511;

const char* OrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

std::string FormatSystemMessageText(const char* text, const char* senderName, const char* email) {
  std::string out = OrEmpty(senderName);
  // With FE written as |, the sender "Mailer", the e-mail "x" and the text "5" give
  // "Mailer|||x|3|5"; the two empty fields must stay, since readers count separators.
  out += "\xFE\xFE\xFE";
  out += OrEmpty(email);
  out += "\xFE";
  out += "3";
  out += "\xFE";
  out += OrEmpty(text);
  out.resize(Utf8Fit(out.data(), out.size(), kEventTextMax + 1));
  return out;
}

BCPacket* MakeSystemMessagePacket(int type, const char* text, const char* senderName, const char* email) {
  auto* packet = new BCPacket(kSystemMessageCommand, 0);
  packet->WriteInt(static_cast<std::int32_t>(kSystemSenderUin));
  packet->WriteShort(static_cast<std::int16_t>(type));
  packet->WriteString(FormatSystemMessageText(text, senderName, email).c_str());
  return packet;
}

int PostSystemMessage(int type, const char* text, const char* senderName, const char* email) {
  HWND relay = mainwnd::GetRelayWindow();
  if (!relay || !IsWindow(relay)) return 0;
  BCPacket* packet = MakeSystemMessagePacket(type, text, senderName, email);
  // A successful post hands the packet to the receiving window; only a failed one leaves it to be
  // deleted here.
  if (!PostMessage(relay, WM_SESSION_EVENT, SESSION_EVT_PACKET, reinterpret_cast<LPARAM>(packet))) {
    delete packet;
    return 0;
  }
  return 1;
}
