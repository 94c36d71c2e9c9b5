/*
 * Copies the connection globals when constructed and writes the same values back on Restore. Texts
 * are held as separate strings, so later changes to the globals do not reach the copy. The
 * destructor does not restore; whoever holds the object must call Restore. A setting added to the
 * pages has to be added to both the constructor and Restore, or it would survive a cancelled
 * wizard.
 */
#include "account/BCFirewallSettings.h"

#include "data/BCPrefs.h"

namespace {

// Turns a null setting into an empty text, since a std::string cannot be built from null.
std::string Text(const char* text) { return text ? text : ""; }

void Wipe(std::string& text) {
  // Writing through volatile keeps the compiler from dropping these stores, as nothing reads the
  // text before it is destroyed.
  volatile char* bytes = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
}

}  // namespace

BCFirewallSettings::BCFirewallSettings()
    : m_firewallOn(g_FirewallOn),
      m_connectionType(g_ConnectionType),
      m_socksOn(g_SocksOn),
      m_socksPort(g_SocksPort),
      m_socksVersion(g_SocksVersion),
      m_socksAuthentication(g_SocksAuthentication),
      m_socksServer(Text(g_SocksServer)),
      m_socksUser(Text(g_SocksUser)),
      m_socksPassword(Text(g_SocksPassword)),
      m_proxySocks4On(g_ProxySocks4On),
      m_proxySocks4Port(g_ProxySocks4Port),
      m_proxySocks4Host(Text(g_ProxySocks4Host)),
      m_timeoutOn(g_FirewallTimeoutOn),
      m_timeout(g_FirewallTimeout),
      m_rangeOn(g_FirewallRangeOn),
      m_fromPort(g_FirewallFromPort),
      m_toPort(g_FirewallToPort) {}

BCFirewallSettings::~BCFirewallSettings() { Wipe(m_socksPassword); }

void BCFirewallSettings::Restore() const {
  g_FirewallOn = m_firewallOn;
  g_ConnectionType = m_connectionType;
  g_SocksOn = m_socksOn;
  g_SocksPort = m_socksPort;
  g_SocksVersion = static_cast<BYTE>(m_socksVersion);
  g_SocksAuthentication = static_cast<BYTE>(m_socksAuthentication);
  SetSocksServer(m_socksServer.c_str());
  SetSocksUser(m_socksUser.c_str());
  SetSocksPassword(m_socksPassword.c_str());
  g_ProxySocks4On = m_proxySocks4On;
  g_ProxySocks4Port = m_proxySocks4Port;
  SetProxyHost(m_proxySocks4Host.c_str());
  g_FirewallTimeoutOn = m_timeoutOn;
  g_FirewallTimeout = m_timeout;
  g_FirewallRangeOn = m_rangeOn;
  g_FirewallFromPort = m_fromPort;
  g_FirewallToPort = m_toPort;
}
