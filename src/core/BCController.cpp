/*
 * Brings an owner's session up and down: folders, sockets, database, contacts, windows and the
 * global lists in between. StartController prepares folders and networking, then hands over to
 * LogInOwner or, with no owner known, to StartNewOwner, whose wizard is concluded by
 * FinishRegistration. LogInOwner puts the leaving owner away, empties the shared state through
 * ResetOwnerState, then takes the owner's lock before it opens his database. g_CurrentOwner is the
 * owner being worked on, and g_PreviousOwnerUin is the number to fall back on when an opening or a
 * registration fails. At the end ShutdownController saves and disconnects, while
 * FreeControllerGlobals does the deleting.
 */
#include "core/BCController.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/BCContactList.h"
#include "core/BCEventQueues.h"
#include "core/BCLoginFlow.h"
#include "core/BCNotify.h"
#include "core/BCOutbox.h"
#include "core/BCOwners.h"
#include "core/BCPeerSide.h"
#include "core/BCPresence.h"
#include "core/BCRequestFailures.h"
#include "core/BCRequests.h"
#include "core/BCSystemMessages.h"
#include "core/BCTimers.h"
#include "core/BCUinFile.h"
#include "core/seams/BCAccountLaunchers.h"
#include "core/seams/BCDirectoryLaunchers.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCPeerSeam.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "data/BCSeams.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "net/BCServerSession.h"
#include "net/BCSocketApi.h"
#include "platform/afx/AfxWnd.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinSync.h"
#include "platform/res/WinResources.h"
#include "platform/system/WinRegistry.h"
#include "platform/system/WinFiles.h"
#include "platform/system/WinTrace.h"

BCWindowRegistry g_FloatingWindows;
BCPtrVector g_TemporaryContacts;
// Owns its owners. An owner still being registered is g_CurrentOwner without being in this array.
BCPtrVector g_Owners;
// Refers to events without owning them, so it is emptied and never deleted through here;
// g_PendingPeerRequests below owns its records.
BCPtrVector g_PendingEvents;
BCPtrVector g_PendingPeerRequests;
// Entry 0 outlives an owner switch: ResetOwnerState deletes from index 1 up, and
// FreeControllerGlobals deletes them all.
BCPtrVector g_ClientWindows;
// 0 means there is nobody to return to.
DWORD g_PreviousOwnerUin = 0;
char g_ProgramFolder[240] = "";
CWnd* g_HiddenTopWindow = nullptr;
UINT g_UserClipboardFormat = 0;
char g_VersionText[41] = "";
int g_StayOffline = 0;
int g_MailReported = 0;
int g_MailCheckState = 0;
int g_AwaySince = 0;

