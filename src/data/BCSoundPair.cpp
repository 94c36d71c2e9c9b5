/*
 * Chooses the sounds for an event and plays them through MCI. PlayEventSound builds a pair;
 * PlaySoundPair keeps it in g_PendingSoundPair, under g_SoundLock, until a later call with null
 * starts the second sound. InitSoundLock must run before any sound is played, and DeleteSoundLock
 * after the last.
 */
#include "data/BCSoundPair.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "platform/afx/Afx.h"
#include "platform/system/WinMci.h"
#include "platform/system/WinTrace.h"

CRITICAL_SECTION g_SoundLock;
BCSoundPair* g_PendingSoundPair = nullptr;

namespace {

void SendMci(const std::string& command, HWND window) {
  MCIERROR error = mciSendString(command.c_str(), nullptr, 0, window);
  if (error) TRACE("MCI error %u for %s\n", static_cast<unsigned>(error), command.c_str());
}

bool HasText(const char* text) { return text && *text; }

}  // namespace

BCSoundPair::BCSoundPair(const char* first, const char* second)
    : m_playedFirst(HasText(first) ? 0 : 1), m_first(StrDupOrNull(first)), m_second(StrDupOrNull(second)) {}

BCSoundPair::~BCSoundPair() {
  std::free(m_first);
  std::free(m_second);
}

void InitSoundLock() { InitializeCriticalSection(&g_SoundLock); }

void DeleteSoundLock() {
  DeleteCriticalSection(&g_SoundLock);
  delete g_PendingSoundPair;
  g_PendingSoundPair = nullptr;
}

void PlaySoundPair(BCSoundPair* pair) {
  EnterCriticalSection(&g_SoundLock);
  // Frees the alias, which the open below uses again; if nothing was open, the error is only
  // traced.
  SendMci("close mysound", nullptr);
  if (pair) {
    // A new pair replaces one still waiting, whose second sound is then not played.
    if (g_PendingSoundPair != pair) delete g_PendingSoundPair;
    g_PendingSoundPair = pair;
  }
  BCSoundPair* current = g_PendingSoundPair;
  std::string file;
  if (current) {
    // A pair with two files takes two calls: the first plays m_first and sets the flag, the next
    // plays m_second and deletes the pair.
    if (current->m_playedFirst) {
      // Copied into file, because the delete frees the text before it is used.
      if (current->m_second) file = current->m_second;
      delete current;
      g_PendingSoundPair = nullptr;
    } else {
      if (current->m_first) file = current->m_first;
      current->m_playedFirst = 1;
    }
  }
  if (!file.empty()) {
    SendMci("open \"waveaudio!" + file + "\" alias mysound", nullptr);
    // The main window hears the end of the sound and asks for the second.
    SendMci("play mysound notify", g_MainWnd ? g_MainWnd->m_hWnd : nullptr);
  }
  LeaveCriticalSection(&g_SoundLock);
}

namespace {

const char* NonEmpty(const char* text) { return text && *text ? text : nullptr; }

}  // namespace

bool PlayEventSound(BCContact* contact, int soundId) {
  if (!contact) return false;
  const BCUserSettings& user = *contact;
  const BCUserSettings* owner = g_CurrentOwner;
  const char* contactSound = nullptr;
  const char* ownerSound = nullptr;
  int ownerFirst = 0;
  // The owner's sound joins in only when the contact's entry 2007 is set; otherwise the contact's
  // settings alone decide.
  if (user.m_sounds.GetInt(2007) != 0) {
    contactSound = user.m_sounds.GetString(2007);
    if (owner) {
      if (owner->m_oneSoundForAll)
        ownerSound = owner->m_sounds.GetString(19);
      else if (owner->m_sounds.GetInt(soundId) != 0)
        ownerSound = owner->m_sounds.GetString(soundId);
      ownerFirst = soundId == 2010 ? owner->m_idSoundFirstForAlert : owner->m_idSoundFirst;
    }
  } else if (user.m_oneSoundForAll) {
    contactSound = user.m_sounds.GetString(19);
  } else if (user.m_sounds.GetInt(soundId) != 0) {
    contactSound = user.m_sounds.GetString(soundId);
  }
  contactSound = NonEmpty(contactSound);
  ownerSound = NonEmpty(ownerSound);
  if (!contactSound && !ownerSound) return false;
  // If the owner goes first but has no sound, the pair's first file is null and the contact's
  // sound starts at once.
  PlaySoundPair(ownerFirst ? new BCSoundPair(ownerSound, contactSound) : new BCSoundPair(contactSound, ownerSound));
  return true;
}
