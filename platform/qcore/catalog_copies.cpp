// A catalog of the object model in other forms and places: empty copies and
// conversions between the catalog file and a PostgreSQL server's store, the
// reference pack that names it, its central asset location, and messages to
// its server.
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/com/guid_text.h"
#include "platform/orvik/xstring.h"
#include "platform/qcore/asset_model.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_maintenance.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/catalog_object.h"
#include "platform/qcore/pg/pg_server_store.h"
#include "platform/qcore/server.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"

using namespace qcore;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSource = "CatalogCopies";
constexpr char kSettingCentralLocation[] = "central-asset-location";
constexpr char kPostgresKind[] = "postgresql";

// The line is the caller's, so the report points at the refusal itself and not at this helper.
// Callers hand the result on as their own.
long failWith(Error code, const std::string& message, long line) {
  return qcReportStatus(fail(code, message), kSource, line);
}

bool isNullGuid(const GUID& g) { return g == GUID{}; }

// Only a catalog file has a raw database handle behind it. The choice between backup and server
// copy, and the refusals in convertTo, rest on this test.
bool isFileCatalog(const Catalog& c) { return c.db().raw() != nullptr; }

bool exists(const std::string& path) {
  std::error_code ec;
  // The link itself is looked at, not its target: a link that leads nowhere counts as a file in
  // the way, so no copy is written through it.
  return fs::exists(fs::symlink_status(path, ec));
}

// A new catalog file at `path` with every row of the catalog (whose lock
// the caller holds); without `records` its records, and all that hangs on
// them, are left out. A file already at the path stays; a failed copy
// leaves none.
Status writeFileCopy(Catalog& c, const std::string& path, bool records) {
  if (path.empty()) return fail(Error::InvalidArgument, "a copy of a catalog needs a path");
  if (exists(path)) return fail(Error::FileExists, "a copy does not overwrite \"" + path + "\"");
  // A catalog file is backed up, while a server's catalog is read by its name into a new file.
  // Either way a full copy comes first, and records are taken out of the copy, never out of the
  // catalog.
  QCORE_TRY(isFileCatalog(c) ? catBackup(c, path) : pgCopyCatalogToFile(c, c.name(), path));
  if (records) return Status::ok();
  std::unique_ptr<Catalog> copy;
  // Opened directly and not through the CatalogHub: the copy gets no number and no listeners while
  // it is being emptied.
  Status st = Catalog::open(path, {}, &copy);
  // Records go with their values, categories, references, check-outs and
  // history; the freed pages are given back so that none of it stays.
  if (st) st = copy->batch([&] { return copy->db().exec("DELETE FROM AssetRecords"); });
  // VACUUM cannot run inside a transaction, so it follows the batch instead of being part of it.
  if (st) st = copy->db().exec("VACUUM");
  // Closes the copy before a failed one is removed, and before the caller opens or sends the file.
  copy.reset();
  if (!st) {
    std::error_code ec;
    // An error of the removal is dropped, so the caller gets the reason the copy failed.
    fs::remove(path, ec);
  }
  return st;
}

// The PostgreSQL server a session is connected to; null with the reason
// reported when it is on none.
CServer* postgresServerOf(CQuorvelSession* session) {
  // The server is borrowed from the session: the callers do not release it. A missing session is
  // reported like a missing server.
  CServer* server = session ? session->getServer() : nullptr;
  if (!server || server->store().kind() != kPostgresKind) {
    failWith(Error::InvalidArgument,
             "the catalog's session is connected to no PostgreSQL server: a catalog goes into a server's store "
             "through a session on that server",
             __LINE__);
    return nullptr;
  }
  if (!server->getIsAdministrator()) {
    failWith(Error::AccessDenied, "only an administrator of the server \"" + server->getName() + "\" may add catalogs to it",
             __LINE__);
    return nullptr;
  }
  return server;
}

// A private folder for a passing copy; removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ec;
    // mkdtemp writes the name it chose over the X's in place, and makes the folder for this user
    // alone. When it fails path_ stays empty, which addToServer checks.
    std::string pattern = (fs::temp_directory_path(ec) / "quorvel-copy-XXXXXX").string();
    if (!ec && mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  // A copy would have two destructors removing one folder, the first while the other object still
  // uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The catalog's rows (all, or without records) as a new catalog of a name
// on a PostgreSQL server.
Status addToServer(Catalog& c, CServer* server, const std::string& name, bool records) {
  // The rows travel through a file: writeFileCopy makes it in the scratch folder and the server's
  // store reads it from there. The folder is new, so the test for an existing file passes, and it
  // goes on every return, also when the copy or the upload fails.
  if (name.empty()) return fail(Error::InvalidArgument, "a server catalog needs a name");
  ScratchFolder scratch;
  if (scratch.path().empty()) return fail(Error::Storage, "no folder for the copy on its way to the server");
  const std::string file = (fs::path(scratch.path()) / "catalog.ccf").string();
  QCORE_TRY(writeFileCopy(c, file, records));
  return server->store().addCatalogFile(file, name, nullptr);
}

std::string engineText(const GUID& engine) { return guidToString(engine); }

}  // namespace

