#pragma once
// A local catalog: one SQLite database file. It owns the field definitions,
// records and values, categories, string lists, asset references, users and
// settings of the catalog, each in its own table object. Every change runs in
// a transaction; batch() groups many changes into one.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "platform/qcore/asset_refs.h"
#include "platform/qcore/catalog_changes.h"
#include "platform/qcore/category_tree.h"
#include "platform/qcore/field_table.h"
#include "platform/qcore/record_table.h"
#include "platform/qcore/sqlite_connection.h"
#include "platform/qcore/string_lists.h"
#include "platform/qcore/user_store.h"

namespace qcore {

struct CatalogOpenOptions {
  bool readOnly = false;   // open without the right to change anything
  int busyTimeoutMs = 0;   // how long to wait for a catalog another program holds
};

// Names of catalog settings (CatalogSettings table).
inline constexpr char kSettingName[] = "name";
inline constexpr char kSettingReadOnly[] = "read-only";               // "1": nobody may change it
inline constexpr char kSettingUniqueCategoryNames[] = "unique-category-names";
inline constexpr char kSettingKeepDeleted[] = "keep-deleted";
inline constexpr char kSettingThumbnailSize[] = "native-thumbnail-size";

class Catalog {
 public:
  // Makes a new catalog file; fails with FileExists when anything is at the path.
  static Status create(const std::string& path, const std::string& name, std::unique_ptr<Catalog>* out);
  // Opens an existing catalog, upgrading an older schema. A file that is not a
  // catalog, a newer schema, a catalog held by another program and a read-only
  // file each fail with their own error, and nothing in the file changes.
  // The file is checked first (its shape, and SQLite's quick check unless
  // this library closed it sound and nothing changed it since): a damaged
  // catalog fails with Damaged, naming the file and its first fault, and is
  // never written to; opened read-only it opens, with damage() saying why.
  // A catalog that was not closed properly opens read-only too: from a private
  // copy with its journal's committed part, since replaying the journal in
  // place would write. A catalog is opened by its real path (path() gives it);
  // a symbolic link in a folder that others may write to is refused, as
  // anyone there could point it at a file of theirs or of another user.
  static Status open(const std::string& path, const CatalogOpenOptions& options, std::unique_ptr<Catalog>* out);

  // Opens a server's catalog over a connection of its own, whose search path
  // names the catalog's schema; with `create` it first makes the tables of a
  // new catalog of that name in the empty schema. `location` names the
  // catalog in messages and in CatalogHub. Schema upgrades and new tables
  // wait for every other client's upgrade of the same catalog.
  static Status openOnServer(std::unique_ptr<SqlConnection> db, const std::string& location, bool create,
                             const std::string& name, std::unique_ptr<Catalog>* out);

  ~Catalog();
  Catalog(const Catalog&) = delete;
  Catalog& operator=(const Catalog&) = delete;

  const std::string& path() const { return path_; }
  // The first fault of a damaged catalog opened read-only; empty when sound.
  const std::string& damage() const { return damage_; }
  // SQLite's full integrity check of every page, table and index.
  Status checkIntegrity();
  // Read-only when opened so or when its read-only setting is on.
  bool isReadOnly() const;
  bool openedReadOnly() const { return openedReadOnly_; }

  std::optional<std::string> setting(const std::string& key) const;
  Status setSetting(const std::string& key, const std::string& value);
  std::string name() const { return setting(kSettingName).value_or(""); }
  bool uniqueCategoryNames() const { return setting(kSettingUniqueCategoryNames).value_or("0") == "1"; }

  // Runs `work` in one transaction: all of its changes or none.
  Status batch(const std::function<Status()>& work);
  // Runs `work`, which only reads, in one read transaction: it sees one state
  // of the catalog, and its queries do not each start (and check) a
  // transaction of their own. Inside a running transaction it just runs.
  Status reading(const std::function<Status()>& work) const;

  // Inside a transaction that changes field definitions: waits for every
  // other client's change of them (a server's lock; a catalog file has one
  // writer at a time anyway).
  Status lockDefinitions();

  // Fails with ReadOnly when the catalog may not change.
  Status checkWritable() const;

  FieldTable& fields() { return *fields_; }
  const FieldTable& fields() const { return *fields_; }
  RecordTable& records() { return *records_; }
  const RecordTable& records() const { return *records_; }
  CategoryTree& categories() { return *categories_; }
  const CategoryTree& categories() const { return *categories_; }
  const StringLists& stringLists() const { return *lists_; }
  StringLists& stringLists() { return *lists_; }
  UserStore& users() { return *users_; }
  AssetRefs& assetRefs() { return *assetRefs_; }

  SqlConnection& db() { return *db_; }
  const SqlConnection& db() const { return *db_; }

  // A server catalog tells the other clients of its server what it commits:
  // NOTIFY on `channel` inside each committing transaction, as `sender`.
  void setNotices(std::string channel, std::string sender) {
    channel_ = std::move(channel);
    sender_ = std::move(sender);
  }

  // Where committed changes go (one sink; null for none).
  void setChangeSink(CatalogChangeSink sink) { sink_ = std::move(sink); }
  // Called by the table objects after a change; see catalog_changes.h.
  void noteChange(ChangeKind kind, int32_t id);
  // True for a record added, and not removed, in the batch that is running:
  // it has no values, reference or categories that this batch did not give it.
  bool isNewInBatch(int32_t record) const;

 private:
  Catalog() = default;
  Status initialise(const std::string& path, bool create, const CatalogOpenOptions& options);
  void makeTables();

  // Opens a catalog whose journal SQLite cannot replay in place without
  // writing: a private copy of the file and the journal's committed part, or,
  // when no copy can be made, the file alone without its journal.
  Status openRescueCopy(const std::string& path);

  std::string path_;  // the file, or the location of a server's catalog
  std::string damage_;
  std::string rescueDir_;  // the private copy of a read-only open; removed on close
  bool initialised_ = false;  // opened or made whole: its close may record it sound
  bool openedReadOnly_ = false;
  bool readOnlySetting_ = false;
  mutable std::unique_ptr<SqlConnection> db_;
  SqliteConnection* file_ = nullptr;  // db_ of a catalog file
  std::unique_ptr<FieldTable> fields_;
  std::unique_ptr<RecordTable> records_;
  std::unique_ptr<CategoryTree> categories_;
  std::unique_ptr<StringLists> lists_;
  std::unique_ptr<UserStore> users_;
  std::unique_ptr<AssetRefs> assetRefs_;
  CatalogChangeSink sink_;
  std::string channel_, sender_;  // of a server catalog's notices
  Status sendNotice(const std::vector<CatalogChange>& changes);
  std::vector<CatalogChange> pending_;   // in the order they happened
  std::unordered_set<uint64_t> pendingKeys_;  // the kind and id of each pending change
  // The record added last among the pending changes while it is not also
  // removed among them (0 for none): the one a batch that adds records
  // mostly asks isNewInBatch about, answered without a look-up.
  int32_t lastAdded_ = 0;
};

}  // namespace qcore
