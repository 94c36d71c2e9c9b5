#pragma once
// The local owners: read from the registry at start-up, named, checked
// against their databases, removed with their files, and the current owner's
// parts saved by number. Also the open floating windows kept as "Dropped
// Users".
#include "platform/kernel/WinTypes.h"

class BCOwner;

// Save-owner-part codes.
enum : int {
  PART_EXTERNALS = 11,
  PART_SERVERS = 12,
  PART_ALL_PREFS = 13,
  PART_NAME = 14,
  PART_NOTHING = 15,
  PART_TIPS = 16,
  PART_MAIN_WINDOW = 17,
  PART_SEARCH_WIZARD = 18,
  PART_FLOATING_WINDOWS = 19,
  PART_STATE_FLAGS = 20,
  PART_ALL_OPTIONS = 21,
  PART_RANDOM_GROUPS = 22,
  PART_PHONE_LOCATIONS = 23,
  PART_CHAT_ROOM = 24,
};

// The registration wizard's window kind in the owner's registry.
constexpr int WK_REGISTRATION = 2005;
constexpr int kMaxDroppedUsers = 100;

int IsOwnerLoggedIn();
void WriteLastOwner(const char* ownersPath = nullptr);
BCOwner* ReadOwners(const char* ownersPath);
void WriteOwnerName(BCOwner* owner);
int DeleteOwnerFiles(DWORD uin);
int SaveOwnerPart(int code);
int IsKindAccepted(int listKind, int action);
void SaveFloatingWindows();
void RestoreFloatingWindows();
int NoOwnerRegistered();
int LastOwnerStartupSound();
int CheckOwnerPassword(DWORD uin, const char* password, int lenient);
void RemoveOwner(DWORD uin);

// The floating windows restored in this run: "Dropped Users" is written
// only after a restore (or a window opened since), so that an owner whose
// windows were never restored keeps his saved list.
void NoteFloatingWindowsRestored();
int FloatingWindowsRestored();
void ResetFloatingWindowsRestored();

// The registry path of the Owners key, "<product key>Owners".
const char* OwnersKeyPath();
// A number that names an owner's key: 1 to 2147483646, decimal digits only.
int ParseOwnerNumber(const char* name, DWORD* uin);
