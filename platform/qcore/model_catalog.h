#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qcore/model_object.h"

// One catalog.
class CCatalog : public CModelObject {
 public:
  static constexpr char kClass[] = "CCatalog";
  // A new object over an open catalog (one reference); null when the catalog
  // is not open or the heap is stopped.
  static CCatalog* create(CQuorvelSession* session, int32_t catalogId);

  long getID(long* id) const;
  long getName(std::string* name) const;
  long setName(const std::string& name);
  // The catalog file's path.
  long getFullName(std::string* path) const;
  long getIsReadOnly(long* flag) const;
  long getIsRemoteCatalog(long* flag) const;
  long getCatalogServer(std::string* name) const;
  // Settings of the catalog.
  long getKeepCategoryNamesUnique(long* flag) const;
  long setKeepCategoryNamesUnique(long flag);
  long getKeepDeleted(long* flag) const;
  long setKeepDeleted(long flag);
  long getAllowSharing(long* flag) const;
  long setAllowSharing(long flag);
  long getPublishToWWW(long* flag) const;
  long setPublishToWWW(long flag);
  long getNativeThumbnailSize(uint32_t* size) const;
  long setNativeThumbnailSize(uint32_t size);
  long getWriteMetadataToAssets(uint32_t* value) const;
  long setWriteMetadataToAssets(uint32_t value);
  long getCentralAssetLocationUsage(uint32_t* value) const;
  long setCentralAssetLocationUsage(uint32_t value);
  // Maintenance: a consistent copy of the file at a new path; compaction;
  // the derived data made anew; deleted records kept back as records.
  long backup(const std::string& path);
  long compress();
  long rebuild();
  // A new catalog file with this one's name and field definitions and no
  // records, opened as a new catalog collection (one reference for the caller).
  long newEmptyCopy(const std::string& path, CCatalogCollection** out);
  // The same in an engine's form (catalog_copies.cpp): a catalog file at a
  // path (the null GUID too), or a new catalog of a name on the PostgreSQL
  // server the catalog's session is connected to. The copy keeps the field
  // definitions, the string lists and the settings, and has no records.
  long newEmptyCopy(const std::string& target, const GUID& engine, CCatalogCollection** out);
  // Writes the whole catalog into another engine's form: a catalog of a
  // server becomes a catalog file at a path, a catalog file a new catalog of
  // a name on the PostgreSQL server of the catalog's session. A catalog
  // already in that form, an unknown engine and a session on no such server
  // fail, each saying why.
  long convertTo(const std::string& target, const GUID& engine);
  // The pack that names the catalog: its name ('name', 16-bit text) and,
  // for a catalog of a server, the server ('srvr') and the catalog's number
  // there ('scid'), as the server's catalog list takes it back; the pack of
  // a catalog file names its file ('file') too.
  long getCatalogReference(CPack* out) const;
  // The folder where the catalog's assets are gathered, an asset reference
  // kept with the catalog: null (success) when none is set; setting null
  // clears it.
  long getCentralAssetLocation(class CAssetReference** out) const;
  long setCentralAssetLocation(const class CAssetReference* ref);
  // A deleted record leaves nothing in the catalog: none are counted, and
  // a recovery has nothing to bring back.
  long getRecordsDeleted(long* count) const;
  long recoverDeletedRecords();
  // A message to the catalog's server (the messages its server answers):
  // with a data block, the reply block; with texts, the parameter text as
  // the data and the reply's item named by the last text (four characters)
  // as text. A catalog on no server takes no message.
  long sendMessage(const std::string& message, const uint8_t* data, size_t size, std::vector<uint8_t>* reply);
  long sendMessage(const std::string& message, const std::string& parameter, const std::string& item,
                   std::string* reply);
  // The catalog's properties (name and settings) as one pack, by key.
  long getProperties(CPack* out) const;
  long setProperties(const CPack& properties);
  // The field definitions of the records (one reference for the caller).
  long getRecordFieldDefinitions(CFieldDefinitions** out);
  long getCategoryFieldDefinitions(CFieldDefinitions** out);
  // The layouts of the records and of the categories.
  long getRecordLayout(CLayout** out);
  long getCategoryLayout(CLayout** out);

 private:
  CCatalog(CQuorvelSession* session, int32_t catalogId);
  // The server and the catalog's number there, for a catalog that lies on
  // the server of its session.
  bool serverPlace(class CServer** server, int32_t* number) const;
  long flag(const char* key, long* out) const;
  long setFlag(const char* key, long value);
  long number(const char* key, uint32_t fallback, uint32_t* out) const;
  long setNumber(const char* key, uint32_t value);
};
