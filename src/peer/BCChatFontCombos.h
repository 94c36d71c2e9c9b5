#pragma once
// The toolbar's font combo (faces, each face that comes in two scripts
// listed once per script) and font size combo (1 to 999 points, the last
// valid size kept).
#include <string>
#include <vector>

#include "ui/BCTabComboBox.h"

constexpr int CHAT_FACE_TEXT_LIMIT = 32;
constexpr int CHAT_SIZE_TEXT_LIMIT = 4;
constexpr int CHAT_SMALLEST_SIZE = 1;
constexpr int CHAT_LARGEST_SIZE = 999;
constexpr BYTE CHAT_DEFAULT_CHARSET = 1;
constexpr BYTE CHAT_MAC_CHARSET = 77;

struct BCChatFontEntry {
  std::string face;
  std::string script;
  BYTE charset = CHAT_DEFAULT_CHARSET;
  BYTE pitch = 0;
  WORD type = 0;
};

class BCChatFontCombo : public BCTabComboBox {
 public:
  // The system's faces.
  void Fill();
  // These faces (the enumeration's answers): Mac faces are left out, and a
  // face given more than once is shown as "face (script)".
  void Fill(const std::vector<BCChatFontEntry>& faces);
  // The entry of that face and character set (any set for the default one).
  void SelectFont(const char* face, BYTE charset);
  // The chosen entry, or null when the text names none exactly.
  const BCChatFontEntry* Chosen() const;
  std::string Text() const;
  static std::string EntryText(const BCChatFontEntry& e, const std::vector<BCChatFontEntry>& all);

 private:
  std::vector<BCChatFontEntry> m_entries;
};

class BCChatSizeCombo : public BCTabComboBox {
 public:
  void Fill(const int* sizes, int count);
  void SetSize(int points);
  // The size the text names, the remembered one for an empty text, -1 for
  // one that is no size of 1 to 999.
  int GetSize() const;
  int Remembered() const { return m_size; }
  // The text as a size, or the remembered size put back.
  int TakeSize();

 private:
  int m_size = 12;
};
