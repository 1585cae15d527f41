// Text output: alignment and the current position, backgrounds, clipping,
// metafiles played back, PostScript pages, paths, and bad calls.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32/errors.h"
#include "tests/platform/win32/fonts/font_test_support.h"
#include "tests/support/test_env.h"

// Handed to posix_spawn below, so the helper process runs with the same environment as the test.
extern char** environ;

namespace {

// Measures both strings first, then checks that each call moves the position by exactly the
// measured width, for left, right and centred alignment in turn.
TEST(TextOut, UpdateCpMovesTheCurrentPositionByTheAdvance) {
  TestCanvas c(300, 60);
  SelectedFont f(c.dc(), "Arial", -16);
  SetTextAlign(c.dc(), TA_BASELINE | TA_UPDATECP);
  MoveToEx(c.dc(), 10, 40, nullptr);
  SIZE hello{}, world{};
  GetTextExtentPoint32W(c.dc(), u"Hello", 5, &hello);
  GetTextExtentPoint32W(c.dc(), u" world", 6, &world);
  ASSERT_TRUE(TextOutW(c.dc(), 999, 999, u"Hello", 5));  // the point is ignored
  POINT p{};
  GetCurrentPositionEx(c.dc(), &p);
  EXPECT_EQ(p.x, 10 + hello.cx);
  EXPECT_EQ(p.y, 40);
  TextOutW(c.dc(), 0, 0, u" world", 6);
  GetCurrentPositionEx(c.dc(), &p);
  EXPECT_EQ(p.x, 10 + hello.cx + world.cx);
  // Drawn where the position was, on the baseline.
  RECT ink = c.inkBox();
  EXPECT_NEAR(ink.left, 11, 2);
  // The baseline is row 40 and the box's bottom is exclusive, so 41 allows ink on the baseline row
  // and nothing lower; neither word has a descender.
  EXPECT_LE(ink.bottom, 41);
  EXPECT_NEAR(ink.right, 10 + hello.cx + world.cx, 2);

  // Right-aligned text ends at the position and moves it back; centred text leaves it.
  SetTextAlign(c.dc(), TA_BASELINE | TA_RIGHT | TA_UPDATECP);
  MoveToEx(c.dc(), 200, 40, nullptr);
  TextOutW(c.dc(), 0, 0, u"Hello", 5);
  GetCurrentPositionEx(c.dc(), &p);
  EXPECT_EQ(p.x, 200 - hello.cx);
  SetTextAlign(c.dc(), TA_BASELINE | TA_CENTER | TA_UPDATECP);
  TextOutW(c.dc(), 0, 0, u"Hello", 5);
  GetCurrentPositionEx(c.dc(), &p);
  // The position is still where the right-aligned call left it, so the centred call must not have
  // moved it.
  EXPECT_EQ(p.x, 200 - hello.cx);
}

// Draws the same text five times, shifting the reference point by the font's own metrics so that
// each alignment should land on the same pixels.
TEST(TextOut, AlignmentPlacesTheTextAroundTheReferencePoint) {
  TEXTMETRICW tm{};
  SIZE sz{};
  // Captures tm and sz by reference and refills them on each call. The canvas is held by pointer
  // because TestCanvas cannot be copied; the font is deselected while its DC still exists.
  auto draw = [&](UINT align, int x, int y) {
    auto c = std::make_unique<TestCanvas>(200, 100);
    SelectedFont f(c->dc(), "Arial", -24);
    GetTextMetricsW(c->dc(), &tm);
    GetTextExtentPoint32W(c->dc(), u"Hxg", 3, &sz);
    SetBkMode(c->dc(), TRANSPARENT);
    SetTextAlign(c->dc(), align);
    TextOutW(c->dc(), x, y, u"Hxg", 3);
    return c;
  };
  // Must come first: tm and sz are zero until this call fills them, and the reference points below
  // are computed from them.
  auto top = draw(TA_TOP | TA_LEFT, 20, 10);
  auto base = draw(TA_BASELINE | TA_LEFT, 20, 10 + tm.tmAscent);
  auto bottom = draw(TA_BOTTOM | TA_LEFT, 20, 10 + tm.tmHeight);
  auto right = draw(TA_TOP | TA_RIGHT, 20 + sz.cx, 10);
  auto centre = draw(TA_TOP | TA_CENTER, 20 + sz.cx / 2, 10);
  // Blank canvases would also be equal to each other, so the comparisons mean something only once
  // there is ink.
  ASSERT_GT(top->inkCount(), 50);
  EXPECT_EQ(top->differences(*base), 0);
  EXPECT_EQ(top->differences(*bottom), 0);
  EXPECT_EQ(top->differences(*right), 0);
  // An odd width has no whole-pixel centre: 37 / 2 gives 18, and the text could land one pixel
  // off.
  if (sz.cx % 2 == 0) {
    EXPECT_EQ(top->differences(*centre), 0);
  }
  RECT ink = top->inkBox();
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.bottom, 10 + tm.tmHeight);
  EXPECT_GE(ink.left, 20);
  EXPECT_LE(ink.right, 20 + sz.cx + 1);
}

