// Writes the template that converted version-4 catalogs start from: a new
// catalog with every field a version-4 record fills, the string list of
// 'ColorMode' (0 "Line Art", 1 "Grayscale", 2 "Color"), the string list of
// 'Status', and no users. Usage: make_version4_template <file>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "application/conversion/version4_record.h"
#include "platform/com/com_object.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/layout_object.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/utf16.h"

namespace {

// One row per field. The low byte picks the UID through recordFieldUid, and that UID, not the
// name, is what the conversion later finds the field by.
struct TemplateField {
  uint8_t low;
  qcore::FieldType type;
  const char* name;
};

// The types have to suit the setters used during conversion: Width is Real because setFixed stores
// it with SetReal, and File Type is Text because setFourCC stores a string. setVersion4Field
// passes over a field that the catalog does not have, so dropping a row can lose that value
// without an error.
const TemplateField kFields[] = {
    {kV4RecordName, qcore::FieldType::Text, "Name"},
    {kV4RecordCreated, qcore::FieldType::Date, "Record Created"},
    {kV4RecordModified, qcore::FieldType::Date, "Record Modified"},
    {kV4ChangePermission, qcore::FieldType::Boolean, "Change Permission"},
    {kV4DontDelete, qcore::FieldType::Boolean, "Don't Delete"},
    {kV4AssetCreated, qcore::FieldType::Date, "Asset Created"},
    {kV4AssetModified, qcore::FieldType::Date, "Asset Modified"},
    {kV4Status, qcore::FieldType::StringList, "Status"},
    {kV4UserName, qcore::FieldType::Text, "User Name"},
    {kV4Software, qcore::FieldType::Text, "Software"},
    {kV4Thumbnail, qcore::FieldType::Pixmap, "Thumbnail"},
    {kV4Description, qcore::FieldType::Text, "Description"},
    {kV4FileFormat, qcore::FieldType::Text, "File Format"},
    {kV4ColorMode, qcore::FieldType::StringList, "Color Mode"},
    {kV4HorizontalResolution, qcore::FieldType::Real, "Horizontal Resolution"},
    {kV4VerticalResolution, qcore::FieldType::Real, "Vertical Resolution"},
    {kV4Width, qcore::FieldType::Real, "Width"},
    {kV4Height, qcore::FieldType::Real, "Height"},
    {kV4TypeSpecific, qcore::FieldType::Binary, "Type Specific Data"},
    {kV4DataSize, qcore::FieldType::Integer, "Data Size"},
    {kV4ResourceSize, qcore::FieldType::Integer, "Resource Size"},
    {kV4FileType, qcore::FieldType::Text, "File Type"},
    {kV4FileCreator, qcore::FieldType::Text, "File Creator"},
    {kV4K1Volume, qcore::FieldType::Text, "Macintosh Volume"},
    {kV4K1Folder, qcore::FieldType::Text, "Macintosh Folder"},
    {kV4K1File, qcore::FieldType::Text, "Macintosh File"},
    {kV4K2Volume, qcore::FieldType::Text, "Windows Volume"},
    {kV4K2Folder, qcore::FieldType::Text, "Windows Folder"},
    {kV4K2File, qcore::FieldType::Text, "Windows File"},
    {kV4AssetID, qcore::FieldType::Integer, "Asset ID"},
    {kV4FolderName, qcore::FieldType::Text, "Folder Name"},
    {kV4AssetName, qcore::FieldType::Text, "Asset Name"},
    {kV4VolumeName, qcore::FieldType::Text, "Volume Name"},
};

// Returns the list ID in *list whether the list was found or made. An ID of 0 means the field has
// no list yet; an existing list is reused, not replaced.
qcore::Status ensureList(qcore::Catalog& c, const qcore::FieldDef& field, const std::string& name, int32_t* list) {
  if (field.stringList) {
    *list = field.stringList;
    return qcore::Status::ok();
  }
  QCORE_TRY(c.stringLists().create(name, list));
  // Creating the list does not tie it to the field; this second step does, by the field's short
  // ID.
  return c.fields().setStringList(field.shortId, *list);
}

// Runs inside the batch opened by main. The fields must come first, because the list steps look
// them up by UID.
qcore::Status build(qcore::Catalog& c) {
  for (const TemplateField& f : kFields) {
    const GUID uid = qcore::recordFieldUid(f.low);
    // A field that the new catalog already has is kept as it is, so no UID is added twice.
    if (c.fields().byUid(qcore::TableKind::Records, uid)) continue;
    qcore::NewField nf;
    nf.uid = uid;
    nf.type = f.type;
    nf.name = f.name;
    QCORE_TRY(c.fields().add(qcore::TableKind::Records, nf, nullptr));
  }
  int32_t list = 0;
  const qcore::FieldDef* status = c.fields().byUid(qcore::TableKind::Records, qcore::recordFieldUid(kV4Status));
  const qcore::FieldDef* colour = c.fields().byUid(qcore::TableKind::Records, qcore::recordFieldUid(kV4ColorMode));
  if (!status || !colour) return qcore::fail(qcore::Error::NotFound, "a string-list field is missing");
  QCORE_TRY(ensureList(c, *status, "Status", &list));
  // This overwrites the ID of the Status list, so the entries added below go to Color Mode and
  // Status gets none. With the two calls swapped, the colour names would land in the Status list.
  QCORE_TRY(ensureList(c, *colour, "Color Mode", &list));
  qcore::IStringListTable* table = qcore::qcNewStringListTable(c, list);
  if (!table) return qcore::fail(qcore::Error::NotFound, "no string list");
  HRESULT hr = S_OK;
  const char* modes[] = {"Line Art", "Grayscale", "Color"};
  // The index doubles as the entry ID, and setVersion4Field stores exactly 0, 1 or 2 for a colour
  // mode, so the order of the names matters. The first failure ends the loop with its code still
  // in hr.
  for (LONG i = 0; i < 3 && SUCCEEDED(hr); ++i) hr = table->AddWithID(0, qcore::utf8ToUtf16(modes[i]).c_str(), i);
  // Released before hr is tested, so the failure path gives up the reference too.
  table->Release();
  if (FAILED(hr)) return qcore::fail(qcore::Error::Storage, "cannot fill the colour modes");
  return qcore::Status::ok();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const std::string temporary = path + ".new";
  std::error_code ec;
  // Clears a leftover from an interrupted run. The error goes to ec and is ignored, since usually
  // there is nothing to remove.
  std::filesystem::remove(temporary, ec);
  qcore::Status st;
  {
    // The catalog lives only in this block, so it is destroyed before the rename below moves its
    // file.
    std::unique_ptr<qcore::Catalog> c;
    st = qcore::Catalog::create(temporary, "Quorvel 4 Template", &c);
    if (st) st = c->batch([&] { return build(*c); });
  }
  // The target path is first touched here, after creation and batch have both succeeded; a failed
  // build leaves an earlier file there as it was.
  if (st && std::rename(temporary.c_str(), path.c_str()) != 0)
    st = qcore::fail(qcore::Error::Storage, "cannot put the template in place");
  if (!st) {
    std::filesystem::remove(temporary, ec);
    std::fprintf(stderr, "%s: %s\n", path.c_str(), st.message().c_str());
    return 1;
  }
  return 0;
}
