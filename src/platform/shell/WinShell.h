#pragma once
// The shell's entry points: opening documents, folders and addresses
// (ShellExecute), the tray icon (Shell_NotifyIcon) and help (WinHelp).
//
// ShellExecute never goes through a command interpreter. A program is
// started with posix_spawn and its parameters split into arguments by the
// Win32 command-line rules; a folder, a document or an address is handed,
// as one argument, to the desktop's opener (xdg-open). Addresses open only
// for the schemes http, https, ftp, mailto and file; anything else answers
// SE_ERR_NOASSOC. See ShellOpen.h for the helpers that code handling
// addresses from other users calls instead.
#include "platform/kernel/WinTypes.h"

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31
#ifndef ERROR_NO_ASSOCIATION
#define ERROR_NO_ASSOCIATION 1155L
#endif

// Answers a value above 32 when the program or the opener was started, else
// one of the SE_ERR_* codes (as the handle, as Win32 does).
HINSTANCE ShellExecute(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT showCommand);

// The tray icon.
#define NIM_ADD 0x00000000u
#define NIM_MODIFY 0x00000001u
#define NIM_DELETE 0x00000002u
#define NIF_MESSAGE 0x00000001u
#define NIF_ICON 0x00000002u
#define NIF_TIP 0x00000004u

struct NOTIFYICONDATA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  CHAR szTip[64];
};
typedef NOTIFYICONDATA* PNOTIFYICONDATA;

// See ShellTray.h for how the icon reaches the desktop.
BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATA data);

// Help.
#define HELP_CONTEXT 0x0001u
#define HELP_QUIT 0x0002u
#define HELP_INDEX 0x0003u
#define HELP_CONTENTS 0x0003u
#define HELP_HELPONHELP 0x0004u
#define HELP_CONTEXTPOPUP 0x0008u
#define HELP_FINDER 0x000Bu

// Records the request (platform::LastHelpRequest) and opens the program's
// bundled help page; HELP_QUIT only records. Answers TRUE when the page was
// handed to the opener.
BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, ULONG_PTR data);
