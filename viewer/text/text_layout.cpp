// Text layout: resolving character formats through the style lookup,
// measuring with the font list, breaking paragraphs into lines at word
// boundaries, tabs, alignment, paragraph boxes and the frame.

#include <algorithm>
#include <cmath>

#include "viewer/base/lineends.h"
#include "viewer/base/memory.h"
#include "viewer/base/scripts.h"
#include "viewer/port/font_measure.h"
#include "viewer/port/fontlist.h"
#include "viewer/port/port.h"
#include "viewer/port/port_text.h"
#include "viewer/text/text.h"

namespace {

// While this is null lookupStyle fails for every id, so formats then come from run overrides
// alone.
TextStyleFormatLookup gLookup = nullptr;

// Spacing of the built-in tab stops. The 0.03528 in tabAdvance is its reciprocal, so the two
// numbers must change together.
constexpr float kDefaultTabWidth = 28.344671f;
constexpr float kBoxTolerance = 0.0001f;

bool lookupStyle(int32_t styleId, TextStyleView* out) { return gLookup && gLookup(styleId, out); }

uint16_t fontOrDefault(uint16_t id) { return fntIsFontKnown(id) ? id : fntGetDefaultFontId(); }

// Saves the port's font and puts it back on leaving the scope, since measuring selects other fonts
// into the port. Without a port and device context there is nothing to save, and the destructor
// does nothing.
struct PortFontScope {
  FontSpec saved{};
  bool active;
  PortFontScope() : active(gpGetPort() && gpGetDC()) {
    if (active) gpGetFontSpec(&saved);
  }
  ~PortFontScope() {
    if (active) gpSetFontSpec(&saved);
  }
};

// The largest size whose metrics the port's fonts give as they are: the
// font layer makes no font above 16384 pixels, so a larger text (a drawing
// scaled up a thousandfold) is measured at this size and scaled.
constexpr float kLargestMeasuredSize = 16000.0f;

// Ascent (less internal leading) and descent of a format's font in the
// current port; zeros without a device context.
void portMetrics(const CharFormat& f, float* ascent, float* descent) {
  *ascent = *descent = 0;
  if (!gpGetPort() || !gpGetDC()) return;
  PortFontScope scope;
  CharFormat measured = f;
  // A size of 32000 gives scale 2: the font is selected at 16000 and its ascent and descent are
  // doubled.
  const float scale = f.size > kLargestMeasuredSize ? f.size / kLargestMeasuredSize : 1.0f;
  if (scale != 1.0f) measured.size = kLargestMeasuredSize;
  txtSelectStyleFont(&measured);
  float m[3];
  if (fntGetPortFontMetrics(m)) {
    *ascent = m[0] * scale;
    *descent = m[1] * scale;
  }
}

}  // namespace

void txtSetStyleLookup(TextStyleFormatLookup lookup) { gLookup = lookup; }
TextStyleFormatLookup txtGetStyleLookup() { return gLookup; }

// The paragraph's own stops win over those of its style. The pointer is borrowed from whichever
// supplied it, so the caller must not free it.
const TabStops* txtParagraphTabs(const TextNode* paragraph) {
  if (!paragraph) return nullptr;
  if (paragraph->tabStops) return paragraph->tabStops.get();
  TextStyleView style{};
  return lookupStyle(paragraph->styleId, &style) ? style.tabStops : nullptr;
}

// Starts from the style's format and lays the override's set fields over it. With an unknown style
// the override is copied whole, unset values included. False means that there was neither a style
// nor an override, and out is untouched.
bool txtGetFontInfo(int32_t styleId, const CharFormat* override, CharFormat* out) {
  TextStyleView style{};
  if (!lookupStyle(styleId, &style)) {
    if (!override) return false;
    *out = *override;
    return true;
  }
  *out = style.format;
  if (!override) return true;
  const CharFormat& o = *override;
  if (o.fontId != kUnsetU16) out->fontId = o.fontId;
  if (o.styleBits != kUnsetU16) out->styleBits = o.styleBits;
  if (o.size != kUnsetF32) out->size = o.size;
  if (o.leading != kUnsetF32) out->leading = o.leading;
  if (o.baselineShift != kUnsetF32) out->baselineShift = o.baselineShift;
  if (o.spacing != kUnsetF32) out->spacing = o.spacing;
  if (o.extra != kUnsetU32) out->extra = o.extra;
  return true;
}

