#pragma once
// The fields of a session's user: the values the catalogs the user is logged
// into keep for that user (UserFieldValues: UID, type, name, value). A field
// is looked for in those catalogs in catalog ID order; the first that has it
// answers. Types are those of the catalogs' fields (0 text, 1 boolean, 2
// integer, 3 real, 4 date, 7 string-list entry).
//
// The operations return a long: nonzero on success; a failure is reported on
// the thread's error state (catalog_model.h).

#include <cstdint>
#include <string>

#include "platform/com/guid.h"

class CUserContext;

struct UserFieldValue {
  long type = 0;
  std::string name;
  std::string text;     // type 0
  int64_t number = 0;   // types 1, 2, 4 and 7
  double real = 0;      // type 3
};

// NotFound for a name or UID that no catalog of the user has.
long ucFindFieldByName(const CUserContext* user, const std::string& name, GUID* uid);
long ucGetField(const CUserContext* user, const GUID& uid, UserFieldValue* out);
// The text of a string-list entry value in a language (else the entry's own
// text): the entry of that number in the catalog's string lists; refused
// when several lists have an entry of that number.
long ucGetFieldEntryText(const CUserContext* user, const GUID& uid, uint8_t language, std::string* text);