TEST(TextOut, EscapementTurnsTheBaselineAndTheCurrentPosition) {
  TestCanvas c(100, 200);
  // Escapement and orientation are in tenths of a degree, counterclockwise, so 900 makes the text
  // run straight up.
  HFONT up = CreateFontA(-20, 0, 900, 900, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(c.dc(), up);
  SetBkMode(c.dc(), TRANSPARENT);
  SetTextAlign(c.dc(), TA_BASELINE | TA_UPDATECP);
  MoveToEx(c.dc(), 50, 150, nullptr);
  SIZE sz{};
  GetTextExtentPoint32W(c.dc(), u"Hello", 5, &sz);
  TextOutW(c.dc(), 0, 0, u"Hello", 5);
  RECT ink = c.inkBox();
  EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));  // reads upwards
  EXPECT_LE(ink.bottom, 151);
  EXPECT_LE(ink.right, 51);  // the glyphs stand left of the baseline
  POINT p{};
  GetCurrentPositionEx(c.dc(), &p);
  EXPECT_EQ(p.x, 50);
  // The advance is measured along the baseline, so the width sz.cx becomes a move up in y while x
  // stays at 50.
  EXPECT_EQ(p.y, 150 - sz.cx);
  SelectObject(c.dc(), old);
  DeleteObject(up);
}

TEST(TextOut, OpaqueBackgroundFillsTheTextCellAndTransparentLeavesIt) {
  TestCanvas c(200, 60);
  SelectedFont f(c.dc(), "Arial", -20);
  // A COLORREF keeps red in its low byte, but the canvas stores 0xRRGGBB, so this red reads back
  // as 0xFF0000.
  SetBkColor(c.dc(), RGB(255, 0, 0));
  SetTextColor(c.dc(), RGB(0, 0, 0));
  SIZE sz{};
  GetTextExtentPoint32W(c.dc(), u"Text", 4, &sz);
  SetBkMode(c.dc(), OPAQUE);
  TextOutW(c.dc(), 10, 10, u"Text", 4);
  int red = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) red += c.pixel(x, y) == 0xFF0000;
  EXPECT_GT(red, sz.cx * sz.cy / 2);
  // The four probes pin the cell as half-open: columns 10 to 10 + cx - 1 are filled and column 10
  // + cx is not, and likewise for rows.
  EXPECT_EQ(c.pixel(10, 10), 0xFF0000u);
  EXPECT_EQ(c.pixel(10 + sz.cx - 1, 10 + sz.cy - 1), 0xFF0000u);
  EXPECT_EQ(c.pixel(10 + sz.cx, 10), 0xFFFFFFu);
  EXPECT_EQ(c.pixel(10, 10 + sz.cy), 0xFFFFFFu);

  c.clear();
  SetBkMode(c.dc(), TRANSPARENT);
  TextOutW(c.dc(), 10, 10, u"Text", 4);
  red = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) red += c.pixel(x, y) == 0xFF0000;
  EXPECT_EQ(red, 0);
  EXPECT_GT(c.inkCount(), 30);
}

