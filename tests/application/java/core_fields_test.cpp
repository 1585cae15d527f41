// The fields modules offer and the links of catalog fields to them, as a
// plug-in reaches them: a VM of this program's own (-Xcheck:jni) with the
// client's natives, and a JUnit suite (core/CoreFieldsTest). The modules are
// the plug-ins built beside the client (TAVRO_Filter declares fields, Depotry
// and the image filter none) and a module of this program that declares
// three, one of them a field the catalog has too. What the suite lists must
// be what the components declare through their field lists, read here
// without the client's code; the links it makes must be the rows SQLite
// reads from the catalog file afterwards.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/class_objects.h"
#include "platform/com/com_init.h"
#include "platform/com/guid_text.h"
#include "platform/orvik/component_registry.h"
#include "platform/qcore/asset_storages.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/field_list.h"
#include "platform/qcore/field_table.h"
#include "platform/qcore/filter_interfaces.h"
#include "platform/qcore/guid_text.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/string_lists.h"
#include "platform/qcore/utf16.h"
#include "tests/application/java/java_suite.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// {5E0C9A41-2B7D-4C8E-9F13-6A2B4C8D0E71}
constexpr CLSID kTestModule = {0x5E0C9A41, 0x2B7D, 0x4C8E, {0x9F, 0x13, 0x6A, 0x2B, 0x4C, 0x8D, 0x0E, 0x71}};
// {5E0C9A42-2B7D-4C8E-9F13-6A2B4C8D0E71}: a list field the catalog has too.
constexpr GUID kCaptionField = {0x5E0C9A42, 0x2B7D, 0x4C8E, {0x9F, 0x13, 0x6A, 0x2B, 0x4C, 0x8D, 0x0E, 0x71}};
// {5E0C9A43-2B7D-4C8E-9F13-6A2B4C8D0E71}
constexpr GUID kShotsField = {0x5E0C9A43, 0x2B7D, 0x4C8E, {0x9F, 0x13, 0x6A, 0x2B, 0x4C, 0x8D, 0x0E, 0x71}};

// One field as the test module declares it. The first name serves languages 0 and 9, the second
// language 7; both are UTF-16 because they are handed out as BSTR.
struct Declared {
  const GUID* id;
  LONG type;
  const char16_t* name;
  const char16_t* german;
};
// The position in this table is the index of GetFieldId, and its length is the field count, so a
// new row is offered without further changes. The counts and links checked in the test still
// depend on its contents.
const Declared kDeclared[] = {
    {&kCaptionField, 7, u"Caption", u"Bildtext"},
    {&kShotsField, 2, u"Shots", u"Aufnahmen"},
    {&qcore::kFieldCategories, 0, u"Folders", u"Ordner"},
};

