#pragma once
// The text engine's faces: a LOGFONT resolves to one of the DejaVu faces at
// one pixel size (its primary face); a character that face lacks is drawn
// with a face fontconfig chooses for it at the same size (its fallback).
// Glyphs are rendered once per face and glyph index and kept. Everything
// here runs under the engine's lock (EngineMutex).
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/GdiObjects.h"

typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_font_t hb_font_t;

namespace platform::gdi {

struct Glyph {
  int advance = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> alpha;
};

class FontFace {
 public:
  FontFace() = default;
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;
  ~FontFace();

  std::string file;
  FT_Face face = nullptr;
  hb_font_t* shaper = nullptr;
  bool synthItalic = false;
  bool bold = false;
  const char* genericFamily = "sans-serif";  // what fallbacks are asked to look like
  int em = 11;
  int ascent = 0;
  int descent = 0;
  int aveWidth = 0;
  int maxWidth = 0;

  bool Has(char32_t cp) const;
  // The rendered glyph; node references stay valid as the cache grows.
  const Glyph& GlyphAt(unsigned index);
  // The face to draw cp with: this one when it has cp, else a fallback that
  // has it, else this one (which draws its missing-character box).
  FontFace& FaceFor(char32_t cp);

 private:
  std::unordered_map<unsigned, Glyph> glyphs_;
  std::unordered_map<char32_t, FontFace*> fallbackFor_;
  std::vector<FontFace*> fallbacks_;  // tried in the order they were found
};

std::mutex& EngineMutex();
// Starts fontconfig once a process (thread-safe, no lock needed); false
// when it cannot start.
bool FontconfigReady();
// Lock held: the first match, which builds what every later one uses.
void FirstFontconfigMatch();
// Makes sure fontconfig is given back at exit, by a handler registered now
// (so that handlers registered later, on this thread, run before it).
void EnsureFontconfigEnd();
// Face files opened and glyphs rendered so far in this process.
int FaceFilesOpened();
int GlyphsRendered();
// Lock held: the font's primary face, resolved once.
std::shared_ptr<FontFace> Resolve(Font& font);

}  // namespace platform::gdi
