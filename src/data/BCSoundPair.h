#pragma once
// The player of two wave sounds one after the other (the owner's and the
// contact's sound of an event). Only the first sound starts at once; the
// second follows when the main window hears that the first has finished and
// calls PlaySoundPair(nullptr).
#include "platform/kernel/WinSync.h"
#include "platform/kernel/WinTypes.h"

class BCContact;

class BCSoundPair {
 public:
  // Copies both files; with no first file the pair starts with the second.
  BCSoundPair(const char* first, const char* second);
  BCSoundPair(const BCSoundPair&) = delete;
  BCSoundPair& operator=(const BCSoundPair&) = delete;
  ~BCSoundPair();

  int m_playedFirst = 0;
  char* m_first = nullptr;
  char* m_second = nullptr;
};

extern CRITICAL_SECTION g_SoundLock;
extern BCSoundPair* g_PendingSoundPair;
void InitSoundLock();
void DeleteSoundLock();
// Takes ownership of the pair; null plays the pending pair's second sound.
void PlaySoundPair(BCSoundPair* pair);
// Plays the contact's and the owner's sound for an event type (or 2010, the
// on-line alert) in the owner's order; false when neither has a sound.
bool PlayEventSound(BCContact* contact, int soundId);
