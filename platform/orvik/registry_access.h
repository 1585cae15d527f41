#pragma once
// CRegistry: the framework's access to the registry store. Every call gives a
// long, 0 meaning failure. Paths use '\' between key names.

#include <string>

#include "platform/win32/registry/registry.h"

class CRegistry {
 public:
  // Opens (with `create` also makes) root\path into *key.
  static long openKey(HKEY root, const char* path, BOOL create, HKEY* key);
  static long closeKey(HKEY key);
  static long keyExists(HKEY root, const char* path);
  // A text value of key\subKey (subKey null or "": key itself; name null: the default value).
  static long setValue(HKEY key, const char* subKey, const char* name, const char* value);
  // The text value of root\path into buffer (cut to size - 1); 0 when missing.
  static long getValue(HKEY root, const char* path, const char* name, char* buffer, size_t size);
  static long getValue(HKEY key, const char* name, char* buffer, size_t size);
  // The index-th sub-key's name (cut to size - 1); 0 past the last.
  static long getIndKey(HKEY key, long index, char* name, size_t size);
  static long deleteValue(HKEY key, const char* name);
  static long setBinary(HKEY key, const char* name, const void* data, size_t size);
  // A binary value into *out; 0 when missing.
  static long getBinary(HKEY key, const char* name, std::string& out);
};