// The server and number of a catalog that lies on the server of its session.
bool CCatalog::serverPlace(CServer** server, int32_t* number) const {
  // The server may be set even when the answer is false, as for a catalog file opened in a session
  // on a server. Callers go by the answer, not by the pointer.
  CQuorvelSession* session = getQuorvelSession();
  *server = session ? session->getServer() : nullptr;
  return *server && qcServerCatalogNumber(catalogID(), number);
}

// The target is a path for a catalog file and the new catalog's name for a PostgreSQL server. A
// null engine means a file.
long CCatalog::newEmptyCopy(const std::string& target, const GUID& engine, CCatalogCollection** out) {
  *out = nullptr;
  if (isNullGuid(engine) || engine == kCatalogEngineFile) return newEmptyCopy(target, out);
  if (engine != kCatalogEnginePostgreSQL)
    return failWith(Error::InvalidArgument, "no database engine " + engineText(engine), __LINE__);
  CServer* server = postgresServerOf(getQuorvelSession());
  // postgresServerOf has reported the reason already; a second report here would replace or repeat
  // it.
  if (!server) return 0;
  {
    Catalog* c = catalog(kSource);
    if (!c) return 0;
    // Held only while the rows are copied; the new catalog is looked up and opened after the lock
    // is gone.
    CatalogLock lock(catalogID());
    if (!qcReportStatus(addToServer(*c, server, target, false), kSource, __LINE__)) return 0;
  }
  CServerCatalogs list = server->getServerCatalogs();
  CServerCatalog* entry = nullptr;
  // The new catalog is found by the name it was just given. The entry is released whether or not
  // opening works, and st keeps the first error.
  Status st = list.getServerCatalog(target, &entry);
  if (st) st = entry->open(nullptr, out);
  if (entry) entry->Release();
  return qcReportStatus(st, kSource, __LINE__);
}

// Makes a full copy in the other form and leaves this catalog as it is. Unlike newEmptyCopy it
// does not open the result, and a null engine is not singled out as meaning a file.
long CCatalog::convertTo(const std::string& target, const GUID& engine) {
  Catalog* c = catalog(kSource);
  if (!c) return 0;
  CatalogLock lock(catalogID());
  if (engine == kCatalogEngineFile) {
    if (isFileCatalog(*c))
      return failWith(Error::InvalidArgument,
                      "the catalog is a catalog file already: a copy of it in the same form is a backup", __LINE__);
    return qcReportStatus(writeFileCopy(*c, target, true), kSource, __LINE__);
  }
  if (engine == kCatalogEnginePostgreSQL) {
    if (!isFileCatalog(*c))
      return failWith(Error::InvalidArgument, "the catalog is kept by a PostgreSQL server already", __LINE__);
    CServer* server = postgresServerOf(getQuorvelSession());
    return server ? qcReportStatus(addToServer(*c, server, target, true), kSource, __LINE__) : 0;
  }
  return failWith(Error::InvalidArgument, "no database engine " + engineText(engine), __LINE__);
}

// A server's catalog is named by name, server and number, a catalog file by name and path. The
// pack is built aside and moved out at the end, so a failure leaves the caller's pack untouched.
long CCatalog::getCatalogReference(CPack* out) const {
  Catalog* c = catalog(kSource);
  if (!c) return 0;
  CatalogLock lock(catalogID());
  CPack pack = CPack::record();
  // The array type takes only literals of four characters and their terminator; a key of another
  // length does not compile.
  const auto put = [&](const char (&key)[5], const std::string& text) {
    pack.putUString(fourCC(key), CXString::fromUTF8(text).getUChars());
  };
  CServer* server = nullptr;
  int32_t number = 0;
  if (serverPlace(&server, &number)) {
    std::string name;
    // The name comes from the server's present list, matched by number. An empty name after the
    // loop means that no entry has this number any more.
    for (const ServerCatalogInfo& info : server->store().catalogs())
      if (info.id == number) name = info.name;
    if (name.empty())
      return failWith(Error::NotFound, "the server \"" + server->getName() + "\" lists the catalog no more", __LINE__);
    put("name", name);
    put("srvr", server->getName());
    pack.putInt32(fourCC("scid"), number);
  } else {
    put("name", c->name());
    put("file", c->path());
  }
  *out = std::move(pack);
  return 1;
}

