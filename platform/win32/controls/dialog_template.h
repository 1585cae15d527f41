#pragma once
// Reading dialog templates: the classic layout (DLGTEMPLATE + DLGITEMTEMPLATE)
// and the extended one (signature 0xFFFF), with every field bounded by the
// template's size. A template that is cut short, names more items than it
// holds or has a field running past its end is refused.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace ctl {

// A name or an ordinal (sz_Or_Ord).
struct TemplateName {
  std::u16string text;
  WORD ordinal = 0;
  bool isOrdinal = false;
  bool empty() const { return !isOrdinal && text.empty(); }
};

struct DialogItemTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  DWORD helpId = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  TemplateName className;  // ordinals 0x80-0x85 are the standard classes
  TemplateName text;
  std::vector<uint8_t> creationData;
};

struct DialogTemplateData {
  bool extended = false;
  DWORD style = 0;
  DWORD exStyle = 0;
  DWORD helpId = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  TemplateName menu;
  TemplateName className;
  std::u16string title;
  WORD pointSize = 0;  // with DS_SETFONT
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::u16string face;
  std::vector<DialogItemTemplate> items;
};

// Reads a template of at most `size` bytes; false (and `error` says why) when
// it is not a whole, well-formed template.
bool readDialogTemplate(const void* data, size_t size, DialogTemplateData* out, std::string* error = nullptr);

// The class name of a standard-class ordinal (0x80 "Button" ... 0x85 "ComboBox"), or nullptr.
const char16_t* standardClassName(WORD ordinal);

// Writes a template in the classic layout (for message boxes and the resource compiler).
std::vector<uint8_t> writeDialogTemplate(const DialogTemplateData& t);

}  // namespace ctl