namespace {

// Empty means that no file is waiting.
std::string g_pendingUinFile;
// Counts the records skipped by the latest LoadContacts, which starts again from 0.
int g_loadFailures = 0;
// Null while no owner is locked; at most one owner is locked at a time.
HANDLE g_ownerLock = nullptr;

BCOwner* OwnerAt(int i) { return static_cast<BCOwner*>(g_Owners.GetAt(i)); }

// The list holds freed pointers until EmptyList runs, since that call drops the entries without
// deleting them.
void DeleteContacts(BCPtrVector& list) {
  for (int i = list.GetCount() - 1; i >= 0; --i) {
    auto* contact = static_cast<BCContact*>(list.GetAt(i));
    delete contact;
  }
  EmptyList(list);
}

void Say(const char* text) { std::fprintf(stderr, "zel: %s\n", text); }

// A 32-bit number has at most 10 digits, so 16 characters hold it with its terminator.
void CaptionForOwner(BCOwner* owner) {
  char caption[16];
  std::snprintf(caption, sizeof caption, "%u", owner->m_number);
  mainwnd::SetCaption(caption);
}

// With minimize set, Show is not called here and the window is left as RestorePlacement puts it.
// Otherwise the saved minimized state decides between hiding and showing.
void ApplyOwnerToMainWindow(BCOwner* owner, int minimize) {
  mainwnd::SetListsSorted(owner->m_sortLists);
  mainwnd::ShowAddFriendItems(owner->m_removeAddFriend);
  mainwnd::UpdateModeItems();
  mainwnd::RestorePlacement(minimize);
  mainwnd::AddContact(owner);
  g_MailReported = 0;
  g_MailCheckState = 1;
  mainwnd::SetListMode(owner->m_showOnlineList ? 2 : 1);
  if (!minimize) mainwnd::Show(mainwnd::IsMinimizedSaved() ? SW_HIDE : SW_SHOW);
}

// The first system message of a new owner, as if the server had sent it.
constexpr UINT kWelcomeTextId = 61347;
constexpr const char* kWelcomeSender = "ZEL Server";
constexpr const char* kWelcomeSenderEmail = "server@localhost";

void PostWelcomeMessage() {
  const char* text = platform::FindString(kWelcomeTextId);
  PostSystemMessage(EVT_SYSTEM_MESSAGE, text ? text : "", kWelcomeSender, kWelcomeSenderEmail);
}

// An owner switch applies the authorizations still waiting in the queues it
// empties.
void CloseEveryWindowOf(BCOwner* owner, bool ownerFirst) {
  constexpr int kApplyAuthorizations = 1;
  // LogInOwner closes the owner's own windows before his contacts', StartNewOwner after them.
  if (ownerFirst) CloseContactWindows(owner, kApplyAuthorizations);
  for (int i = 0; i < g_Contacts.GetCount(); ++i)
    CloseContactWindows(static_cast<BCContact*>(g_Contacts.GetAt(i)), kApplyAuthorizations);
  if (!ownerFirst) CloseContactWindows(owner, kApplyAuthorizations);
}

}  // namespace

// Has to come before UnlockOwner: once the lock is gone, another copy of the program may open the
// same files.
void CloseOwnerStores() {
  g_OwnerDatabase.Close();
  for (BCRecordStore* store : {&g_MessageStore, &g_IgnoreStore, &g_InvisibleStore, &g_ReminderStore, &g_VisibleStore,
                               &g_SendLaterStore, &g_UnreadEventStore})
    store->Close();
  g_Reminders.DeleteAll<BCReminder>();
}

// The order of the tests is the precedence when several flags are set: invisible together with
// away gives 6, not 5. No known flag gives 1.
int StatusDisplayCode(DWORD flags) {
  if (flags & STATUS_INVISIBLE) return 6;
  if (flags & STATUS_OCCUPIED) return 7;
  if (flags & STATUS_NA) return 10;
  if (flags & STATUS_DND) return 8;
  if (flags & STATUS_FREE_FOR_CHAT) return 9;
  if (flags & STATUS_AWAY) return 5;
  return 1;
}

// ---- the pending contact file ------------------------------------------------

void SetPendingUinFile(const char* fileName) { g_pendingUinFile = fileName ? fileName : ""; }
// The pointer is good only until the pending name is next set or read, as it points into
// g_pendingUinFile.
const char* PendingUinFile() { return g_pendingUinFile.empty() ? nullptr : g_pendingUinFile.c_str(); }

// Without a logged-in owner the name is kept for a later call.
void ReadPendingUinFile() {
  if (g_pendingUinFile.empty() || !IsOwnerLoggedIn()) return;
  std::string file;
  // Taking the name out before reading means that a call made during ReadUinFile finds nothing
  // pending and does not read the file twice.
  file.swap(g_pendingUinFile);
  ReadUinFile(file.c_str(), 0);
}

// ---- the per-owner lock --------------------------------------------------------

int LockOwner(DWORD uin) {
  // The old lock goes first. Locking the same number again would otherwise meet this process's own
  // mutex and report it as taken.
  UnlockOwner();
  char name[64];
  // The Local prefix limits the name to one Windows session, so the lock keeps out other copies in
  // that session only.
  std::snprintf(name, sizeof name, "Local\\Kestrovan ZEL Owner %u", uin);
  HANDLE lock = CreateMutex(nullptr, TRUE, name);
  if (!lock) return 0;
  // For a name that exists CreateMutex still returns a valid handle, so the last error tells the
  // cases apart and the extra handle must be closed.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(lock);
    return 0;
  }
  g_ownerLock = lock;
  return 1;
}

