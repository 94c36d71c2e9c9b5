/*
 * Turns a line of UTF-8 text into positioned glyphs. Shape decodes the bytes, gives each character
 * a direction level, a face and a script, groups equal neighbours into runs, puts the runs in
 * display order and has HarfBuzz shape each one while a single pen moves from left to right.
 * Clusters are byte offsets into the text, which ties glyphs and advances back to characters.
 * Finished lines are kept by face and text and shared as const. That store and the shaping buffer
 * are static and take no lock here, so callers must hold the engine's mutex.
 */
#include "platform/gdi/TextShaper.h"

#include <fribidi/fribidi.h>
#include <hb.h>

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>

#include "platform/gdi/WinText.h"

namespace platform::gdi {

namespace {

struct Character {
  char32_t cp;
  unsigned byte;  // offset of its first byte
  FontFace* face;
  hb_script_t script;
  FriBidiLevel level;
};

struct Run {
  size_t first, end;  // characters [first, end)
  FriBidiLevel level;
};

std::vector<Character> Decode(const char* text, size_t length) {
  std::vector<Character> out;
  out.reserve(length);
  size_t pos = 0;
  while (pos < length) {
    unsigned at = static_cast<unsigned>(pos);
    char32_t cp = NextCodePoint(text, length, &pos);
    out.push_back(Character{cp, at, nullptr, HB_SCRIPT_COMMON, 0});
  }
  return out;
}

// The right-to-left scripts begin at 0x0590, so text below that keeps level 0 and skips the
// bidirectional pass.
bool MayNeedBidi(const std::vector<Character>& chars) {
  for (const Character& c : chars)
    if (c.cp >= 0x0590) return true;
  return false;
}

void SetLevels(std::vector<Character>& chars) {
  if (!MayNeedBidi(chars)) return;
  std::vector<FriBidiChar> cps(chars.size());
  for (size_t i = 0; i < chars.size(); ++i) cps[i] = chars[i].cp;
  auto n = static_cast<FriBidiStrIndex>(cps.size());
  std::vector<FriBidiCharType> types(cps.size());
  std::vector<FriBidiBracketType> brackets(cps.size());
  std::vector<FriBidiLevel> levels(cps.size());
  fribidi_get_bidi_types(cps.data(), n, types.data());
  fribidi_get_bracket_types(cps.data(), n, types.data(), brackets.data());
  // Neutral on entry, so that FriBidi takes the paragraph's direction from its first strong
  // character.
  FriBidiParType direction = FRIBIDI_PAR_ON;
  // On failure the levels stay 0 and the text is shown left to right.
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data())) return;
  for (size_t i = 0; i < chars.size(); ++i) chars[i].level = levels[i];
}

bool Continues(hb_script_t s) { return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN; }

// Faces per character (a mark stays with the face of its base where that
// face has it) and scripts (common characters take their neighbours').
void SetFacesAndScripts(FontFace& primary, std::vector<Character>& chars) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  for (size_t i = 0; i < chars.size(); ++i) {
    Character& c = chars[i];
    hb_unicode_general_category_t category = hb_unicode_general_category(unicode, c.cp);
    bool mark = category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
                category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
                category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK || c.cp == 0x200D;
    // A mark has to share its base's face, or the two would land in different runs and could not
    // be combined. The joiner 0x200D counts as a mark for the same reason. The previous character
    // already has its face, since the loop goes in order.
    c.face = (mark && i > 0 && chars[i - 1].face->Has(c.cp)) ? chars[i - 1].face : &primary.FaceFor(c.cp);
    c.script = hb_unicode_script(unicode, c.cp);
  }
  hb_script_t last = HB_SCRIPT_COMMON;
  for (Character& c : chars) {
    // This pass leaves just the opening characters unset: in "(abc" the bracket has nothing before
    // it and gets its script from the backward pass. Text without any script of its own, such as
    // digits, stays common.
    if (Continues(c.script)) c.script = last;
    else last = c.script;
  }
  for (size_t i = chars.size(); i-- > 0;) {  // a line's opening common characters take the first script
    if (Continues(chars[i].script)) chars[i].script = last;
    else last = chars[i].script;
  }
}

std::vector<Run> SplitRuns(const std::vector<Character>& chars) {
  std::vector<Run> runs;
  for (size_t i = 0; i < chars.size(); ++i) {
    const Character& c = chars[i];
    if (!runs.empty()) {
      const Character& prev = chars[i - 1];
      if (prev.level == c.level && prev.face == c.face && prev.script == c.script) {
        runs.back().end = i + 1;
        continue;
      }
    }
    runs.push_back(Run{i, i + 1, c.level});
  }
  return runs;
}

