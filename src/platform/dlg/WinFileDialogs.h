#pragma once
// The file open and save dialogs in their old style, as our own dialogs:
// a file-name edit (1152), the files of the current folder (1120), its
// folders (1121, ".." first), the current folder's text (1088) and the file
// types (1136). A caller's template (OFN_ENABLETEMPLATE) keeps these ids.
#include "platform/dlg/WinDialogs.h"

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAME {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // pairs of texts "Text files\0*.txt;*.log\0", ended by an empty one
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based
  LPSTR lpstrFile;     // in: the initial name; out: the full path
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};
typedef OPENFILENAME* LPOPENFILENAME;

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
// Lists the files and folders whose names start with a dot, which are
// hidden otherwise.
#define OFN_FORCESHOWHIDDEN 0x10000000
// Lists only the files the user may run (folders still show).
#define OFN_EXECUTABLESONLY 0x20000000

#define stc1 1088
#define stc2 1089
#define stc3 1090
#define lst1 1120
#define lst2 1121
#define cmb1 1136
#define cmb2 1137
#define edt1 1152

#define FNERR_BUFFERTOOSMALL 0x3003
#define CDERR_DIALOGFAILURE 0xFFFF

BOOL GetOpenFileName(LPOPENFILENAME ofn);
BOOL GetSaveFileName(LPOPENFILENAME ofn);
// The error of the last common dialog that failed, 0 after a cancel.
DWORD CommDlgExtendedError();

namespace platform {

// Does the name match one of the patterns ("*.txt;*.log"), without regard
// to ASCII case?
bool MatchesFilePatterns(const std::string& name, const std::string& patterns);

}  // namespace platform