TEST(TextOut, ExtTextOutClipsAndFillsItsRectangle) {
  TestCanvas c(200, 60);
  SelectedFont f(c.dc(), "Arial", -30);
  SetBkMode(c.dc(), TRANSPARENT);
  // inked() tests only the low byte, which is blue in this canvas, so a blue background does not
  // count as ink. A red one would, and would spoil the box below.
  SetBkColor(c.dc(), RGB(0, 0, 255));
  RECT clip{10, 5, 40, 50};
  ASSERT_TRUE(ExtTextOutW(c.dc(), 10, 10, ETO_CLIPPED | ETO_OPAQUE, &clip, u"WWWWWW", 6, nullptr));
  RECT ink = c.inkBox();
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 40);
  EXPECT_EQ(c.pixel(12, 6), 0x0000FFu);   // opaque rectangle
  EXPECT_EQ(c.pixel(45, 20), 0xFFFFFFu);  // clipped away
  // The DC's own clip region applies too.
  c.clear();
  HRGN r = CreateRectRgn(0, 0, 30, 60);
  SelectClipRgn(c.dc(), r);
  // SelectClipRgn works on a copy of the region, so the handle can go at once.
  DeleteObject(r);
  TextOutW(c.dc(), 10, 10, u"WWWWWW", 6);
  EXPECT_LE(c.inkBox().right, 30);
  // Lifts the clip at x = 30, which would otherwise hide the glyphs of the next step.
  SelectClipRgn(c.dc(), nullptr);
  // Caller's advances space the glyphs.
  c.clear();
  INT dx[3] = {40, 40, 40};
  ExtTextOutW(c.dc(), 10, 10, 0, nullptr, u"iii", 3, dx);
  // The first and third glyphs start 2 * 40 = 80 pixels apart, and the third adds its own width to
  // the span.
  EXPECT_GT(c.inkBox().right - c.inkBox().left, 80);
}

TEST(TextOut, UnderlineAndStrikeOutDrawBarsAcrossTheText) {
  auto draw = [](bool underline, bool strike) {
    auto c = std::make_unique<TestCanvas>(200, 60);
    HFONT font = CreateFontA(-30, 0, 0, 0, FW_NORMAL, 0, underline, strike, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(c->dc(), font);
    SetBkMode(c->dc(), TRANSPARENT);
    SetTextAlign(c->dc(), TA_BASELINE);
    TextOutW(c->dc(), 10, 40, u"i i", 3);
    SelectObject(c->dc(), old);
    DeleteObject(font);
    return c;
  };
  auto plain = draw(false, false), under = draw(true, false), struck = draw(false, true);
  SIZE sz{};
  {
    // draw() has already put the old font back, so the same font is selected again just to
    // measure.
    SelectedFont f(plain->dc(), "Arial", -30);
    GetTextExtentPoint32W(plain->dc(), u"i i", 3, &sz);
  }
  // A bar between the two letters: below the baseline when underlined, at mid-height when struck out.
  int gap = 10 + sz.cx / 2;
  // Counts ink in one pixel column through the space, where no letter reaches. The plain text must
  // give 0 there, so ink in the other two can only be the bar.
  auto column = [&](const TestCanvas& c, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) n += c.inked(gap, y);
    return n;
  };
  EXPECT_EQ(column(*plain, 0, 60), 0);
  EXPECT_GT(column(*under, 41, 46), 0);
  EXPECT_EQ(column(*under, 0, 40), 0);
  EXPECT_GT(column(*struck, 28, 37), 0);
  EXPECT_EQ(column(*struck, 40, 60), 0);
  EXPECT_LE(under->inkBox().right, 10 + sz.cx + 1);
}