// Does nothing when no lock is held. ReleaseMutex succeeds only on the thread that called
// LockOwner.
void UnlockOwner() {
  if (!g_ownerLock) return;
  ReleaseMutex(g_ownerLock);
  CloseHandle(g_ownerLock);
  g_ownerLock = nullptr;
}

// ---- networking ------------------------------------------------------------------

int StopNetworking(int stopOnly) {
  // The peer side and the session stop while the socket library is still loaded; FreeSocketLibrary
  // comes after both.
  PeerSideStop(!stopOnly);
  if (g_Session) {
    g_Session->Stop();
    delete g_Session;
    g_Session = nullptr;
  }
  FreeSocketLibrary();
  // With stopOnly set, g_Session stays null. Otherwise a new session that has not been started
  // takes its place, so callers still have an object to use.
  if (stopOnly) return 0;
  g_Session = new BCServerSession;
  return 1;
}

// The opening StopNetworking(0) supplies the session started below, and the failure paths call it
// again to leave an unstarted one. Only a library that does not load shows the message; a session
// or peer side that fails to start just returns 0.
int StartNetworking(int useOwnLibrary, int showError) {
  StopNetworking(0);
  char library[MAX_PATH + 32] = "WSock32.dll";
  // The program's own library is considered only when g_OsKind is 95. On other systems both values
  // of useOwnLibrary load WSock32.dll.
  if (useOwnLibrary && g_OsKind == 95) {
    char folder[MAX_PATH] = "";
    char key[128];
    std::snprintf(key, sizeof key, "%sDLL", kProductKey);
    if (RegReadKeyString(HKEY_CURRENT_USER, key, nullptr, folder, sizeof folder))
      std::snprintf(library, sizeof library, "%s\\ZELWSock32.dll", folder);
    else
      std::snprintf(library, sizeof library, "%s\\DLL\\ZELWsock32.dll", g_ProgramFolder);
  }
  TRACE("StartNetworking: own socket library %s, loading %s\n", useOwnLibrary ? "asked" : "not asked", library);
  if (!LoadSocketLibrary(library)) {
    StopNetworking(0);
    if (showError) MessageBox(nullptr, "Sockets Initialization Failed", nullptr, MB_OK | MB_ICONSTOP);
    return 0;
  }
  HWND relay = mainwnd::GetRelayWindow();
  // The peer side is started only once the session has started.
  if (!g_Session->Start(relay) || !PeerSideStart(relay)) {
    StopNetworking(0);
    return 0;
  }
  return 1;
}

// ---- start-up -------

void ReadInstallFolders() {
  DWORD port = 0;
  // The built-in port is set first and stands unless the registry holds one.
  g_DefaultServerPort = kBuiltInServerPort;
  if (RegReadDwordAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "Default Server Port", &port)) g_DefaultServerPort = port;
  char host[301];
  if (!RegReadStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "Default Server Host", host, sizeof host))
    std::snprintf(host, sizeof host, "%s", kBuiltInServerHost);
  ReplaceString(&g_DefaultServerHost, StrDupOrNull(host));
  // The program folder must be settled before the database folder, whose fallback is built from
  // it: C:\ZEL gives C:\ZEL\Db.
  if (!GetAppPathDirSetting(g_ProgramFolder, sizeof g_ProgramFolder))
    GetCurrentDirectory(sizeof g_ProgramFolder, g_ProgramFolder);
  if (!GetDatabaseDirSetting(g_DatabaseFolder, sizeof g_DatabaseFolder))
    std::snprintf(g_DatabaseFolder, sizeof g_DatabaseFolder, "%s\\Db", g_ProgramFolder);
  // The result is ignored because the folder normally exists already.
  CreateDirectory(g_DatabaseFolder, nullptr);
}

// ---- ----------------------------------------------------------------------

