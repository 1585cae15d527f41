// Text measuring and drawing of 100 000 short strings (list entries, labels):
// measuring beside FreeType's own advance lookup of the same strings, drawing
// beside FreeType rendering each glyph and blending its coverage in one colour
// into a 32-bit buffer of the same size. The ratios are printed at the end.

#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <string>
#include <vector>

#include "bench/support/pair_ratio.h"
#include "platform/win32/fonts/fonts.h"

namespace {

constexpr int kStrings = 100000;
// The em height for both sides: FreeType gets it as the pixel size and CreateFontA as a negative
// height.
constexpr int kPixels = 16;

// Built once and shared, so that each benchmark works on the same text and none times its making.
const std::vector<std::u16string>& strings() {
  static const std::vector<std::u16string> s = [] {
    const char16_t* words[] = {u"Asset", u"Catalog", u"Image", u"Folder", u"Record", u"Keyword", u"Preview"};
    std::vector<std::u16string> out;
    out.reserve(kStrings);
    for (int i = 0; i < kStrings; ++i) {
      std::u16string t = words[i % 7];
      t += u' ';
      // Entry 8 becomes "Catalog 63352", from 8 * 7919. As 7919 shares no factor with 100 000, the
      // numbers do not repeat and the strings all differ. The largest product, about 792 million,
      // fits an int.
      for (char c : std::to_string(i * 7919 % 100000)) t += static_cast<char16_t>(c);
      out.push_back(std::move(t));
    }
    return out;
  }();
  return s;
}

// Fontconfig expects both substitutions before a match. The file name belongs to the matched
// pattern, so it is copied before that pattern is destroyed. The result is empty if no file name
// was obtained.
std::string liberationSans() {
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>("Liberation Sans"));
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult r;
  FcPattern* m = FcFontMatch(nullptr, p, &r);
  FcChar8* file = nullptr;
  std::string out;
  if (m && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) out = reinterpret_cast<const char*>(file);
  if (m) FcPatternDestroy(m);
  FcPatternDestroy(p);
  return out;
}