TEST(TextOut, TheAFormMatchesTheWideForm) {
  TestCanvas a(200, 50), w(200, 50);
  {
    SelectedFont f(a.dc(), "Times New Roman", -20);
    // In code page 1252, 0xE9 is é and 0x80 is the euro sign. Each hex escape is followed by a
    // space or the end of the string, so it takes in no further digits.
    TextOutA(a.dc(), 5, 5, "Caf\xe9 \x80", 6);
  }
  {
    SelectedFont f(w.dc(), "Times New Roman", -20);
    TextOutW(w.dc(), 5, 5, u"Caf\u00e9 \u20ac", 6);
  }
  EXPECT_GT(a.inkCount(), 30);
  EXPECT_EQ(a.differences(w), 0);
}

// Text with the current position, a bold font and two alignments.
void metafileScene(HDC dc) {
  HFONT font = CreateFontA(-22, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_BASELINE | TA_UPDATECP);
  MoveToEx(dc, 10, 40, nullptr);
  TextOutW(dc, 0, 0, u"Meta", 4);
  TextOutW(dc, 0, 0, u"file", 4);
  SetTextAlign(dc, TA_TOP | TA_LEFT);
  TextOutA(dc, 10, 50, "Second line", 11);
  SelectObject(dc, old);
  DeleteObject(font);
}

TEST(TextOut, MetafileTextPlaysBackLikeDirectDrawing) {
  TestCanvas direct(200, 100);
  metafileScene(direct.dc());

  // Integer division gives a frame of 5291 by 2645, taking 96 pixels to the inch.
  RECT frame{0, 0, 200 * 2540 / 96, 100 * 2540 / 96};  // 0.01 mm of 200 x 100 pixels
  HDC rec = CreateEnhMetaFileA(direct.dc(), nullptr, &frame, nullptr);
  ASSERT_NE(rec, nullptr);
  metafileScene(rec);
  HENHMETAFILE emf = CloseEnhMetaFile(rec);
  ASSERT_NE(emf, nullptr);
  // Through bytes, as another process would get them.
  std::vector<uint8_t> bytes(GetEnhMetaFileBits(emf, 0, nullptr));
  GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), bytes.data());
  // The original goes before the copy is made, so playback can depend on nothing but the bytes.
  DeleteEnhMetaFile(emf);
  HENHMETAFILE copy = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  ASSERT_NE(copy, nullptr);

  TestCanvas played(200, 100);
  RECT all{0, 0, 200, 100};
  ASSERT_TRUE(PlayEnhMetaFile(played.dc(), copy, &all));
  ASSERT_GT(direct.inkCount(), 100);
  // Allows a few edge pixels to change in playback: with 2000 inked pixels, fewer than 100 may
  // differ.
  EXPECT_LT(played.differences(direct), direct.inkCount() / 20);

  // At twice the size the text is twice as large.
  TestCanvas big(400, 200);
  RECT twice{0, 0, 400, 200};
  ASSERT_TRUE(PlayEnhMetaFile(big.dc(), copy, &twice));
  // Doubling both sides makes four times the area, so 1000 inked pixels should become 3400 to
  // 4600.
  EXPECT_NEAR(big.inkCount(), 4.0 * direct.inkCount(), direct.inkCount() * 0.6);
  DeleteEnhMetaFile(copy);
}