int StartController(CWnd* mainWnd, int minimize, const char* fileName, int warn) {
  // Comes first because networking and the databases use the folders it fills in.
  ReadInstallFolders();
  g_MainWnd = mainWnd;
  StartPresence();

  BCOwner* owner = ReadOwners(OwnersKeyPath());
  SetOwnerKeyPath(owner ? owner->m_number : 0);
  int oldSockets = owner ? g_OldSockets : 0;
  // Tries the preferred socket library, then the other choice. Start-up is given up only when both
  // fail.
  if (!StartNetworking(oldSockets, 1) && !StartNetworking(!oldSockets, 1)) return 0;
  mainwnd::RestorePlacement(minimize);
  // Set on both paths, so that a file named at start-up still waits while a new owner registers.
  SetPendingUinFile(fileName);
  if (owner) {
    // With no current owner, LogInOwner skips the steps for an owner who is leaving.
    g_CurrentOwner = nullptr;
    LogInOwner(owner->m_number, minimize, fileName);
  } else {
    StartNewOwner(0, 1);
  }
  if (warn) {
    // The counter is raised for as long as the dialog runs, and each raise needs its matching -1.
    mainwnd::ChangeModalCounter(1);
    RunNetMonitorDialog();
    mainwnd::ChangeModalCounter(-1);
  }
  return 1;
}

// Empties what belongs to one owner but leaves g_CurrentOwner and g_Owners alone, so callers can
// go on choosing the next owner.
void ResetOwnerState() {
  mainwnd::RebuildLists();
  DeleteContacts(g_Contacts);
  DeleteContacts(g_TemporaryContacts);
  g_FloatingWindows.Clear();
  g_PendingRequests.Clear();
  for (int i = g_ClientWindows.GetCount() - 1; i >= 1; --i) delete static_cast<BCClientWindow*>(g_ClientWindows.RemoveAt(i));
  ClearAddressBook();
  EmptyList(g_DynamicWindowKinds);
  ForgetLaterAttempts();
  CloseOwnerStores();
  UnlockOwner();
  g_loadFailures = 0;
  // The status saved by automatic away was the previous owner's.
  EndAutoAway();
}

