// Paragraph texts from arbitrary bytes (two a character): every run the
// code reader makes holds a height above zero and no more characters than
// the text had.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "viewer/import/dwg/dwg_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size && text.size() < 4096; i += 2) text += char16_t(data[i] | data[i + 1] << 8);
  size_t characters = 0;
  for (const DwgMtextRun& r : dwgParseMtext(text, 2.5)) {
    if (!(r.height > 0)) std::abort();
    characters += r.text.size();
  }
  if (characters > text.size()) std::abort();
  return 0;
}