// The reverse of txtGetFontInfo: keeps just the fields that differ from the style and leaves the
// rest unset. With a style of size 12 and a format that differs only in its size of 14, out holds
// size 14 and nothing else. False means the run needs no override.
bool txtMakeRunOverride(int32_t styleId, const CharFormat* format, CharFormat* out) {
  txtInitUnsetAttributes(out);
  if (!format) return false;
  TextStyleView style{};
  if (!lookupStyle(styleId, &style)) {
    *out = *format;
    return true;
  }
  const CharFormat& s = style.format;
  bool differs = false;
  auto take = [&differs](auto& field, auto value, auto base) {
    if (value != base) {
      field = value;
      differs = true;
    }
  };
  take(out->fontId, format->fontId, s.fontId);
  take(out->styleBits, format->styleBits, s.styleBits);
  take(out->size, format->size, s.size);
  take(out->leading, format->leading, s.leading);
  take(out->baselineShift, format->baselineShift, s.baselineShift);
  take(out->spacing, format->spacing, s.spacing);
  take(out->extra, format->extra, s.extra);
  return differs;
}

bool txtSameCharFormat(const CharFormat* a, const CharFormat* b, bool loose) {
  // Two null formats are equal; a null and a real one are not, loose or otherwise.
  if (!a || !b) return a == b;
  // In loose mode an unset field on either side matches whatever the other side holds.
  auto eq = [loose](auto x, auto y, auto unset) { return x == y || (loose && (x == unset || y == unset)); };
  return eq(a->fontId, b->fontId, kUnsetU16) && eq(a->styleBits, b->styleBits, kUnsetU16) &&
         eq(a->size, b->size, kUnsetF32) && eq(a->leading, b->leading, kUnsetF32) &&
         eq(a->baselineShift, b->baselineShift, kUnsetF32) && eq(a->spacing, b->spacing, kUnsetF32) &&
         eq(a->extra, b->extra, kUnsetU32);
}

void txtSelectStyleFont(const CharFormat* f) {
  if (f) gpSetTextFont(fontOrDefault(f->fontId), f->size, f->styleBits);
}

void txtSelectRunFont(int32_t styleId, const CharFormat* format) {
  CharFormat f{};
  if (txtGetFontInfo(styleId, format, &f)) txtSelectStyleFont(&f);
}

namespace {

// Advances of a run's characters in its resolved format; empty when the
// port has no device context.
std::vector<float> measureAdvances(const CharFormat& f, const char16_t* chars, uint32_t count) {
  std::vector<float> widths;
  // One zero per character is returned here and on a failed measurement, so callers can index the
  // result by character without checking its size.
  if (count == 0 || !gpGetPort() || !gpGetDC()) return std::vector<float>(count, 0.0f);
  float* a = fntMeasureTextRun(chars, static_cast<int32_t>(count), fontOrDefault(f.fontId), f.size, f.styleBits,
                               f.spacing);
  if (!a) return std::vector<float>(count, 0.0f);
  widths.assign(a, a + count);
  // The measured array belongs to this function once returned, so it is copied into the vector and
  // then released.
  memDisposePtr(a);
  return widths;
}

}  // namespace

void txtMeasureRunPart(int32_t styleId, const TextNode* run, uint32_t start, uint32_t count, float* width,
                       float* ascent, float* descent) {
  float w = 0, asc = 0, desc = 0;
  CharFormat f{};
  if (run && gpGetPort() && gpGetDC() && txtGetFontInfo(styleId, run->format.get(), &f)) {
    portMetrics(f, &asc, &desc);
    const uint32_t size = run->chars.size();
    // Clamping start first keeps size - start from wrapping round. In a run of 10 characters,
    // start 8 and count 5 measure the last 2. Ascent and descent come from the format, so they are
    // filled in even for an empty part.
    start = std::min(start, size);
    count = std::min(count, size - start);
    for (float a : measureAdvances(f, run->chars.data() + start, count)) w += a;
  }
  if (width) *width = w;
  if (ascent) *ascent = asc;
  if (descent) *descent = desc;
}

float txtMeasureRunWidth(int32_t styleId, const TextNode* run, uint32_t start, uint32_t count) {
  float w = 0;
  txtMeasureRunPart(styleId, run, start, count, &w, nullptr, nullptr);
  return w;
}

float txtAscentEstimate(int32_t styleId, const CharFormat* format) {
  CharFormat f{};
  if (!txtGetFontInfo(styleId, format, &f)) return 0;
  float asc = 0, desc = 0;
  portMetrics(f, &asc, &desc);
  // The ascent is taken as what the descent leaves of the size: size 12 with descent 3 gives 9.
  // Without a device context the descent is 0 and the result is the full size.
  return f.size - desc;
}

