// What a record of the object model does with its file and thumbnail: the
// thumbnail turned or made smaller, the file's folder shown, the record read
// again from its file, deleted with or without its file, asset actions and
// conversions. The work on the file goes through a selection helper over the
// one record, as the catalog window's commands do on a selection.
#include <strings.h>

#include <filesystem>
#include <optional>

#include "platform/qcore/asset_model.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/catalog_model_support.h"
#include "platform/qcore/check_outs.h"
#include "platform/qcore/content_provider.h"
#include "platform/qcore/selection_helper.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"

using namespace qcore;

namespace {

constexpr const char* kSource = "RecordUpdates";

long failWith(Error code, const std::string& message, long line) {
  return qcReportStatus(fail(code, message), kSource, line);
}

// The helper's outcome for one record: done, or the first problem it met
// (`what` when it met none). `nothingDone` is the outcome when the helper
// neither did anything nor met a problem.
long helperOutcome(const CSelectionHelper& helper, long done, long nothingDone, const std::string& what, long line) {
  const auto& errors = helper.getErrors();
  if (!errors.empty()) return failWith(Error::Storage, errors.front().text.getUTF8(), line);
  if (done > 0) return 1;
  return nothingDone ? 1 : failWith(Error::NotFound, what, line);
}

// The values of the thumbnail fields of a record, to put back after the
// record was read again.
struct KeptThumbnail {
  std::vector<std::pair<int32_t, std::optional<Value>>> values;
};

KeptThumbnail keepThumbnail(Catalog& c, int32_t record) {
  KeptThumbnail kept;
  for (const GUID& uid : {kFieldThumbnail, kFieldThumbnailMean, kFieldThumbnailDeviation}) {
    const FieldDef* f = c.fields().byUid(TableKind::Records, uid);
    if (!f) continue;
    Value v;
    std::optional<Value> had;
    if (c.records().getValue(TableKind::Records, record, f->shortId, &v) && !std::holds_alternative<std::monostate>(v))
      had = std::move(v);
    kept.values.emplace_back(f->shortId, std::move(had));
  }
  return kept;
}

Status restoreThumbnail(Catalog& c, int32_t record, const KeptThumbnail& kept) {
  return c.batch([&]() -> Status {
    for (const auto& [field, value] : kept.values) {
      if (value) QCORE_TRY(c.records().setValue(TableKind::Records, record, field, *value));
      else QCORE_TRY(c.records().clearValue(TableKind::Records, record, field));
    }
    return Status::ok();
  });
}

// The picture kinds by their names.
int pictureKindOf(const std::string& name) {
  static const std::pair<const char*, int> kinds[] = {{"JPEG", kPictureJPEG}, {"JPG", kPictureJPEG},
                                                      {"PNG", kPicturePNG},   {"TIFF", kPictureTIFF},
                                                      {"TIF", kPictureTIFF}};
  for (const auto& [text, kind] : kinds)
    if (strcasecmp(text, name.c_str()) == 0) return kind;
  return 0;
}

}  // namespace

long CRecord::rotateThumbnail(long degrees) {
  if (degrees % 90 != 0)
    return failWith(Error::InvalidArgument, "a thumbnail turns by quarter turns, not " + std::to_string(degrees) + " degrees",
                    __LINE__);
  const long turn = ((degrees / 90) % 4 + 4) % 4;
  if (!catalog(kSource)) return 0;
  if (turn == 0) return 1;
  CSelectionHelper helper(getQuorvelSession(), {{catalogID(), id_}}, 0);
  const long done = helper.RotateSelectedThumbnails(turn);
  return helperOutcome(helper, done, 0, "record " + std::to_string(id_) + " has no thumbnail", __LINE__);
}

long CRecord::optimizeThumbnail() {
  if (!catalog(kSource)) return 0;
  CSelectionHelper helper(getQuorvelSession(), {{catalogID(), id_}}, 0);
  const long done = helper.OptimizeSelectedThumbnails();
  // A thumbnail that is as small as it gets already is kept.
  return helperOutcome(helper, done, 1, "", __LINE__);
}

