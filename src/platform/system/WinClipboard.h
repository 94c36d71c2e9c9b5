#pragma once
// The clipboard: one owner window at a time between OpenClipboard and
// CloseClipboard, blocks by format (CF_TEXT, CF_UNICODETEXT, CF_HDROP and
// the formats registered by name), each a movable memory block that the
// clipboard owns once SetClipboardData took it.
//
// With a desktop (the display backend installs DesktopClipboardOps), text
// goes both ways: text we put on the clipboard (CF_TEXT, UTF-8, or else
// CF_UNICODETEXT, UTF-16) is offered to other programs when the clipboard
// is closed, and text another program holds there replaces our blocks
// when the clipboard is next opened, as CF_TEXT and CF_UNICODETEXT. The
// other formats stay inside the program.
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

// The desktop's clipboard, text only (UTF-8). getText answers the text that
// another program holds there (false when there is none, or it is ours).
struct DesktopClipboardOps {
  bool (*setText)(const std::string& utf8, void* context);
  bool (*getText)(std::string* utf8, void* context);
  void* context;
};
void SetDesktopClipboardOps(const DesktopClipboardOps* ops);
// UTF-16LE units up to the first 0 unit or size bytes, as UTF-8 (a lone
// surrogate becomes U+FFFD).
std::string Utf16LeToUtf8(const unsigned char* bytes, size_t size);
// The most we take from another program's block.
constexpr size_t kMaxForeignBlock = 16u << 20;
// A text block from another program: read up to its first NUL within
// size bytes; false (nothing read) when it is longer than kMaxForeignBlock.
bool TakeForeignText(const char* bytes, size_t size, std::string* out);

}  // namespace platform
