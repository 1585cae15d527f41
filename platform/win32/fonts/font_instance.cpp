// Realising fonts: sizes from LOGFONT heights, GDI's text metrics, advances and outlines.

#include "platform/win32/fonts/font_instance.h"

#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/win32/fonts/font_glyph_mask.h"
#include "platform/win32/fonts/font_match.h"
#include "platform/win32/utf.h"

namespace {

// Cell height of a font created with height 0.
constexpr double kDefaultCellHeight = 16;

long roundPx(double v) { return std::lround(v); }

BYTE familyBits(const FntFace& f) {
  if (f.fixedPitch) return FF_MODERN;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    BYTE serif = os2->panose[1];
    if (os2->panose[0] == 3) return FF_SCRIPT;
    if (os2->panose[0] == 4) return FF_DECORATIVE;
    if (serif >= 11 && serif <= 13) return FF_SWISS;
    if (serif >= 2 && serif <= 10) return FF_ROMAN;
  }
  std::string fam = f.family;
  if (fam.find("Serif") != std::string::npos && fam.find("Sans") == std::string::npos) return FF_ROMAN;
  if (fam.find("Sans") != std::string::npos) return FF_SWISS;
  return FF_DONTCARE;
}

}  // namespace

FntInstance::FntInstance(const LOGFONTW& request, FntMatch match, double aspect)
    : request_(request), face_(std::move(match.face)), faceName_(std::move(match.faceName)),
      synthBold_(match.synthBold), synthItalic_(match.synthItalic) {
  FntFace& f = *face_;
  double cell = f.winAscent + f.winDescent;
  double h = std::fabs(static_cast<double>(request.lfHeight));
  if (request.lfHeight < 0) ppemY_ = h;
  else ppemY_ = (request.lfHeight == 0 ? kDefaultCellHeight : h) * f.unitsPerEm / cell;
  ppemY_ = std::clamp(ppemY_, 1.0, kFntMaxPixels);
  ppemX_ = ppemY_;
  if (request.lfWidth != 0) {
    double w = std::min(std::fabs(static_cast<double>(request.lfWidth)), kFntMaxPixels);
    ppemX_ = std::clamp(w * f.unitsPerEm / f.avgWidth, 1.0, kFntMaxPixels);
  } else if (aspect > 0 && aspect != 1) {
    ppemX_ = std::clamp(ppemY_ * aspect, 1.0, kFntMaxPixels);
  }
  std::lock_guard<std::mutex> g(f.lock);
  if (FT_New_Size(f.face, &size_) == 0) {
    FT_Activate_Size(size_);
    FT_Set_Char_Size(f.face, static_cast<FT_F26Dot6>(ppemX_ * 64), static_cast<FT_F26Dot6>(ppemY_ * 64), 72, 72);
  }
  computeMetrics();
}

FntInstance::~FntInstance() {
  std::lock_guard<std::mutex> g(face_->lock);
  if (size_) FT_Done_Size(size_);
}

void FntInstance::computeMetrics() {
  const FntFace& f = *face_;
  double sy = scaleY(), sx = scaleX();
  tm_.tmAscent = roundPx(f.winAscent * sy);
  tm_.tmDescent = roundPx(f.winDescent * sy);
  tm_.tmHeight = tm_.tmAscent + tm_.tmDescent;
  tm_.tmInternalLeading = std::max<LONG>(0, tm_.tmHeight - roundPx(ppemY_));
  double hheaSpan = f.face->ascender - f.face->descender;
  double external = f.lineGap - ((f.winAscent + f.winDescent) - hheaSpan);
  tm_.tmExternalLeading = std::max<LONG>(0, roundPx(external * sy));
  tm_.tmAveCharWidth = std::max<LONG>(1, roundPx(f.avgWidth * sx));
  tm_.tmMaxCharWidth = std::max<LONG>(tm_.tmAveCharWidth, roundPx(f.face->max_advance_width * sx));
  tm_.tmWeight = synthBold_ ? std::max<LONG>(request_.lfWeight, FW_BOLD) : f.weight;
  tm_.tmOverhang = 0;
  tm_.tmDigitizedAspectX = tm_.tmDigitizedAspectY = 96;
  tm_.tmFirstChar = static_cast<WCHAR>(std::min(f.firstChar, 0xFFFF));
  tm_.tmLastChar = static_cast<WCHAR>(std::min(std::max(f.lastChar, f.firstChar), 0xFFFF));
  tm_.tmDefaultChar = 0x1F;
  tm_.tmBreakChar = 0x20;
  tm_.tmItalic = (f.italic || synthItalic_) ? 255 : 0;
  tm_.tmUnderlined = request_.lfUnderline ? 255 : 0;
  tm_.tmStruckOut = request_.lfStrikeOut ? 255 : 0;
  tm_.tmPitchAndFamily = static_cast<BYTE>((f.fixedPitch ? 0 : TMPF_FIXED_PITCH) | (f.scalable ? TMPF_VECTOR : 0) |
                                           (f.sfnt ? TMPF_TRUETYPE : 0) | familyBits(f));
  bool symbol = f.face->charmap && f.face->charmap->encoding == FT_ENCODING_MS_SYMBOL;
  tm_.tmCharSet = symbol ? SYMBOL_CHARSET : request_.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : request_.lfCharSet;
}

