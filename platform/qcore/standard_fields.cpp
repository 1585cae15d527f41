#include "platform/qcore/standard_fields.h"

#include <iterator>

namespace qcore {

namespace {
constexpr uint32_t kEditable = 0x1;

const StandardField kRecordFields[] = {
    {kFieldRecordName, FieldType::Text, "Name", kEditable | 0x2},
    {kFieldKeywords, FieldType::StringList, "Keywords", kEditable},
    {kFieldThumbnail, FieldType::Pixmap, "Thumbnail", 0},
    {kFieldFormat, FieldType::Text, "Format", 0x2},
    {kFieldHorizontalResolution, FieldType::Real, "Horizontal Resolution", 0},
    {kFieldVerticalResolution, FieldType::Real, "Vertical Resolution", 0},
    {kFieldImageWidth, FieldType::Real, "Width", 0},
    {kFieldImageHeight, FieldType::Real, "Height", 0},
    {kFieldAssetReference, FieldType::Binary, "AssetRef", 0},
    {kFieldThumbnailMean, FieldType::Integer, "Thumbnail Mean", 0x2},
    {kFieldThumbnailDeviation, FieldType::Integer, "Thumbnail Deviation", 0x2},
    {kFieldSound, FieldType::Sound, "Sound", kEditable},
    {kFieldRelatedAssetsA, FieldType::Binary, "Related Assets", 0},
    {kFieldRelatedAssetsB, FieldType::Binary, "Related Assets 2", 0},
};

const StandardField kCategoryFields[] = {
    {kFieldCategoryName, FieldType::Text, "Category Name", kEditable},
    {kFieldCategoryType, FieldType::StringList, "Category Type", 0},
    {kFieldFolderReference, FieldType::Binary, "Folder Reference", 0},
    {kFieldAutoSyncOn, FieldType::Boolean, "AutoSync On", kEditable},
    {kFieldAutoSyncUser, FieldType::Text, "AutoSync User", kEditable},
    {kFieldAutoSyncNextStart, FieldType::Date, "AutoSync Next Start", kEditable},
    {kFieldAutoSyncPeriod, FieldType::Integer, "AutoSync Period", kEditable},
    {kFieldAutoSyncAssetHandlingSet, FieldType::Text, "AutoSync Asset Handling Set", kEditable},
};
}  // namespace

const StandardField* standardFields(TableKind table, size_t* count) {
  if (table == TableKind::Records) {
    *count = std::size(kRecordFields);
    return kRecordFields;
  }
  *count = std::size(kCategoryFields);
  return kCategoryFields;
}

}  // namespace qcore
