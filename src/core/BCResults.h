#pragma once
// Result codes that reach waiting windows (wParam of their reply, failure
// and send-result messages), and the message box that explains one.
// RESULT_DONE (114), RESULT_OFFLINE (104), RESULT_CONNECTION_LOST (110) and
// RESULT_REGISTER_FAILED (130) are in core/BCLoginFlow.h.
#include "platform/kernel/WinTypes.h"

constexpr int RESULT_SOCKS_AUTH_FAILED = 0;
constexpr int RESULT_NO_NETWORK = 102;
constexpr int RESULT_PEER_DISCONNECTED = 105;
constexpr int RESULT_TIMEOUT = 106;
constexpr int RESULT_NETWORK_ERROR = 112;
constexpr int RESULT_DATABASE_ERROR = 125;
constexpr int RESULT_NO_SESSION = 126;
constexpr int RESULT_NO_SUCH_USER = 132;
constexpr int RESULT_SOCKS4_FAILED = 138;
constexpr int RESULT_SOCKS5_FAILED = 139;
constexpr int RESULT_FIREWALL = 140;
constexpr int RESULT_OLD_VERSION = 143;
constexpr int RESULT_STANDARD_MODE = 148;

// The string ids of a result code's box (text, caption); false for a code
// that has no box.
bool ErrorBoxTexts(int code, int* textId, int* captionId);

// A stop-icon box with the code's text and caption: the box's answer, or 0
// for a code without a box. Callers over the main window raise its modal
// counter around it.
int ShowErrorBox(int code, HWND parent = nullptr);
