#pragma once
// The clipboard, in process for now: one owner window at a time between
// OpenClipboard and CloseClipboard, blocks by format (CF_TEXT and the
// formats registered by name), each a movable memory block that the
// clipboard owns once SetClipboardData took it.
//
// Movable memory: GlobalAlloc answers a handle whose size GlobalSize knows
// (0 for a handle that is not a live block), so that a reader can check a
// block before it uses it.
#include <cstddef>
#include <string>

#include "platform/kernel/WinMessages.h"

typedef void* HGLOBAL;
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();

namespace platform {

// The CF_TEXT block on the clipboard as text: read only up to its size and
// its first terminator; false when there is none or it cannot be opened.
bool ClipboardText(HWND owner, std::string* text);
// Puts text on the clipboard as CF_TEXT, for owner.
bool SetClipboardText(HWND owner, const std::string& text);

}  // namespace platform
