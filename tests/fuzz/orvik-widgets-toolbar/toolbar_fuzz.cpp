// A toolbar built from any text either refuses it or ends with buttons that
// all have commands; the filter parser takes any text.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/orvik/widgets/wdg_file_chooser.h"
#include "platform/orvik/widgets/wdg_toolbar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CUI_Toolbar bar(nullptr, CP_Rect(0, 0, 28, 400));
  if (bar.ParseLayout(text, "Fuzz Toolbar.xml", nullptr)) {
    for (long i = 0; i < bar.countButtons(); ++i) {
      CUI_ToolbarButton* b = bar.getButton(i);
      if (!b->isSeparator() && b->command <= 0) std::abort();
    }
    (void)bar.getContentWidth();
  }
  (void)cpParseFileFilters(CXString::fromUTF8(text));
  return 0;
}
