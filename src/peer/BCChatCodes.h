#pragma once
// The chat's numbers: the control codes of the character stream, the
// handshake and participant states, the link events that the links report
// to their chat window, and the window messages of the chat.
#include "platform/kernel/WinTypes.h"

// Control codes of the character stream; a byte from CHAT_FIRST_TEXT_BYTE
// on is text.
constexpr BYTE CHAT_CODE_TEXT_COLOUR = 0;
constexpr BYTE CHAT_CODE_BACK_COLOUR = 1;
constexpr BYTE CHAT_CODE_KICK_REQUEST = 2;
constexpr BYTE CHAT_CODE_FOCUS_ON = 3;
constexpr BYTE CHAT_CODE_FOCUS_OFF = 4;
constexpr BYTE CHAT_CODE_VOTE_FOR = 5;
constexpr BYTE CHAT_CODE_VOTE_AGAINST = 6;
constexpr BYTE CHAT_CODE_BEEP = 7;
constexpr BYTE CHAT_CODE_BACKSPACE = 8;
constexpr BYTE CHAT_CODE_USER_KICKED = 9;
constexpr BYTE CHAT_CODE_KEEPALIVE = 10;
constexpr BYTE CHAT_CODE_LEAVE = 11;
constexpr BYTE CHAT_CODE_WAIT = 12;
constexpr BYTE CHAT_CODE_NEW_LINE = 13;
constexpr BYTE CHAT_CODE_YOU_WERE_KICKED = 14;
constexpr BYTE CHAT_CODE_NOT_KICKED = 15;
constexpr BYTE CHAT_CODE_FONT_FACE = 16;
constexpr BYTE CHAT_CODE_FONT_EFFECTS = 17;
constexpr BYTE CHAT_CODE_FONT_HEIGHT = 18;
constexpr BYTE CHAT_FIRST_TEXT_BYTE = 19;
constexpr BYTE CHAT_KEY_ESCAPE = 27;

// The first dword of a hello, reply or full member-list entry.
constexpr int CHAT_LEVEL = 100;
// This program's protocol version, sent negated in the hello.
constexpr int CHAT_OWN_VERSION = 4;
// Peers below this version know no details block, full entries or font codes.
constexpr WORD CHAT_DETAILS_VERSION = 2;
// Limits of the texts read from a peer, closing NUL included.
constexpr int CHAT_NAME_LIMIT = 100;
constexpr int CHAT_FACE_LIMIT = 32;
constexpr int CHAT_MAX_ENTRIES = 32;

// Handshake states.
constexpr int CHAT_HS_TO_HOST = 0;
constexpr int CHAT_HS_ACCEPTED = 1;
constexpr int CHAT_HS_TO_MEMBER = 2;
constexpr int CHAT_HS_AWAIT_DETAILS = 3;

// Link states of a participant.
constexpr int CHAT_PS_NEW = 0;
constexpr int CHAT_PS_CONNECTING = 1;
constexpr int CHAT_PS_FAILED = 2;
constexpr int CHAT_PS_CONNECTED = 3;
constexpr int CHAT_PS_SET_ASIDE = 5;

// Link events, the wParam of WM_CHAT_LINK_EVENT. A code below
// CHAT_EVT_LINK_CLOSED is the socket layer's failure code of a connection
// attempt (CHAT_EVT_SOCKET_CLOSED).
constexpr WPARAM CHAT_EVT_SOCKET_CLOSED = 0;
constexpr WPARAM CHAT_EVT_LINK_CLOSED = 101;
constexpr WPARAM CHAT_EVT_JOIN_DONE = 103;
constexpr WPARAM CHAT_EVT_NO_PARTICIPANTS = 104;
constexpr WPARAM CHAT_EVT_NEW_PARTICIPANT = 105;
constexpr WPARAM CHAT_EVT_LIST_COMPLETE = 106;
constexpr WPARAM CHAT_EVT_LINK_READY = 107;
constexpr WPARAM CHAT_EVT_PARTICIPANT_LEFT = 108;
constexpr WPARAM CHAT_EVT_STATUS_DIALOG_GONE = 109;
constexpr WPARAM CHAT_EVT_YOU_WERE_KICKED = 110;
constexpr WPARAM CHAT_EVT_PARTICIPANT_WAITING = 111;
constexpr WPARAM CHAT_EVT_VOTE_DIALOG_GONE = 112;
constexpr WPARAM CHAT_EVT_NOT_KICKED = 113;
constexpr WPARAM CHAT_EVT_USER_KICKED = 114;
constexpr WPARAM CHAT_EVT_PARTICIPANT_TO_PENDING = 115;
constexpr WPARAM CHAT_EVT_USER_LEFT_TEXT = 116;
constexpr WPARAM CHAT_EVT_LAST_USER_LEFT = 117;

// Notify tags of the handshake's and the connection's sends.
constexpr DWORD CHAT_TAG_PLAIN = 0;
constexpr DWORD CHAT_TAG_LAST = 1;     // the link ends once these bytes are out
constexpr DWORD CHAT_TAG_DETAILS = 2;  // the joiner's details: the join is done

// Window messages of the chat (the peer applications' block).
constexpr UINT WM_CHAT_LINK_EVENT = WM_USER + 0x1100;         // wParam event, lParam participant or as named
constexpr UINT WM_CHAT_KICK_VOTE_FOR = WM_USER + 0x1101;      // wParam voter UIN, lParam target UIN
constexpr UINT WM_CHAT_KICK_VOTE_AGAINST = WM_USER + 0x1102;  // wParam voter UIN, lParam target UIN
constexpr UINT WM_CHAT_KICK_VOTE_REQUEST = WM_USER + 0x1103;  // wParam requester UIN, lParam target UIN
constexpr UINT WM_CLOSE_WINDOW = WM_USER + 0x1104;            // no parameters
constexpr UINT WM_CHAT_SET_HEIGHT = WM_USER + 0x1105;         // wParam height in pixels
constexpr UINT WM_CHAT_STYLE_REMINDER = WM_USER + 0x1106;     // no parameters
constexpr UINT WM_CHAT_STYLE_DIALOG = WM_USER + 0x1107;       // no parameters

// The result of a vote as codes 9 and 15 carry it; the window frees it.
struct BCChatVoteResult {
  DWORD sender;
  DWORD target;
  BYTE votesFor;
  BYTE votesAgainst;
};
