#pragma once
// Edited text of an information row turned into the value its field stores.
// A text that is no value of the field's type, or that does not fit the
// field, is refused with the number of the message that names the fault, so
// that a save can stop before it writes anything.

#include <cstdint>

#include "platform/orvik/xstring.h"
#include "platform/win32/types.h"

// The messages of refused texts; each takes the field's name, then the text.
enum : long {
  kMsgNoWholeNumber = 36011,
  kMsgNumberTooLarge = 36012,
  kMsgNoNumber = 36013,
  kMsgByteCountTooLarge = 36014,
  kMsgNoDate = 36034,
  kMsgNoDateOnly = 36047,
  kMsgNoTimeOnly = 36048,
};

struct InfoFieldValue {
  bool empty = false;  // the text was empty: the value is deleted
  LONG integer = 0;    // integers and the integer forms
  double real = 0.0;
  DWORD date = 0;
};

// 0 when `text` is a value of the field's value type (2 integer, 3 real,
// 4 date) and integer form (4 byte count, 5 date only, 6 time only), with the
// value in `out`; else the message number. Other types take any text.
// Surrounding blanks are ignored.
long parseFieldText(long valueType, long subtype, const CXString& text, InfoFieldValue* out);

// The refusal's message for the field `fieldName`, from the strings file.
CXString refusedValueMessage(long message, const CXString& fieldName, const CXString& text);

// Text `number` of the client's strings file, else `fallback`.
CXString infoText(long number, const char* fallback);
