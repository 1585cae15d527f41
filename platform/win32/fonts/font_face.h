#pragma once
// A font file opened with FreeType, shared by every font object and size that
// uses it. FreeType faces are not thread-safe: hold `lock` around any use of
// `face` (sizes, glyph loading, table reads).

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <mutex>
#include <string>

struct FntFace {
  FntFace() = default;
  ~FntFace();
  FntFace(const FntFace&) = delete;
  FntFace& operator=(const FntFace&) = delete;

  std::mutex lock;
  FT_Face face = nullptr;
  std::string file;
  int index = 0;
  std::string family;  // as fontconfig names it
  std::string style;
  bool sfnt = false;       // TrueType/OpenType container: tables can be read
  bool cubic = false;      // outlines are cubic (CFF, Type 1)
  bool scalable = false;   // outline font (not a bitmap strike)
  int unitsPerEm = 1000;
  // Design-unit metrics in the sense GDI gives them (Windows ascent/descent of OS/2 when present).
  int winAscent = 0, winDescent = 0, lineGap = 0;
  int avgWidth = 0;   // xAvgCharWidth, or measured from 'x'
  int xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  int weight = 400;   // usWeightClass
  bool italic = false;
  bool fixedPitch = false;
  int capHeight = 0, xHeight = 0;
  int underlinePos = 0, underlineSize = 0, strikePos = 0, strikeSize = 0;
  int firstChar = 32, lastChar = 255;
};

// The face of a file and index, opened once and kept; nullptr when FreeType cannot read it.
std::shared_ptr<FntFace> fntOpenFace(const std::string& file, int index);
