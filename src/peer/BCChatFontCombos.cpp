/*
 * Fills the font and size lists and turns their texts back into entries or point sizes. Each font
 * row keeps an index into m_entries as its item data, so entries may be appended but not removed
 * or reordered while rows refer to them. The size combo falls back on its remembered size when the
 * text is empty or unusable.
 */
#include "peer/BCChatFontCombos.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "platform/gdi/WinText.h"

void BCChatFontCombo::Fill() {
  std::vector<BCChatFontEntry> faces;
  for (const std::string& family : platform::FontFamilies()) faces.push_back({family, "", CHAT_DEFAULT_CHARSET, 0, 0});
  Fill(faces);
}

// The count ignores case and includes the entry itself. Two "Arial" entries with scripts "Greek"
// and "Baltic" read "Arial (Greek)" and "Arial (Baltic)"; a single one stays "Arial".
std::string BCChatFontCombo::EntryText(const BCChatFontEntry& e, const std::vector<BCChatFontEntry>& all) {
  int same = static_cast<int>(std::count_if(all.begin(), all.end(), [&](const BCChatFontEntry& o) {
    return strcasecmp(o.face.c_str(), e.face.c_str()) == 0;
  }));
  return same > 1 && !e.script.empty() ? e.face + " (" + e.script + ")" : e.face;
}

void BCChatFontCombo::Fill(const std::vector<BCChatFontEntry>& faces) {
  LimitText(CHAT_FACE_TEXT_LIMIT);
  ResetContent();
  m_entries.clear();
  for (const BCChatFontEntry& e : faces)
    if (e.charset != CHAT_MAC_CHARSET && !e.face.empty() && e.face[0] != '@') m_entries.push_back(e);
  // Texts are made after the filter, so a face that was left out cannot force a script onto the
  // one that remains.
  for (size_t i = 0; i < m_entries.size(); ++i) {
    int row = AddString(EntryText(m_entries[i], m_entries).c_str());
    if (row >= 0) SetItemData(row, static_cast<DWORD_PTR>(i));
  }
}

void BCChatFontCombo::SelectFont(const char* face, BYTE charset) {
  if (!face) return;
  for (int row = 0; row < GetCount(); ++row) {
    const BCChatFontEntry& e = m_entries[static_cast<size_t>(GetItemData(row))];
    if (e.face != face || (charset != CHAT_DEFAULT_CHARSET && e.charset != charset)) continue;
    if (GetCurSel() != row) SetCurSel(row);
    return;
  }
  // A face the system does not list is still the one in use: it is shown.
  m_entries.push_back({face, "", charset, 0, 0});
  int row = AddString(face);
  if (row < 0) return;
  SetItemData(row, static_cast<DWORD_PTR>(m_entries.size() - 1));
  SetCurSel(row);
}

std::string BCChatFontCombo::Text() const {
  char text[CHAT_FACE_TEXT_LIMIT * 2 + 16] = {};
  GetText(text, sizeof text);
  return text;
}

const BCChatFontEntry* BCChatFontCombo::Chosen() const {
  std::string text = Text();
  for (int row = 0; row < GetCount(); ++row) {
    const BCChatFontEntry& e = m_entries[static_cast<size_t>(GetItemData(row))];
    if (EntryText(e, m_entries) == text) return &e;
  }
  return nullptr;
}

void BCChatSizeCombo::Fill(const int* sizes, int count) {
  LimitText(CHAT_SIZE_TEXT_LIMIT);
  ResetContent();
  for (int i = 0; i < count; ++i) AddString(std::to_string(sizes[i]).c_str());
}

void BCChatSizeCombo::SetSize(int points) {
  m_size = points;
  SetText(std::to_string(points).c_str(), 1);
}

int BCChatSizeCombo::GetSize() const {
  char text[16] = {};
  GetText(text, sizeof text);
  if (!*text) return m_size;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  // A non-zero *end means characters after the number: "12a" gives -1, as do "0" and "1000".
  if (*end || value < CHAT_SMALLEST_SIZE || value > CHAT_LARGEST_SIZE) return -1;
  return static_cast<int>(value);
}

int BCChatSizeCombo::TakeSize() {
  int size = GetSize();
  // Covers the -1 of an unusable text; SetSize then writes the kept size back into the box.
  if (size <= 0) size = m_size;
  SetSize(size);
  return size;
}