namespace {
// Glyph loading for the hinted model: the font's own hinting (TrueType
// instructions, or FreeType's hinter for fonts without them), which rounds
// advances to whole pixels as GDI's do.
constexpr FT_Int32 kHintedLoad = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP;
}  // namespace

int32_t FntInstance::advance64Locked(FT_UInt glyph) {
  if (auto it = glyphAdvances_.find(glyph); it != glyphAdvances_.end()) return it->second;
  int32_t adv = 0;
  bool loaded = false;
  {
    std::lock_guard<std::mutex> g(face_->lock);
    if (size_) {
      FT_Activate_Size(size_);
      if (FT_Load_Glyph(face_->face, glyph, kHintedLoad) == 0) {
        FT_Pos a = (face_->face->glyph->advance.x + 32) & ~FT_Pos{63};
        adv = static_cast<int32_t>(std::clamp<FT_Pos>(a, -(1 << 30), 1 << 30));
        loaded = true;
      }
    }
  }
  if (!loaded) adv = (designAdvance64(glyph) + 32) & ~int32_t{63};
  glyphAdvances_.emplace(glyph, adv);
  return adv;
}

int32_t FntInstance::designAdvance64(FT_UInt glyph) {
  FT_Fixed units = 0;
  {
    std::lock_guard<std::mutex> g(face_->lock);
    FT_Get_Advance(face_->face, glyph, FT_LOAD_NO_SCALE, &units);
  }
  return static_cast<int32_t>(std::clamp<double>(std::round(units * scaleX() * 64), -(1 << 30), 1 << 30));
}

const FntInstance::Entry& FntInstance::entry(char32_t c) {
  Entry* e;
  if (c < 0x10000) {
    auto& page = pages_[c >> 8];
    if (!page) page = std::make_unique<Page>();
    e = &(*page)[c & 0xFF];
  } else {
    e = &astral_[c];
  }
  if (e->glyph == UINT32_MAX) {
    FT_UInt g;
    {
      std::lock_guard<std::mutex> fl(face_->lock);
      g = FT_Get_Char_Index(face_->face, c);
      // Symbol fonts map their characters into the private area at U+F000.
      if (!g && c < 0x100 && face_->face->charmap && face_->face->charmap->encoding == FT_ENCODING_MS_SYMBOL)
        g = FT_Get_Char_Index(face_->face, 0xF000 + c);
    }
    e->advance64 = advance64Locked(g);
    e->glyph = g;
  }
  return *e;
}

long FntInstance::measure(const char16_t* text, size_t n, int* advances) {
  std::lock_guard<std::mutex> g(lock_);
  long sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const UtfDecoded d = utfDecodeUtf16(text + i, n - i);
    const bool pair = d.used == 2;
    int adv = entry(pair ? d.c : text[i]).advance64 >> 6;  // a lone surrogate measures as itself
    if (advances) advances[i] = adv;
    sum += adv;
    if (pair) {
      ++i;
      if (advances) advances[i] = 0;
    }
  }
  return sum;
}

