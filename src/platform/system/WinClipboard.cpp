// The in-process clipboard and the movable memory blocks it holds.
#include "platform/system/WinClipboard.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/gdi/WinText.h"

namespace {

// A handle is the address of one of these. The size travels with the bytes, which is how
// GlobalSize can answer for a block.
struct Block {
  std::vector<unsigned char> bytes;
};

// One mutex guards all the fields. A block stays in blocks from its creation until FreeLocked. It
// is in data as well once the clipboard owns it, so a block in blocks alone still belongs to
// whoever allocated it.
struct Clipboard {
  std::mutex mutex;
  std::set<Block*> blocks;  // live blocks, so that a stale handle is known
  std::map<UINT, Block*> data;
  bool open = false;
  DWORD openThread = 0;
  HWND openWindow = nullptr;
  HWND owner = nullptr;
  bool changed = false;  // emptied or written while open: offered to the desktop at the close
  std::optional<platform::DesktopClipboardOps> desktop;
};

// Allocated once and not deleted, so the state can still be used while static objects are
// destroyed at exit.
Clipboard& Board() {
  static auto* c = new Clipboard;
  return *c;
}

// Compares only the address and does not read through it, so a stale or null handle may be passed
// in. The caller holds the mutex.
Block* Live(Clipboard& c, HGLOBAL handle) {
  auto* b = static_cast<Block*>(handle);
  return c.blocks.count(b) ? b : nullptr;
}

// Does nothing when the block has already left the set. An entry in data that points at the block
// is left in place, so the caller must clear or overwrite it under the same lock.
void FreeLocked(Clipboard& c, Block* b) {
  if (c.blocks.erase(b)) delete b;
}

// The opening belongs to a thread, not to a window: another thread that passes the same HWND is
// still refused.
bool OpenedByCaller(const Clipboard& c) { return c.open && c.openThread == GetCurrentThreadId(); }

}  // namespace

HGLOBAL GlobalAlloc(UINT, size_t bytes) {
  Clipboard& c = Board();
  auto* b = new Block;
  // The flags are not looked at: the bytes are zeroed for each request, and MakeDropFiles relies
  // on that for its terminators.
  b->bytes.assign(bytes, 0);
  std::lock_guard<std::mutex> lock(c.mutex);
  c.blocks.insert(b);
  return b;
}

// The pointer leads into the block's vector, which is not resized after creation, so it holds
// until the block is freed. A block of zero bytes answers null, just as a dead handle does.
LPVOID GlobalLock(HGLOBAL handle) {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> lock(c.mutex);
  Block* b = Live(c, handle);
  if (!b) return nullptr;
  return b->bytes.empty() ? nullptr : b->bytes.data();
}

// There is no lock count to lower, so nothing is left locked, and that is what FALSE says.
BOOL GlobalUnlock(HGLOBAL) { return FALSE; }

size_t GlobalSize(HGLOBAL handle) {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> lock(c.mutex);
  Block* b = Live(c, handle);
  return b ? b->bytes.size() : 0;
}

// Null means freed. Getting the handle back means that it was not freed and that whoever allocated
// the block still has to deal with it.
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

namespace {

// Copies the bytes into a new live block. The caller holds the mutex and must store the block in
// data, or nobody will own it.
Block* NewBlockLocked(Clipboard& c, const void* bytes, size_t size) {
  auto* b = new Block;
  b->bytes.assign(static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + size);
  c.blocks.insert(b);
  return b;
}

// Decodes one character per round and writes it as little-endian units, without a terminator. The
// bytes F0 9F 98 80 give U+1F600; less 0x10000 that is 0xF600, whose upper ten bits make D83D and
// lower ten DE00, so 3D D8 00 DE is appended.
void AppendUtf16(std::string* out, const std::string& utf8) {
  size_t pos = 0;
  while (pos < utf8.size()) {
    unsigned char b = static_cast<unsigned char>(utf8[pos]);
    char32_t c = 0xFFFD;
    // The length comes from the lead byte's top bits; a continuation byte or another invalid lead
    // gives 0.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // Only one byte is skipped here, so decoding picks up again at the next byte. A text that ends
    // in E2 82 gives U+FFFD twice, once for each byte.
    if (n == 0 || pos + n > utf8.size()) {
      ++pos;
    } else {
      c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
      for (size_t i = 1; i < n; ++i) c = (c << 6) | (static_cast<unsigned char>(utf8[pos + i]) & 0x3F);
      pos += n;
    }
    auto put = [&](char16_t u) {
      out->push_back(static_cast<char>(u & 0xFF));
      out->push_back(static_cast<char>(u >> 8));
    };
    if (c >= 0x10000) {
      put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      put(static_cast<char16_t>(c));
    }
  }
}

}  // namespace

