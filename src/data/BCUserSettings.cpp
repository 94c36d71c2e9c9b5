#include "data/BCUserSettings.h"

#include "data/BCRegKey.h"
#include "platform/kernel/WinClock.h"

int BCUserSettings::ShouldAlertOnline(int query) {
  if (query) return m_onlineAlert;
  if (!m_onlineAlert) return 0;
  int now = static_cast<int>(PlatformTime());
  int previous = m_lastAlertTime;
  m_lastAlertTime = now;
  return now - previous > 40 ? 1 : 0;
}

void BCUserSettings::LoadDefaultSounds() {
  static const struct {
    const char* name;
    int id;
  } kSounds[] = {{"UserMsg", SOUND_MESSAGE},      {"UserWeb", SOUND_URL},
                 {"UserChat", SOUND_CHAT},        {"UserContact", SOUND_CONTACTS},
                 {"UserExt", SOUND_EXTERNAL},     {"UserPhone", SOUND_PHONE},
                 {"UserFile", SOUND_FILE},        {"UserOnline", SOUND_ONLINE_ALERT}};
  BCRegKey key;
  if (!key.Open(HKEY_CURRENT_USER, "Software\\Kestrovan\\ZEL\\DefaultPrefs\\UserName")) return;
  char buffer[260];
  for (const auto& sound : kSounds) {
    if (key.ReadString(sound.name, buffer, sizeof buffer)) m_sounds.SetString(sound.id, buffer);
  }
  key.Close();
}

void BCUserSettings::ResetSettings() {
  m_onlineAlert = m_accessFileServer = m_autoAcceptChat = m_awayToUser = 0;
  m_autoAddUrl = m_autoReceiveFile = m_contactListPopup = 0;
  m_acceptInAway = m_acceptInNa = m_acceptInOccupied = m_acceptInDnd = 0;
  m_lastAlertTime = 0;
  m_onlineMark = m_awayMark = 1;
  m_sounds.DeleteItems();
  m_idSoundFirst = 1;
  m_idSoundFirstForAlert = 0;
  m_oneSoundForAll = 0;
}
