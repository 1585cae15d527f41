#pragma once
// Resolving a requested face, weight and slant to an installed font file:
// the alias table first, then fontconfig; unknown faces get the default font.

#include <memory>
#include <string>

#include "platform/win32/fonts/font_face.h"

struct FntMatch {
  std::shared_ptr<FntFace> face;  // nullptr only when no font at all is installed
  std::string faceName;           // what GetTextFace reports (UTF-8)
  bool synthBold = false;         // the request is bold and the file is not
  bool synthItalic = false;       // the request is italic and the file is upright
};

// `face` is UTF-8; weight 0 means normal.
FntMatch fntMatch(const std::string& face, int weight, bool italic, unsigned char pitchAndFamily);

// Converts between the UTF-16 face names of the interface and UTF-8.
std::string fntUtf8(const char16_t* text, size_t maxUnits);
std::u16string fntUtf16(const std::string& text);

// The installed family fontconfig gives for a family name (UTF-8), with its
// own substitutions ("Times" gives a Times-like serif); empty when nothing
// is installed.
std::string fntNearestFamily(const std::string& family);
