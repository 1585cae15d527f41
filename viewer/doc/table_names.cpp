// Unique names for table entries that are merged into another table.

#include "viewer/doc/table_ops.h"

bool tblBumpNameChar(char16_t* c) {
  const char16_t u = *c;
  if ((u >= u'0' && u <= u'8') || (u >= u'A' && u <= u'Y') || (u >= u'a' && u <= u'y')) {
    *c = static_cast<char16_t>(u + 1);
    return true;
  }
  if (u == u'9') {
    *c = u'A';
    return true;
  }
  if (u == u'Z') {
    *c = u'a';
    return true;
  }
  return false;
}

bool tblBumpName(char16_t* name, int32_t length) {
  if (!name) return false;
  for (int32_t i = length - 1; i >= 0; --i)
    if (tblBumpNameChar(&name[i])) return true;
  return false;
}

bool tblIncrementName(char16_t* name, int32_t length) { return tblBumpName(name, length); }

bool tblMakeNameUnique(char16_t name[kTableNameLength]) {
  name[kTableNameLength - 1] = 0;
  const size_t length = wstrLength(name);
  if (length < 30) {
    name[length] = u'-';
    name[length + 1] = u'1';
    name[length + 2] = 0;
    return true;
  }
  return tblBumpName(name, static_cast<int32_t>(length));
}
