#pragma once
// The controller: the program's start-up after the windows exist, the log-in
// of an owner, owner switches, the registration of a new owner, and the
// shutdown, as free functions over the controller's globals.
#include "data/BCControllerState.h"
#include "data/BCPtrVector.h"
#include "data/BCWindowRegistry.h"
#include "platform/kernel/WinTypes.h"

class BCContact;
class BCOwner;
class BCRecordStore;
class CWnd;
class BCPeerConnections;

// ---- the controller's globals ---------------------------------------------
extern BCWindowRegistry g_FloatingWindows;
extern BCPtrVector g_TemporaryContacts;
extern BCPtrVector g_Owners;
extern BCPtrVector g_PendingEvents;
extern BCPtrVector g_PendingPeerRequests;
extern BCPtrVector g_ClientWindows;
extern DWORD g_PreviousOwnerUin;
extern char g_ProgramFolder[240];
extern CWnd* g_HiddenTopWindow;
extern UINT g_UserClipboardFormat;
extern char g_VersionText[41];
extern int g_StayOffline;
extern int g_MailReported;
extern int g_MailCheckState;
extern int g_AwaySince;

// The built-in first server of a new owner.
constexpr const char* kBuiltInServerHost = "127.0.0.1";
constexpr int kBuiltInServerPort = 4000;
constexpr const char* kInstanceMutexName = "Kestrovan ZEL Mutex";
constexpr const char* kDdeServiceName = "ZEL";
constexpr const char* kAddUserTopic = "ZEL_ADDUSER";

// A client window registered through WM_CLIENT_REGISTRY.
struct BCClientWindow {
  DWORD clientId;
  HWND window;
};

// ---- operations ------------------------------------------------------------
// The default server and the program and database folders (step 1 and 2
// of the controller's start-up).
void ReadInstallFolders();
int StartController(CWnd* mainWnd, int minimize, const char* fileName, int warn);
int StartNetworking(int useOwnLibrary, int showError);
int StopNetworking(int stopOnly);
void LogInOwner(DWORD uin, int minimize, const char* fileName);
void StartNewOwner(int mode, int saveCurrent);
void FinishRegistration();
void ChangeOwner();
void RunAfterLogIn(int minimize);
int OpenOwnerDatabase(BCRecordStore* store, const char* folder, BCOwner* owner, int loadContacts, int clearOnFailure);
// The number of records that failed to load is kept for the caller.
void LoadContacts(BCRecordStore* store, BCOwner* owner, int intoContactList);
int LastLoadFailures();
void ResetLoadFailures();
void ResetOwnerState();
void ShutdownController();
void FreeControllerGlobals();
void SetRunAtStartup(int on);
int WriteDefaultServer(int port, const char* host);
void RefreshContactRow(BCContact* contact);
// Closes the owner's database and his seven stores.
void CloseOwnerStores();

// The contact file given on the command line or handed over, read once the
// log-in is accepted or the owner goes off-line first.
void SetPendingUinFile(const char* fileName);
void ReadPendingUinFile();
const char* PendingUinFile();

// The per-owner lock of a program started with "MultiInstance": held while
// the owner is open here. Answers 0 when another copy holds it.
int LockOwner(DWORD uin);
void UnlockOwner();

// The status display code for the owner's status flags.
int StatusDisplayCode(DWORD flags);