// A catalog without a location is no error: the result is 1 with a null reference, so callers must
// check both.
long CCatalog::getCentralAssetLocation(CAssetReference** out) const {
  *out = nullptr;
  std::string xml;
  {
    Catalog* c = catalog(kSource);
    if (!c) return 0;
    // Only the setting is read under the lock; parsing it and making the reference need the text
    // alone.
    CatalogLock lock(catalogID());
    xml = c->setting(kSettingCentralLocation).value_or("");
  }
  if (xml.empty()) return 1;
  AssetRef ref;
  if (!qcReportStatus(assetRefFromXML(xml, &ref), kSource, __LINE__)) return 0;
  *out = CAssetReference::create(getQuorvelSession(), nullptr, std::move(ref));
  return *out ? 1 : failWith(Error::Storage, "no more asset references can be made", __LINE__);
}

long CCatalog::setCentralAssetLocation(const CAssetReference* ref) {
  Catalog* c = catalog(kSource);
  if (!c) return 0;
  CatalogLock lock(catalogID());
  // A null reference stores empty text, which getCentralAssetLocation reads as no location.
  return qcReportStatus(c->setSetting(kSettingCentralLocation, ref ? assetRefToXML(ref->reference()) : std::string()),
                        kSource, __LINE__);
}

long CCatalog::getRecordsDeleted(long* count) const {
  if (!catalog(kSource)) return 0;
  *count = 0;
  return 1;
}

long CCatalog::recoverDeletedRecords() {
  Catalog* c = catalog(kSource);
  if (!c) return 0;
  CatalogLock lock(catalogID());
  return qcReportStatus(c->checkWritable(), kSource, __LINE__);
}

long CCatalog::sendMessage(const std::string& message, const uint8_t* data, size_t size, std::vector<uint8_t>* reply) {
  // Cleared before any check, so a failed call never leaves the bytes of an earlier reply.
  reply->clear();
  if (!catalog(kSource)) return 0;
  CServer* server = nullptr;
  int32_t number = 0;
  if (!serverPlace(&server, &number))
    return failWith(Error::InvalidArgument, "the catalog lies on no server: it takes no message", __LINE__);
  return qcReportStatus(server->sendMessage(message, {data, size}, reply), kSource, __LINE__);
}

// Sends the parameter's bytes without a terminator through the other overload, which reports its
// own failures. The reply must be a flattened pack, and one text item of it is returned.
long CCatalog::sendMessage(const std::string& message, const std::string& parameter, const std::string& item,
                           std::string* reply) {
  reply->clear();
  // Counts bytes, not letters, and must come before the key is built, which reads exactly four of
  // them.
  if (item.size() != 4)
    return failWith(Error::InvalidArgument, "an item of a reply is named by four characters, not \"" + item + "\"",
                    __LINE__);
  std::vector<uint8_t> block;
  if (!sendMessage(message, reinterpret_cast<const uint8_t*>(parameter.data()), parameter.size(), &block)) return 0;
  CPack answer;
  if (!answer.unflatten(block.data(), block.size()))
    return failWith(Error::Storage, "the server's reply to \"" + message + "\" is no pack", __LINE__);
  // The first character goes into the highest byte: "name" gives 0x6E616D65. The cast to BYTE
  // keeps a character above 0x7F from being sign-extended over the bytes before it.
  const DWORD key = (DWORD(BYTE(item[0])) << 24) | (DWORD(BYTE(item[1])) << 16) | (DWORD(BYTE(item[2])) << 8) |
                    DWORD(BYTE(item[3]));
  std::u16string text;
  if (!answer.getUString(key, text))
    return failWith(Error::NotFound, "the server's reply to \"" + message + "\" has no text '" + item + "'", __LINE__);
  *reply = CXString(text).getUTF8();
  return 1;
}

long CCatalog::newEmptyCopy(const std::string& path, CCatalogCollection** out) {
  *out = nullptr;
  {
    Catalog* c = catalog(kSource);
    if (!c) return 0;
    CatalogLock lock(catalogID());
    // The lock ends with this block, so the new file is opened as a collection without holding
    // this catalog.
    if (!qcReportStatus(writeFileCopy(*c, path, false), kSource, __LINE__)) return 0;
  }
  return getQuorvelSession()->newCatalogCollection(path, out);
}
