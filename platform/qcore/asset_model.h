#pragma once
// The assets that plug-ins see: CAsset, a stored object reached through its
// asset reference (a file or folder of the native file storage), and
// CAssetEnumeration, the assets inside a folder one after the other. Both are
// counted objects of the model (catalog_model.h) and follow its reference
// rules: results handed out carry one reference for the caller, the session is
// lent.
//
// An asset reference's text form is XML:
//
//   <AssetReference>
//     <Part storage="{A5298D50-4643-11D2-8F00-0000C0E166DC}" level="0" name="photo.png">
//       <Path>/pictures/photo.png</Path>
//     </Part>
//   </AssetReference>
//
// A part of the native file storage holds its file path in <Path>; a part of
// another storage holds its bytes in hex in <Data>.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qcore/asset_refs.h"
#include "platform/qcore/catalog_model.h"

class CDataStream;
struct IDataStream;

namespace qcore {
struct IAssetAccess;
struct IAssetAccessVersions;
struct HistoryEntry;
std::string assetRefToXML(const AssetRef& ref);
// InvalidArgument for a text that is not an asset reference.
Status assetRefFromXML(const std::string& text, AssetRef* out);
}  // namespace qcore

class CAssetEnumeration;

class CAsset : public CModelObject {
 public:
  static constexpr char kClass[] = "CAsset";
  // A new asset of a reference; the parent (lent) is what it belongs to: the
  // folder it lies in, the record it describes, or none (the session's).
  static CAsset* create(CQuorvelSession* session, CModelObject* parent, const qcore::AssetRef& ref,
                        const std::string& name = {});
  // The same from the reference's text form; 0 (reported) for a bad text.
  static long createFromXML(CQuorvelSession* session, const std::string& xml, const std::string& name, CAsset** out);

  const qcore::AssetRef& reference() const { return ref_; }
  long getFilePath(std::string* path) const;
  long getFileNameExtension(std::string* extension) const;
  // Files of this system carry no type and creator codes: both empty.
  long getMacFileInfo(std::string* type, std::string* creator) const;
  long getNameInContainer(std::string* name) const;
  // Seconds since 1970; the creation date is the file's birth time where the
  // file system keeps one, else its modification time.
  long getAssetDates(uint32_t* created, uint32_t* modified) const;
  // The folder the asset lies in; null (success) for the root.
  long getContainer(CAsset** out) const;
  // data: the data stream (1) or the resource stream (0, which files here
  // do not have); write: replaces the content.
  long openStream(long data, long write, CDataStream** out) const;
  // A new file in this folder: its name, and its content from a stream
  // (none: an empty file); the dates, when given, become its times.
  long createSubAsset(const std::string* name, const uint32_t* modified, IDataStream* data, CAsset** out);
  // A copy of another asset in this folder, under its name.
  long createSubAsset(const CAsset* source, CAsset** out);
  long getSubAssets(CAssetEnumeration** out);
  // Success with null when the folder holds nothing of that name.
  long getSubAssetByName(const std::string& name, CAsset** out);
  // A file, or an empty folder.
  long deleteAsset();
  long hasDataStream(long* flag) const;
  long copyFrom(const CAsset* source);
  // The asset made by the asset action of the module `module` (an asset
  // store module) on this one: into the folder `target` when given, with
  // the parameters of `parameters` (a pack's XML text; empty: none).
  long convert(const CAsset* target, const std::string& parameters, const GUID& module, CAsset** out) const;
  // Moving an asset into another storage: the storages here keep files where
  // they are, so it is refused, saying so.
  long redirect(const std::string& text, const GUID& storage, CAsset** out) const;
  // The versions a store keeps of the asset (oldest first; the native file
  // storage keeps none: an empty list).
  long getVersionNumbers(std::vector<int32_t>* versions) const;
  // From now on the asset's data stream reads that version; *found 0 (and
  // nothing changes) for a version not kept. *result is the version used.
  long useVersion(int32_t version, long* found, long* result);
  // The check-in of the version used (the newest unless another was chosen)
  // when a store keeps versions; otherwise the last check-in of the record
  // whose asset this is (*present 0 for none, and for assets of no record),
  // for which catalogs keep no comment.
  long getCheckinDate(long* present, uint32_t* date) const;
  long getCheckinUser(long* present, std::string* name) const;
  long getCheckinComment(long* present, std::string* text) const;
  void reset() {}
  bool isSameAsset(const CAsset* other) const;
  int32_t hashCode() const;