namespace {

// Values from WordNumeric up also carry an offset: 4096 plus the count of characters before the
// decimal separator. Numbers are therefore tested with >=, not ==.
enum WordClass : uint16_t { WordOther = 0, WordFormat = 1, WordSpace = 16, WordTab = 32, WordNumeric = 4096 };

// The smallest piece that line breaking moves as a whole. numberWidth is the part of the width
// that a decimal tab sets to the left of its stop.
struct Word {
  TextNode* node;
  uint32_t start;
  uint32_t count;
  float width;
  uint16_t cls;
  float numberWidth;
};

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

Result buildWords(TextNode* paragraph, std::vector<Word>& words) {
  const char16_t sep = static_cast<unsigned char>(strGetDecimalSeparator());
  for (TextNode* n = paragraph->firstChild; n; n = n->next) {
    // Format nodes become words of no width and no characters, so they still get a segment on the
    // line where they fall.
    if (n->kind == TextNodeFormat) {
      words.push_back(Word{n, 0, 0, 0, WordFormat, 0});
      continue;
    }
    if (n->kind != TextNodeRun) continue;
    CharFormat f{};
    if (!txtGetFontInfo(paragraph->styleId, n->format.get(), &f)) return resBadArgument;
    // An empty run still yields a word, because placing it is what gives the line this run's
    // height.
    if (n->chars.empty()) {
      words.push_back(Word{n, 0, 0, 0, WordOther, 0});
      continue;
    }
    const uint32_t len = n->chars.size();
    const char16_t* s = n->chars.data();
    std::vector<float> w = measureAdvances(f, s, len);
    float lastFix = 0;
    // Negative spacing also shortens the run's last character, which has no neighbour in the run
    // to close up to. The difference is added back to the last word: an advance of 6 reduced to 5
    // gives a fix of 1.
    if (f.spacing < 0 && w.back() != 0) {
      CharFormat plain = f;
      plain.spacing = 0;
      lastFix = measureAdvances(plain, s + len - 1, 1)[0] - w.back();
    }
    const size_t firstWord = words.size();
    for (uint32_t at = 0; at < len;) {
      uint32_t end = at + 1;
      // A character that ends words forms a word by itself, so spaces and tabs can be classed and
      // placed separately.
      if (!wstrEndsWord(s[at])) {
        end = static_cast<uint32_t>(wstrFindWordBoundary(s, len, at, true));
        // Forces at least one character of progress, whatever the boundary search returns, or the
        // loop would not end.
        if (end <= at || end > len) end = at + 1;
        // a break character inside the range ends the word before it
        for (uint32_t k = at + 1; k < end; ++k)
          if (wstrEndsWord(s[k])) {
            end = k;
            break;
          }
      }
      Word word{n, at, end - at, 0, WordOther, 0};
      for (uint32_t k = at; k < end; ++k) word.width += w[k];
      word.numberWidth = word.width;
      if (word.count == 1 && s[at] == u'\t')
        word.cls = WordTab;
      else if (word.count == 1 && s[at] == u' ')
        word.cls = WordSpace;
      else if (isDigit(s[at])) {
        // Finds where the whole-number part stops. With '.' as separator, "1,234.5" passes over
        // the comma and gives offset 5, class 4101, and numberWidth covers "1,234".
        uint32_t k = at;
        int found = -1;
        for (; k < end; ++k) {
          char16_t c = s[k];
          if (isDigit(c)) continue;
          if (c == u'.' || c == u',') {
            if (c == sep && found < 0) found = static_cast<int>(k - at);
            continue;
          }
          break;
        }
        // Without a decimal separator, the first character that is not part of the number marks
        // the end: the word "12kg" gives offset 2. A plain "1234" keeps offset 0 and its full
        // width.
        if (found < 0 && k < end) found = static_cast<int>(k - at);
        word.cls = static_cast<uint16_t>(WordNumeric + std::max(found, 0));
        if (found > 0) {
          word.numberWidth = 0;
          for (uint32_t j = at; j < at + static_cast<uint32_t>(found); ++j) word.numberWidth += w[j];
        }
      }
      words.push_back(word);
      at = end;
    }
    if (lastFix != 0 && words.size() > firstWord) {
      words.back().width += lastFix;
      words.back().numberWidth += lastFix;
    }
  }
  return resOk;
}

// Running state of one txtLayoutParagraph call. startLine resets the pen and the tab state,
// finishLine resets lineWidth and moves nextTop down, and the height and ascent values carry on
// from line to line.
struct LineState {
  TextNode* paragraph;
  TextLineTable* table;
  const TabStops* tabs;
  int lineIndex = -1;
  float limit;
  float lineWidth = 0;
  float penX = 0;
  float nextTop = 0;
  float lineHeight = 0;
  float maxAscent = 0;
  float maxHeight = 0;
  float extraLeading = 0;
  uint16_t tabCounter = 0;
  float lastLeading = kAutoLeading;
  bool previousTab = false;
};

void startLine(LineState& st) {
  st.table->lines.push_back(TextLine{});
  st.lineIndex = static_cast<int>(st.table->lines.size()) - 1;
  st.penX = 0;
  st.tabCounter = 0;
  st.previousTab = false;
}

// Called when a segment of a run is opened. The leading of the run seen last is kept in
// lastLeading and decides in finishLine how the line's height is worked out.
void lineMetrics(LineState& st, TextNode* run) {
  CharFormat f{};
  if (!txtGetFontInfo(st.paragraph->styleId, run->format.get(), &f)) return;
  float asc = 0, desc = 0;
  portMetrics(f, &asc, &desc);
  st.maxAscent = std::max(st.maxAscent, asc);
  st.maxHeight = std::max(st.maxHeight, asc + desc);
  if (f.leading == kAutoLeading)
    st.extraLeading = std::max(st.extraLeading, 1.0f);
  else
    st.extraLeading = f.leading - f.size;
  st.lastLeading = f.leading;
}

void finishLine(LineState& st) {
  TextLine& line = st.table->lines[st.lineIndex];
  // Alignment 2 moves the segments by all of the free width and 4 by half: with limit 200 and line
  // width 150 that is 50 or 25. Without a limit there is no free width yet, and txtRealign moves
  // the paragraph boxes later.
  if (st.limit != kUnboundedWidth) {
    float shift = 0;
    if (st.paragraph->alignment == 2) shift = st.limit - st.lineWidth;
    if (st.paragraph->alignment == 4) shift = (st.limit - st.lineWidth) / 2;
    if (shift != 0)
      for (TextSegment& s : line.segments) {
        s.xStart += shift;
        s.xEnd += shift;
      }
  }
  line.baseline = std::max(line.baseline, st.maxAscent);
  // Automatic leading uses the measured height plus the extra: ascent 9 and descent 3 with extra 1
  // give 13. A fixed leading of 14 gives at least 14, and the baseline is then put at the full
  // line height.
  if (st.lastLeading == kAutoLeading) {
    st.lineHeight = std::max(st.lineHeight, st.extraLeading + st.maxHeight);
  } else {
    st.lineHeight = std::max(st.lineHeight, st.lastLeading);
    line.baseline = st.lineHeight;
  }
  // TextBox is filled in the order bottom, left, top, right, with y growing downwards.
  line.box = TextBox{st.nextTop + st.lineHeight, 0, st.nextTop, st.lineWidth};
  TextBox& b = st.table->bounds;
  // The first line replaces the bounds instead of merging with what they held before.
  if (st.lineIndex == 0) {
    b = line.box;
  } else {
    b.bottom = std::max(b.bottom, line.box.bottom);
    b.right = std::max(b.right, line.box.right);
    b.top = std::min(b.top, line.box.top);
    b.left = std::min(b.left, line.box.left);
  }
  st.nextTop = b.bottom;
  st.lineWidth = 0;
}

float tabAdvance(LineState& st, const std::vector<Word>& words, size_t index) {
  const float x = st.penX;
  // Built-in stops lie at multiples of the default width. At x = 30 the division gives 1, so the
  // next stop is the second, at about 56.7.
  float stop = (static_cast<int>(x * 0.03528f) + 1) * kDefaultTabWidth;
  uint16_t kind = TabLeft;
  if (st.tabs && !st.tabs->empty()) {
    const TabStops& tabs = *st.tabs;
    size_t i = 0;
    while (i < tabs.size() && tabs[i].position < x) ++i;
    const size_t n = st.tabCounter;
    // Tab number n of the line goes no earlier than stop n. Text ending exactly at a right stop at
    // 50 leaves the pen on that stop; the second tab then moves on to the stop at 100 instead of
    // finding 50 again with no advance.
    if (n > 0 && n < tabs.size() && i <= n) i = n;
    if (i < tabs.size() && tabs[i].position >= x) {
      stop = tabs[i].position;
      kind = tabs[i].kind;
    }
  }
  float advance = stop - x;
  ++st.tabCounter;
  // Sums the words up to the next tab or the end of the paragraph; line breaks are not known yet
  // and play no part.
  auto followingWidth = [&] {
    float sum = 0;
    for (size_t k = index + 1; k < words.size() && words[k].cls != WordTab; ++k) sum += words[k].width;
    return sum;
  };
  // With 70 to the stop and 30 of following text, a right tab advances 40 and a centre tab 55.
  // Text too wide to fit before the stop gets no advance at all.
  if (kind == TabRight) {
    const float sum = followingWidth();
    advance = sum < advance ? advance - sum : 0;
  } else if (kind == TabCentre) {
    const float sum = followingWidth();
    advance = sum < 2 * advance ? advance - sum / 2 : 0;
  } else if (kind == TabDecimal) {
    // A decimal tab looks only at the word directly after it; if that is not a number, the tab
    // acts like a left one.
    if (index + 1 < words.size() && words[index + 1].cls >= WordNumeric) advance -= words[index + 1].numberWidth;
  }
  return advance;
}

void placeWord(LineState& st, const std::vector<Word>& words, size_t index) {
  // A copy, because a tab's real width depends on the pen and is known only now; the word list
  // stays as measured.
  Word w = words[index];
  const bool tab = w.cls == WordTab;
  if (tab) w.width = tabAdvance(st, words, index);
  TextLine& line = st.table->lines[st.lineIndex];
  // A tab gets a segment to itself, so the word after it must open a new one even when it comes
  // from the same run.
  if (line.segments.empty() || line.segments.back().node != w.node || tab || st.previousTab) {
    line.segments.push_back(TextSegment{w.node, w.start, w.start + w.count, st.penX, st.penX + w.width, 0, 0,
                                        static_cast<uint16_t>(tab ? 3 : 1)});
    if (w.node->kind == TextNodeRun) lineMetrics(st, w.node);
  } else {
    // Extending works because words of one run follow each other without gaps in the text.
    line.segments.back().end += w.count;
    line.segments.back().xEnd += w.width;
  }
  line.characters = static_cast<uint16_t>(line.characters + w.count);
  st.lineWidth += w.width;
  st.penX += w.width;
  st.previousTab = tab;
}

bool boxDiffers(const TextBox& a, const TextBox& b) {
  return std::fabs(a.bottom - b.bottom) >= kBoxTolerance || std::fabs(a.left - b.left) >= kBoxTolerance ||
         std::fabs(a.top - b.top) >= kBoxTolerance || std::fabs(a.right - b.right) >= kBoxTolerance;
}

}  // namespace