// Liberation Sans at the strings' size, as the baselines use it.
struct FreeTypeFace {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  FreeTypeFace() {
    FT_Init_FreeType(&lib);
    if (FT_New_Face(lib, liberationSans().c_str(), 0, &face) != 0) face = nullptr;
    if (face) FT_Set_Pixel_Sizes(face, 0, kPixels);
  }
  // The face goes first: FT_Done_FreeType also destroys the faces left in the library, so the
  // reverse order would touch a freed face.
  ~FreeTypeFace() {
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
};

// Baseline: FreeType's character map and advance lookup, summed per string.
void FreeTypeAdvances(benchmark::State& state) {
  FreeTypeFace ft;
  if (!ft.face) {
    state.SkipWithError("Liberation Sans is not installed");
    return;
  }
  FT_Face face = ft.face;
  const auto& s = strings();
  for (auto _ : state) {
    long total = 0;
    for (const auto& t : s) {
      FT_Pos width = 0;
      for (char16_t c : t) {
        // Starts at 0, so a failed lookup adds nothing to the width.
        FT_Fixed adv = 0;
        FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_HINTING, &adv);
        width += adv;
      }
      // Advances are 16.16 fixed point, summed in full and rounded once per string by adding half
      // a pixel. Three advances of 8.4 make 25.2 and so 25; rounding each one would give 24.
      total += (width + 0x8000) >> 16;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
}
// The argument appears in the reported name; the function takes its count from kStrings and not
// from the argument.
BENCHMARK(FreeTypeAdvances)->Arg(kStrings)->Unit(benchmark::kMillisecond);

// Baseline of drawing: FreeType renders each glyph (hinted, grey) and its
// coverage is blended in black into a 400 x 40 buffer along the pen.
void FreeTypeRendering(benchmark::State& state) {
  FreeTypeFace ft;
  if (!ft.face) {
    state.SkipWithError("Liberation Sans is not installed");
    return;
  }
  FT_Face face = ft.face;
  constexpr int kWidth = 400, kHeight = 40, kBaseline = 2 + kPixels;
  // White, and not cleared between strings, so they are drawn over each other as in the TextOutW
  // benchmark.
  std::vector<uint32_t> pixels(kWidth * kHeight, 0xFFFFFF);
  const auto& s = strings();
  for (auto _ : state) {
    for (const auto& t : s) {
      int pen = 2;
      for (char16_t c : t) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
        // The slot is reused by the next FT_Load_Char, so the glyph must be blended before the
        // loop goes on.
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& b = g->bitmap;
        for (unsigned y = 0; y < b.rows; ++y) {
          // bitmap_top counts upwards from the baseline while rows count downwards: with the
          // baseline at 18 and a top of 11, the first row lands on 7.
          const int ty = kBaseline - g->bitmap_top + static_cast<int>(y);
          if (ty < 0 || ty >= kHeight) continue;
          for (unsigned x = 0; x < b.width; ++x) {
            const int tx = pen + g->bitmap_left + static_cast<int>(x);
            if (tx < 0 || tx >= kWidth) continue;
            // Rows are pitch bytes apart, which can be more than the glyph's width.
            const uint32_t a = b.buffer[y * b.pitch + x];
            uint32_t& d = pixels[ty * kWidth + tx];
            // Black adds nothing of its own, so blending just scales what is there: full coverage
            // of 255 leaves 0, and coverage of 64 turns white into 191.
            const uint32_t keep = 255 - a;
            d = (((d >> 16 & 0xFF) * keep / 255) << 16) | (((d >> 8 & 0xFF) * keep / 255) << 8) | ((d & 0xFF) * keep / 255);
          }
        }
        // The advance is in 26.6 fixed point, so 512 moves the pen 8 pixels.
        pen += static_cast<int>(g->advance.x >> 6);
      }
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
}
BENCHMARK(FreeTypeRendering)->Arg(kStrings)->Unit(benchmark::kMillisecond);

// A 32-bit top-down DIB section, as the viewer's off-screen buffers are.
HBITMAP offScreen(HDC dc, int w, int h) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  // The negative height puts the top row first in memory; a positive one would make the bitmap
  // bottom-up.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  return CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// Members are initialised in the order they are declared, so dc has to stay above bitmap, whose
// initialiser uses it.
struct Target {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = offScreen(dc, 400, 40);
  HFONT font = CreateFontA(-kPixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, 0, 0, 0, "Arial");
  Target() {
    SelectObject(dc, bitmap);
    SelectObject(dc, font);
    // Leaves the background unfilled, so that the glyphs alone are drawn, as in the baseline.
    SetBkMode(dc, TRANSPARENT);
  }
  ~Target() {
    // The context goes first, because a bitmap or font should not be deleted while it is still
    // selected into one.
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(font);
  }
};

void GetTextExtentPoint32W_Strings(benchmark::State& state) {
  Target t;
  const auto& s = strings();
  for (auto _ : state) {
    long total = 0;
    for (const auto& text : s) {
      SIZE sz;
      GetTextExtentPoint32W(t.dc, text.data(), static_cast<int>(text.size()), &sz);
      total += sz.cx;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
}
BENCHMARK(GetTextExtentPoint32W_Strings)->Arg(kStrings)->Unit(benchmark::kMillisecond);

void TextOutW_Strings(benchmark::State& state) {
  Target t;
  const auto& s = strings();
  for (auto _ : state) {
    for (const auto& text : s) TextOutW(t.dc, 2, 2, text.data(), static_cast<int>(text.size()));
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
}
BENCHMARK(TextOutW_Strings)->Arg(kStrings)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Each pair names the measured benchmark and then its baseline. The strings repeat the function
  // names, so renaming a benchmark means changing them here too.
  quorvel::bench::PairRatioReporter reporter(
      {{"GetTextExtentPoint32W_Strings", "FreeTypeAdvances"}, {"TextOutW_Strings", "FreeTypeRendering"}});
  return quorvel::bench::runBenchmarks(argc, argv, reporter);
}
