// Dialog and menu templates from arbitrary bytes: read within their size,
// refused or accepted, never read past the end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32/controls/dialog_template.h"
#include "platform/win32/controls/menu_api.h"
#include "platform/win32/controls/resource_api.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes, so that any read past the end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  ctl::DialogTemplateData t;
  if (ctl::readDialogTemplate(bytes.data(), bytes.size(), &t)) {
    const auto again = ctl::writeDialogTemplate(t);
    ctl::DialogTemplateData u;
    if (!t.extended && !ctl::readDialogTemplate(again.data(), again.size(), &u)) __builtin_trap();
  }
  if (HMENU m = ctlLoadMenuTemplate(bytes.data(), bytes.size())) DestroyMenu(m);
  return 0;
}
