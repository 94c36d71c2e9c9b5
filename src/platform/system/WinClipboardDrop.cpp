/*
 * Builds and reads file-list blocks and answers the drag-and-drop queries about them.
 * MakeDropFiles writes a header and the UTF-8 names into one block of movable memory. The query
 * functions parse the block again through Read on each call, so no state is kept between calls.
 * The block lives until DragFinish or another GlobalFree releases it.
 */
#include "platform/system/WinClipboardDrop.h"

#include <algorithm>
#include <cstring>

namespace {

struct Names {
  std::vector<std::string> list;
  POINT at{0, 0};
  bool nonClient = false;
};

// Reads the block: the header must be whole and the names start inside
// it; a name that runs to the block's end without its NUL is not a name.
bool Read(HGLOBAL block, Names* out) {
  // A dead handle has size 0 and is not locked at all.
  size_t size = GlobalSize(block);
  const auto* bytes = static_cast<const unsigned char*>(size ? GlobalLock(block) : nullptr);
  if (!bytes || size < sizeof(DROPFILES)) return false;
  DROPFILES head;
  // Copied out so that the header is not read in place through a cast pointer.
  std::memcpy(&head, bytes, sizeof head);
  out->at = head.pt;
  out->nonClient = head.fNC != FALSE;
  // An offset inside the header or past the end gives an empty list, yet the drop point still
  // counts as read.
  if (head.pFiles < sizeof(DROPFILES) || head.pFiles >= size) return true;
  size_t pos = head.pFiles;
  if (!head.fWide) {
    while (pos < size && bytes[pos]) {
      const void* end = std::memchr(bytes + pos, 0, size - pos);
      if (!end) break;
      size_t n = static_cast<size_t>(static_cast<const unsigned char*>(end) - (bytes + pos));
      out->list.emplace_back(reinterpret_cast<const char*>(bytes + pos), n);
      pos += n + 1;
    }
    return true;
  }
  // UTF-16 names: each must end with a 0 unit inside the block.
  while (pos + 1 < size && (bytes[pos] | bytes[pos + 1])) {
    // Stops at a 0 unit or where no whole unit is left; the check after the scan tells the two
    // apart.
    size_t end = pos;
    while (end + 1 < size && (bytes[end] | bytes[end + 1])) end += 2;
    if (end + 1 >= size) break;
    out->list.push_back(platform::Utf16LeToUtf8(bytes + pos, end - pos));
    pos = end + 2;
  }
  return true;
}

}  // namespace

UINT DragQueryFile(HDROP drop, UINT file, LPSTR buffer, UINT size) {
  Names names;
  if (!Read(reinterpret_cast<HGLOBAL>(drop), &names)) return 0;
  if (file == 0xFFFFFFFFu) return static_cast<UINT>(names.list.size());
  if (file >= names.list.size()) return 0;
  const std::string& name = names.list[file];
  if (!buffer) return static_cast<UINT>(name.size());
  if (size == 0) return 0;
  // One byte is kept for the terminator. With "aé" (61 C3 A9) and size 3, n starts at 2, name[2]
  // is a continuation byte, and n drops to 1, so "a" is copied.
  size_t n = std::min<size_t>(name.size(), size - 1);
  // Never cut inside a character.
  while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, name.data(), n);
  buffer[n] = '\0';
  return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, LPPOINT point) {
  Names names;
  if (!Read(reinterpret_cast<HGLOBAL>(drop), &names)) return FALSE;
  // The point is filled in even when the answer is FALSE because the drop was outside the client
  // area.
  if (point) *point = names.at;
  return names.nonClient ? FALSE : TRUE;
}

void DragFinish(HDROP drop) { GlobalFree(reinterpret_cast<HGLOBAL>(drop)); }

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  if (!IsWindow(hwnd)) return;
  LONG ex = GetWindowLong(hwnd, GWL_EXSTYLE);
  SetWindowLong(hwnd, GWL_EXSTYLE, accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~static_cast<LONG>(WS_EX_ACCEPTFILES)));
}

namespace platform {

HGLOBAL MakeDropFiles(const std::vector<std::string>& given, POINT at, bool nonClient) {
  // An empty name would end the list, one with a NUL would split.
  std::vector<std::string> files;
  for (const std::string& f : given)
    if (!f.empty() && f.find('\0') == std::string::npos) files.push_back(f);
  if (files.empty()) return nullptr;
  // The extra byte is the NUL that ends the list: "a" and "bc" need the header plus 1 + 2 + 3
  // bytes.
  size_t size = sizeof(DROPFILES) + 1;
  for (const std::string& f : files) size += f.size() + 1;
  HGLOBAL block = GlobalAlloc(GHND, size);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  DROPFILES head{sizeof(DROPFILES), at, nonClient ? TRUE : FALSE, FALSE};
  std::memcpy(bytes, &head, sizeof head);
  size_t pos = sizeof head;
  for (const std::string& f : files) {
    std::memcpy(bytes + pos, f.data(), f.size());
    // Steps over the terminator without writing it, since GlobalAlloc zeroed the block.
    pos += f.size() + 1;
  }
  GlobalUnlock(block);
  return block;
}

std::vector<std::string> DropFileNames(HGLOBAL block) {
  Names names;
  Read(block, &names);
  return names.list;
}

}  // namespace platform