// A module that names itself in languages 0 and 9 (English) and 7 (German),
// and declares the three fields above. One static object; its factory
// hands it out.
struct TestModule final : qcore::IPlugInModule, qcore::IFilterFieldList {
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    // Each interface is a separate base with its own address, so the pointer has to be cast to the
    // one asked for. IUnknown is answered through IPlugInModule each time, which gives the object
    // a single identity.
    if (iid == IID_IUnknown || iid == qcore::IID_IPlugInModule) *out = static_cast<qcore::IPlugInModule*>(this);
    else if (iid == qcore::IID_IFilterFieldList) *out = static_cast<qcore::IFilterFieldList*>(this);
    else return *out = nullptr, E_NOINTERFACE;
    return S_OK;
  }
  // The object is static and nothing is counted. The fixed results of AddRef and Release never
  // reach zero, so no caller is told that it is gone.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE Init(IUnknown*, IUnknown*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetName(LONG language, BSTR* name) override {
    // On failure the name is left untouched, so a caller has to start with a null pointer.
    if (language != 0 && language != 7 && language != 9) return E_FAIL;
    *name = SysAllocString(language == 7 ? u"Feldtestmodul" : u"Field Test Module");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetModuleValue(LONG* value) override { return *value = 1, S_OK; }
  HRESULT STDMETHODCALLTYPE ShowAbout(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE HasSetup() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE GetSetup(LONG* out) override { return *out = 0, E_NOTIMPL; }

  // Compares the GUIDs by value and gives null for a field not in the table, which the methods
  // below turn into E_INVALIDARG.
  static const Declared* find(REFGUID field) {
    for (const Declared& d : kDeclared)
      if (*d.id == field) return &d;
    return nullptr;
  }
  HRESULT STDMETHODCALLTYPE GetFieldCount(LONG* count) override { return *count = std::size(kDeclared), S_OK; }
  HRESULT STDMETHODCALLTYPE GetFieldId(LONG index, GUID* id) override {
    if (index < 0 || index >= static_cast<LONG>(std::size(kDeclared))) return E_INVALIDARG;
    return *id = *kDeclared[index].id, S_OK;
  }
  // There are two ways to get no name: an unknown field is an error, while a known field in an
  // unsupported language succeeds with ok set to FALSE and the name left alone. A caller has to
  // check both.
  HRESULT STDMETHODCALLTYPE GetFieldName(REFGUID field, LONG language, BOOL* ok, BSTR* name) override {
    const Declared* d = find(field);
    if (!d) return E_INVALIDARG;
    *ok = language == 0 || language == 7 || language == 9;
    if (*ok) *name = SysAllocString(language == 7 ? d->german : d->name);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFieldType(REFGUID field, LONG* type) override {
    const Declared* d = find(field);
    return d ? (*type = d->type, S_OK) : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE GetFieldValueCount(REFGUID field, LONG* count) override {
    // Every known field reports no values, the list field included, which is why GetFieldValue can
    // refuse all requests.
    return find(field) ? (*count = 0, S_OK) : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE GetFieldValue(REFGUID, LONG, LONG, LONG*, BSTR*, BOOL*) override { return E_INVALIDARG; }
} g_module;

struct TestFactory final : IClassFactory {
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return *out = nullptr, E_NOINTERFACE;
    return *out = this, S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Makes nothing new: every caller gets the one static module, through its own QueryInterface and
  // thus in the interface requested.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID iid, void** out) override {
    return g_module.QueryInterface(iid, out);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
} g_factory;

std::string bare(const GUID& g) { return guidToString(g).substr(1, 36); }

// Accepts null as an empty text and does not free the string; that stays with the caller.
std::string text(BSTR b) { return b ? qcore::utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(b))) : ""; }

// What the registered components declare, read through their own field
// lists: "module|field|type|module name|name", filters then stores; a
// module that gives no name of its own is named as the registry names it.
std::vector<std::string> declaredRows() {
  std::vector<std::string> rows;
  std::vector<CLSID> seen;
  IComponentRegistry* registry = com_getComponentRegistryInterface();
  for (const GUID& category : {qcore::kFilterCategory, qcore::kAssetStoreCategory})
    for (const CLSID& id : comregComponentsOfCategory(category)) {
      // A component in both categories is listed once, at its place among the filters, since that
      // category is read first.
      if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
      seen.push_back(id);
      qcore::IPlugInModule* module = nullptr;
      // A component that cannot be created, or that is no plug-in module, adds no rows and is not
      // a failure here.
      if (CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, qcore::IID_IPlugInModule, reinterpret_cast<void**>(&module)) < 0)
        continue;
      qcore::IFilterFieldList* fields = nullptr;
      // Offering fields is optional: a module without this interface adds no rows but is still
      // released below.
      if (module->QueryInterface(qcore::IID_IFilterFieldList, reinterpret_cast<void**>(&fields)) >= 0) {
        char progId[64] = {}, display[256] = {};
        registry->getComponentInfo(id, progId, sizeof progId, display, sizeof display);
        BSTR own = nullptr;
        // The string is converted before it is freed on the next line, so moduleName does not
        // depend on it.
        std::string moduleName = module->GetName(0, &own) >= 0 ? text(own) : "";
        if (own) SysFreeString(own);
        if (moduleName.empty()) moduleName = display;
        LONG count = 0;
        EXPECT_EQ(fields->GetFieldCount(&count), S_OK);
        // For Shots, the second field of the test module, this gives the two UIDs followed by 2,
        // "Field Test Module" and "Shots".
        for (LONG i = 0; i < count; ++i) {
          GUID field{};
          LONG type = 0;
          BOOL ok = FALSE;
          BSTR name = nullptr;
          EXPECT_EQ(fields->GetFieldId(i, &field), S_OK);
          EXPECT_EQ(fields->GetFieldType(field, &type), S_OK);
          // A field its module gives no name is named by its UID.
          const bool named = fields->GetFieldName(field, 0, &ok, &name) >= 0 && ok && !text(name).empty();
          rows.push_back(bare(id) + "|" + bare(field) + "|" + std::to_string(type) + "|" + moduleName + "|" +
                         (named ? text(name) : guidToString(field)));
          if (name) SysFreeString(name);
        }
        fields->Release();
      }
      module->Release();
    }
  return rows;
}

