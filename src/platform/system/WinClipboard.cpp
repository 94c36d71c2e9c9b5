// The in-process clipboard and the movable memory blocks it holds.
#include "platform/system/WinClipboard.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

struct Block {
  std::vector<unsigned char> bytes;
};

struct Clipboard {
  std::mutex mutex;
  std::set<Block*> blocks;  // live blocks, so that a stale handle is known
  std::map<UINT, Block*> data;
  bool open = false;
  DWORD openThread = 0;
  HWND openWindow = nullptr;
  HWND owner = nullptr;
};

Clipboard& Board() {
  static auto* c = new Clipboard;
  return *c;
}

Block* Live(Clipboard& c, HGLOBAL handle) {
  auto* b = static_cast<Block*>(handle);
  return c.blocks.count(b) ? b : nullptr;
}

void FreeLocked(Clipboard& c, Block* b) {
  if (c.blocks.erase(b)) delete b;
}

bool OpenedByCaller(const Clipboard& c) { return c.open && c.openThread == GetCurrentThreadId(); }

}  // namespace

HGLOBAL GlobalAlloc(UINT, size_t bytes) {
  Clipboard& c = Board();
  auto* b = new Block;
  b->bytes.assign(bytes, 0);
  std::lock_guard<std::mutex> lock(c.mutex);
  c.blocks.insert(b);
  return b;
}

LPVOID GlobalLock(HGLOBAL handle) {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> lock(c.mutex);
  Block* b = Live(c, handle);
  if (!b) return nullptr;
  return b->bytes.empty() ? nullptr : b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL) { return FALSE; }

size_t GlobalSize(HGLOBAL handle) {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> lock(c.mutex);
  Block* b = Live(c, handle);
  return b ? b->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> lock(c.mutex);
  Block* b = Live(c, handle);
  if (!b) return handle;
  for (const auto& [format, held] : c.data) {
    if (held == b) return handle;  // the clipboard owns it
  }
  FreeLocked(c, b);
  return nullptr;
}

BOOL OpenClipboard(HWND owner) {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (c.open && !OpenedByCaller(c)) return FALSE;
  c.open = true;
  c.openThread = GetCurrentThreadId();
  c.openWindow = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!OpenedByCaller(c)) return FALSE;
  c.open = false;
  c.openWindow = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!OpenedByCaller(c)) return FALSE;
  for (auto& [format, b] : c.data) FreeLocked(c, b);
  c.data.clear();
  c.owner = c.openWindow;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!OpenedByCaller(c)) return nullptr;
  Block* b = Live(c, data);
  if (!b) return nullptr;
  auto it = c.data.find(format);
  if (it != c.data.end() && it->second != b) FreeLocked(c, it->second);
  c.data[format] = b;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!OpenedByCaller(c)) return nullptr;
  auto it = c.data.find(format);
  return it == c.data.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.data.count(format) ? TRUE : FALSE;
}

HWND GetClipboardOwner() {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.owner;
}

namespace platform {

bool ClipboardText(HWND owner, std::string* text) {
  if (!OpenClipboard(owner)) return false;
  HANDLE data = GetClipboardData(CF_TEXT);
  size_t size = GlobalSize(data);
  const char* bytes = data && size ? static_cast<const char*>(GlobalLock(data)) : nullptr;
  bool ok = bytes != nullptr;
  if (ok) {
    // Only up to the block's end: a block without a terminator is cut there.
    const void* nul = std::memchr(bytes, '\0', size);
    text->assign(bytes, nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) : size);
    GlobalUnlock(data);
  }
  CloseClipboard();
  return ok;
}

bool SetClipboardText(HWND owner, const std::string& text) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GHND, text.size() + 1);
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  bool ok = SetClipboardData(CF_TEXT, block) != nullptr;
  if (!ok) GlobalFree(block);
  CloseClipboard();
  return ok;
}

}  // namespace platform
