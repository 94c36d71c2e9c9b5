/*
 * Turns a LOGFONT into an open face at one pixel size and renders its glyphs as they are first
 * asked for. Resolve() picks a DejaVu file or that of an installed family, takes its design cell
 * from CellOf(), works out the em and gets the face from OpenFace(); FaceFor() then finds other
 * faces for characters this one lacks. The maps of files, names and faces last for the whole
 * process and have no lock of their own, so callers must run one at a time. FontFamilies() and
 * FontStyles() take EngineMutex() themselves and must not be called with it held.
 */
#include "platform/gdi/FontFaces.h"
#include "platform/gdi/WinText.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <tuple>
#include <utility>

namespace platform::gdi {

namespace {

std::atomic<int> g_faceFilesOpened{0};
std::atomic<int> g_glyphsRendered{0};

// Opens a face file; every opening is counted.
FT_Error NewFace(FT_Library lib, const char* file, int index, FT_Face* face) {
  g_faceFilesOpened.fetch_add(1, std::memory_order_relaxed);
  return FT_New_Face(lib, file, index, face);
}

FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

std::string FontDir() {
  const char* dir = std::getenv("ZEL_FONT_DIR");
  return dir && *dir ? dir : "/usr/share/fonts/truetype/dejavu";
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string Lower(const char* s) {
  std::string out;
  for (; *s; ++s) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*s))));
  return out;
}

enum class Family { Sans, Serif, Mono };

// A LOGFONT's face name, which may fill its array without a terminator.
std::string FaceNameOf(const LOGFONT& lf) { return std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE)); }

// The name decides first, by whole match; the pitch and family bits count only when the name is
// empty. An unknown name with FIXED_PITCH is therefore Sans.
Family FamilyOf(const LOGFONT& lf) {
  std::string name = Lower(FaceNameOf(lf).c_str());
  static const char* const kMono[] = {"courier", "courier new", "fixedsys", "terminal", "lucida console",
                                      "consolas", "monospace", "dejavu sans mono"};
  static const char* const kSerif[] = {"times", "times new roman", "ms serif", "serif", "georgia", "dejavu serif"};
  for (const char* m : kMono)
    if (name == m) return Family::Mono;
  for (const char* s : kSerif)
    if (name == s) return Family::Serif;
  if (!name.empty()) return Family::Sans;
  if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN) return Family::Mono;
  if ((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN) return Family::Serif;
  return Family::Sans;
}

// Names drawn with the DejaVu faces whether or not a family of that name is
// installed: the DejaVu families themselves and the generic and well-known
// names above.
bool IsMappedName(const char* face) {
  std::string name = Lower(face);
  // Names that FamilyOf() knows but this list lacks, such as Georgia or Consolas, are looked for
  // among the installed families first and get a DejaVu face when absent. The empty name is here
  // so that it is not searched for.
  static const char* const kMapped[] = {"", "ms sans serif", "ms shell dlg", "system", "sans-serif", "sans",
                                        "monospace", "serif", "courier", "courier new", "times", "times new roman"};
  for (const char* m : kMapped)
    if (name == m) return true;
  return name.rfind("dejavu", 0) == 0;
}

const char* GenericName(Family family) {
  return family == Family::Mono ? "monospace" : family == Family::Serif ? "serif" : "sans-serif";
}

// The file for a family and style; italic falls back to the upright face
// (slanted by us) when the italic file is not installed.
std::string FaceFile(Family family, bool bold, bool italic, bool* synthItalic) {
  const char* base = family == Family::Mono ? "DejaVuSansMono" : family == Family::Serif ? "DejaVuSerif" : "DejaVuSans";
  const char* slant = family == Family::Serif ? "Italic" : "Oblique";
  std::string dir = FontDir() + "/";
  *synthItalic = false;
  if (italic) {
    // A bold italic serif gives DejaVuSerif-BoldItalic.ttf, an italic sans DejaVuSans-Oblique.ttf.
    std::string f = dir + base + (bold ? std::string("-Bold") + slant : std::string("-") + slant) + ".ttf";
    if (Exists(f)) return f;
    *synthItalic = true;
  }
  // This path is not tested for existence; Resolve() learns from CellOf() whether it opens.
  return dir + base + (bold ? "-Bold" : "") + ".ttf";
}

// One face file at one size: the DejaVu faces and the fallbacks alike.
using FaceKey = std::tuple<std::string, int, int, bool>;  // file, index in the file, em, slanted by us

// The cache holds its faces for the life of the process, which is what lets FontFace keep plain
// pointers to its fallbacks.
std::map<FaceKey, std::shared_ptr<FontFace>>& FaceCache() {
  static auto* cache = new std::map<FaceKey, std::shared_ptr<FontFace>>;
  return *cache;
}