namespace platform {

std::string Utf16LeToUtf8(const unsigned char* bytes, size_t size) {
  std::string out;
  // Needs two whole bytes, so an odd last byte is ignored.
  for (size_t i = 0; i + 1 < size; i += 2) {
    char32_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (c == 0) break;
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < size) {
      char32_t low = static_cast<char16_t>(bytes[i + 2] | (bytes[i + 3] << 8));
      if (low >= 0xDC00 && low < 0xE000) {
        // Reverses the split in AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        // The low unit is consumed here, on top of the loop's own step.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
    out += EncodeUtf8(c);
  }
  return out;
}

}  // namespace platform

namespace {

// Our text for the desktop: CF_TEXT, else CF_UNICODETEXT, read within its
// block.
bool OurTextLocked(Clipboard& c, std::string* text) {
  if (auto it = c.data.find(CF_TEXT); it != c.data.end()) {
    const auto& bytes = it->second->bytes;
    const void* nul = std::memchr(bytes.data(), 0, bytes.size());
    text->assign(reinterpret_cast<const char*>(bytes.data()),
                 nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - bytes.data()) : bytes.size());
    return true;
  }
  if (auto it = c.data.find(CF_UNICODETEXT); it != c.data.end()) {
    *text = platform::Utf16LeToUtf8(it->second->bytes.data(), it->second->bytes.size());
    return true;
  }
  return false;
}

// Another program's text replaces what we hold.
void TakeDesktopTextLocked(Clipboard& c, const std::string& text) {
  // Blocks of every format go, not only the text, because the desktop's contents have replaced
  // them all. The changed flag is left alone, so this text is not offered back at the close.
  for (auto& [format, b] : c.data) FreeLocked(c, b);
  c.data.clear();
  c.owner = nullptr;
  c.data[CF_TEXT] = NewBlockLocked(c, text.c_str(), text.size() + 1);
  std::string wide;
  AppendUtf16(&wide, text);
  wide.append(2, '\0');
  c.data[CF_UNICODETEXT] = NewBlockLocked(c, wide.data(), wide.size());
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  Clipboard& c = Board();
  std::optional<platform::DesktopClipboardOps> desktop;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    // The thread that has it open may open it again; other threads get FALSE at once and do not
    // wait.
    if (c.open && !OpenedByCaller(c)) return FALSE;
    c.open = true;
    c.changed = false;
    c.openThread = GetCurrentThreadId();
    c.openWindow = owner;
    desktop = c.desktop;
  }
  // Asked without the lock: the desktop may take its time to answer.
  std::string text;
  // The clipboard is already marked as open, so other threads cannot change its data while the
  // lock is released.
  if (desktop && desktop->getText && desktop->getText(&text, desktop->context)) {
    std::lock_guard<std::mutex> lock(c.mutex);
    std::string ours;
    // When the desktop holds the same text as we do, our blocks stay, and with them the owner and
    // the formats that are not text.
    if (!OurTextLocked(c, &ours) || ours != text) TakeDesktopTextLocked(c, text);
  }
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& c = Board();
  std::optional<platform::DesktopClipboardOps> desktop;
  std::string text;
  bool offer = false;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!OpenedByCaller(c)) return FALSE;
    c.open = false;
    c.openWindow = nullptr;
    desktop = c.desktop;
    // The text is copied under the lock, so that setText can run after it is released. A clipboard
    // that was emptied and given no text offers nothing.
    offer = c.changed && OurTextLocked(c, &text);
    c.changed = false;
  }
  if (offer && desktop && desktop->setText) desktop->setText(text, desktop->context);
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!OpenedByCaller(c)) return FALSE;
  for (auto& [format, b] : c.data) FreeLocked(c, b);
  c.data.clear();
  // Ownership comes from emptying: opening alone leaves the previous owner in place.
  c.owner = c.openWindow;
  c.changed = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!OpenedByCaller(c)) return nullptr;
  Block* b = Live(c, data);
  if (!b) return nullptr;
  auto it = c.data.find(format);
  // Storing the same handle again must not free it, since it is about to be kept.
  if (it != c.data.end() && it->second != b) FreeLocked(c, it->second);
  c.data[format] = b;
  c.changed = true;
  return data;
}

