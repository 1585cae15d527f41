#include "application/catalog/field_format.h"

#include <algorithm>
#include <vector>

#include "application/base/start_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/time_utils.h"
#include "platform/orvik/ustring.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/standard_fields.h"

namespace {

constexpr long kStringTrue = 36031;
constexpr long kStringFalse = 36032;

}  // namespace

CXString takeString(WCHAR* s) {
  CXString out(s ? s : u"");
  uStringDispose(s);
  return out;
}

long formatCategoryList(qcore::IAssetTag* tag, qcore::ICategories* categories, CXString& text) {
  text = CXString();
  if (!tag || !categories) return 0;
  CInterfacePtr<qcore::IAssetTagCategories> assigned;
  if (FAILED(tag->QueryInterface(qcore::IID_IAssetTagCategories, assigned.putVoid())) ||
      !assigned)
    return 0;
  LONG count = 0;
  if (FAILED(assigned->Count(&count))) return 0;
  std::vector<CXString> names;
  names.reserve(static_cast<size_t>(std::max<LONG>(count, 0)));
  for (LONG i = 0; i < count; ++i) {
    LONG id = 0;
    WCHAR* name = nullptr;
    if (FAILED(assigned->GetID(i, &id)) || FAILED(categories->GetName(id, &name))) return 0;
    names.push_back(takeString(name));
  }
  std::stable_sort(names.begin(), names.end(), [](const CXString& a, const CXString& b) { return a.compareTo(b, 1) < 0; });
  CXString joined;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) joined += CXString(u", ");
    joined += names[i];
  }
  text = joined;
  return 1;
}

long formatFieldValue(const FieldFormatContext& context, long kind, long subtype, const GUID& field, long catalog,
                      qcore::IAssetTag* tag, long /*category*/, CXString& text) {
  CErrorModeScope quiet(2, "CatalogView", __LINE__);
  CInterfacePtr<qcore::ICategories> categories;
  if (context.categories) categories.attach(context.categories->findCategoriesByCatalogID(catalog));
  if (!categories) return 0;
  CInterfacePtr<qcore::IAssetInformation> info;
  if (tag) tag->QueryInterface(qcore::IID_IAssetInformation, info.putVoid());
  const bool fromRecord = static_cast<bool>(info);
  switch (kind) {
    case kValueText: {
      if (field == qcore::kFieldCategories) return formatCategoryList(tag, categories.get(), text);
      WCHAR* s = nullptr;
      if (fromRecord && SUCCEEDED(info->GetString(field, &s))) {
        text = takeString(s);
      } else {
        uStringDispose(s);
        text = CXString();
      }
      break;
    }
    case kValueBoolean: {
      LONG v = 0;
      if (fromRecord && SUCCEEDED(info->GetBoolean(field, &v)))
        text.loadRsrc(getStringsResourceName(), v ? kStringTrue : kStringFalse);
      break;
    }
    case kValueInteger: {
      LONG v = 0;
      if (!fromRecord || FAILED(info->GetInteger(field, &v))) break;
      if (subtype == kIntegerByteCount)
        text = CXString::byteCountToString(static_cast<uint64_t>(static_cast<uint32_t>(v)));
      else if (subtype == kIntegerDateOnly)
        text = oiuDateOnlyToStr(v);
      else if (subtype == kIntegerTimeOnly)
        text = oiuTimeOnlyToStr(v);
      else
        text = CXString::fromUTF8(std::to_string(static_cast<long>(v)));
      break;
    }
    case kValueReal: {
      double v = 0;
      if (!fromRecord || FAILED(info->GetReal(field, &v))) break;
      const bool first = field == qcore::kFieldImageWidth, second = field == qcore::kFieldImageHeight;
      if (!first && !second) {
        text = CXString::floatToString(v, 4);
        break;
      }
      double resolution = 0.0;
      long unit = context.measurementUnit;
      if (unit == 4) {
        const GUID& resolutionField = first ? qcore::kFieldHorizontalResolution : qcore::kFieldVerticalResolution;
        LONG has = 0;
        if (FAILED(info->HasValue(resolutionField, &has)) || !has || FAILED(info->GetReal(resolutionField, &resolution))) {
          resolution = 0.0;
          unit = 0;
        }
      }
      text = CXString::measurementToString(v, unit, resolution);
      break;
    }
    case kValueDate: {
      DWORD v = 0;
      if (fromRecord && SUCCEEDED(info->GetDate(field, &v))) text = oiuTimeToStr(v);
      break;
    }
    case kValueStringList: {
      if (!fromRecord) return 0;
      LONG entry = 0;
      if (FAILED(info->GetListEntry(field, &entry))) return 0;
      qcore::ICatalog* cat = context.catalogByID ? context.catalogByID(context.context, catalog) : nullptr;
      if (!cat) return 0;
      CInterfacePtr<qcore::ITableLayout> layout;
      CInterfacePtr<qcore::IStringListTable> table;
      if (FAILED(cat->GetRecordLayout(layout.put())) || !layout || FAILED(layout->GetStringListTable(field, table.put())) ||
          !table)
        return 0;
      WCHAR* s = nullptr;
      LONG found = 0;
      if (FAILED(table->GetText(entry, CQuorvel::g_LanguageID, &s, &found)) || !found) {
        uStringDispose(s);
        return 0;
      }
      text = takeString(s);
      break;
    }
    default:
      break;
  }
  return 1;
}
