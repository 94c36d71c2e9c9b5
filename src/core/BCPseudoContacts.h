#pragma once
// The numbers of the gateway pseudo-contacts: records of list kind 8 made
// when their first event comes and never stored.
#include "platform/kernel/WinTypes.h"

constexpr DWORD UIN_WEB_GATEWAY = 10;
constexpr DWORD UIN_PAGER = 11;     // "Pager": the pager messages
constexpr DWORD UIN_POSTRUNE = 12;  // "Postrune": the e-mail messages
inline bool IsGatewayUin(DWORD uin) { return uin >= UIN_WEB_GATEWAY && uin <= UIN_POSTRUNE; }
