#include "platform/com/guid_text.h"

#include <cstdio>

std::string guidToString(const GUID& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

bool guidFromString(std::string_view text, GUID& out) {
  if (text.size() == 38) {
    if (text.front() != '{' || text.back() != '}') return false;
    text = text.substr(1, 36);
  }
  if (text.size() != 36) return false;
  uint8_t bytes[16];
  size_t n = 0;
  for (size_t i = 0; i < 36;) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i++] != '-') return false;
      continue;
    }
    int v = 0;
    for (int k = 0; k < 2; ++k, ++i) {
      char c = text[i];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    bytes[n++] = static_cast<uint8_t>(v);
  }
  out.Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
  out.Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
  out.Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
  for (int k = 0; k < 8; ++k) out.Data4[k] = bytes[8 + k];
  return true;
}

int StringFromGUID2(REFGUID guid, LPOLESTR out, int size) {
  if (!out || size < 39) return 0;
  std::string s = guidToString(guid);
  for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<OLECHAR>(s[i]);
  out[s.size()] = 0;
  return 39;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out) {
  if (!text || !out) return E_INVALIDARG;
  std::string narrow;
  for (; *text && narrow.size() < 40; ++text) {
    if (*text > 0x7F) return CO_E_CLASSSTRING;
    narrow += static_cast<char>(*text);
  }
  return guidFromString(narrow, *out) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT IIDFromString(LPCOLESTR text, IID* out) { return CLSIDFromString(text, out); }
