#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qcore/model_object.h"

class CRecord : public CModelObject {
 public:
  static constexpr char kClass[] = "CRecord";
  static CRecord* create(CRecords* parent, int32_t id);

  int32_t getID() const { return id_; }
  long getFields(CFields** out);
  // The categories the record is assigned to.
  long getCategories(CCategories** out);
  long getIsReadOnly(long* flag) const;
  // The record's row in its collection (-1 when it is not one).
  long getCollectionIndex(long* index) const;
  long getCatalogCollection(CCatalogCollection** out) const;
  // Values are written as they are set: save checks that the record still is.
  long save();
  // Deletes the record from its catalog; every collection lets its row go.
  long deleteRecord();
  long exportRecord(const std::string& path, long everything);

  // The record's asset (record_assets.cpp), a file of the native storage,
  // with one reference for the caller.
  long getAsset(class CAsset** out);
  // The record's asset reference (its parent the record); setting one
  // points the record at another asset; the update stores the file's path
  // in its canonical form and fails when the file is gone.
  long getAssetReference(class CAssetReference** out);
  long setAssetReference(const class CAssetReference* ref);
  long updateAssetReference();
  // Checks the record out to the session's user; with a folder, a copy of
  // its file is put there (never over a file of that name) and given back,
  // else the record's own asset.
  long checkOut(const class CAsset* folder, class CAsset** out);
  // Ends the user's own check-out; with a file, that file's content first
  // replaces the record's file. The record is updated from its file, and
  // the check-in (user and time) goes into the record's history; catalogs
  // keep no comment, so it is only checked to be text.
  // The update takes an asset handling set ("": the catalog's own).
  long checkIn(const std::string& fromFile, const std::string& comment, const std::string& handlingSet = {});
  long undoCheckOut();
  // A copy of the file in a folder (never over a file of that name), or the
  // file moved there with the record pointing at its new place.
  long copyAssetTo(const class CAsset* folder, class CAsset** out);
  long moveAssetTo(const class CAsset* folder, class CAsset** out);

  // Thumbnails (record_updates.cpp): the stored thumbnail turned clockwise
  // by degrees (a multiple of 90, negative ones turn back) and saved;
  // shrunk to the catalog's thumbnail size when larger, or kept as it is.
  long rotateThumbnail(long degrees);
  long optimizeThumbnail();
  // Hands the folder of the record's file to the desktop's file manager.
  long showLocation();
  // Reads the record's file again with an asset handling set ("": the
  // catalog's own) and refreshes its fields; the stored thumbnail is made
  // anew only when `thumbnail` is set.
  long update(long thumbnail, const std::string& handlingSet);
  // Deletes the record; with `withAsset` its file goes too.
  long deleteRecord(long withAsset);
  // Runs the asset action of a name on the record's file (or on the given
  // asset's file); the assets handed to the action go to *touched.
  long doAction(const std::string& name, const class CAsset* asset, std::vector<qcore::AssetRef>* touched);
  // The picture of the record's file written into a folder asset as a new
  // file of a kind ("JPEG", "PNG" or "TIFF"), given back as an asset.
  // The module UID is for converters of other modules; the picture writers
  // of this library take none.
  long convertAsset(const class CAsset* folder, const std::string& kind, const GUID& module, class CAsset** out);

 private:
  CRecord(CRecords* parent, int32_t id);
  // The record made anew from its file with an asset handling set; when
  // `kept` is given, the set is handed out there with a count on success.
  long readFileAgain(const std::string& path, const std::string& handlingSet, class CAppEnv** kept = nullptr);
  int32_t id_;
};
