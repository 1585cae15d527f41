#include "platform/qcore/collection_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/server.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"
#include "platform/qcore/utf16.h"

using namespace qcore;

namespace {

constexpr DWORD kKeyWindow1 = fourCC("Win1"), kKeyWindow2 = fourCC("Win2"), kKeyViewSet = fourCC("VSet"),
                kKeyTab = fourCC("Tab "), kKeyInfoFirst = fourCC("IFCW"), kKeyInfoWidth = fourCC("IWid"),
                kKeyColumns = fourCC("Cols"), kKeySortField = fourCC("SFld"), kKeySortDir = fourCC("SDir"),
                kKeyCategories = fourCC("Cats"), kKeyCatalogIndex = fourCC("CInd"), kKeyIds = fourCC("IDs "),
                kKeyOpenNodes = fourCC("Open"), kKeyRecount = fourCC("Rcnt"), kKeyOneSelected = fourCC("One "),
                kKeySelection = fourCC("Sel "), kKeySettings = fourCC("Stng"), kKeyCatalogs = fourCC("Ctlg"),
                kKeyPath = fourCC("Path"), kKeyLogin = fourCC("Logn"), kKeyServer = fourCC("Srvr"),
                kKeyServerCatalog = fourCC("SCat"), kKeyRows = fourCC("Rows");
constexpr DWORD kSettingsType = fourCC("CSpc");
constexpr DWORD kFileType = fourCC("CFil");
constexpr char kMagic[4] = {'Q', 'C', 'O', 'L'};
constexpr uint32_t kVersion = 1;

void putBytes(CPack& p, DWORD key, const std::vector<uint8_t>& b) { p.put(key, kPackTypeBytes, b.data(), b.size()); }
void getBytes(const CPack& p, DWORD key, std::vector<uint8_t>& b) {
  if (const PackItem* item = p.find(key)) b = item->data;
}
void putText(CPack& p, DWORD key, const std::string& s) { p.putUString(key, utf8ToUtf16(s)); }
std::string getText(const CPack& p, DWORD key) {
  std::u16string s;
  p.getUString(key, s);
  return utf16ToUtf8(s);
}

}  // namespace

CPack CCollectionSpec::convertToPack() const {
  CPack p = CPack::record(kSettingsType);
  putBytes(p, kKeyWindow1, windowState[0]);
  putBytes(p, kKeyWindow2, windowState[1]);
  putText(p, kKeyViewSet, viewSetName);
  putText(p, kKeyTab, tabName);
  p.putInt32(kKeyInfoFirst, infoFirstColumnWidth);
  p.putInt32(kKeyInfoWidth, infoWidth);
  p.putInt32Array(kKeyColumns, columnWidths);
  p.putGuid(kKeySortField, sortField);
  p.putInt32(kKeySortDir, sortDirection);
  CPack lists = CPack::list();
  for (const CategoryList& l : categoryLists) {
    CPack one = CPack::record();
    one.putInt32(kKeyCatalogIndex, l.catalogIndex);
    one.putInt32Array(kKeyIds, l.ids);
    lists.appendPack(one);
  }
  p.putPack(kKeyCategories, lists);
  p.putInt32Array(kKeyOpenNodes, openNodes);
  p.putBool(kKeyRecount, recount);
  p.putBool(kKeyOneSelected, oneSelected);
  putBytes(p, kKeySelection, selection);
  return p;
}

bool CCollectionSpec::convertFromPack(const CPack& p) {
  if (p.isList() || p.type() != kSettingsType) return false;
  CCollectionSpec s;
  getBytes(p, kKeyWindow1, s.windowState[0]);
  getBytes(p, kKeyWindow2, s.windowState[1]);
  s.viewSetName = getText(p, kKeyViewSet);
  s.tabName = getText(p, kKeyTab);
  p.getInt32(kKeyInfoFirst, s.infoFirstColumnWidth);
  p.getInt32(kKeyInfoWidth, s.infoWidth);
  p.getInt32Array(kKeyColumns, s.columnWidths);
  p.getGuid(kKeySortField, s.sortField);
  p.getInt32(kKeySortDir, s.sortDirection);
  if (const CPack* lists = p.getPack(kKeyCategories))
    for (size_t i = 0; i < lists->count(); ++i) {
      const PackItem* item = lists->at(i);
      if (!item || !item->pack) continue;
      CategoryList l;
      item->pack->getInt32(kKeyCatalogIndex, l.catalogIndex);
      item->pack->getInt32Array(kKeyIds, l.ids);
      s.categoryLists.push_back(std::move(l));
    }
  p.getInt32Array(kKeyOpenNodes, s.openNodes);
  p.getBool(kKeyRecount, s.recount);
  p.getBool(kKeyOneSelected, s.oneSelected);
  getBytes(p, kKeySelection, s.selection);
  *this = std::move(s);
  return true;
}

