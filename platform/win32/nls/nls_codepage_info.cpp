// GetACP, GetOEMCP, IsValidCodePage, GetCPInfo and the lead-byte tests.
#include "platform/win32/nls/nls.h"
#include "platform/win32/nls/nls_codepage.h"
#include "platform/win32/nls/nls_page_id.h"

namespace {

constexpr UINT kAnsiPage = 1252;
constexpr UINT kOemPage = 437;

}  // namespace

UINT nls::pageId(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP: return kAnsiPage;
    case CP_OEMCP: return kOemPage;
    default: return codePage;
  }
}

UINT GetACP() { return kAnsiPage; }
UINT GetOEMCP() { return kOemPage; }

BOOL IsValidCodePage(UINT codePage) {
  if (codePage == CP_UTF8) return TRUE;
  // Only real page numbers, not CP_ACP and friends.
  return codePage > CP_THREAD_ACP && nls::codePage(codePage) ? TRUE : FALSE;
}

BOOL GetCPInfo(UINT codePage, LPCPINFO info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const UINT id = nls::pageId(codePage);
  *info = CPINFO{};
  if (id == CP_UTF8) {
    info->MaxCharSize = 4;
    info->DefaultChar[0] = '?';
    return TRUE;
  }
  const nls::CodePage* cp = nls::codePage(id);
  if (!cp) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->MaxCharSize = cp->doubleByte ? 2 : 1;
  info->DefaultChar[0] = cp->defaultByte;
  // The lead bytes as ranges of first and last.
  UINT slot = 0;
  for (int b = 0; b < 256 && slot + 2 < MAX_LEADBYTES; ++b) {
    if (!cp->lead[b] || (b > 0 && cp->lead[b - 1])) continue;
    int last = b;
    while (last < 255 && cp->lead[last + 1]) ++last;
    info->LeadByte[slot++] = static_cast<BYTE>(b);
    info->LeadByte[slot++] = static_cast<BYTE>(last);
  }
  return TRUE;
}

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE byte) {
  const UINT id = nls::pageId(codePage);
  if (id == CP_UTF8) return FALSE;
  const nls::CodePage* cp = nls::codePage(id);
  if (!cp) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return cp->lead[byte] ? TRUE : FALSE;
}

BOOL IsDBCSLeadByte(BYTE byte) { return IsDBCSLeadByteEx(CP_ACP, byte); }
