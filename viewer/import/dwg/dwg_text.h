#pragma once
// The text clean-up of the importer: the control codes of single-line
// texts ("%%d" ...) and the formatting codes of paragraph texts ("\P" ...).

#include <cstdint>
#include <string>
#include <vector>

// "%%d" degree, "%%p" plus-minus, "%%c" diameter, "%%%" percent, "%%nnn"
// the character nnn; the "%%u" and "%%o" toggles are removed.
void dwgCleanTextCodes(std::u16string* text);
// One run of a paragraph text: its characters and the format its codes give.
struct DwgMtextRun {
  std::u16string text;
  double height;            // drawing units
  int32_t colour = -1;      // the colour index of "\C", -1 the entity's
  int32_t trueColour = -1;  // 0xRRGGBB of "\c", -1 none
  std::u16string face{};    // the face of "\f", empty the style's
  bool bold = false, italic = false;
  bool columnStart = false;  // the first run after a column break ("\N")
  uint16_t alignment = 0;    // its paragraph's ("\pxqc;"): 1 left, 4 centre, 2 right; 0 the text's
};
// The runs of a paragraph text: "{...}" groups keep their format inside;
// "\H2.5;" sets the height, "\H2x;" multiplies it; "\C1;" and "\c255;"
// the colour (a colour without its ";" ends at its digits); "\fArial|b1|i0;" the face, bold and italic; "\P", "\N" and
// "\X" break the line, "\N" also starts the next column; "\pxqc;" (l, r, j, d)
// aligns the paragraphs from there on; "\S1/2;" stacks as "1/2" ("1^2" as "1 2"); "\~" is a
// no-break space; "\U+XXXX" (upper-case digits) its character; "\\", "\{",
// "\}" their character; the other codes up to their ";" (alignment, tracking,
// width, paragraph and font file) and the line toggles go.
std::vector<DwgMtextRun> dwgParseMtext(const std::u16string& text, double height);
// The characters of the runs alone.
void dwgStripMtextCodes(std::u16string* text);
int dwgHexDigitValue(char16_t c);  // upper-case digits; -1 for any other character