// A number not in g_Owners logs the current owner in again when there is one. Success goes online,
// or stops at the password request; failure removes the owner and opens the registration.
void LogInOwner(DWORD uin, int minimize, const char* fileName) {
  g_AwaySince = 0;
  NotifyOwnerChanged(uin);
  BCOwner* current = g_CurrentOwner;
  if (current) {
    // The parts are saved while the owner still has his data and windows; Clear(1) further down
    // comes after everything that reads them.
    SaveOwnerPart(PART_FLOATING_WINDOWS);
    SaveOwnerPart(PART_MAIN_WINDOW);
    SaveOwnerPart(PART_TIPS);
    SaveOwnerPart(PART_STATE_FLAGS);
    // These records are owned by the list and deleted; the pending events on the next line are
    // only dropped.
    g_PendingPeerRequests.DeleteAll<BCEventRecord>();
    EmptyList(g_PendingEvents);
    CloseEveryWindowOf(current, true);
    current->AccountStatusChange(GetStatusClass(current->m_statusFlags), 4);
    current->SaveStats();
    FreeSavedUnreadEvents();
    current->Clear(1);
    CloseChatAndFileWindows();
  }
  // Disconnects before ResetOwnerState deletes the contacts and closes the stores.
  GoOffline(1, 1, 0);
  ResetOwnerState();
  ResetFloatingWindowsRestored();
  BCOwner* owner = nullptr;
  for (int i = 0; i < g_Owners.GetCount() && !owner; ++i)
    if (OwnerAt(i)->m_number == uin) owner = OwnerAt(i);
  if (owner) {
    g_CurrentOwner = owner;
  } else if (!g_CurrentOwner) {
    // A number that is no local owner, with none current, opens nothing.
    StartNewOwner(0, 0);
    return;
  }
  // Simply the owner being opened; the name fits only if the steps below fail.
  BCOwner* failed = g_CurrentOwner;
  int locked = LockOwner(failed->m_number);
  // The database is not touched unless the lock was obtained.
  if (locked && OpenOwnerDatabase(&g_OwnerDatabase, g_DatabaseFolder, failed, 1, 1)) {
    BCOwner* o = failed;
    // Set only after a successful opening, so a later failure can return to the last owner who did
    // open.
    g_PreviousOwnerUin = o->m_number;
    o->SetAlias(o->GetDisplayName());
    SetOwnerKeyPath(o->m_number);
    {
      // The owner's settings in one look at the registry.
      platform::RegistryReadBatch reads;
      o->LoadStateFlags();
      o->ReadPrefs();
    }
    // Counted now, written at the main timer's next tick: not before the
    // contact list's first paint.
    o->NoteStatusChange(4, 3);
    if (g_HiddenTopWindow)
      g_HiddenTopWindow->SetWindowPos(o->m_floatTop ? &CWnd::wndTopMost : &CWnd::wndNoTopMost, 0, 0, 0, 0,
                                      SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ApplyOwnerToMainWindow(o, minimize);
    if (g_loadFailures > 0)
      std::fprintf(stderr, "zel: %d contact records of %u could not be read and were skipped\n", g_loadFailures,
                   o->m_number);
    // At this level OpenOwnerDatabase has left the contacts unloaded. The caption hides the
    // number, and the request is posted so that this function returns before it is handled.
    // ChangeOwner does the remaining steps once the password is given.
    if (o->m_securityLevel > SECURITY_MEDIUM) {
      mainwnd::SetCaption("XXXXXX");
      g_StayOffline = 1;
      std::fprintf(stderr, "zel: owner %u asks for his password first\n", o->m_number);
      if (g_MainWnd) g_MainWnd->PostMessage(WM_ASK_OWNER_PASSWORD, 0, 0);
      return;
    }
    RestoreFloatingWindows();
    // A null name leaves an earlier pending file waiting.
    if (fileName) SetPendingUinFile(fileName);
    GoOnline(g_MainWnd, 1, 0);
    CaptionForOwner(o);
    DeliverSavedUnreadEvents();
    RunAfterLogIn(minimize);
    return;
  }
  if (locked)
    std::fprintf(stderr, "zel: the database of owner %u cannot be opened\n", failed->m_number);
  else
    std::fprintf(stderr, "zel: owner %u is open in another copy of the program\n", failed->m_number);
  // Walking backwards keeps the remaining indexes right after a removal.
  for (int i = g_Owners.GetCount() - 1; i >= 0; --i)
    if (g_Owners.GetAt(i) == failed) g_Owners.RemoveAt(i);
  g_CurrentOwner = nullptr;
  delete failed;
  ResetOwnerState();
  // The failed owner is already out of the array, so the fallback is the last one opened, else the
  // first in the array, else nobody.
  BCOwner* previous = FindOwner(g_PreviousOwnerUin);
  g_CurrentOwner = previous ? previous : (g_Owners.GetCount() > 0 ? OwnerAt(0) : nullptr);
  // StartNewOwner notes this owner's number as the one to return to. With saveCurrent 0 it neither
  // saves nor clears him, as his data is not loaded.
  StartNewOwner(0, 0);
}

// Returns 1 once the owner's own record is read, even if some contact records fail. The base name
// is the folder and the number, such as C:\ZEL\Db\12345.
int OpenOwnerDatabase(BCRecordStore* store, const char* folder, BCOwner* owner, int loadContacts, int clearOnFailure) {
  char base[MAX_PATH + 16];
  std::snprintf(base, sizeof base, "%s\\%u", folder, owner->m_number);
  store->Open(base, owner->m_number, 1, 5);
  if (store->LoadIndex()) {
    // The owner's record is stored under his own number, among those of his contacts.
    BCIndexEntry* entry = store->FirstOfKey(static_cast<std::int32_t>(owner->m_number));
    if (entry && store->BeginRead()) {
      int loaded = store->LoadObject(entry, owner);
      // The read is ended here because LoadContacts begins one of its own.
      store->EndRead();
      if (loaded) {
        // Only a load into the contact list is held back for the password; with loadContacts 0 the
        // records go to the address book at any security level.
        if (!(loadContacts && owner->m_securityLevel > SECURITY_MEDIUM)) LoadContacts(store, owner, loadContacts);
        return 1;
      }
    }
  }
  // LogInOwner asks for this. FinishRegistration does not, since a new owner normally has no
  // database yet and his fresh data must survive the failed opening.
  if (clearOnFailure) owner->Clear(1);
  return 0;
}

void LoadContacts(BCRecordStore* store, BCOwner* owner, int intoContactList) {
  g_loadFailures = 0;
  BCRecordIndex& index = store->GetIndex();
  // An index of fewer than two entries has no contact besides the owner's own record.
  if (index.GetCount() < 2 || !store->BeginRead()) return;
  // A sorted owner's rows go straight to their places, rather than in load
  // order and then all again when his preferences sort the lists.
  if (intoContactList && owner->m_sortLists) mainwnd::SetListsSorted(owner->m_sortLists);
  for (BCIndexEntry* entry = index.GetFirst(); entry && entry != index.GetSentinel(); entry = entry->GetNext()) {
    std::int32_t key = entry->GetKey();
    // The unsigned cast also drops negative keys: -1 becomes 4294967295, above the limit. Contact
    // numbers thus run up to 2147483646.
    if (key == KEY_DEAD || static_cast<DWORD>(key) == owner->m_number || static_cast<DWORD>(key) > 0x7FFFFFFE) continue;
    auto* contact = new BCContact;
    if (!store->LoadObject(entry, contact)) {
      // A record that does not read is skipped; the others still load.
      entry->m_object = nullptr;
      // The index entry lets go of the object first, so it does not point at a deleted contact.
      delete contact;
      ++g_loadFailures;
      continue;
    }
    // The save argument is 0, as the record has just been read from this store.
    if (intoContactList)
      InsertContact(contact, 0, 0);
    else
      UpdateAddressBookContact(contact, 0);
  }
  store->EndRead();
}

int LastLoadFailures() { return g_loadFailures; }
void ResetLoadFailures() { g_loadFailures = 0; }

// Three outcomes: the password of the current owner finishes his interrupted log-in, another
// owner's number starts a full log-in for that one, and a cancelled dialog ends the program.
void ChangeOwner() {
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return;
  BCPasswordAnswer answer;
  answer.ownerUin = owner->m_number;
  mainwnd::ChangeModalCounter(1);
  int choice = RunPasswordDialog(owner, 1, &answer);
  mainwnd::ChangeModalCounter(-1);
  if (choice == IDOK && answer.ownerUin == owner->m_number) {
    std::memset(answer.password, 0, sizeof answer.password);
    CaptionForOwner(owner);
    // The contacts were held back when the database was opened, so they are loaded now, before
    // going online.
    LoadContacts(&g_OwnerDatabase, owner, 1);
    RestoreFloatingWindows();
    GoOnline(g_MainWnd, 1, 0);
    RunAfterLogIn(0);
    DeliverSavedUnreadEvents();
    return;
  }
  if (choice == IDOK) {
    LogInOwner(answer.ownerUin, 0, nullptr);
    return;
  }
  if (g_MainWnd) {
    Say("no password given: the program ends");
    // Saves and disconnects before the main window is told to exit.
    ShutdownController();
    mainwnd::ExitProgram();
  }
}

void RunAfterLogIn(int minimize) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return;
  if (owner->m_tipStartup) OpenTipOfTheDay();
  // No mail check starts while the owner's preferences window is open.
  if (owner->m_popCheck && !owner->m_windows.HasKind(WK_PREFERENCES))
    StartMailCheck(owner->m_popServer, owner->m_popUser, owner->m_popPassword, owner->m_checkHeaders, g_MainWnd);
  // A minimized start opens the announcements only when the server message version differs from
  // the one last shown.
  if (!minimize || owner->m_serverMsgVersion != owner->m_serverMsgShown) OpenStartUpAnnouncements();
}