void txtRecomputeFrame(TextRecord* record) {
  // Starting from zeros keeps the origin inside the frame, so top and left are at most 0, and
  // bottom and right at least 0.
  TextBox f{0, 0, 0, 0};
  for (TextNode* p = record->first; p; p = p->next) {
    f.bottom = std::max(f.bottom, p->box.bottom);
    f.left = std::min(f.left, p->box.left);
    f.top = std::min(f.top, p->box.top);
    f.right = std::max(f.right, p->box.right);
  }
  record->frame = f;
}

Result txtLayoutParagraph(TextNode* paragraph) {
  if (!paragraph || paragraph->kind != TextNodeParagraph) return resBadArgument;
  TextRecord* record = txtRecordOf(paragraph);
  LineState st{};
  st.paragraph = paragraph;
  st.limit = kUnboundedWidth;
  // A layout box without positive width, or a paragraph without a record, means unbounded lines.
  if (record && record->layout.right - record->layout.left > 0) st.limit = record->layout.right - record->layout.left;
  st.tabs = txtParagraphTabs(paragraph);
  std::vector<Word> words;
  PortFontScope scope;
  // The words are built before the old line table is replaced, so a failure here leaves that table
  // as it was.
  if (Result r = buildWords(paragraph, words); r != resOk) return r;
  paragraph->lines = std::make_unique<TextLineTable>();
  st.table = paragraph->lines.get();
  startLine(st);
  for (size_t i = 0; i < words.size(); ++i) {
    const Word& w = words[i];
    // A space or tab may run over the limit if it starts before it: with limit 100, a space of 4
    // at pen 98 stays and the next word wraps. A word wider than the line is accepted at pen 0,
    // which avoids an empty line before it.
    const bool fits = st.penX + w.width <= st.limit ||
                      (st.penX < st.limit && (w.cls == WordSpace || w.cls == WordTab)) || st.penX == 0;
    if (!fits) {
      finishLine(st);
      startLine(st);
    }
    placeWord(st, words, i);
  }
  // Closes the last line. A paragraph without words still gets one line, of zero height.
  finishLine(st);
  if (!record) return resOk;
  float top = record->frame.top;
  // The position comes from the heights of the paragraphs before this one, so those must already
  // be laid out.
  for (TextNode* p = record->first; p && p != paragraph; p = p->next) top += p->box.bottom - p->box.top;
  TextBox box = st.table->bounds;
  box.top += top;
  box.bottom += top;
  if (boxDiffers(box, paragraph->box)) {
    // Later paragraphs move by the change in height without a new layout: growing from 20 to 35
    // shifts them down by 15.
    const float change = (box.bottom - box.top) - (paragraph->box.bottom - paragraph->box.top);
    for (TextNode* p = paragraph->next; p; p = p->next) {
      p->box.top += change;
      p->box.bottom += change;
    }
    paragraph->box = box;
    txtRecomputeFrame(record);
  }
  return resOk;
}