long CRecord::showLocation() {
  if (!catalog(kSource)) return 0;
  CSelectionHelper helper(getQuorvelSession(), {{catalogID(), id_}}, 0);
  const long done = helper.RevealSelectedAssets();
  return helperOutcome(helper, done, 0, "record " + std::to_string(id_) + " names no file", __LINE__);
}

long CRecord::deleteRecord(long withAsset) {
  if (!catalog(kSource)) return 0;
  CSelectionHelper helper(getQuorvelSession(), {{catalogID(), id_}}, 0);
  const long done = withAsset ? helper.DeleteSelectedAssetTags() : helper.RemoveSelectedAssetTags();
  return helperOutcome(helper, done, 0, "record " + std::to_string(id_) + " is gone", __LINE__);
}

long CRecord::update(long thumbnail, const std::string& handlingSet) {
  if (!catalog_model_detail::allowed(this, "$ModifyRecords"))
    return failWith(Error::AccessDenied, "the user may not change records", __LINE__);
  std::string path;
  KeptThumbnail kept;
  {
    Catalog* c = catalog(kSource);
    if (!c) return 0;
    CatalogLock lock(catalogID());
    CQuorvelSession* session = getQuorvelSession();
    if (!qcReportStatus(CheckOuts(*c).mayChange(id_, session ? session->getLoginName() : std::string()), kSource,
                        __LINE__))
      return 0;
    AssetRef ref;
    if (!qcReportStatus(c->assetRefs().get(id_, &ref), kSource, __LINE__)) return 0;
    path = assetRefFilePath(ref);
    if (path.empty()) return failWith(Error::NotFound, "record " + std::to_string(id_) + " names no file", __LINE__);
    if (!thumbnail) kept = keepThumbnail(*c, id_);
  }
  if (!readFileAgain(path, handlingSet)) return 0;
  if (thumbnail) return 1;
  Catalog* c = catalog(kSource);
  if (!c) return 0;
  CatalogLock lock(catalogID());
  return qcReportStatus(restoreThumbnail(*c, id_, kept), kSource, __LINE__);
}

long CRecord::doAction(const std::string& name, const CAsset* asset, std::vector<AssetRef>* touched) {
  touched->clear();
  std::string file;
  if (asset) {
    if (!asset->getFilePath(&file)) return 0;
  } else {
    CAsset* mine = nullptr;
    if (!getAsset(&mine)) return 0;
    const long ok = mine->getFilePath(&file);
    mine->Release();
    if (!ok) return 0;
  }
  CSelectionHelper helper(getQuorvelSession(), {{catalogID(), id_}}, 0);
  const long done = helper.AssetActionForFiles(name, {file});
  if (!helperOutcome(helper, done, 0, "the asset action \"" + name + "\" ran on no file", __LINE__)) return 0;
  touched->push_back(assetRefForFile(file));
  return 1;
}

long CRecord::convertAsset(const CAsset* folder, const std::string& kind, const GUID& /*module*/, CAsset** out) {
  *out = nullptr;
  if (!folder) return failWith(Error::InvalidArgument, "no folder given for the converted file", __LINE__);
  const int picture = pictureKindOf(kind);
  if (!picture) return failWith(Error::InvalidArgument, "no picture kind \"" + kind + "\"", __LINE__);
  std::string where;
  if (!folder->getFilePath(&where)) return 0;
  std::error_code ec;
  if (!std::filesystem::is_directory(where, ec))
    return failWith(Error::InvalidArgument, "\"" + where + "\" is not a folder", __LINE__);
  if (!catalog(kSource)) return 0;
  CSelectionHelper helper(getQuorvelSession(), {{catalogID(), id_}}, 0);
  std::vector<std::string> made;
  const long done = helper.ConvertSelectedAssets(where, picture, &made);
  if (!helperOutcome(helper, done, 0, "record " + std::to_string(id_) + " names no file", __LINE__)) return 0;
  *out = CAsset::create(getQuorvelSession(), nullptr, assetRefForFile(made.front()));
  return *out ? 1 : failWith(Error::Storage, "no more assets can be made", __LINE__);
}
