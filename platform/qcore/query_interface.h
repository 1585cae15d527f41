#pragma once
// IQuery: a query built condition by condition, as the find window and the
// category manager build it, over the table "AssetRecords" or "Categories".
// Operations stand in slot order (see interface_slots.h).

#include <vector>

#include "platform/com/unknown.h"
#include "platform/qcore/query.h"

namespace qcore {

// {6B1E3C22-8D4F-4A5B-9C61-2F7A0D3E5B11}
constexpr IID IID_IQuery = {0x6B1E3C22, 0x8D4F, 0x4A5B, {0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11}};

// Value codes of conditions: four characters, as multi-character constants.
constexpr DWORD fourCC(char a, char b, char c, char d) {
  return (DWORD(BYTE(a)) << 24) | (DWORD(BYTE(b)) << 16) | (DWORD(BYTE(c)) << 8) | DWORD(BYTE(d));
}
constexpr DWORD kValueUnicode = fourCC('U', 'C', 'h', 'r');  // 16-bit characters, size in bytes
constexpr DWORD kValueText = fourCC('t', 'e', 'x', 't');     // 8-bit characters (ISO 8859-1)
constexpr DWORD kValueBool = fourCC('B', 'o', 'o', 'l');     // 1 byte
constexpr DWORD kValueLong = fourCC('L', 'o', 'n', 'g');     // 4 bytes, signed
constexpr DWORD kValueDouble = fourCC('D', 'b', 'l', 'e');   // 8 bytes
constexpr DWORD kValueDate = fourCC('D', 'a', 't', 'e');     // 4 bytes, unsigned seconds since 1970

struct IQuery : IUnknown {
  virtual HRESULT SetTable(const char* table) = 0;                                  // 3
  virtual HRESULT SetMode(LONG mode) = 0;                                           // 4
  // connector 0 and, 1 or (ignored for the first condition); field is the
  // field's short ID; operator ids 1-12.
  virtual HRESULT AddFieldCondition(LONG connector, LONG field, LONG reserved, LONG op, DWORD valueCode,
                                    const void* value, ULONG size, DWORD flags) = 0;  // 5
  // Records related to a category (operator 5; category -1 is one the
  // catalog lacks), not related (6), without any category (11, category -1)
  // or with one (12); or related to a category whose name contains (1) or
  // starts with (2) the text (UTF-8).
  virtual HRESULT AddCategoryCondition(LONG connector, const char* table, const char* categoryTable,
                                       const char* relationTable, LONG op, LONG category, const char* text,
                                       DWORD flags) = 0;                            // 6
  // Records whose thumbnail looks like a reference one: the thumbnail mean
  // field within meanRange of mean and the deviation field within
  // deviationRange of deviation, both bounds included (operator 5, on the
  // table "AssetRecords"; the fields are the statistics' short IDs).
  virtual HRESULT AddSimilarityCondition(LONG connector, LONG meanField, LONG deviationField, const char* table,
                                         LONG op, LONG mean, LONG deviation, LONG meanRange, LONG deviationRange,
                                         DWORD flags) = 0;                          // 7
  virtual HRESULT OpenGroup(LONG connector) = 0;                                    // 8
  virtual HRESULT CloseGroup() = 0;                                                 // 9
  virtual HRESULT Clear() = 0;                                                      // 10
  virtual HRESULT CountConditions(LONG* count) = 0;                                 // 11
  virtual HRESULT Reserved12() = 0;                                                 // 12-17: E_NOTIMPL
  virtual HRESULT Reserved13() = 0;
  virtual HRESULT Reserved14() = 0;
  virtual HRESULT Reserved15() = 0;
  virtual HRESULT Reserved16() = 0;
  virtual HRESULT Reserved17() = 0;
  virtual HRESULT SetOption(LONG option) = 0;                                       // 18

 protected:
  ~IQuery() = default;
};

// A new empty query over "AssetRecords", with one reference.
IQuery* qcNewQuery();
// The query an IQuery of this library holds; null for another object or an
// unbalanced group.
const Query* qcQueryOf(IQuery* query);

}  // namespace qcore
