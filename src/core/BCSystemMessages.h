#pragma once
// Local system messages: a notice the program tells its owner itself (the
// welcome after a registration, new mail) dressed as one from the server,
// so that it takes the road of every server event into the owner's queue.
#include <string>

#include "platform/kernel/WinTypes.h"

class BCPacket;

// The sender number of the server's own events.
constexpr DWORD kSystemSenderUin = 1;
// The server command that carries a relayed user event.
constexpr WORD kSystemMessageCommand = 270;

// The event text: the sender's basic-info fields (nick = the sender name,
// empty first and last names, the e-mail, authorization "3"), then the
// message, cut to what an event text may hold (511 bytes, on a character
// boundary).
std::string FormatSystemMessageText(const char* text, const char* senderName, const char* email);
// A packet of command 270 holding sender 1, the 16-bit type and the text.
BCPacket* MakeSystemMessagePacket(int type, const char* text, const char* senderName, const char* email);
// Posts the packet to the main window's relay window as a received server
// packet (WM_SESSION_EVENT, SESSION_EVT_PACKET). 0 when there is no relay
// window or the post failed; nothing is left behind then.
int PostSystemMessage(int type, const char* text, const char* senderName, const char* email);