// One row of FieldLinks, with both UIDs as text without braces, so that it can be compared with
// what Java writes.
struct Link {
  int64_t position;
  std::string module, field;
  int64_t flags;
};

// The links SQLite reads for the record field of a name, and its flag.
std::vector<Link> storedLinks(const std::string& file, const std::string& fieldName, int64_t* linkAll) {
  std::vector<Link> out;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << file;
  sqlite3_stmt* s = nullptr;
  const char* sql =
      "SELECT l.position, l.module_uid, l.field_uid, l.flags, d.link_all FROM FieldDefinitions d"
      " JOIN FieldNames n ON n.short_id = d.short_id AND n.language = 0"
      " LEFT JOIN FieldLinks l ON l.short_id = d.short_id WHERE n.name = ? AND d.table_kind = 0 ORDER BY l.position";
  // The LEFT JOIN keeps a field without links as one row of nulls, so its link_all can still be
  // read. The condition on table_kind limits the search to record fields, and the name is the one
  // in language 0.
  EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_bind_text(s, 1, fieldName.c_str(), -1, SQLITE_TRANSIENT);
  *linkAll = -1;
  // The -1 set just before remains when no field has the name, which tells an unknown field from
  // one whose flag is 0.
  while (s && sqlite3_step(s) == SQLITE_ROW) {
    *linkAll = sqlite3_column_int64(s, 4);
    // The row that the LEFT JOIN fills in for a field without links: its flag has been taken, and
    // there is no link to add.
    if (sqlite3_column_type(s, 0) == SQLITE_NULL) continue;  // no links
    EXPECT_EQ(sqlite3_column_bytes(s, 1), 16);
    EXPECT_EQ(sqlite3_column_bytes(s, 2), 16);
    out.push_back({sqlite3_column_int64(s, 0),
                   bare(qcore::guidFromBytes(static_cast<const uint8_t*>(sqlite3_column_blob(s, 1)))),
                   bare(qcore::guidFromBytes(static_cast<const uint8_t*>(sqlite3_column_blob(s, 2)))),
                   sqlite3_column_int64(s, 3)});
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// Every row ends with a line break, the last one too; no rows give an empty text.
std::string join(const std::vector<std::string>& rows) {
  std::string s;
  for (const std::string& r : rows) s += r + "\n";
  return s;
}

}  // namespace

TEST(CoreFieldsTest, APlugInListsTheFieldsModulesOfferAndLinksCatalogFieldsToThem) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  const fs::path dir = quorvel::test::freshDir("core-fields");
  const std::string catalog = (dir / "fields.ccf").string();
  {
    // Closed at the end of the block, so the suite finds the file not held open from here.
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::create(catalog, "Fields", &c).isOk());
    int32_t captions = 0, entry = 0, id = 0;
    ASSERT_TRUE(c->stringLists().create("Captions", &captions).isOk());
    ASSERT_TRUE(c->stringLists().addEntry(captions, "Sunrise", &entry).isOk());
    // The same UID as the module's first field, which makes this the field both sides have. The
    // entry made above gives its string list some content.
    qcore::NewField caption{kCaptionField, qcore::FieldType::StringList, "Caption"};
    caption.stringList = captions;
    caption.interpretation = 6;
    ASSERT_TRUE(c->fields().add(qcore::TableKind::Records, caption, &id).isOk());
    // Shots is added to the categories, not to the records, so the catalog and the module share
    // its UID but storedLinks would not find it.
    ASSERT_TRUE(c->fields().add(qcore::TableKind::Categories, {kShotsField, qcore::FieldType::Integer, "Shots"}, &id).isOk());
  }

  // The plug-ins beside the client register themselves, as at the client's
  // start, and so does the module of this program.
  EXPECT_GE(comregRegisterModules(PLUGIN_DIR), 2) << "TAVRO_Filter and Depotry";
  // S_FALSE, for a thread already initialized, passes as well; it too has to be matched by the
  // CoUninitialize at the end.
  ASSERT_GE(CoInitialize(nullptr), 0);
  DWORD cookie = 0;
  // From here on CoCreateInstance for this class reaches g_factory inside this process. It must
  // happen before declaredRows, which creates each component. The cookie is needed to revoke it.
  ASSERT_EQ(CoRegisterClassObject(kTestModule, &g_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  // The link leads to the running program, which is registered as the file the module lives in.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  ASSERT_EQ(com_getComponentRegistryInterface()->registerComponent(self.c_str(), kTestModule, "Quorvel.FieldTest.1",
                                                                    "Field test module", 0, 0, 0, qcore::kFilterCategory),
            S_OK);
  // Read before the VM starts, once all modules are registered, because the suite gets these rows
  // as its expected list.
  const std::vector<std::string> declared = declaredRows();
  size_t ours = 0, others = 0;
  // rfind with position 0 tests whether the row starts with the module's UID; the expression then
  // picks the counter to raise.
  for (const std::string& row : declared) (row.rfind(bare(kTestModule), 0) == 0 ? ours : others)++;
  // This would be 0 if the module could not be created, which declaredRows passes over without a
  // word.
  ASSERT_EQ(ours, std::size(kDeclared));
  ASSERT_GE(others, 1u) << "TAVRO_Filter declares fields";

  ASSERT_TRUE(javasuite::startVM(JAVA_HOME_17, std::string(QUORVEL_JAR) + ":" + JUNIT_JAR + ":" + CORE_TESTS_JAR));
  javasuite::setProperty("com.orvik.quorvel.test.catalog", catalog);
  javasuite::setProperty("com.orvik.quorvel.test.out", dir.string());
  // The whole list travels in one property, one row per line.
  javasuite::setProperty("com.orvik.quorvel.test.offered", join(declared));
  javasuite::setProperty("com.orvik.quorvel.test.module", bare(kTestModule));
  javasuite::setProperty("com.orvik.quorvel.test.caption", bare(kCaptionField));
  javasuite::setProperty("com.orvik.quorvel.test.shots", bare(kShotsField));
  javasuite::setProperty("com.orvik.quorvel.test.categories", bare(qcore::kFieldCategories));
  std::string vmText;
  const std::string report =
      javasuite::runJUnit("com/orvik/quorvel/test/CoreNativesRunner", "com.orvik.quorvel.CoreFieldsTest", dir / "vm.log", &vmText);
  EXPECT_NE(report.find("found 6 passed 6 failed 0"), std::string::npos) << report << vmText;
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;
  EXPECT_EQ(vmText.find("FATAL"), std::string::npos) << vmText;
  for (const char* kind : {CFieldList::kClass, CFieldListEntry::kClass})
    EXPECT_EQ(CObjectHeap::liveObjects(kind), 0) << kind << ": every object went with its Java object";

  // The links the suite read back from the reopened catalog are the rows
  // of the file, in their order.
  int64_t linkAll = -1;
  const std::vector<Link> links = storedLinks(catalog, "Caption", &linkAll);
  EXPECT_EQ(linkAll, 1);
  std::vector<std::string> stored;
  for (const Link& l : links) stored.push_back(l.module + "|" + l.field + "|" + std::to_string(l.flags));
  // The positions must run from 0 without gaps or repeats, also after the suite has moved a link.
  for (size_t i = 0; i < links.size(); ++i) EXPECT_EQ(links[i].position, static_cast<int64_t>(i));
  std::stringstream read(javasuite::readFile(dir / "links.tsv"));
  std::vector<std::string> javaLinks;
  for (std::string line; std::getline(read, line);) javaLinks.push_back(line);
  // Compared as ordered lists, so the same links in a different order fail.
  EXPECT_EQ(javaLinks, stored);
  // The two lines below index the list, so the test stops here if the number is different.
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0], bare(kTestModule) + "|" + bare(kShotsField) + "|0") << "moved to the front";
  EXPECT_EQ(stored[1], bare(kTestModule) + "|" + bare(kCaptionField) + "|41");
  // The name field has no links, and its flag of 0 instead of -1 shows that the field was found.
  EXPECT_EQ(storedLinks(catalog, "Name", &linkAll).size(), 0u);
  EXPECT_EQ(linkAll, 0);
  // Revoked while COM is still initialized on this thread, so that no class object remains
  // registered afterwards.
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  CoUninitialize();
}
