#include "platform/qcore/utf16.h"

#include "platform/orvik/ustring.h"
#include "platform/win32/utf.h"

namespace qcore {

std::u16string utf8ToUtf16(std::string_view s) { return utfUtf8ToUtf16(s); }

std::string utf16ToUtf8(std::u16string_view s) { return utfUtf16ToUtf8(s); }

WCHAR* qcStringNew(std::string_view utf8) {
  std::u16string w = utf8ToUtf16(utf8);
  return uStringNew(w.data(), w.size());
}

HRESULT qcGiveString(WCHAR** out, std::string_view utf8) {
  if (!out) return E_POINTER;
  *out = qcStringNew(utf8);
  return *out ? S_OK : E_OUTOFMEMORY;
}

std::string qcText(const WCHAR* s) { return s ? utf16ToUtf8(s) : std::string(); }

}  // namespace qcore
