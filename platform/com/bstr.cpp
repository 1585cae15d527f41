#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The block: u32 byte length, the units, a zero unit, kept 4-byte aligned.
BSTR allocate(const void* data, size_t bytes) {
  if (bytes > std::numeric_limits<UINT>::max() - 8) return nullptr;
  auto* block = static_cast<uint8_t*>(std::malloc(4 + bytes + 2 + 2));
  if (!block) return nullptr;
  UINT size = static_cast<UINT>(bytes);
  std::memcpy(block, &size, 4);
  if (data) std::memcpy(block + 4, data, bytes);
  else std::memset(block + 4, 0, bytes);
  std::memset(block + 4 + bytes, 0, 4);
  return reinterpret_cast<BSTR>(block + 4);
}

size_t unitCount(const OLECHAR* text) {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  return allocate(text, unitCount(text) * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT count) { return allocate(text, size_t{count} * sizeof(OLECHAR)); }

BSTR SysAllocStringByteLen(const char* bytes, UINT size) { return allocate(bytes, size); }

INT SysReAllocString(BSTR* target, const OLECHAR* text) {
  return SysReAllocStringLen(target, text, static_cast<UINT>(unitCount(text)));
}

INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT count) {
  if (!target) return FALSE;
  BSTR fresh = SysAllocStringLen(text, count);  // before freeing: text may lie in *target
  if (!fresh) return FALSE;
  SysFreeString(*target);
  *target = fresh;
  return TRUE;
}

void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<uint8_t*>(text) - 4);
}

UINT SysStringByteLen(BSTR text) {
  if (!text) return 0;
  UINT size;
  std::memcpy(&size, reinterpret_cast<uint8_t*>(text) - 4, 4);
  return size;
}

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }
