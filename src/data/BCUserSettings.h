#pragma once
// BCUserSettings: the per-user options of a contact (alerts, acceptance in
// the owner's modes, sounds). The second base of every user record.
#include <ctime>

#include "data/BCNumberedRecords.h"

constexpr int SOUND_MESSAGE = 1;
constexpr int SOUND_CHAT = 2;
constexpr int SOUND_FILE = 3;
constexpr int SOUND_URL = 4;
constexpr int SOUND_EXTERNAL = 10;
constexpr int SOUND_CONTACTS = 19;
constexpr int SOUND_PHONE = 20;
constexpr int SOUND_IDENTIFICATION = 2007;
constexpr int SOUND_ONLINE_ALERT = 2010;

class BCUserSettings {
 public:
  BCUserSettings() = default;
  BCUserSettings(const BCUserSettings&) = delete;
  BCUserSettings& operator=(const BCUserSettings&) = delete;
  virtual ~BCUserSettings() = default;

  int ShouldAlertOnline(int query);
  void LoadDefaultSounds();
  void ResetSettings();

  int m_onlineAlert = 0;
  int m_accessFileServer = 0;
  int m_autoAcceptChat = 0;
  int m_awayToUser = 0;
  int m_autoAddUrl = 0;
  int m_autoReceiveFile = 0;
  int m_contactListPopup = 0;
  int m_acceptInAway = 0;
  int m_acceptInNa = 0;
  int m_acceptInOccupied = 0;
  int m_acceptInDnd = 0;
  int m_lastAlertTime = 0;
  int m_onlineMark = 1;
  int m_awayMark = 1;
  BCPropertyList m_sounds;
  int m_idSoundFirst = 1;
  int m_idSoundFirstForAlert = 0;
  int m_oneSoundForAll = 0;
};