// Opens file at em pixels, or answers null when it cannot be read.
std::shared_ptr<FontFace> OpenFace(const std::string& file, int index, int em, bool synthItalic) {
  FaceKey key{file, index, em, synthItalic};
  auto& cache = FaceCache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  FT_Library lib = Library();
  FT_Face ft = nullptr;
  if (!lib || NewFace(lib, file.c_str(), index, &ft) != 0) return nullptr;
  auto f = std::make_shared<FontFace>();
  f->file = file;
  f->face = ft;
  f->em = em;
  f->synthItalic = synthItalic;
  if (FT_IS_SCALABLE(ft)) {
    FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(em));
  } else if (ft->num_fixed_sizes > 0) {
    // A face made of fixed bitmaps takes its first size, whatever em was asked for.
    FT_Select_Size(ft, 0);
  }
  if (synthItalic) {
    // FreeType's 16.16 fixed point: 0x366A is 13930 / 65536, about 0.21, so a stem 100 pixels tall
    // leans 21 to the right. The transform stays with the face, hence the slant in the cache key.
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
    FT_Set_Transform(ft, &shear, nullptr);
  }
  // FreeType's metrics are in 64ths of a pixel and are rounded up so that no row is lost: 656
  // (10.25 pixels) gives 719 >> 6 = 11. The descender is negative below the baseline, so its sign
  // is turned.
  f->ascent = static_cast<int>((ft->size->metrics.ascender + 63) >> 6);
  f->descent = static_cast<int>((-ft->size->metrics.descender + 63) >> 6);
  f->maxWidth = static_cast<int>((ft->size->metrics.max_advance + 63) >> 6);
  f->shaper = hb_ft_font_create_referenced(ft);
  // Hinted advances, as the glyphs are drawn.
  hb_ft_font_set_load_flags(f->shaper, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL);
  // Measured after the size and slant are set, because GlyphAt() keeps the rendered glyph for
  // good.
  f->aveWidth = f->GlyphAt(FT_Get_Char_Index(ft, 'x')).advance;
  cache.emplace(key, f);
  return f;
}

// The system's dialog faces (drawn from fixed sizes of pixels, and the
// menus' stock font) come no smaller than their smallest size, in points; a
// request below it gets that size, so they grow with the resolution.
int SmallestPoints(const LOGFONT& lf) {
  static const char* const kFixedSizes[] = {"ms sans serif", "ms shell dlg"};
  std::string name = Lower(FaceNameOf(lf).c_str());
  for (const char* f : kFixedSizes)
    if (name == f) return 8;
  return 0;
}

// What a font's size is worked out from: whether the file opens, and its
// design cell. Read once a file: every font made (each window's own) asks.
struct FileCell {
  bool opens = false;
  int ascender = 0, descender = 0, unitsPerEm = 0;
};

// A file that does not open is remembered too, and is not tried again. The reference stays good
// because a std::map does not move its entries.
const FileCell& CellOf(const std::string& file, int index) {
  static auto* known = new std::map<std::pair<std::string, int>, FileCell>;
  auto key = std::make_pair(file, index);
  if (auto it = known->find(key); it != known->end()) return it->second;
  FileCell cell;
  FT_Library lib = Library();
  FT_Face probe = nullptr;
  if (lib && NewFace(lib, file.c_str(), index, &probe) == 0) {
    cell = FileCell{true, probe->ascender, probe->descender, probe->units_per_EM};
    FT_Done_Face(probe);
  }
  return known->emplace(key, cell).first->second;
}

// A negative height is the em itself, zero gives 11, and a positive one is the whole cell, scaled
// by the design units. With 2048 units an em and a cell of 1900 + 500, height 16 gives (32768 +
// 1200) / 2400 = 14.
int EmOf(const LOGFONT& lf, const FileCell& probe) {
  int em = 11;
  if (lf.lfHeight < 0) {
    em = -lf.lfHeight;
  } else if (lf.lfHeight > 0 && probe.opens) {
    int cell = probe.ascender - probe.descender;
    em = cell > 0 ? static_cast<int>((static_cast<long long>(lf.lfHeight) * probe.unitsPerEm + cell / 2) / cell)
                  : lf.lfHeight;
  }
  // Rounded to the nearest pixel: 8 points are 804 / 72 = 11 at 96 dpi and 1188 / 72 = 16 at 144.
  // Other names give 0 and leave em alone.
  int smallest = (SmallestPoints(lf) * platform::DisplayDpi() + 36) / 72;
  return std::clamp(std::max(em, smallest), 1, 512);
}

