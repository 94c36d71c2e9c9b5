/*
 * Keeps the local owners: their list from the registry, their names, passwords, saved parts and
 * removal. ReadOwners fills g_Owners from the numbered keys and picks the owner to start with; the
 * log-in itself happens elsewhere. The saving functions work on g_CurrentOwner and mostly do
 * nothing without one that has a number. A password is checked against the live owner if he is the
 * current one, otherwise against his database through a probe that leaves the program-wide state
 * as it was. The floating window functions share one flag and the key path of the current owner,
 * so that path has to be set before they run.
 */
#include "core/BCOwners.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCEventQueues.h"
#include "core/BCFloatingWindows.h"
#include "core/BCUinFile.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCPeerSeam.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCRecordText.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "platform/afx/AfxWnd.h"
#include "platform/system/WinFiles.h"
#include "platform/system/WinRegistry.h"

namespace {

int g_floatingRestored = 0;

std::string OwnersPath() { return std::string(kProductKey) + "Owners"; }

// Reads the account part of an owner record (password, its save choice and
// the security level) without the owner object's side effects: reading a
// whole owner opens the program-wide stores for it, which would replace the
// current owner's.
class BCOwnerProbe : public BCContact {
 public:
  // Fields are read in their stored order, and those not wanted are read too, because each read
  // moves the stream to the next field. The extra fields depend on the record's version: 130 has
  // one extra byte, 140 has two bytes and an int. Nothing after the preferences is read.
  void Serialize(BCStream* stream, DWORD tag) override {
    BCContact::Serialize(stream, tag);
    WORD version = m_version;
    char* password = stream->ReadString(0);
    m_password = password ? password : "";
    std::free(password);
    stream->ReadLong();  // save-password choice
    stream->ReadInt();   // registration state
    if (version >= 127) stream->ReadByte();
    if (version >= 132) stream->ReadByte();
    if (version >= 138) stream->ReadInt();
    // The preferences part also carries the program-wide SOCKS user and
    // password; those stay the current owner's.
    char* user = StrDupOrNull(g_SocksUser);
    char* secret = StrDupOrNull(g_SocksPassword);
    BCPrefs prefs;
    // The SOCKS values go back on both ways out; a failed read also passes its exception on to the
    // caller.
    try {
      prefs.Serialize(stream, tag, version);
    } catch (...) {
      ReplaceString(&g_SocksUser, user);
      ReplaceString(&g_SocksPassword, secret);
      throw;
    }
    ReplaceString(&g_SocksUser, user);
    ReplaceString(&g_SocksPassword, secret);
    m_securityLevel = prefs.m_securityLevel;
  }
  std::string m_password;
  int m_securityLevel = 0;
};

// Lowest byte first, whatever the machine: 0x01020304 is stored as 04 03 02 01. GetDword reads the
// same order.
void PutDword(std::string& out, DWORD value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
void PutShort(std::string& out, int value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
DWORD GetDword(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
// The cast to 16 bits brings the sign back: -100 is stored as 9C FF and reads as -100 again, not
// 65436. Window positions can be negative when a screen lies left of or above the main one.
int GetShort(const BYTE* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }

// Brings a coordinate into 0 to bound - 1: with a bound of 1024, 1500 becomes 1023 and -20 becomes
// 0. A bound of 0 or less gives 0.
int Clamp(int value, int bound) {
  if (bound <= 0) return 0;
  if (value < 0) return 0;
  return value > bound - 1 ? bound - 1 : value;
}

void DeleteOwnerStore(DWORD uin, const char* suffix) {
  char base[MAX_PATH + 16];
  std::snprintf(base, sizeof base, "%s\\%u%s", g_DatabaseFolder, uin, suffix);
  DeleteStoreFiles(base);
}

}  // namespace

const char* OwnersKeyPath() {
  // Static, so that the pointer handed out stays valid until the program ends.
  static const std::string path = OwnersPath();
  return path.c_str();
}

int ParseOwnerNumber(const char* name, DWORD* uin) {
  if (!name || !*name) return 0;
  for (const char* p = name; *p; ++p)
    if (*p < '0' || *p > '9') return 0;
  // Ten digits are enough for the largest number allowed and cannot overflow the 64-bit value
  // below. *uin is written only on success.
  if (std::strlen(name) > 10) return 0;
  unsigned long long value = std::strtoull(name, nullptr, 10);
  if (value < 1 || value > 0x7FFFFFFEull) return 0;
  *uin = static_cast<DWORD>(value);
  return 1;
}

int IsOwnerLoggedIn() { return g_CurrentOwner != nullptr && g_CurrentOwner->m_number != 0; }

void WriteLastOwner(const char*) {
  if (!IsOwnerLoggedIn()) return;
  RegWriteDwordAt(HKEY_CURRENT_USER, OwnersKeyPath(), "", "LastOwner", g_CurrentOwner->m_number);
}

// Adds to g_Owners without emptying it, so a second call on a filled list would add the same
// owners again. Answers the owner named by LastOwner, the first one when that number is not in the
// list, or null when there is no owner.
BCOwner* ReadOwners(const char* ownersPath) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, ownersPath, 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return nullptr;
  for (DWORD index = 0;; ++index) {
    char name[261];
    DWORD length = sizeof name;
    if (RegEnumKeyEx(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    DWORD uin = 0;
    // Only a key named by an owner's number is an owner.
    if (!ParseOwnerNumber(name, &uin)) continue;
    g_Owners.Add(new BCOwner(uin));
  }
  DWORD last = 0;
  // Without a LastOwner value the first owner found counts as the last one.
  if (!RegQueryDword(key, "LastOwner", &last)) {
    if (g_Owners.GetCount() == 0) {
      RegCloseKey(key);
      return nullptr;
    }
    last = static_cast<BCOwner*>(g_Owners.GetAt(0))->m_number;
  }
  RegCloseKey(key);
  for (int i = 0; i < g_Owners.GetCount(); ++i) {
    BCOwner* owner = static_cast<BCOwner*>(g_Owners.GetAt(i));
    char sub[32];
    std::snprintf(sub, sizeof sub, "\\%u", owner->m_number);
    char text[261];
    // An owner without a stored name is shown by his number.
    if (!RegReadStringAt(HKEY_CURRENT_USER, ownersPath, sub, "Name", text, sizeof text))
      std::snprintf(text, sizeof text, "%u", owner->m_number);
    owner->SetAlias(text);
  }
  for (int i = 0; i < g_Owners.GetCount(); ++i) {
    BCOwner* owner = static_cast<BCOwner*>(g_Owners.GetAt(i));
    if (owner->m_number == last) return owner;
  }
  return g_Owners.GetCount() > 0 ? static_cast<BCOwner*>(g_Owners.GetAt(0)) : nullptr;
}

void WriteOwnerName(BCOwner* owner) {
  if (!owner || owner->m_number == 0) return;
  // This must come before the key is created, since it sets g_OwnerKeyPath. The path stays at this
  // owner afterwards, and the floating window functions read and write under it.
  SetOwnerKeyPath(owner->m_number);
  BCRegKey key;
  if (!key.Create(HKEY_CURRENT_USER, g_OwnerKeyPath)) return;
  const char* name = owner->GetDisplayName();
  key.WriteString("Name", name ? name : "");
}

// The answer tells only whether the .uin file was deleted; failures of the other deletions are not
// reported. Without a folder setting for that file the answer is 0, though the registry key and
// the stores were already dealt with.
int DeleteOwnerFiles(DWORD uin) {
  char path[64];
  std::snprintf(path, sizeof path, "%sOwners\\%u", kProductKey, uin);
  RegDeleteKeyTree(HKEY_CURRENT_USER, path);
  // The database and all seven stores go: a removed owner leaves nothing
  // of his behind.
  for (const char* suffix : {"", "msg", "snd", "ign", "inv", "vis", "slr", "his"}) DeleteOwnerStore(uin, suffix);
  char phone[MAX_PATH + 16];
  std::snprintf(phone, sizeof phone, "%s\\%uph.idx", g_DatabaseFolder, uin);
  DeleteFile(phone);
  char folder[MAX_PATH];
  if (!GetUinDirSetting(folder, sizeof folder)) return 0;
  char file[MAX_PATH + 20];
  std::snprintf(file, sizeof file, "%s\\%u.uin", folder, uin);
  return DeleteFile(file) ? 1 : 0;
}

int SaveOwnerPart(int code) {
  BCOwner* owner = g_CurrentOwner;
  // An owner without a number or with registration state 0 has nothing saved, whatever the code.
  // The answer is 1 for success, so the registry results below are compared with ERROR_SUCCESS.
  if (!owner || owner->m_number == 0 || owner->m_registrationState == 0) return 0;
  switch (code) {
    case PART_EXTERNALS:
      return owner->SaveExternals() == ERROR_SUCCESS;
    case PART_SERVERS:
      return owner->SaveServers() == ERROR_SUCCESS;
    case PART_ALL_PREFS: {
      owner->WritePrefs();
      return SaveContact(owner, 1);
    }
    case PART_NAME: {
      // While the registration window is open the name is left alone. Otherwise it goes to the
      // alias, the registry, the owner's record and the .uin file, and the answer is that of the
      // record.
      if (owner->m_windows.HasKind(WK_REGISTRATION)) return 0;
      owner->SetAlias(owner->GetDisplayName());
      WriteOwnerName(owner);
      int saved = SaveContact(owner, 1);
      WriteUinFile();
      return saved;
    }
    case PART_TIPS:
      return owner->SaveTips() == ERROR_SUCCESS;
    case PART_MAIN_WINDOW:
      if (!g_MainWnd) return 0;
      mainwnd::SaveWindowState();
      return 1;
    case PART_SEARCH_WIZARD:
      return owner->SaveSearchWizard() == ERROR_SUCCESS;
    // Here 1 means that the step was run: SaveFloatingWindows may have decided to write nothing.
    case PART_FLOATING_WINDOWS:
      SaveFloatingWindows();
      return 1;
    case PART_STATE_FLAGS:
      owner->SaveStateFlags();
      return 1;
    case PART_ALL_OPTIONS:
      return owner->SaveAllOptions() == ERROR_SUCCESS;
    case PART_RANDOM_GROUPS:
      return owner->SaveRandomGroups() == ERROR_SUCCESS;
    case PART_PHONE_LOCATIONS:
      return owner->SavePhoneLocations() == ERROR_SUCCESS;
    case PART_CHAT_ROOM:
      return owner->SaveChatRoom() == ERROR_SUCCESS;
    default:
      return 0;
  }
}

int IsKindAccepted(int listKind, int action) {
  if (action == 4) return listKind == 0 || listKind == 1 || listKind == 2 || listKind == 7;
  return listKind == 0 || listKind == 2;
}

void NoteFloatingWindowsRestored() { g_floatingRestored = 1; }
int FloatingWindowsRestored() { return g_floatingRestored; }
void ResetFloatingWindowsRestored() { g_floatingRestored = 0; }

void SaveFloatingWindows() {
  // An owner whose windows were not restored in this run keeps his list.
  if (!g_floatingRestored || !IsOwnerLoggedIn()) return;
  int keyed = 0;
  for (int i = 0; i < g_FloatingWindows.GetCount(); ++i)
    if (g_FloatingWindows.GetEntry(i)->m_key == 1 || g_FloatingWindows.GetEntry(i)->m_key == 2) ++keyed;
  // The count comes first in the data, so it is settled before the entries are written. At the
  // limit of 100 the value takes 4 + 100 * 8 = 804 bytes, which fits the 1000-byte buffer of
  // RestoreFloatingWindows; raising the limit means enlarging that buffer.
  int count = keyed > kMaxDroppedUsers ? kMaxDroppedUsers : keyed;
  std::string bytes;
  PutDword(bytes, static_cast<DWORD>(count));
  int written = 0;
  for (int i = 0; i < g_FloatingWindows.GetCount() && written < count; ++i) {
    BCWindowEntry* entry = g_FloatingWindows.GetEntry(i);
    if (entry->m_key != 1 && entry->m_key != 2) continue;
    RECT rect = {0, 0, 0, 0};
    if (CWnd* window = entry->Window()) window->GetWindowRect(&rect);
    // Each entry takes 8 bytes: the user's number, which the registry keeps as the entry's kind,
    // then the centre of the window as two shorts. Edges at 100 and 180 give 140. An entry without
    // a window is stored at 0, 0.
    PutDword(bytes, static_cast<DWORD>(entry->m_kind));
    PutShort(bytes, rect.left + (rect.right - rect.left) / 2);
    PutShort(bytes, rect.top + (rect.bottom - rect.top) / 2);
    ++written;
  }
  RegWriteBinaryAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Dropped Users", bytes.data(),
                   static_cast<DWORD>(bytes.size()));
}

void RestoreFloatingWindows() {
  // Set before the read, so that an owner with no saved list can still save one later.
  g_floatingRestored = 1;
  BYTE bytes[1000];
  DWORD size = sizeof bytes;
  if (!RegReadBinaryAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Dropped Users", bytes, &size)) return;
  if (size < 4) return;
  DWORD count = GetDword(bytes);
  int width = 0, height = 0;
  MainWindowOps().GetScreenSize(&width, &height);
  for (DWORD n = 0; n < count; ++n) {
    DWORD at = 4 + 8 * n;
    // The stored count alone does not decide: an entry that would run past the data ends the loop.
    // With 20 bytes and a count of 3, the third entry would need bytes 20 to 27, so two windows
    // are shown.
    if (at + 8 > size) return;
    DWORD uin = GetDword(bytes + at);
    int x = Clamp(GetShort(bytes + at + 4), width);
    int y = Clamp(GetShort(bytes + at + 6), height);
    ShowFloatingWindow(uin, x, y);
  }
}

int NoOwnerRegistered() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, OwnersKeyPath(), 0, KEY_ENUMERATE_SUB_KEYS, &key) != ERROR_SUCCESS) return 1;
  char name[261];
  DWORD length = sizeof name;
  // One subkey is enough for an answer, so only index 0 is asked for. Its name is not examined,
  // unlike in ReadOwners.
  LONG rc = RegEnumKeyEx(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? 0 : 1;
}

// Test the answer for nonzero only: it is 1 when no last owner is known, 0 when he has no stored
// options, and otherwise 4 or 0 from the option bit.
int LastOwnerStartupSound() {
  DWORD last = 0;
  if (!RegReadDwordAt(HKEY_CURRENT_USER, OwnersKeyPath(), "", "LastOwner", &last)) return 1;
  char sub[48];
  std::snprintf(sub, sizeof sub, "\\%u\\Prefs", last);
  DWORD options = 0;
  if (!RegReadDwordAt(HKEY_CURRENT_USER, OwnersKeyPath(), sub, "All Options", &options)) return 0;
  return static_cast<int>(options & 4);
}

int CheckOwnerPassword(DWORD uin, const char* password, int lenient) {
  // An empty stored password matches nothing.
  auto matches = [password](const char* stored) {
    return stored != nullptr && *stored != '\0' && password != nullptr && CompareStrings(password, stored) == 0;
  };
  // The current owner is compared with the password in memory, so his database is not opened a
  // second time; lenient plays no part for him.
  if (g_CurrentOwner && g_CurrentOwner->m_number == uin) return matches(g_CurrentOwner->m_storedPassword) ? 1 : 0;
  if (!FindOwner(uin)) return 0;
  char base[MAX_PATH + 16];
  std::snprintf(base, sizeof base, "%s\\%u", g_DatabaseFolder, uin);
  BCRecordStore store;
  store.Open(base, uin, 1, 5);
  int answer = 0;
  if (store.LoadIndex()) {
    BCIndexEntry* entry = store.FirstOfKey(static_cast<std::int32_t>(uin));
    BCOwnerProbe probe;
    if (entry && store.BeginRead()) {
      if (store.LoadObject(entry, &probe)) {
        // With lenient set, a security level below SECURITY_HIGH is enough and the password is not
        // compared.
        if (lenient && probe.m_securityLevel < SECURITY_HIGH)
          answer = 1;
        else
          answer = matches(probe.m_password.c_str()) ? 1 : 0;
      }
      store.EndRead();
      // The probe lives only in this block, so the index entry must let go of it before the store
      // is closed.
      entry->m_object = nullptr;
    }
  }
  store.Close();
  return answer;
}

// The owner leaves g_Owners first, so that the first one left in the list can be logged in at the
// end. An owner who is not the current one needs only his files and object deleted.
void RemoveOwner(DWORD uin) {
  BCOwner* owner = FindOwner(uin);
  if (!owner) return;
  for (int i = g_Owners.GetCount() - 1; i >= 0; --i)
    if (g_Owners.GetAt(i) == owner) {
      g_Owners.RemoveAt(i);
      break;
    }
  if (owner != g_CurrentOwner) {
    DeleteOwnerFiles(uin);
    delete owner;
    return;
  }
  // Requests are refused and windows closed while the owner, his contacts and his stores still
  // exist; the steps further down take these away.
  g_PendingPeerRequests.DeleteAll<BCEventRecord>();
  EmptyList(g_PendingEvents);
  for (int i = 0; i < g_Contacts.GetCount(); ++i) RefuseUnreadRequests(static_cast<BCContact*>(g_Contacts.GetAt(i)));
  CloseChatAndFileWindows();
  RefuseUnreadRequests(owner);
  // Close the owner's database and stores before their files go.
  CloseOwnerStores();
  delete owner;
  // Cleared at once, so that nothing called from here on reaches the deleted owner.
  g_CurrentOwner = nullptr;
  DeleteOwnerFiles(uin);
  if (g_Owners.GetCount() > 0) {
    LogInOwner(static_cast<BCOwner*>(g_Owners.GetAt(0))->m_number, 0, nullptr);
  } else {
    SetOwnerKeyPath(0);
    StartNewOwner(0, 1);
  }
}