void StartNewOwner(int mode, int saveCurrent) {
  BCOwner* current = g_CurrentOwner;
  // Read before g_CurrentOwner is replaced; FinishRegistration uses it to go back if the
  // registration is abandoned.
  g_PreviousOwnerUin = current ? current->m_number : 0;
  if (current && saveCurrent) {
    SaveOwnerPart(PART_FLOATING_WINDOWS);
    SaveOwnerPart(PART_MAIN_WINDOW);
    SaveOwnerPart(PART_STATE_FLAGS);
    SaveOwnerPart(PART_TIPS);
    g_PendingPeerRequests.DeleteAll<BCEventRecord>();
    EmptyList(g_PendingEvents);
    CloseEveryWindowOf(current, false);
    FreeSavedUnreadEvents();
    current->Clear(1);
    CloseChatAndFileWindows();
  }
  // Runs for both values of saveCurrent, and before ResetOwnerState deletes the contacts.
  GoOffline(1, 1, 0);
  mainwnd::RebuildLists();
  mainwnd::Show(SW_HIDE);
  ResetOwnerState();
  // The previous owner stays in the owners array; g_CurrentOwner points at
  // him until the registration gives the new owner a number, so that an
  // abandoned registration can return to him.
  auto* fresh = new BCOwner;
  fresh->m_servers.Add(new BCServerEntry(g_DefaultServerHost, g_DefaultServerPort, -1));
  // From here g_CurrentOwner is the new owner, who joins g_Owners only in FinishRegistration. The
  // previous one is found again through g_PreviousOwnerUin.
  g_CurrentOwner = fresh;
  mainwnd::UpdateModeItems();
  mainwnd::SetCaption("");
  OpenRegistrationWizard(mode);
}