 private:
  CAsset(CQuorvelSession* session, CModelObject* parent, qcore::AssetRef ref);
  std::string path() const;
  long lastCheckIn(long* present, qcore::HistoryEntry* entry) const;
  // The store's access to the asset's file with its versions, selected to the
  // version used; success with *versions null when no store keeps versions.
  long versionedAccess(qcore::IAssetAccess** access, qcore::IAssetAccessVersions** versions) const;
  struct CheckIn {
    uint32_t date = 0;
    std::string user, comment;
  };
  // *present 0 when no store keeps versions of the asset.
  long storedCheckIn(long* present, CheckIn* out) const;
  long needPath(const char* what, std::string* path) const;
  qcore::AssetRef ref_;
  int32_t version_ = 0;  // the version chosen with useVersion; 0: the newest
};

class CAssetEnumeration : public CModelObject {
 public:
  static constexpr char kClass[] = "CAssetEnumeration";
  // The assets of a list, each made with the parent (lent) as its own.
  static CAssetEnumeration* create(CQuorvelSession* session, CModelObject* parent, std::vector<qcore::AssetRef> refs);

  long hasMoreAssets(long* flag) const;
  // The next asset; success with null past the end.
  long getNextAsset(CAsset** out);
  // Back to the first asset.
  void reset() { next_ = 0; }

 private:
  CAssetEnumeration(CQuorvelSession* session, CModelObject* parent, std::vector<qcore::AssetRef> refs);
  std::vector<qcore::AssetRef> refs_;
  size_t next_ = 0;
};

class CAssetReferencePart;

// An asset reference: the parts by which an asset is reached, one per
// storage. Its parent is the session (none) or the record it came from.
class CAssetReference : public CModelObject {
 public:
  static constexpr char kClass[] = "CAssetReference";
  static CAssetReference* create(CQuorvelSession* session, CModelObject* parent, qcore::AssetRef ref);
  // From the XML text, or the reference of an asset; the name, when given,
  // names the last part. 0 (reported) for a bad text.
  static long createFromXML(CQuorvelSession* session, const std::string& xml, const std::string& name,
                            CAssetReference** out);
  static long createFromAsset(CQuorvelSession* session, const CAsset* asset, const std::string& name,
                              CAssetReference** out);

  const qcore::AssetRef& reference() const { return ref_; }
  long countParts(long* count) const;
  // Success with null for an index, name or storage that no part has.
  long getPart(long index, CAssetReferencePart** out);
  long getPart(const std::string& name, CAssetReferencePart** out);
  long getPart(const GUID& storage, CAssetReferencePart** out);
  long getAsXML(std::string* xml) const;
  // The asset the reference leads to (its parent this reference); the flag
  // and catalog ask nothing more of a file of the native storage.
  long getAsset(long flag, CCatalog* catalog, CAsset** out);
  // The stored form (asset_refs.h).
  long getData(qcore::Bytes* data) const;
  bool equals(const CAssetReference* other) const { return other && ref_ == other->ref_; }
  int32_t hashCode() const;
  void reset() {}

 private:
  friend class CAssetReferencePart;
  CAssetReference(CQuorvelSession* session, CModelObject* parent, qcore::AssetRef ref);
  long partAt(size_t index, CAssetReferencePart** out);
  qcore::AssetRef ref_;
};

// One part of a reference; a change of its data changes the reference.
class CAssetReferencePart : public CModelObject {
 public:
  static constexpr char kClass[] = "CAssetReferencePart";

  long getAssetStorageUID(GUID* uid) const;
  long getBinaryData(qcore::Bytes* data) const;
  long setBinaryData(const void* data, uint64_t size);
  long getLevel(long* level) const;
  long getName(std::string* name) const;
  // The file path of a part of the native file storage, else its name.
  long getDisplayString(std::string* text) const;
  // The part alone as reference data (asset_refs.h), in a new memory stream
  // at its start.
  long getAsDataStream(IDataStream** out) const;

 private:
  friend class CAssetReference;
  CAssetReferencePart(CAssetReference* owner, size_t index);
  const qcore::AssetRefPart* part() const;
  CAssetReference* owner_;
  size_t index_;
};
