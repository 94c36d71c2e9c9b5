#pragma once
// The program-wide connection settings that the firewall pages change (the
// SOCKS proxy, the mapped SOCKS4 port, the time-out, the listening ports,
// the firewall and connection-type choices), as they were when a wizard
// opened. Settings pages change the globals as soon as Next passes their
// checks; a wizard that does not finish puts back what it found with
// Restore. The preferences restore it the same way when they are cancelled.
#include <string>

class BCFirewallSettings {
 public:
  BCFirewallSettings();  // the settings as they are now
  ~BCFirewallSettings();
  BCFirewallSettings(const BCFirewallSettings&) = delete;
  BCFirewallSettings& operator=(const BCFirewallSettings&) = delete;

  // Puts back the settings found at construction.
  void Restore() const;

 private:
  int m_firewallOn, m_connectionType;
  int m_socksOn, m_socksPort, m_socksVersion, m_socksAuthentication;
  std::string m_socksServer, m_socksUser, m_socksPassword;
  int m_proxySocks4On, m_proxySocks4Port;
  std::string m_proxySocks4Host;
  int m_timeoutOn, m_timeout;
  int m_rangeOn, m_fromPort, m_toPort;
};