// The recording goes to a file, a helper program plays it and writes raw pixels, and those are
// compared with direct drawing here.
TEST(TextOut, MetafileTextFromAFilePlaysInAnotherProcess) {
  TestCanvas direct(200, 100);
  metafileScene(direct.dc());
  std::string dir = quorvel::test::freshDir("emf").string();
  std::string path = dir + "/text.emf", out = dir + "/pixels";
  RECT frame{0, 0, 200 * 2540 / 96, 100 * 2540 / 96};
  HDC rec = CreateEnhMetaFileA(direct.dc(), path.c_str(), &frame, nullptr);
  ASSERT_NE(rec, nullptr);
  metafileScene(rec);
  // Closing finishes the file and deleting the handle leaves it on disk, so this has to happen
  // before the helper starts.
  DeleteEnhMetaFile(CloseEnhMetaFile(rec));

  pid_t pid;
  const char* argv[] = {HELPER, path.c_str(), out.c_str(), nullptr};
  // posix_spawn returns an error number rather than setting errno, so 0 is the only success.
  ASSERT_EQ(posix_spawn(&pid, HELPER, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(out, std::ios::binary);
  std::vector<uint32_t> pixels(200 * 100);
  // Expects 200 * 100 * 4 = 80000 bytes. A shorter file sets the stream's fail state, which the
  // next check catches.
  in.read(reinterpret_cast<char*>(pixels.data()), pixels.size() * 4);
  ASSERT_TRUE(in);
  int differ = 0;
  // Uses the same threshold as inked(), so both sides sort pixels into ink and paper alike.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) differ += ((pixels[y * 200 + x] & 0xFF) < 128) != direct.inked(x, y);
  ASSERT_GT(direct.inkCount(), 100);
  EXPECT_LT(differ, direct.inkCount() / 20);
}

TEST(TextOut, PrinterPagesGetTextAsFilledOutlines) {
  std::string out = (quorvel::test::freshDir("ps") / "job.ps").string();
  HDC dc = CreateDCA("WINSPOOL", nullptr, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOA doc{static_cast<int>(sizeof(DOCINFOA)), "text", out.c_str(), nullptr, 0};
  ASSERT_GT(StartDocA(dc, &doc), 0);
  StartPage(dc);
  HFONT font = CreateFontA(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  ASSERT_TRUE(TextOutW(dc, 100, 100, u"PS", 2));
  SelectObject(dc, old);
  DeleteObject(font);
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
  // Read only after EndDoc and DeleteDC, when the job has been written out.
  std::ifstream in(out);
  std::string ps((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(ps.find("fill"), std::string::npos);
  EXPECT_GT(ps.size(), 1000u);  // the two glyphs' outlines
}

TEST(TextOut, TextInsideAPathBracketBecomesFigures) {
  TestCanvas c(200, 80);
  SelectedFont f(c.dc(), "Arial", -40);
  ASSERT_TRUE(BeginPath(c.dc()));
  TextOutW(c.dc(), 10, 10, u"O", 1);
  ASSERT_TRUE(EndPath(c.dc()));
  EXPECT_EQ(c.inkCount(), 0);  // nothing drawn while the path is open
  // Converts the closed path and discards it from the DC; the returned region belongs to the
  // caller.
  HRGN rgn = PathToRegion(c.dc());
  ASSERT_NE(rgn, nullptr);
  RECT box{};
  GetRgnBox(rgn, &box);
  EXPECT_GT(box.right - box.left, 15);
  EXPECT_GT(box.bottom - box.top, 20);
  EXPECT_GE(box.left, 10);
  DeleteObject(rgn);
}

TEST(TextOut, BadCallsFailWithoutDrawing) {
  TestCanvas c(50, 50);
  EXPECT_FALSE(TextOutW(c.dc(), 0, 0, nullptr, 3));
  EXPECT_FALSE(TextOutW(c.dc(), 0, 0, u"abc", -2));
  EXPECT_FALSE(TextOutA(c.dc(), 0, 0, nullptr, 1));
  // An arbitrary value that no call here returned as a DC, so the handle lookup has to fail.
  EXPECT_FALSE(TextOutW(reinterpret_cast<HDC>(static_cast<intptr_t>(0x7777777)), 0, 0, u"a", 1));
  // Zero characters is a valid request that draws nothing, unlike a null string or a negative
  // count.
  EXPECT_TRUE(TextOutW(c.dc(), 0, 0, u"", 0));
  // Checked before the huge text, so it covers only the calls above.
  EXPECT_EQ(c.inkCount(), 0);
  // Text far outside the target draws nothing and does not fail.
  SelectedFont f(c.dc(), "Arial", -5000);
  EXPECT_TRUE(TextOutW(c.dc(), -100000, -100000, u"Huge", 4));
  EXPECT_TRUE(TextOutW(c.dc(), 0, 0, u"\xD800", 1));  // a lone surrogate
}

}  // namespace