Status CCollectionFile::SaveUnicode(const std::string& path, const CSuperCollection& collection,
                                    const CCollectionSpec& settings) {
  CQuorvelSession* session = collection.peekQuorvelSession();
  CPack file = CPack::record(kFileType);
  file.putPack(kKeySettings, settings.convertToPack());
  CPack catalogs = CPack::list();
  for (long i = 0; i < collection.countCatalogs(); ++i) {
    CCatalogCollection* cc = collection.getIndCatalog(i);
    Catalog* c = cc->getCatalog();
    if (!c) continue;
    CPack one = CPack::record();
    const UserContext* user = session ? session->getUserContext()->contextIn(cc->getCatalogID()) : nullptr;
    putText(one, kKeyLogin, user ? user->login : "");
    if (!cc->getServerCatalogName().empty() && session && session->getServer()) {
      putText(one, kKeyServer, session->getServer()->getName());
      putText(one, kKeyServerCatalog, cc->getServerCatalogName());
    } else {
      putText(one, kKeyPath, std::filesystem::absolute(c->path()).string());
    }
    std::vector<int32_t> rows;
    for (long r = 0; r < collection.getCount(); ++r) {
      RecordKey k;
      collection.getIndAssetTag(r, &k);
      if (k.catalogId == cc->getCatalogID()) rows.push_back(k.recordId);
    }
    one.putInt32Array(kKeyRows, rows);
    catalogs.appendPack(one);
  }
  file.putPack(kKeyCatalogs, catalogs);

  std::vector<uint8_t> body = file.flatten(kPackOrderLittle);
  std::vector<uint8_t> bytes(kMagic, kMagic + 4);
  auto word = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  word(kVersion);
  word(static_cast<uint32_t>(body.size()));
  bytes.insert(bytes.end(), body.begin(), body.end());

  std::string temp = path + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail(Error::Storage, "cannot write \"" + path + "\": " + std::strerror(errno));
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return fail(Error::Storage, "cannot write \"" + path + "\": " + std::strerror(errno));
  }
  return Status::ok();
}

Status CCollectionFile::Parse(const std::vector<uint8_t>& bytes, CPack* file, CCollectionSpec* settings) {
  auto word = [&](size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
  };
  if (bytes.size() < 12 || std::memcmp(bytes.data(), kMagic, 4) != 0)
    return fail(Error::NotACatalog, "is not a saved collection");
  if (word(4) != kVersion) return fail(Error::NewerSchema, "was saved by another version");
  if (word(8) != bytes.size() - 12) return fail(Error::NotACatalog, "is damaged (cut short)");
  if (!file->unflatten(bytes.data() + 12, bytes.size() - 12) || file->type() != kFileType)
    return fail(Error::NotACatalog, "is damaged");
  if (const CPack* s = file->getPack(kKeySettings); !s || !settings->convertFromPack(*s))
    return fail(Error::NotACatalog, "has no collection settings");
  return Status::ok();
}

Status CCollectionFile::LoadUnicode(const std::string& path, CQuorvelSession* session, const PasswordSource& passwords,
                                    CSuperCollection** out, CCollectionSpec* settings) {
  if (!session || !out) return fail(Error::InvalidArgument, "no session");
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(Error::FileNotFound, "cannot open \"" + path + "\"");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CPack file;
  CCollectionSpec loaded;
  Status parsed = Parse(bytes, &file, &loaded);
  if (!parsed) return fail(parsed.code(), "\"" + path + "\" " + parsed.message());

  CSuperCollection* collection = session->newCatalogCollection();
  auto give = [&](Status st) {
    collection->Release();
    return st;
  };
  const CPack* catalogs = file.getPack(kKeyCatalogs);
  for (size_t i = 0; catalogs && i < catalogs->count(); ++i) {
    const PackItem* item = catalogs->at(i);
    if (!item || !item->pack) continue;
    const CPack& one = *item->pack;
    std::string login = getText(one, kKeyLogin);
    std::string server = getText(one, kKeyServer);
    int32_t id = 0;
    if (!server.empty()) {
      if (!session->getServer()) {
        std::optional<std::string> pw = passwords ? passwords(server, login) : std::nullopt;
        if (!pw) return give(fail(Error::AccessDenied, "no password for the server \"" + server + "\""));
        CServer* s = nullptr;
        Status st = CServer::connectToServer(server, login, *pw, &s);
        if (!st) return give(st);
        session->attachServer(s);
        s->Release();
      } else if (session->getServer()->getName() != server) {
        return give(fail(Error::AccessDenied, "the session is on another server than \"" + server + "\""));
      }
      Status st = session->getServer()->openServerCatalog(getText(one, kKeyServerCatalog), collection, &id);
      if (!st) return give(st);
    } else {
      std::string catalogPath = getText(one, kKeyPath);
      Status st = collection->addDirectCatalog(catalogPath, "", "", &id);
      if (st.code() == Error::AccessDenied) {
        std::optional<std::string> pw = passwords ? passwords(catalogPath, login) : std::nullopt;
        if (!pw) return give(st);
        st = collection->addDirectCatalog(catalogPath, login, *pw, &id);
      }
      if (!st) return give(st);
    }
    std::vector<int32_t> rows;
    one.getInt32Array(kKeyRows, rows);
    for (int32_t r : rows) collection->addAssetTagByID_DontSendCollectionChanged(id, r);
  }
  if (settings) *settings = std::move(loaded);
  *out = collection;
  return Status::ok();
}
