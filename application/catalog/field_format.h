#pragma once
// The text of one field value of a record or a category, as the record list,
// the information views and the printed list show it.

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/orvik/xstring.h"
#include "platform/qcore/catalog_interfaces.h"
#include "platform/qcore/record_interfaces.h"

// Where a window's formatting finds the categories of a catalog: the
// category model's record of the catalog. The catalog window answers it from
// its category pane.
class CCatalogCategorySource {
 public:
  // The catalog's categories with a new reference, or null when the model
  // has no record of the catalog.
  virtual qcore::ICategories* findCategoriesByCatalogID(long catalogId) = 0;

 protected:
  ~CCatalogCategorySource() = default;
};

// The text of a string the catalog interfaces handed over; the string is
// disposed of (null reads as empty).
CXString takeString(WCHAR* s);

struct FieldFormatContext {
  CCatalogCategorySource* categories = nullptr;
  uint8_t measurementUnit = 0;
  // The catalog's interface, for the string lists of its fields (lent).
  qcore::ICatalog* (*catalogByID)(void* context, long catalogId) = nullptr;
  void* context = nullptr;
};

// Value kinds and the integer forms.
enum : long {
  kValueText = 0,
  kValueBoolean = 1,
  kValueInteger = 2,
  kValueReal = 3,
  kValueDate = 4,
  kValueStringList = 7,
  kIntegerByteCount = 4,
  kIntegerDateOnly = 5,
  kIntegerTimeOnly = 6,
};

// Nonzero when the value could be read and formatted. A failed read of a
// boolean, number or date leaves `text` as it was; of a text, empties it.
// The record's values come from `tag`; `category` is for category values
// (-1 for records), which the category views format themselves.
long formatFieldValue(const FieldFormatContext& context, long kind, long subtype, const GUID& field, long catalog,
                      qcore::IAssetTag* tag, long category, CXString& text);

// The record's category names sorted in comparison mode 1, joined by ", ".
long formatCategoryList(qcore::IAssetTag* tag, qcore::ICategories* categories, CXString& text);
