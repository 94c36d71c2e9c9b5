#include "net/BCSessionCodes.h"

const char* DisconnectReasonText(int reason) {
  static const char* const kTexts[] = {nullptr,
                                       "B_ERROR_WRITING_SOCKET",
                                       "B_MAX_SERIAL",
                                       "B_KEEPALIVE_ACK",
                                       "B_MESSAGE_ACK",
                                       "B_USER_DISCONNECTED",
                                       "B_SC_DISCONNECTED",
                                       "B_SC_NOT_REGISTERD",
                                       "B_SOCKS_CLOSE"};
  return reason >= 1 && reason <= 8 ? kTexts[reason] : nullptr;
}
