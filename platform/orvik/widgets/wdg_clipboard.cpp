#include "platform/orvik/widgets/wdg_clipboard.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/controls/clipboard_api.h"
#include "platform/win32/kernel/kernel.h"

namespace {

// Holds the clipboard open for a scope.
class OpenClipboardScope {
 public:
  explicit OpenClipboardScope(HWND owner) : m_open(OpenClipboard(owner) != FALSE) {}
  ~OpenClipboardScope() {
    if (m_open) CloseClipboard();
  }
  bool IsOpen() const { return m_open; }

 private:
  bool m_open;
};

HGLOBAL blockOf(const void* bytes, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
  if (!block) return nullptr;
  void* p = GlobalLock(block);
  if (!p) {
    GlobalFree(block);
    return nullptr;
  }
  if (size) std::memcpy(p, bytes, size);
  GlobalUnlock(block);
  return block;
}

bool put(UINT format, const void* bytes, size_t size) {
  HGLOBAL block = blockOf(bytes, size);
  if (!block) return false;
  if (!SetClipboardData(format, block)) {
    GlobalFree(block);
    return false;
  }
  return true;
}

bool take(UINT format, std::vector<uint8_t>& out) {
  HANDLE block = GetClipboardData(format);
  if (!block) return false;
  const SIZE_T size = GlobalSize(block);
  const void* p = GlobalLock(block);
  if (!p && size) return false;
  out.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
  GlobalUnlock(block);
  return true;
}

}  // namespace

UINT CP_Clipboard::RegisterFormat(const char* name) { return RegisterClipboardFormatA(name); }

bool CP_Clipboard::HasFormat(UINT format) { return IsClipboardFormatAvailable(format) != FALSE; }

bool CP_Clipboard::SetText(const CXString& text, HWND owner) { return clipSetText(owner, text.str16()); }

bool CP_Clipboard::GetText(CXString& out) {
  std::u16string text;
  if (!clipGetText(nullptr, &text)) return false;
  out = CXString(std::move(text));
  return true;
}

bool CP_Clipboard::SetData(UINT format, const std::vector<uint8_t>& bytes, HWND owner) {
  OpenClipboardScope open(owner);
  return open.IsOpen() && EmptyClipboard() && put(format, bytes.data(), bytes.size());
}

bool CP_Clipboard::GetData(UINT format, std::vector<uint8_t>& out) {
  OpenClipboardScope open(nullptr);
  return open.IsOpen() && take(format, out);
}

bool CP_Clipboard::Export(const CP_DragData& data, CP_M_DragSource* source, HWND owner) {
  OpenClipboardScope open(owner);
  if (!open.IsOpen() || !EmptyClipboard()) return false;
  bool any = false;
  for (UINT format : data.Formats()) {
    std::vector<uint8_t> promised;
    const std::vector<uint8_t>* bytes = data.Find(format);
    if (!bytes) {
      if (!source || !source->OnGetData(format, promised)) continue;
      bytes = &promised;
    }
    if (!put(format, bytes->data(), bytes->size())) return false;
    any = true;
  }
  return any;
}

bool CP_Clipboard::Import(CP_DragData& out, const std::vector<UINT>& wanted) {
  OpenClipboardScope open(nullptr);
  if (!open.IsOpen()) return false;
  bool any = false;
  for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), format) == wanted.end()) continue;
    std::vector<uint8_t> bytes;
    if (take(format, bytes)) {
      out.Add(format, std::move(bytes));
      any = true;
    }
  }
  return any;
}

bool CP_Clipboard::Clear() {
  OpenClipboardScope open(nullptr);
  return open.IsOpen() && EmptyClipboard();
}
