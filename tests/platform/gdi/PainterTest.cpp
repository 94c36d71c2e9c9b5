/*
 * Checks the painter's results against the rules of Windows GDI, from raster operations and
 * clipping to regions, image lists and frame controls. The drawing tests paint on a Canvas of
 * known colour or noise, then read back pixels or count those that changed; the region tests ask
 * the regions themselves. A DC holds the objects selected into it, so a test puts the old pen,
 * brush or bitmap back before it deletes its own.
 */
#include <gtest/gtest.h>

#include "platform/gdi/Canvas.h"
#include "platform/gdi/WinImages.h"

namespace {

// The raster operation's truth table applied bit by bit: bit (P<<2|S<<1|D).
COLORREF Expected(DWORD rop, COLORREF p, COLORREF s, COLORREF d) {
  // Bits 16 to 23 of the code are the truth table. SRCCOPY, 0x00CC0020, gives 0xCC, whose set bits
  // 2, 3, 6 and 7 are the places where S is 1.
  unsigned idx = (rop >> 16) & 0xFF;
  COLORREF r = 0;
  for (int bit = 0; bit < 24; ++bit) {
    // The three bits form the place in the table: P = 1, S = 0, D = 1 reads bit 5.
    unsigned pb = (p >> bit) & 1, sb = (s >> bit) & 1, db = (d >> bit) & 1;
    r |= static_cast<COLORREF>((idx >> (pb << 2 | sb << 1 | db)) & 1) << bit;
  }
  return r;
}

struct RopCase {
  const char* name;
  DWORD rop;
};

class RasterOps : public ::testing::TestWithParam<RopCase> {};

TEST_P(RasterOps, BitBltCombinesPatternSourceAndDestinationPerBit) {
  // In red, 0xF0, 0xCC and 0xAA run through the eight combinations of P, S and D in table order,
  // so the red of the result is the truth table itself: 0xCC for SRCCOPY, 0xE2 for DSPDxax.
  const COLORREF p = RGB(0xF0, 0x0F, 0x55), s = RGB(0xCC, 0x33, 0xAA), d = RGB(0xAA, 0x55, 0x0F);
  Canvas src(4, 4, s), dst(4, 4, d);
  HBRUSH brush = CreateSolidBrush(p);
  // The selected brush is the pattern operand P.
  HBRUSH old = SelectObject(dst.dc(), brush);
  ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 4, src.dc(), 0, 0, GetParam().rop));
  EXPECT_EQ(dst.At(1, 1), Expected(GetParam().rop, p, s, d));
  SelectObject(dst.dc(), old);
  DeleteObject(brush);
}

INSTANTIATE_TEST_SUITE_P(Table, RasterOps,
                         ::testing::Values(RopCase{"SRCCOPY", SRCCOPY}, RopCase{"SRCPAINT", SRCPAINT},
                                           RopCase{"SRCAND", SRCAND}, RopCase{"SRCINVERT", SRCINVERT},
                                           RopCase{"SRCERASE", SRCERASE}, RopCase{"NOTSRCCOPY", NOTSRCCOPY},
                                           RopCase{"NOTSRCERASE", NOTSRCERASE}, RopCase{"MERGECOPY", MERGECOPY},
                                           RopCase{"MERGEPAINT", MERGEPAINT}, RopCase{"PATCOPY", PATCOPY},
                                           RopCase{"PATPAINT", PATPAINT}, RopCase{"PATINVERT", PATINVERT},
                                           RopCase{"DSTINVERT", DSTINVERT}, RopCase{"BLACKNESS", BLACKNESS},
                                           RopCase{"WHITENESS", WHITENESS}, RopCase{"DSPDxax", 0x00E20746u}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Painter, XorDrawingTwiceLeavesTheSurfaceAsItWas) {
  Canvas c(40, 30);
  // On noise, a pixel that came back wrong would not be hidden by equal neighbours.
  c.Noise();
  std::vector<COLORREF> before = c.Pixels();
  RECT focus{3, 4, 33, 25};
  DrawFocusRect(c.dc(), &focus);
  EXPECT_NE(c.Pixels(), before);
  DrawFocusRect(c.dc(), &focus);
  EXPECT_EQ(c.Pixels(), before);

  HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(200, 10, 90));
  HBRUSH old = SelectObject(c.dc(), brush);
  // PATINVERT XORs the brush into the surface. The second call cancels the first provided that the
  // hatch falls on the same pixels both times.
  PatBlt(c.dc(), 5, 5, 20, 12, PATINVERT);
  EXPECT_NE(c.Pixels(), before);
  PatBlt(c.dc(), 5, 5, 20, 12, PATINVERT);
  EXPECT_EQ(c.Pixels(), before);
  SelectObject(c.dc(), old);
  DeleteObject(brush);
}