FT_UInt FntInstance::glyphOf(char32_t c) {
  std::lock_guard<std::mutex> g(lock_);
  return entry(c).glyph;
}

bool FntInstance::hasGlyph(char32_t c) { return glyphOf(c) != 0; }

int FntInstance::glyphAdvance(FT_UInt glyph) {
  std::lock_guard<std::mutex> g(lock_);
  return advance64Locked(glyph) >> 6;
}

std::shared_ptr<const FntOutline> FntInstance::outline(FT_UInt glyph, bool hinted) {
  auto& cache = hinted ? outlines_ : designOutlines_;
  {
    std::lock_guard<std::mutex> g(lock_);
    if (auto it = cache.find(glyph); it != cache.end()) return it->second;
  }
  if (glyph >= static_cast<FT_UInt>(face_->face->num_glyphs) || !size_) return nullptr;
  auto out = std::make_shared<FntOutline>();
  {
    std::lock_guard<std::mutex> fl(face_->lock);
    FT_Face f = face_->face;
    FT_Activate_Size(size_);
    if (FT_Load_Glyph(f, glyph, hinted ? kHintedLoad : FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        f->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
      return nullptr;
    FT_Outline& o = f->glyph->outline;
    if (synthItalic_) {
      FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
      FT_Outline_Transform(&o, &shear);
    }
    if (synthBold_) {
      FT_Pos strength = static_cast<FT_Pos>(std::max(1.0, ppemY_ / 24) * 64);
      FT_Outline_EmboldenXY(&o, strength, 0);
      FT_Outline_Translate(&o, -strength / 2, 0);
    }
    out->points.assign(o.points, o.points + o.n_points);
    out->tags.assign(o.tags, o.tags + o.n_points);
    out->contourEnds.assign(o.contours, o.contours + o.n_contours);
  }
  out->advance = hinted ? static_cast<FT_Pos>(glyphAdvance(glyph)) * 64 : (designAdvance64(glyph) + 32) & ~FT_Pos{63};
  std::lock_guard<std::mutex> g(lock_);
  if (cache.size() > 4096) cache.clear();
  return cache.emplace(glyph, out).first->second;
}

std::shared_ptr<const FntGlyphMask> FntInstance::mask(FT_UInt glyph) {
  {
    std::lock_guard<std::mutex> g(lock_);
    if (auto it = masks_.find(glyph); it != masks_.end()) return it->second;
  }
  auto o = outline(glyph);
  if (!o) return nullptr;
  auto m = fntRenderMask(*o, request_.lfQuality != NONANTIALIASED_QUALITY);
  std::lock_guard<std::mutex> g(lock_);
  if (masks_.size() > 4096) masks_.clear();
  return masks_.emplace(glyph, std::move(m)).first->second;
}

std::shared_ptr<FntInstance> fntInstance(const LOGFONTW& request, double aspect) {
  // The key: the request with the face name cut at its end and folded to lower case.
  LOGFONTW key = request;
  bool ended = false;
  for (WCHAR& c : key.lfFaceName) {
    if (ended || c == 0) {
      ended = true;
      c = 0;
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<WCHAR>(c + 32);
    }
  }
  key.lfFaceName[LF_FACESIZE - 1] = 0;
  key.lfEscapement = key.lfOrientation = 0;  // direction does not change the realised font
  std::string k(reinterpret_cast<const char*>(&key), sizeof key);
  if (request.lfWidth != 0 || !(aspect > 0)) aspect = 1;
  k.append(reinterpret_cast<const char*>(&aspect), sizeof aspect);

  static std::mutex lock;
  static std::unordered_map<std::string, std::shared_ptr<FntInstance>> cache;
  std::lock_guard<std::mutex> g(lock);
  if (auto it = cache.find(k); it != cache.end()) return it->second;
  FntMatch m = fntMatch(fntUtf8(request.lfFaceName, LF_FACESIZE), request.lfWeight, request.lfItalic != 0,
                        request.lfPitchAndFamily);
  if (!m.face) return nullptr;
  auto inst = std::make_shared<FntInstance>(request, std::move(m), aspect);
  if (cache.size() > 512) cache.clear();
  cache.emplace(std::move(k), inst);
  return inst;
}