void FinishRegistration() {
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return;
  NotifyOwnerChanged(owner->m_number);
  // Either sign of an unfinished registration is enough to abandon it.
  if (owner->m_registrationState == 0 || owner->m_number == 0) {
    // The abandoned owner goes; the previous one (when there is one) is
    // logged in again, else the program ends.
    g_CurrentOwner = nullptr;
    // g_CurrentOwner is cleared first, so LogInOwner does not try to save and close a deleted
    // owner.
    delete owner;
    if (g_PreviousOwnerUin && FindOwner(g_PreviousOwnerUin)) {
      LogInOwner(g_PreviousOwnerUin, 0, nullptr);
    } else {
      Say("no owner is registered: the program ends");
      mainwnd::ExitProgram();
    }
    return;
  }
  // Must be looked at before the owner is added to the array below.
  bool first = g_Owners.GetCount() == 0;
  if (first) SetRunAtStartup(g_StartWithWindows);
  g_MailReported = 0;
  g_MailCheckState = 1;
  LockOwner(owner->m_number);
  // A number with an existing database gets its records loaded; otherwise the owner opens his
  // stores anew.
  if (!OpenOwnerDatabase(&g_OwnerDatabase, g_DatabaseFolder, owner, 1, 0)) owner->OpenStores();
  owner->SetAlias(owner->GetDisplayName());
  SetOwnerKeyPath(owner->m_number);
  owner->LoadDefaultExternals();
  owner->LoadDefaultPresets();
  owner->LoadDefaultSounds();
  owner->LoadDefaultRandomGroups();
  // Writes the defaults just loaded, after SetOwnerKeyPath has set the key path to the new number.
  for (int code : {PART_RANDOM_GROUPS, PART_ALL_PREFS, PART_MAIN_WINDOW, PART_NAME, PART_SERVERS, PART_EXTERNALS})
    SaveOwnerPart(code);
  if (!FindOwner(owner->m_number)) g_Owners.Add(owner);
  CaptionForOwner(owner);
  mainwnd::AddContact(owner);
  mainwnd::SetListMode(owner->m_showOnlineList ? 2 : 1);
  mainwnd::ShowAddFriendItems(owner->m_removeAddFriend);
  mainwnd::Show(SW_SHOW);
  PostWelcomeMessage();
  // A mandatory update reconnects instead of using the present connection.
  if (g_UpdateMandatory) {
    GoOffline(1, 1, 0);
    GoOnline(g_MainWnd, 0, 0);
  } else if (IsConnected() && g_Session) {
    g_Session->RequestStoredMessages();
    g_PendingListReplies = g_Session->SendContactList();
    OpenAddUsersSearch(1);
  }
}

