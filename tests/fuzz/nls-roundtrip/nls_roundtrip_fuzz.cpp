// Random bytes through each code page and back: the first byte picks the page,
// the rest is the text. What a page reads it must write back without default
// characters and read again the same; sizes asked for must match sizes written;
// short buffers must fail cleanly.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/win32/nls/nls.h"

namespace {

constexpr UINT kPages[] = {1252, 1251, 1253, 1255, 1256, 932, 936, 949, 437, CP_UTF8};

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const UINT cp = kPages[data[0] % std::size(kPages)];
  const DWORD mbFlags = cp == CP_UTF8 ? 0 : MB_PRECOMPOSED;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const int n = static_cast<int>(size - 1);

  const int wideLen = MultiByteToWideChar(cp, mbFlags, bytes, n, nullptr, 0);
  check(wideLen > 0 && wideLen <= n);
  std::u16string wide(static_cast<size_t>(wideLen), u'\0');
  check(MultiByteToWideChar(cp, mbFlags, bytes, n, wide.data(), wideLen) == wideLen);
  if (wideLen > 1) {
    std::u16string shortBuf(static_cast<size_t>(wideLen - 1), u'\0');
    check(MultiByteToWideChar(cp, mbFlags, bytes, n, shortBuf.data(), wideLen - 1) == 0);
    check(GetLastError() == ERROR_INSUFFICIENT_BUFFER);
  }
  // Strict reading, when it succeeds, reads the same text.
  std::u16string strict(static_cast<size_t>(wideLen), u'\0');
  if (MultiByteToWideChar(cp, mbFlags | MB_ERR_INVALID_CHARS, bytes, n, strict.data(), wideLen) > 0)
    check(strict == wide);

  const DWORD wcFlags = cp == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL used = FALSE;
  BOOL* usedPtr = cp == CP_UTF8 ? nullptr : &used;
  const int backLen = WideCharToMultiByte(cp, wcFlags, wide.data(), wideLen, nullptr, 0, nullptr, usedPtr);
  check(backLen > 0);
  std::string back(static_cast<size_t>(backLen), '\0');
  check(WideCharToMultiByte(cp, wcFlags, wide.data(), wideLen, back.data(), backLen, nullptr, usedPtr) == backLen);
  check(!used);
  if (backLen > 1) {
    std::string shortBuf(static_cast<size_t>(backLen - 1), '\0');
    check(WideCharToMultiByte(cp, wcFlags, wide.data(), wideLen, shortBuf.data(), backLen - 1, nullptr, nullptr) == 0);
  }

  const int againLen = MultiByteToWideChar(cp, mbFlags, back.data(), backLen, nullptr, 0);
  std::u16string again(static_cast<size_t>(againLen), u'\0');
  check(MultiByteToWideChar(cp, mbFlags, back.data(), backLen, again.data(), againLen) == againLen);
  check(again == wide);
  return 0;
}
