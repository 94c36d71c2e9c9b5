#pragma once
// BCConnectionSettings: the owner's own direct address and the proxy and
// firewall values that every network thread and connection is handed. The
// receiver owns the record; its texts are freed with it.
#include "data/BCContact.h"

struct BCConnectionSettings {
  BCConnectionSettings() = default;
  BCConnectionSettings(const BCConnectionSettings&) = delete;
  BCConnectionSettings& operator=(const BCConnectionSettings&) = delete;
  ~BCConnectionSettings();

  BCPeerAddress m_address;              // own UIN, IPs, connection byte, ports, versions, name, manager port
  char* m_socksPassword = nullptr;
  char* m_socksUser = nullptr;
  DWORD m_socksProxyAddress = 0;        // network order
  DWORD m_socksPort = 0;
  BYTE m_socksVersion = 0;              // 4 or 5
  BYTE m_socksAuthentication = 0;       // 1: user name and password
  int m_firewallTimeout = 0;            // seconds; -1 when not in use
  int m_firstFirewallPort = 0;          // -1 when not in use
  int m_lastFirewallPort = 0;           // -1 when not in use
  DWORD m_useGivenIp = 0;
};