// Saves and disconnects but frees no contacts or owners. An owner without a number has nothing
// saved.
void ShutdownController() {
  BCOwner* owner = g_CurrentOwner;
  if (owner && owner->m_number != 0) {
    owner->AccountStatusChange(GetStatusClass(owner->m_statusFlags), 4);
    SaveOwnerPart(PART_FLOATING_WINDOWS);
    SaveOwnerPart(PART_STATE_FLAGS);
    WriteLastOwner();
    for (int i = 0; i < g_Contacts.GetCount(); ++i) {
      auto* contact = static_cast<BCContact*>(g_Contacts.GetAt(i));
      // Queued requests are failed before the contact's windows close, and both before going
      // offline.
      FailQueuedPeerRequests(contact, 0);
      contact->m_windows.CloseAllExceptKind(WK_REMOVING);
    }
    owner->m_windows.CloseAllExceptKind(WK_REMOVING);
    CloseChatAndFileWindows();
  }
  if (g_Session) GoOffline(1, 1, 0);
  g_StayOffline = 1;
  if (owner && owner->m_number != 0) {
    // Repeated because GoOffline lies between, so SaveStats runs after the owner's status is noted
    // once more.
    owner->AccountStatusChange(GetStatusClass(owner->m_statusFlags), 4);
    owner->SaveStats();
  }
}

// Meant for the very end: afterwards the lists are empty and g_CurrentOwner is null.
void FreeControllerGlobals() {
  FreeSavedUnreadEvents();
  // Windows still open at the end (a registration the program was ended
  // under, say) go before the owner whose they are.
  if (g_CurrentOwner) g_CurrentOwner->m_windows.DestroyAll();
  // An owner whose registration never finished is not in g_Owners, so DeleteAll below would miss
  // him. The FindOwner(0) test prevents deleting him twice.
  if (g_CurrentOwner && g_CurrentOwner->m_number == 0 && !FindOwner(0)) delete g_CurrentOwner;
  DeleteContacts(g_Contacts);
  DeleteContacts(g_TemporaryContacts);
  ClearAddressBook();
  EmptyList(g_DynamicWindowKinds);
  EmptyList(g_PendingEvents);  // its events were the queues'
  ForgetLaterAttempts();
  g_Owners.DeleteAll<BCOwner>();
  EmptyList(g_Owners);
  g_CurrentOwner = nullptr;
  g_FloatingWindows.DestroyAll();
  g_PendingRequests.Clear();
  g_PendingPeerRequests.DeleteAll<BCEventRecord>();
  for (int i = g_ClientWindows.GetCount() - 1; i >= 0; --i) delete static_cast<BCClientWindow*>(g_ClientWindows.GetAt(i));
  EmptyList(g_ClientWindows);
  ClearAddressBook();
  // Stores first, lock second, as in ResetOwnerState.
  CloseOwnerStores();
  UnlockOwner();
  ReplaceString(&g_DefaultServerHost, nullptr);
  // -- presence, timers and the tray (notify) --
  ResetTrayText();
  ResetTimerSteps();
}

// Switching off ignores a missing key or value. Switching on writes the agent's path for a dynamic
// connection, else the program's own with -minimize; when the path is unknown, the registry is
// left as it was.
void SetRunAtStartup(int on) {
  const char* runKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  if (!on) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, runKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
      RegDeleteValue(key, "Kestrovan ZEL");
      RegCloseKey(key);
    }
    return;
  }
  // The path takes up to 259 characters and " -minimize" adds 10, so 16 extra are enough.
  char command[MAX_PATH + 16];
  char path[MAX_PATH];
  if (g_ConnectionType == CONNECTION_DYNAMIC) {
    if (!GetAgentPathSetting(path, sizeof path)) return;
    std::snprintf(command, sizeof command, "%s", path);
  } else {
    if (!GetAppPathSetting(path, sizeof path)) return;
    std::snprintf(command, sizeof command, "%s -minimize", path);
  }
  RegWriteStringAt(HKEY_CURRENT_USER, runKey, "", "Kestrovan ZEL", command);
}

// Both values are written even if the first fails, and the result is 1 only when both succeed. A
// null host is stored as empty text.
int WriteDefaultServer(int port, const char* host) {
  int a = RegWriteDwordAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "Default Server Port", static_cast<DWORD>(port));
  int b = RegWriteStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "Default Server Host", host ? host : "");
  return a && b;
}

// Accepts null. Contacts of kind KIND_FOUND are passed over without a refresh.
void RefreshContactRow(BCContact* contact) {
  if (contact && contact->GetListKind() != KIND_FOUND) mainwnd::RefreshContact(contact);
}
