#pragma once
// One line of UTF-8 laid out for drawing: the characters put in their
// bidirectional display order (the paragraph's direction taken from its
// first strong character), each drawn with the face that has it, and each
// run of one direction, face and script shaped (joining, marks, kerning,
// mirrored brackets). Runs under the engine's lock.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/gdi/FontFaces.h"

namespace platform::gdi {

struct PlacedGlyph {
  const Glyph* glyph;
  int x;  // pen position from the start of the line, left to right on screen
  int y;  // raised by this many pixels
  unsigned cluster;  // byte offset of the character it draws (of the first, for a cluster)
  unsigned index;    // the glyph's number in its face
  int advance;
  bool rightToLeft;  // in a run read right to left
  const FontFace* face;
};

struct ShapedLine {
  std::vector<PlacedGlyph> glyphs;  // in display order
  // Per byte of the text: the advance of the character (or cluster of
  // characters shaped as one) starting at that byte, 0 on other bytes. The
  // sum up to a byte is the width of the text before it.
  std::vector<int> advances;
  int width = 0;
};

// The laid-out line; kept for later calls with the same face and text.
std::shared_ptr<const ShapedLine> Shape(FontFace& primary, const char* text, size_t length);

}  // namespace platform::gdi
