#pragma once
// File lists as CF_HDROP blocks: a DROPFILES header, then the names, each
// ended by a NUL, and one more NUL after the last. Names are UTF-8 (fWide
// 0); a block with fWide set holds UTF-16 names, which are read as UTF-8.
// Every read is checked against the block's size, so a block from another
// program that is short or lacks its terminators is read no further than
// it reaches.
#include <string>
#include <vector>

#include "platform/system/WinClipboard.h"

ZEL_DECLARE_HANDLE(HDROP);

struct DROPFILES {
  DWORD pFiles;  // offset of the first name from the block's start
  POINT pt;
  BOOL fNC;
  BOOL fWide;
};
typedef DROPFILES* LPDROPFILES;

#define WS_EX_ACCEPTFILES 0x00000010L

// The number of names (file 0xFFFFFFFF), the length of one (no buffer), or
// copies one into buffer, cut to fit and terminated; answers the bytes
// copied without the terminator.
UINT DragQueryFile(HDROP drop, UINT file, LPSTR buffer, UINT size);
// Where the drop happened, in the client coordinates of the window it was
// dropped on; TRUE when it was in the client area.
BOOL DragQueryPoint(HDROP drop, LPPOINT point);
void DragFinish(HDROP drop);
// Sets or clears WS_EX_ACCEPTFILES: the window takes files dropped from
// other programs as WM_DROPFILES.
void DragAcceptFiles(HWND hwnd, BOOL accept);

namespace platform {

// A new CF_HDROP block with the names (movable memory; null when there is
// no name).
HGLOBAL MakeDropFiles(const std::vector<std::string>& files, POINT at, bool nonClient);
// The names in a CF_HDROP block, read within its size.
std::vector<std::string> DropFileNames(HGLOBAL block);

}  // namespace platform
