// Menus from menu templates (the standard MENUITEMTEMPLATE layout), read
// within their size.
#include <cstring>
#include <string>

#include "platform/win32/controls/control_text.h"
#include "platform/win32/controls/menu_model.h"
#include "platform/win32/controls/resource_api.h"
#include "platform/win32/controls/resource_store.h"
#include "platform/win32/user/user.h"

namespace ctl {
namespace {

constexpr int kMaxDepth = 16;
constexpr size_t kUnknownSize = 1 << 20;

struct TemplateReader {
  const uint8_t* p;
  size_t size;
  size_t pos = 0;

  bool word(WORD* v) {
    if (size - pos < 2) return false;
    std::memcpy(v, p + pos, 2);
    pos += 2;
    return true;
  }
  bool text(std::u16string* s) {
    s->clear();
    for (WORD c; word(&c);) {
      if (!c) return true;
      *s += static_cast<char16_t>(c);
    }
    return false;
  }
};

// Reads one level of items into `menu`; false when the template is broken.
bool readLevel(TemplateReader& r, HMENU menu, int depth) {
  if (depth > kMaxDepth) return false;
  while (true) {
    WORD flags, id = 0;
    if (!r.word(&flags)) return false;
    if (!(flags & MF_POPUP) && !r.word(&id)) return false;
    std::u16string text;
    if (!r.text(&text)) return false;
    const bool last = flags & MF_END;
    const UINT kept = flags & ~(MF_END | MF_POPUP);
    if (flags & MF_POPUP) {
      HMENU sub = CreatePopupMenu();
      if (!readLevel(r, sub, depth + 1) ||
          !AppendMenuW(menu, kept | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str())) {
        DestroyMenu(sub);
        return false;
      }
    } else {
      // An item without text and id is a separator, as resource compilers write them.
      const UINT f = (text.empty() && id == 0) ? (kept | MF_SEPARATOR) : kept;
      if (!AppendMenuW(menu, f, id, text.c_str())) return false;
    }
    if (last) return true;
  }
}

}  // namespace
}  // namespace ctl

using namespace ctl;

HMENU ctlLoadMenuTemplate(const void* data, size_t size) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  TemplateReader r{static_cast<const uint8_t*>(data), size};
  WORD version, offset;
  if (!r.word(&version) || !r.word(&offset) || version != 0 || offset > size - r.pos) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  r.pos += offset;
  HMENU menu = CreateMenu();
  if (!readLevel(r, menu, 0)) {
    DestroyMenu(menu);
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return menu;
}

HMENU LoadMenuIndirectA(const void* menuTemplate) { return ctlLoadMenuTemplate(menuTemplate, kUnknownSize); }

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
  size_t size = 0;
  const void* data = findResourceData(instance, name, RT_MENU, &size);
  return data ? ctlLoadMenuTemplate(data, size) : nullptr;
}

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
  if (IS_INTRESOURCE(name)) return LoadMenuA(instance, reinterpret_cast<LPCSTR>(name));
  const std::string n = narrow(std::u16string(name));
  return LoadMenuA(instance, n.c_str());
}
