#include "platform/orvik/file_names.h"

CXString ufiSubstituteSecureName(const CXString& name) {
  if (name.isEmpty()) return CXString(u"_");
  std::u16string s = name.str16();
  for (auto& c : s)
    if (c < 0x20 || c == 0x7F || std::u16string_view(u"/\\:*?\"<>|").find(c) != std::u16string_view::npos) c = u'_';
  if (!s.empty() && s[0] == u'.') s[0] = u'_';
  return CXString(std::move(s));
}
