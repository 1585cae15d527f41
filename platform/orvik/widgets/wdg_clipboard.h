#pragma once
// The framework's clipboard over the platform's: texts, blocks of bytes in any
// format (private formats by name), and whole drag-data sets. Every call opens
// and closes the clipboard itself.

#include <cstdint>
#include <vector>

#include "platform/orvik/widgets/wdg_drag.h"
#include "platform/orvik/xstring.h"
#include "platform/win32/types.h"

class CP_Clipboard {
 public:
  // A private format's number ("Orvik …" names are the framework's).
  static UINT RegisterFormat(const char* name);
  static bool HasFormat(UINT format);
  // Replaces the clipboard's contents.
  static bool SetText(const CXString& text, HWND owner = nullptr);
  static bool GetText(CXString& out);
  static bool SetData(UINT format, const std::vector<uint8_t>& bytes, HWND owner = nullptr);
  static bool GetData(UINT format, std::vector<uint8_t>& out);
  // Every format of `data` at once (promised formats are asked for now).
  static bool Export(const CP_DragData& data, CP_M_DragSource* source = nullptr, HWND owner = nullptr);
  // Every format on the clipboard that `wanted` lists (all when empty).
  static bool Import(CP_DragData& out, const std::vector<UINT>& wanted = {});
  static bool Clear();
};