TEST(Painter, ClippingKeepsFillsInsideTheClipAndOutOfExcludedParts) {
  Canvas c(30, 30);
  // The clip becomes the 20 x 20 square less a 5 x 5 hole. The clip box is the bounding rectangle,
  // so the hole does not show in it.
  IntersectClipRect(c.dc(), 5, 5, 25, 25);
  ExcludeClipRect(c.dc(), 10, 10, 15, 15);
  RECT all{0, 0, 30, 30};
  FillRect(c.dc(), &all, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RECT box;
  GetClipBox(c.dc(), &box);
  RECT expected{5, 5, 25, 25};
  EXPECT_TRUE(EqualRect(&box, &expected));
  EXPECT_EQ(GetPixel(c.dc(), 0, 0), CLR_INVALID);  // outside the clip
  // The clip must go before the counting: GetPixel gives CLR_INVALID outside it, which would count
  // as a changed pixel.
  SelectClipRgn(c.dc(), nullptr);
  EXPECT_EQ(c.CountOutside(RECT{5, 5, 25, 25}, RGB(255, 255, 255)), 0);
  EXPECT_EQ(c.CountInside(RECT{10, 10, 15, 15}, RGB(255, 255, 255)), 0);
  EXPECT_EQ(c.At(5, 5), RGB(0, 0, 0));
  // Right and bottom edges are exclusive, so 24 is the last column and row painted.
  EXPECT_EQ(c.At(24, 24), RGB(0, 0, 0));

  // The viewport origin moves what logical coordinates reach.
  c.Fill(RGB(0, 0, 0));
  SetViewportOrgEx(c.dc(), 10, 0, nullptr);
  c.Fill(RGB(255, 255, 255));  // logical 0..30 is device 10..40
  // Canvas::At reads in logical coordinates too, so the origin goes back to 0 before device
  // columns 9 and 10 are checked.
  SetViewportOrgEx(c.dc(), 0, 0, nullptr);
  EXPECT_EQ(c.At(9, 0), RGB(0, 0, 0));
  EXPECT_EQ(c.At(10, 0), RGB(255, 255, 255));
}

TEST(Painter, StretchBltScalesAndMirrors) {
  Canvas src(2, 1), dst(8, 2);
  SetPixel(src.dc(), 0, 0, RGB(255, 0, 0));
  SetPixel(src.dc(), 1, 0, RGB(0, 0, 255));
  // Two pixels over four columns: red fills columns 0 and 1, blue 2 and 3, and the one source row
  // fills both rows. Column 4 stays as it was.
  StretchBlt(dst.dc(), 0, 0, 4, 2, src.dc(), 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(2, 0), RGB(0, 0, 255));
  EXPECT_EQ(dst.At(3, 1), RGB(0, 0, 255));
  EXPECT_EQ(dst.At(4, 0), RGB(255, 255, 255));
  // A negative width mirrors: the destination runs from x = 8 leftwards.
  StretchBlt(dst.dc(), 8, 0, -4, 1, src.dc(), 0, 0, 2, 1, SRCCOPY);
  // Source pixel 0 lands on columns 7 and 6, pixel 1 on columns 5 and 4.
  EXPECT_EQ(dst.At(7, 0), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(4, 0), RGB(0, 0, 255));
}

TEST(Painter, MonochromeBlitsUseTextAndBackgroundColours) {
  // The leftmost pixel is the top bit. The second byte is there because CreateBitmap takes rows
  // padded to 16 bits.
  const BYTE bits[2] = {0x80, 0x00};  // one row: white, black
  HBITMAP mono = CreateBitmap(2, 1, 1, 1, bits);
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP old = SelectObject(mem, mono);
  Canvas dst(2, 1);
  SetTextColor(dst.dc(), RGB(10, 20, 30));
  SetBkColor(dst.dc(), RGB(200, 100, 50));
  // From monochrome to colour, set bits take the destination's background colour and clear bits
  // its text colour.
  BitBlt(dst.dc(), 0, 0, 2, 1, mem, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), RGB(200, 100, 50));
  EXPECT_EQ(dst.At(1, 0), RGB(10, 20, 30));
  // Colour to monochrome: the source's background colour becomes white.
  SetBkColor(dst.dc(), RGB(10, 20, 30));
  // The surface now holds the two colours just drawn. Pixel 1 equals the new background colour and
  // becomes white; pixel 0 differs and becomes black.
  BitBlt(mem, 0, 0, 2, 1, dst.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(mem, 1, 0), RGB(255, 255, 255));
  SelectObject(mem, old);
  DeleteObject(mono);
  DeleteDC(mem);
}

