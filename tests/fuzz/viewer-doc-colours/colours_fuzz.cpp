// Colour tables from arbitrary bytes: entries of any model, tint chains that
// may point anywhere (themselves included), then every conversion of every
// id, and old font records converted from the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "viewer/doc/colours.h"
#include "viewer/doc/doc_fonts.h"
#include "viewer/doc/table_ops.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AttributeTableSet set{};
  constexpr size_t kEntryBytes = 6;  // model, base id, tint and three components
  for (size_t at = 0; at + kEntryBytes <= size && at < 64 * kEntryBytes; at += kEntryBytes) {
    const uint8_t* b = data + at;
    ColourEntry e{};
    e.id = static_cast<int32_t>(at / kEntryBytes) + 1;
    e.model = b[0] & 3;
    e.components[0] = e.model == kColourTint ? float(b[1] % 70) : b[1] / 255.0f;
    e.components[1] = b[2] / 200.0f;
    e.components[2] = b[3] / 200.0f;
    e.components[3] = b[4] / 255.0f;
    e.tint = b[5] / 255.0f;
    if (!tblAppendColour(&set, &e)) break;
  }
  const int32_t n = tblCountColours(set.colours);
  for (int32_t id = -300; id <= n + 2; id += (id < -5 ? 37 : 1)) {
    ColourDescriptor d{{0.2f, 0.4f, 0.6f, 0.1f}, id, 0.5f};
    float cmyk[4], rgb[3];
    tblColourToCmyk(&set, &d, cmyk);
    tblColourDescriptorToRgb(&set, &d, rgb);
    (void)tblDisplayColour(&set, &d);
    (void)tblResolveColourModel(&set, id);
  }
  if (set.colours) memDisposeHandle(set.colours);

  if (size >= kStoredFontRecordSize) {
    FontEntry font;
    if (tblConvertStoredFont(data, &font)) tblFreeFontEntryTexts(&font);
  }
  return 0;
}
