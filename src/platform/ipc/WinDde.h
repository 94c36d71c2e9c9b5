#pragma once
// Dynamic data exchange between the user's processes, with Win32's names.
//
// Instances, string and data handles, name service, conversations (connect,
// connect lists with wild names, disconnect), transactions (request, poke,
// execute, advise start and stop, hot-link data through DdePostAdvise),
// synchronous with a time-out on the platform clock or TIMEOUT_ASYNC with
// XTYP_XACT_COMPLETE.
//
// Callbacks run on the thread that called DdeInitialize: from its message
// loop and also while it waits in a synchronous call of its own (so a
// process poking its own service completes); connects reach a server also
// while it waits in a SendMessage. Servers are
// offered connects only for the service names they registered, plus wild
// ones. When a partner process dies its conversations get XTYP_DISCONNECT.
// A conversation's transactions reach the server in the order they were
// made, also when the client disconnects at once after an asynchronous one.
//
// Handles are checked ids, never reused. String handles compare without
// regard to ASCII case; a string handle held by a pending transaction stays
// valid until it completes. Formats numbered from 0xC000 cross by name.
// Received data keeps an uncounted zero byte after its end.
#include "platform/kernel/WinTypes.h"

ZEL_DECLARE_HANDLE(HCONV);
ZEL_DECLARE_HANDLE(HCONVLIST);
ZEL_DECLARE_HANDLE(HSZ);
ZEL_DECLARE_HANDLE(HDDEDATA);

typedef HDDEDATA(CALLBACK* PFNCALLBACK)(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                        ULONG_PTR data1, ULONG_PTR data2);

struct CONVCONTEXT {
  UINT cb;
  UINT wFlags;
  UINT wCountryID;
  int iCodePage;
  DWORD dwLangID;
  DWORD dwSecurity;
  void* qos[3];
};
typedef CONVCONTEXT* PCONVCONTEXT;

struct CONVINFO {
  DWORD cb;
  DWORD_PTR hUser;
  HCONV hConvPartner;
  HSZ hszSvcPartner;
  HSZ hszServiceReq;
  HSZ hszTopic;
  HSZ hszItem;
  UINT wFmt;
  UINT wType;
  UINT wStatus;
  UINT wConvst;
  UINT wLastError;
  HCONVLIST hConvList;
  CONVCONTEXT ConvCtxt;
  HWND hwnd;
  HWND hwndPartner;
};
typedef CONVINFO* PCONVINFO;

struct HSZPAIR {
  HSZ hszSvc;
  HSZ hszTopic;
};
typedef HSZPAIR* PHSZPAIR;

#define XCLASS_BOOL 0x1000
#define XCLASS_DATA 0x2000
#define XCLASS_FLAGS 0x4000
#define XCLASS_MASK 0xFC00
#define XCLASS_NOTIFICATION 0x8000
#define XTYPF_NOBLOCK 0x0002
#define XTYPF_NODATA 0x0004
#define XTYPF_ACKREQ 0x0008
#define XTYP_ERROR (0x0000 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_ADVDATA (0x0010 | XCLASS_FLAGS)
#define XTYP_ADVREQ (0x0020 | XCLASS_DATA | XTYPF_NOBLOCK)
#define XTYP_ADVSTART (0x0030 | XCLASS_BOOL)
#define XTYP_ADVSTOP (0x0040 | XCLASS_NOTIFICATION)
#define XTYP_EXECUTE (0x0050 | XCLASS_FLAGS)
#define XTYP_CONNECT (0x0060 | XCLASS_BOOL | XTYPF_NOBLOCK)
#define XTYP_CONNECT_CONFIRM (0x0070 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_XACT_COMPLETE (0x0080 | XCLASS_NOTIFICATION)
#define XTYP_POKE (0x0090 | XCLASS_FLAGS)
#define XTYP_REGISTER (0x00A0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_REQUEST (0x00B0 | XCLASS_DATA)
#define XTYP_DISCONNECT (0x00C0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_UNREGISTER (0x00D0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK)
#define XTYP_WILDCONNECT (0x00E0 | XCLASS_DATA | XTYPF_NOBLOCK)
#define XTYP_MASK 0x00F0
#define XTYP_SHIFT 4

#define TIMEOUT_ASYNC 0xFFFFFFFFu
#define QID_SYNC 0xFFFFFFFFu