namespace {

// CF_TEXT and CF_UNICODETEXT stand in for each other: the one asked for is
// made from the other when only that is there.
bool CanMakeLocked(const Clipboard& c, UINT format) {
  return (format == CF_TEXT && c.data.count(CF_UNICODETEXT)) || (format == CF_UNICODETEXT && c.data.count(CF_TEXT));
}

// The new block is stored under its format, so the clipboard owns it and a second request gets the
// same handle. The changed flag stays as it was, because the text is the same.
Block* MakeLocked(Clipboard& c, UINT format) {
  std::string text;
  if (!CanMakeLocked(c, format) || !OurTextLocked(c, &text)) return nullptr;
  std::string bytes;
  if (format == CF_TEXT) {
    bytes = text + '\0';
  } else {
    AppendUtf16(&bytes, text);
    bytes.append(2, '\0');
  }
  Block* b = NewBlockLocked(c, bytes.data(), bytes.size());
  c.data[format] = b;
  return b;
}

}  // namespace

// The handle still belongs to the clipboard, and GlobalFree refuses it. It goes stale when the
// clipboard is emptied, when that format is replaced, or when desktop text comes in.
HANDLE GetClipboardData(UINT format) {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!OpenedByCaller(c)) return nullptr;
  auto it = c.data.find(format);
  return it != c.data.end() ? it->second : MakeLocked(c, format);
}

// Works without opening the clipboard, and reports a text format that could be made without making
// it.
BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.data.count(format) || CanMakeLocked(c, format) ? TRUE : FALSE;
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

void SetDesktopClipboardOps(const DesktopClipboardOps* ops) {
  Clipboard& c = Board();
  // OpenClipboard and CloseClipboard call through their own copy of the ops, so a call already
  // under way may still use the old context after this returns.
  std::lock_guard<std::mutex> lock(c.mutex);
  if (ops) c.desktop = *ops;
  else c.desktop.reset();
}

bool TakeForeignText(const char* bytes, size_t size, std::string* out) {
  if (!bytes) return false;
  // Look for the end no further than the limit allows.
  size_t scan = std::min(size, kMaxForeignBlock + 1);
  const void* nul = std::memchr(bytes, 0, scan);
  size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) : scan;
  // Scanning one byte past the limit tells a text of exactly kMaxForeignBlock bytes, which is
  // accepted, from a longer one, where n comes out as the limit plus 1.
  if (n > kMaxForeignBlock) return false;
  out->assign(bytes, n);
  return true;
}

bool SetClipboardText(HWND owner, const std::string& text) {
  if (!OpenClipboard(owner)) return false;
  // Must come before the new block is stored: it makes owner the clipboard's owner and drops the
  // other formats, which would not match the new text.
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GHND, text.size() + 1);
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  bool ok = SetClipboardData(CF_TEXT, block) != nullptr;
  // Only a block that the clipboard did not take is still ours to free.
  if (!ok) GlobalFree(block);
  CloseClipboard();
  return ok;
}

}  // namespace platform