void txtRealign(TextRecord* record) {
  // Handles only unbounded records, where the widest paragraph sets the width. In a frame 200
  // wide, a paragraph 120 wide starts at 80 for alignment 2 and at 40 for alignment 4.
  if (!record || record->layout.right - record->layout.left != kUnboundedWidth) return;
  const float width = record->frame.right - record->frame.left;
  if (!(width > 0)) return;
  for (TextNode* p = record->first; p; p = p->next) {
    const float w = p->box.right - p->box.left;
    float left = 0;
    if (p->alignment == 2) left = width - w;
    if (p->alignment == 4) left = (width - w) / 2;
    p->box.left = left;
    p->box.right = left + w;
  }
}

namespace {

// Runs a layout step keeping the caret at its character index.
template <class F>
Result keepingCaret(TextRecord* record, TextPosition* position, F&& step) {
  TextNode* paragraph = position->paragraph;
  // The index is taken before the step, because the step replaces the line tables that the
  // position is worked out from.
  const uint32_t index = paragraph ? txtPositionIndex(position) : 0;
  Result r = step();
  // On failure the position is detached from its paragraph and gets a small default caret box, 12
  // high around x = 0.
  if (r != resOk) {
    *position = TextPosition{nullptr, TextBox{12.0f, -0.7f, 0.0f, 0.7f}, 0, 0, nullptr, 0};
    return r;
  }
  if (paragraph) {
    position->paragraph = paragraph;
    // If the index no longer leads to a position, the caret goes to the start of the text.
    if (txtPositionFromIndex(position, index))
      txtSetCaretBox(record, position);
    else
      txtMovePosition(record, position, CaretTextStart, 1);
  }
  return resOk;
}

}  // namespace