// Display order of the runs: from the highest level down to the lowest odd
// one, every sequence of runs at that level or above is reversed.
void OrderRuns(std::vector<Run>& runs) {
  if (runs.empty()) return;
  // With no odd level lowOdd stays at the maximum, so the loop below does not run and the order is
  // kept.
  int high = 0, lowOdd = std::numeric_limits<int>::max();
  for (const Run& r : runs) {
    high = std::max<int>(high, r.level);
    if (r.level & 1) lowOdd = std::min<int>(lowOdd, r.level);
  }
  for (int level = high; level >= lowOdd && level > 0; --level)
    for (size_t i = 0; i < runs.size();) {
      if (runs[i].level < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < runs.size() && runs[j].level >= level) ++j;
      // Runs A B C D E at levels 0 1 2 1 0: level 2 reverses C alone, level 1 turns B C D into D C
      // B, and the result is A D C B E.
      std::reverse(runs.begin() + static_cast<long>(i), runs.begin() + static_cast<long>(j));
      i = j;
    }
}

void ShapeRun(const std::vector<Character>& chars, const Run& run, hb_buffer_t* buffer, ShapedLine& line, int& pen) {
  FontFace& face = *chars[run.first].face;
  hb_buffer_clear_contents(buffer);
  // The byte offset goes in as the cluster, and HarfBuzz carries it through to the glyphs made
  // from the character.
  for (size_t i = run.first; i < run.end; ++i) hb_buffer_add(buffer, chars[i].cp, chars[i].byte);
  hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
  hb_buffer_set_direction(buffer, (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer, chars[run.first].script);
  hb_buffer_set_language(buffer, hb_language_get_default());
  if (face.shaper) hb_shape(face.shaper, buffer, nullptr, 0);
  unsigned count = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
  // HarfBuzz returns right-to-left glyphs in display order too, so the pen moves rightward in both
  // directions.
  for (unsigned g = 0; g < count; ++g) {
    // Without a face the code points stand as glyph 0, each without width.
    int advance = face.shaper ? (pos[g].x_advance + 32) >> 6 : 0;
    // Positions come in 64ths of a pixel and are rounded to the nearest: 400 gives (400 + 32) >> 6
    // = 6.
    int dx = face.shaper ? (pos[g].x_offset + 32) >> 6 : 0;
    int dy = face.shaper ? (pos[g].y_offset + 32) >> 6 : 0;
    unsigned index = face.shaper ? info[g].codepoint : 0;
    // The glyph and face pointers live on in the kept line, so both must stay at their addresses.
    line.glyphs.push_back(
        PlacedGlyph{&face.GlyphAt(index), pen + dx, dy, info[g].cluster, index, advance, (run.level & 1) != 0, &face});
    // Several glyphs of one cluster add up at its first byte; the later characters of a ligature
    // keep 0.
    line.advances[info[g].cluster] += advance;
    pen += advance;
  }
}

struct Key {
  const FontFace* face;
  std::string text;
  bool operator==(const Key& o) const { return face == o.face && text == o.text; }
};

struct KeyHash {
  size_t operator()(const Key& k) const {
    return std::hash<std::string>()(k.text) ^ (std::hash<const void*>()(k.face) << 1);
  }
};

constexpr size_t kKeptLines = 8192;

std::unordered_map<Key, std::shared_ptr<const ShapedLine>, KeyHash>& Kept() {
  // Allocated once and not destroyed, so it stays usable while the process exits.
  static auto* kept = new std::unordered_map<Key, std::shared_ptr<const ShapedLine>, KeyHash>;
  return *kept;
}

}  // namespace

std::shared_ptr<const ShapedLine> Shape(FontFace& primary, const char* text, size_t length) {
  Key key{&primary, std::string(text ? text : "", text ? length : 0)};
  auto& kept = Kept();
  if (auto it = kept.find(key); it != kept.end()) return it->second;
  auto line = std::make_shared<ShapedLine>();
  line->advances.assign(key.text.size(), 0);
  std::vector<Character> chars = Decode(key.text.data(), key.text.size());
  SetLevels(chars);
  SetFacesAndScripts(primary, chars);
  std::vector<Run> runs = SplitRuns(chars);
  OrderRuns(runs);
  static hb_buffer_t* buffer = hb_buffer_create();
  int pen = 0;
  for (const Run& run : runs) ShapeRun(chars, run, buffer, *line, pen);
  line->width = pen;
  // At the limit the whole store is emptied. Lines that callers still hold survive through their
  // shared pointers.
  if (kept.size() >= kKeptLines) kept.clear();
  kept.emplace(std::move(key), line);
  return line;
}

}  // namespace platform::gdi