struct FallbackFile {
  std::string file;
  int index = 0;
};

std::atomic<bool> g_fontconfigStarted{false};

}  // namespace

bool FontconfigReady() {
  static bool ready = [] {
    EnsureFontconfigEnd();
    if (FcInit() != FcTrue) return false;
    g_fontconfigStarted = true;
    return true;
  }();
  return ready;
}

namespace {

bool SameNameNoCase(const char* a, const char* b) { return Lower(a) == Lower(b); }

// The file of an installed family by its own name, in the nearest style it
// has; false when no installed family has that name.
bool AskFamilyFile(const char* family, bool bold, bool italic, FallbackFile* out);

// Fonts are made often; each name and style is asked of fontconfig once.
bool FindFamilyFile(const char* family, bool bold, bool italic, FallbackFile* out) {
  // Misses are kept as well, so a family installed while the program runs is not noticed once its
  // name was asked for. On a miss *out is left as it was.
  static auto* known = new std::map<std::tuple<std::string, bool, bool>, std::pair<bool, FallbackFile>>;
  auto key = std::make_tuple(Lower(family), bold, italic);
  auto it = known->find(key);
  if (it == known->end()) {
    FallbackFile file;
    bool found = AskFamilyFile(family, bold, italic, &file);
    it = known->emplace(key, std::make_pair(found, file)).first;
  }
  if (it->second.first) *out = it->second.second;
  return it->second.first;
}

bool AskFamilyFile(const char* family, bool bold, bool italic, FallbackFile* out) {
  if (!FontconfigReady() || !*family) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // fontconfig returns its closest substitute even for a family that is not installed, so the loop
  // below checks the match's names. A font may carry several, and one equal name is enough.
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  bool found = false;
  FcChar8* name = nullptr;
  FcChar8* file = nullptr;
  for (int i = 0; match && !found && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    found = SameNameNoCase(reinterpret_cast<const char*>(name), family);
  if (found && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    out->file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &out->index);
  } else {
    found = false;
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return found;
}

// Asks fontconfig for the best installed face that has cp and looks like
// the generic family; answers false when no face has it.
bool FindFallbackFile(const char* generic, bool bold, char32_t cp, FallbackFile* out) {
  if (!FontconfigReady()) return false;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, cp);
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // A sorted list and not the one best match, because the nearest font may lack cp; the loop takes
  // the first that has it.
  FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  bool found = false;
  for (int i = 0; set && i < set->nfont && !found; ++i) {
    FcCharSet* has = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, cp))
      continue;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    int index = 0;
    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
    out->file = reinterpret_cast<const char*>(file);
    out->index = index;
    found = true;
  }
  if (set) FcFontSetDestroy(set);
  FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

std::mutex& EngineMutex() {
  static std::mutex m;
  return m;
}

void EnsureFontconfigEnd() {
  // Gives back what the library keeps for its life, once, if it started.
  static std::once_flag registered;
  std::call_once(registered, [] {
    std::atexit([] {
      if (g_fontconfigStarted) FcFini();
    });
  });
}

// Runs one match and drops the answer. It calls AskFamilyFile() directly, so the match really runs
// and this file's maps are not touched.
void FirstFontconfigMatch() {
  if (!FontconfigReady()) return;
  FallbackFile ignored;
  AskFamilyFile("sans-serif", false, false, &ignored);
}

int FaceFilesOpened() { return g_faceFilesOpened.load(std::memory_order_relaxed); }
int GlyphsRendered() { return g_glyphsRendered.load(std::memory_order_relaxed); }

FontFace::~FontFace() {
  if (shaper) hb_font_destroy(shaper);  // releases the FreeType face with it
  else if (face) FT_Done_Face(face);
}

bool FontFace::Has(char32_t cp) const { return face && FT_Get_Char_Index(face, cp) != 0; }

// The index is the face's glyph number, not a character. A glyph that fails to load is cached as
// an empty one, so it is not tried again.
const Glyph& FontFace::GlyphAt(unsigned index) {
  if (auto it = glyphs_.find(index); it != glyphs_.end()) return it->second;
  Glyph g;
  g_glyphsRendered.fetch_add(1, std::memory_order_relaxed);
  if (face && FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& b = slot->bitmap;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    bool gray = b.pixel_mode == FT_PIXEL_MODE_GRAY, mono = b.pixel_mode == FT_PIXEL_MODE_MONO;
    if (gray || mono) {  // other kinds (colour pictures) draw nothing
      g.width = static_cast<int>(b.width);
      g.height = static_cast<int>(b.rows);
      g.alpha.resize(static_cast<size_t>(g.width) * g.height);
      for (int y = 0; y < g.height; ++y) {
        // Rows are found by pitch since FreeType may pad them; alpha is packed to the exact width.
        const unsigned char* row = b.buffer + y * b.pitch;
        std::uint8_t* out = g.alpha.data() + static_cast<size_t>(y) * g.width;
        // A mono row holds eight pixels a byte, the leftmost in the top bit: x = 10 reads byte 1
        // shifted down by 5. Set bits become 255, so both kinds end as coverage.
        for (int x = 0; x < g.width; ++x) out[x] = gray ? row[x] : ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
      }
    }
  }
  return glyphs_.emplace(index, std::move(g)).first->second;
}