Result txtLayoutText(TextRecord* record) {
  if (!record) return resBadArgument;
  PortFontScope scope;
  // The selection is collapsed first, as keepingCaret carries just one position, record->a,
  // through the layout.
  txtCollapseSelection(record, CaretLeft);
  return keepingCaret(record, &record->a, [record] {
    Result r = resOk;
    // Clearing all boxes first makes the loop below place the paragraphs from fresh heights, first
    // to last, and not from the previous layout.
    for (TextNode* p = record->first; p; p = p->next) {
      p->lines.reset();
      p->box = TextBox{};
    }
    for (TextNode* p = record->first; p && r == resOk; p = p->next) r = txtLayoutParagraph(p);
    // Runs even after a failure, so the frame matches the paragraphs laid out so far. Realigning
    // comes after it because it uses the frame's width.
    txtRecomputeFrame(record);
    txtRealign(record);
    return r;
  });
}

Result txtRelayoutParagraph(TextNode* paragraph) {
  if (!paragraph) return resBadArgument;
  paragraph->lines.reset();
  Result r = txtLayoutParagraph(paragraph);
  // Realigns the whole record, since a new width for one paragraph can change the frame that the
  // others are aligned in.
  txtRealign(txtRecordOf(paragraph));
  return r;
}

Result txtRelayoutAt(TextRecord* record, TextPosition* position) {
  if (!position || !position->paragraph) return resBadArgument;
  // The caret of this position is carried over as in txtLayoutText, but only its own paragraph is
  // broken into lines again.
  return keepingCaret(record, position, [position] { return txtRelayoutParagraph(position->paragraph); });
}
