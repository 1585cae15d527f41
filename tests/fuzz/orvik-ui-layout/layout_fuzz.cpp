// Layout files from outside: the reader and the menu builder must refuse bad
// ones with a message, never crash.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/ui/ui_menu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (CUI_MenuBar* bar = parseMenuBarFromXML(text, "fuzz.xml", nullptr)) {
    bar->updateAllItemStates();
    bar->Release();
  } else if (uilLastLayoutError().file != "fuzz.xml") {
    __builtin_trap();  // every refusal names its file
  }
  if (CUI_Menu* menu = parseMenuFromXML(text, "fuzz.xml", nullptr)) menu->Release();
  return 0;
}