// ASCII stays in this face even where it has no glyph. For the rest, fallbacks already open are
// tried before fontconfig is asked, which saves the search and keeps a script's characters in one
// face where it can.
FontFace& FontFace::FaceFor(char32_t cp) {
  if (cp < 0x80 || Has(cp)) return *this;
  if (auto it = fallbackFor_.find(cp); it != fallbackFor_.end()) return *it->second;
  FontFace* chosen = nullptr;
  for (FontFace* f : fallbacks_)
    if (f->Has(cp)) {
      chosen = f;
      break;
    }
  FallbackFile found;
  if (!chosen && FindFallbackFile(genericFamily, bold, cp, &found)) {
    // The opened file is asked for cp again, since its own character map decides what can be
    // drawn. It is slanted by us just where this face is.
    if (auto f = OpenFace(found.file, found.index, em, synthItalic); f && f->Has(cp)) {
      chosen = f.get();
      fallbacks_.push_back(chosen);
    }
  }
  // With no face found the character is tied to this one, so the search is not repeated for it.
  if (!chosen) chosen = this;
  fallbackFor_.emplace(cp, chosen);
  return *chosen;
}

std::shared_ptr<FontFace> Resolve(Font& font) {
  // A face whose smallest size follows the resolution is resolved again
  // when the resolution changes.
  if (font.face && font.faceDpi == platform::DisplayDpi()) return font.face;
  font.faceDpi = platform::DisplayDpi();
  const LOGFONT& lf = font.log;
  bool synthItalic = false;
  Family family = FamilyOf(lf);
  bool bold = lf.lfWeight >= FW_SEMIBOLD;
  std::string file = FaceFile(family, bold, lf.lfItalic != 0, &synthItalic);
  int index = 0;
  std::string name = FaceNameOf(lf);
  // An installed family overrides the DejaVu file. It comes in its nearest style and is not
  // slanted by us, even when that style is upright.
  if (FallbackFile named; !IsMappedName(name.c_str()) && FindFamilyFile(name.c_str(), bold, lf.lfItalic != 0, &named)) {
    file = named.file;
    index = named.index;
    synthItalic = false;
  }
  const FileCell& probe = CellOf(file, index);
  // The font gets a face with no file open behind it, so callers receive no null pointer; it stays
  // on the font until the resolution changes.
  if (!probe.opens) {
    auto empty = std::make_shared<FontFace>();
    empty->file = file;
    font.face = empty;
    return empty;
  }
  int em = EmOf(lf, probe);
  auto f = OpenFace(file, index, em, synthItalic);
  if (!f) {
    f = std::make_shared<FontFace>();
    f->file = file;
  }
  // FaceFor() reads these two to ask for a fallback in a like weight and family.
  f->bold = bold;
  f->genericFamily = GenericName(family);
  font.face = f;
  return f;
}

}  // namespace platform::gdi

namespace platform {

std::vector<std::string> FontFamilies() {
  std::lock_guard<std::mutex> lock(gdi::EngineMutex());
  std::vector<std::string> out;
  if (!gdi::FontconfigReady()) return out;
  // An empty pattern matches every installed font; the object set limits what is returned to
  // family names.
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, fields);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
      out.emplace_back(reinterpret_cast<const char*>(name));
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(fields);
  FcPatternDestroy(pattern);
  // A family is listed once for each of its faces; sorting brings the copies together, as
  // std::unique() needs.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<std::string> FontStyles(const std::string& family) {
  std::lock_guard<std::mutex> lock(gdi::EngineMutex());
  std::vector<std::string> out;
  if (!gdi::FontconfigReady()) return out;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* fields = FcObjectSetBuild(FC_STYLE, nullptr);
  // FcFontList() matches without substitution, so an unknown family gives an empty list.
  FcFontSet* set = FcFontList(nullptr, pattern, fields);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* style = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_STYLE, 0, &style) == FcResultMatch)
      out.emplace_back(reinterpret_cast<const char*>(style));
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(fields);
  FcPatternDestroy(pattern);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace platform