TEST(Painter, RectangleFramesWithThePenAndFillsWithTheBrush) {
  Canvas c(10, 10);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
  HPEN oldPen = SelectObject(c.dc(), pen);
  HBRUSH oldBrush = SelectObject(c.dc(), brush);
  // The right and bottom edges are left out: the frame runs from 1 to 5, and (6, 6) is not
  // touched.
  Rectangle(c.dc(), 1, 1, 6, 6);
  EXPECT_EQ(c.At(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(c.At(5, 5), RGB(255, 0, 0));
  EXPECT_EQ(c.At(3, 3), RGB(0, 255, 0));
  EXPECT_EQ(c.At(6, 6), RGB(255, 255, 255));
  // LineTo leaves out its end point.
  MoveToEx(c.dc(), 0, 8, nullptr);
  LineTo(c.dc(), 5, 8);
  EXPECT_EQ(c.At(4, 8), RGB(255, 0, 0));
  EXPECT_EQ(c.At(5, 8), RGB(255, 255, 255));
  POINT at;
  GetCurrentPositionEx(c.dc(), &at);
  // The current position moves to the end point even though that pixel is not drawn.
  EXPECT_EQ(at.x, 5);
  SelectObject(c.dc(), oldPen);
  SelectObject(c.dc(), oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST(Painter, SaveAndRestoreBringBackObjectsColoursAndClip) {
  Canvas c(10, 10);
  // SaveDC returns the level that RestoreDC goes back to.
  int saved = SaveDC(c.dc());
  SetTextColor(c.dc(), RGB(1, 2, 3));
  IntersectClipRect(c.dc(), 0, 0, 1, 1);
  ASSERT_TRUE(RestoreDC(c.dc(), saved));
  EXPECT_EQ(GetTextColor(c.dc()), RGB(0, 0, 0));
  RECT box;
  // The 1 x 1 clip is gone, so the box is the whole 10-pixel surface again.
  EXPECT_EQ(GetClipBox(c.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 10);
}

TEST(Painter, DeletedHandlesStayInvalidAndAreNeverReused) {
  HBRUSH a = CreateSolidBrush(RGB(1, 1, 1));
  ASSERT_TRUE(DeleteObject(a));
  EXPECT_FALSE(DeleteObject(a));
  HBRUSH b = CreateSolidBrush(RGB(1, 1, 1));
  // The two brushes have the same colour, yet the second gets a new handle; a stale handle
  // therefore cannot come to name a later object.
  EXPECT_NE(a, b);
  Canvas c(2, 2);
  EXPECT_EQ(SelectObject(c.dc(), a), nullptr);
  // A bitmap selected into a DC is not deleted under it.
  EXPECT_FALSE(DeleteObject(c.bitmap()));
  DeleteObject(b);
}

// Rectangles that together fill their box are one simple region, as a
// window invalidated row by row or scrolled strip by strip is: its update
// stays one rectangle instead of a piece for each time.
TEST(Painter, PiecesThatFillTheirBoxAreOneRectangle) {
  HRGN r = CreateRectRgn(0, 0, 100, 16), piece = CreateRectRgn(0, 0, 0, 0);
  // Nine more strips of 16 rows, each touching the one before, take the bottom from 16 to 160.
  for (int top = 16; top < 160; top += 16) {
    SetRectRgn(piece, 0, top, 100, top + 16);
    CombineRgn(r, r, piece, RGN_OR);
  }
  SetRectRgn(piece, 20, 40, 60, 80);  // inside already
  EXPECT_EQ(CombineRgn(r, r, piece, RGN_OR), SIMPLEREGION);
  RECT box{};
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_EQ(box.bottom, 160);
  SetRectRgn(piece, 100, 0, 110, 10);  // beside it: two rectangles
  // The box would be 110 x 160 = 17600 pixels, but the pieces cover 16000 + 100, so they do not
  // fill it.
  EXPECT_EQ(CombineRgn(r, r, piece, RGN_OR), COMPLEXREGION);
  DeleteObject(r);
  DeleteObject(piece);
}

TEST(Painter, RegionsCombineAsSetsOfPixels) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), r = CreateRectRgn(0, 0, 0, 0);
  // For each mode, a point that must be in the result and one that must not. With OR, (12, 2) lies
  // in the bounding box of the two squares but in neither of them; with XOR, (6, 6) is in both and
  // so drops out. AND leaves the one square from 5 to 10.
  struct Case {
    int mode;
    int kind;
    POINT in, out;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, {6, 6}, {2, 2}},
      {RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}},
      {RGN_XOR, COMPLEXREGION, {2, 2}, {6, 6}},
      {RGN_DIFF, COMPLEXREGION, {2, 2}, {6, 6}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CombineRgn(r, a, b, c.mode), c.kind) << c.mode;
    EXPECT_TRUE(PtInRegion(r, c.in.x, c.in.y)) << c.mode;
    EXPECT_FALSE(PtInRegion(r, c.out.x, c.out.y)) << c.mode;
  }
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(r);
}

TEST(Painter, ImageListDrawsMaskColourTransparent) {
  const COLORREF magenta = RGB(255, 0, 255);
  Canvas strip(4, 2, magenta);  // two 2x2 images
  SetPixel(strip.dc(), 0, 0, RGB(0, 0, 200));
  SetPixel(strip.dc(), 3, 1, RGB(0, 200, 0));
  HIMAGELIST list = ImageList_Create(2, 2, ILC_MASK | ILC_COLOR24, 2, 1);
  HBITMAP bitmap = strip.bitmap();
  // The strip is cut by the list's image width, 4 / 2 = 2 images, and the call returns the index
  // of the first. The mask colour reads the same with red and blue swapped.
  EXPECT_EQ(ImageList_AddMasked(list, bitmap, 0xFF00FF), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);

  Canvas dst(4, 2, RGB(9, 9, 9));
  ImageList_Draw(list, 0, dst.dc(), 0, 0, ILD_TRANSPARENT);
  ImageList_Draw(list, 1, dst.dc(), 2, 0, ILD_NORMAL);  // no background colour: transparent too
  EXPECT_EQ(dst.At(0, 0), RGB(0, 0, 200));
  EXPECT_EQ(dst.At(1, 0), RGB(9, 9, 9));
  // Strip pixel (3, 1) is (1, 1) within image 1, which was drawn at x = 2.
  EXPECT_EQ(dst.At(3, 1), RGB(0, 200, 0));
  EXPECT_EQ(dst.At(2, 0), RGB(9, 9, 9));
  // With a background colour, ILD_NORMAL fills the transparent pixels.
  ImageList_SetBkColor(list, RGB(1, 2, 3));
  ImageList_Draw(list, 0, dst.dc(), 0, 0, ILD_NORMAL);
  EXPECT_EQ(dst.At(1, 1), RGB(1, 2, 3));
  ImageList_Destroy(list);
}

TEST(Painter, FrameControlsAndEdgesDrawInsideTheirRectangle) {
  Canvas c(40, 40, RGB(1, 1, 1));
  RECT r{5, 5, 25, 20};
  DrawFrameControl(c.dc(), &r, DFC_BUTTON, DFCS_BUTTONPUSH);
  DrawFrameControl(c.dc(), &r, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_PUSHED);
  // BF_ADJUST shrinks r by the two-pixel edge on each side, to {7, 7, 23, 18}. The edge therefore
  // comes after the two controls, and the count below spells out the first rectangle instead of
  // using r.
  DrawEdge(c.dc(), &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  EXPECT_EQ(c.CountOutside(RECT{5, 5, 25, 20}, RGB(1, 1, 1)), 0);
  EXPECT_EQ(r.left, 7);
  EXPECT_EQ(r.bottom, 18);
  // The outer line of a sunken edge has the shadow colour at the top left.
  EXPECT_EQ(c.At(5, 5), GetSysColor(COLOR_3DSHADOW));
}

// A check box or radio button drawn in a place twice as large (a 192 dpi
// button's) is the 13-pixel picture with every pixel doubled, but for the
// two corners of the box where its light and dark edges meet.
TEST(Painter, CheckBoxesAndRadioButtonsGrowInWholeMultiples) {
  for (UINT kind : {UINT{DFCS_BUTTONCHECK}, UINT{DFCS_BUTTONRADIO}}) {
    SCOPED_TRACE(kind);
    // Both canvases start in the same colour, so places the control leaves unpainted compare
    // equal.
    Canvas small(13, 13, RGB(1, 1, 1)), large(26, 26, RGB(1, 1, 1));
    RECT r13{0, 0, 13, 13}, r26{0, 0, 26, 26};
    DrawFrameControl(small.dc(), &r13, DFC_BUTTON, kind | DFCS_CHECKED);
    DrawFrameControl(large.dc(), &r26, DFC_BUTTON, kind | DFCS_CHECKED);
    int differences = 0;
    for (int y = 0; y < 26; ++y)
      for (int x = 0; x < 26; ++x) differences += large.At(x, y) != small.At(x / 2, y / 2);
    EXPECT_LE(differences, kind == DFCS_BUTTONCHECK ? 4 : 0);
  }
}

}  // namespace