#define DDE_FACK 0x8000
#define DDE_FBUSY 0x4000
#define DDE_FNOTPROCESSED 0x0000

#define APPCLASS_STANDARD 0x00000000u
#define APPCMD_CLIENTONLY 0x00000010u
#define CBF_SKIP_ALLNOTIFICATIONS 0x003C0000u

#define DNS_REGISTER 0x0001
#define DNS_UNREGISTER 0x0002
#define DNS_FILTERON 0x0004
#define DNS_FILTEROFF 0x0008

#define HDATA_APPOWNED 0x0001
#define CP_WINANSI 1004

#define ST_CONNECTED 0x0001
#define ST_ADVISE 0x0002
#define ST_ISLOCAL 0x0004
#define ST_BLOCKED 0x0008
#define ST_CLIENT 0x0010
#define ST_TERMINATED 0x0020
#define ST_INLIST 0x0040
#define ST_BLOCKNEXT 0x0080
#define ST_ISSELF 0x0100

#define XST_NULL 0
#define XST_CONNECTED 2

#define DMLERR_NO_ERROR 0
#define DMLERR_ADVACKTIMEOUT 0x4000
#define DMLERR_BUSY 0x4001
#define DMLERR_DATAACKTIMEOUT 0x4002
#define DMLERR_DLL_NOT_INITIALIZED 0x4003
#define DMLERR_DLL_USAGE 0x4004
#define DMLERR_EXECACKTIMEOUT 0x4005
#define DMLERR_INVALIDPARAMETER 0x4006
#define DMLERR_LOW_MEMORY 0x4007
#define DMLERR_MEMORY_ERROR 0x4008
#define DMLERR_NOTPROCESSED 0x4009
#define DMLERR_NO_CONV_ESTABLISHED 0x400A
#define DMLERR_POKEACKTIMEOUT 0x400B
#define DMLERR_POSTMSG_FAILED 0x400C
#define DMLERR_REENTRANCY 0x400D
#define DMLERR_SERVER_DIED 0x400E
#define DMLERR_SYS_ERROR 0x400F
#define DMLERR_UNADVACKTIMEOUT 0x4010
#define DMLERR_UNFOUND_QUEUE_ID 0x4011

// DMLERR_SYS_ERROR when the private folder is unsafe (the reason goes to
// the trace).
UINT DdeInitialize(LPDWORD instance, PFNCALLBACK callback, DWORD commands, DWORD reserved);
BOOL DdeUninitialize(DWORD instance);
UINT DdeGetLastError(DWORD instance);

HSZ DdeCreateStringHandle(DWORD instance, LPCSTR text, int codePage);
DWORD DdeQueryString(DWORD instance, HSZ hsz, LPSTR buffer, DWORD size, int codePage);
BOOL DdeFreeStringHandle(DWORD instance, HSZ hsz);
BOOL DdeKeepStringHandle(DWORD instance, HSZ hsz);
int DdeCmpStringHandles(HSZ a, HSZ b);

HDDEDATA DdeNameService(DWORD instance, HSZ service, HSZ reserved, UINT command);

HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, PCONVCONTEXT context);
BOOL DdeDisconnect(HCONV conv);
HCONVLIST DdeConnectList(DWORD instance, HSZ service, HSZ topic, HCONVLIST previous, PCONVCONTEXT context);
HCONV DdeQueryNextServer(HCONVLIST list, HCONV previous);
BOOL DdeDisconnectList(HCONVLIST list);
UINT DdeQueryConvInfo(HCONV conv, DWORD transaction, PCONVINFO info);

HDDEDATA DdeClientTransaction(LPBYTE data, DWORD size, HCONV conv, HSZ item, UINT format, UINT type, DWORD timeout,
                              LPDWORD result);
BOOL DdeAbandonTransaction(DWORD instance, HCONV conv, DWORD transaction);
BOOL DdePostAdvise(DWORD instance, HSZ topic, HSZ item);

HDDEDATA DdeCreateDataHandle(DWORD instance, LPBYTE source, DWORD size, DWORD offset, HSZ item, UINT format,
                             UINT commands);
DWORD DdeGetData(HDDEDATA data, LPBYTE destination, DWORD size, DWORD offset);
LPBYTE DdeAccessData(HDDEDATA data, LPDWORD size);
BOOL DdeUnaccessData(HDDEDATA data);
BOOL DdeFreeDataHandle(HDDEDATA data);
