#pragma once
// The controller's process-wide state that the records and the network code
// read. It is declared here, at the lowest layer that reads it; the core sets
// it (start-up, log-in, owner changes) under these names.
#include "data/BCPtrVector.h"
#include "platform/kernel/WinTypes.h"

class BCOwner;
class BCContact;
class CWnd;

extern BCOwner* g_CurrentOwner;
// The current owner's listed contacts, sorted by number.
extern BCPtrVector g_Contacts;
extern char g_DatabaseFolder[MAX_PATH];
// 95 = Windows 95/98, 35 = NT 3.x, 4 = NT 4 and later, 31 = Win32s.
extern int g_OsKind;
// The resolved address of the SOCKS server.
extern DWORD g_SocksProxyAddress;
// The main window, or null while there is none.
extern CWnd* g_MainWnd;

// The listed contact with that number, or null.
BCContact* FindContact(DWORD number);
