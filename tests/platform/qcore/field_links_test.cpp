// The links of a catalog field to the fields of modules: kept in their order
// with the field (and its flag to link to every module field of its UID),
// gone with the field, refused when damaged or when the catalog may not be
// changed; a link to a module this machine lacks stays listed, named by its
// UIDs, and can be taken out.

#include <gtest/gtest.h>

#include "platform/com/guid_text.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/field_list.h"
#include "platform/qcore/field_table.h"
#include "platform/qcore/session.h"
#include "tests/platform/qcore/catalog_fixture.h"

#ifndef QUORVEL_SERVER_CATALOGS
#include <sqlite3.h>
#endif

namespace qcore::test {
namespace {

// {6C1D0B52-3E8F-4A9B-8C24-7B3C5D9E1F82} and {6C1D0B53-...}: a module no machine has, and its field.
constexpr GUID kAbsentModule = {0x6C1D0B52, 0x3E8F, 0x4A9B, {0x8C, 0x24, 0x7B, 0x3C, 0x5D, 0x9E, 0x1F, 0x82}};
constexpr GUID kAbsentField = {0x6C1D0B53, 0x3E8F, 0x4A9B, {0x8C, 0x24, 0x7B, 0x3C, 0x5D, 0x9E, 0x1F, 0x82}};

int64_t linkRows(Catalog& c) {
  SqlStatement* s = c.db().prepare("SELECT COUNT(*) FROM FieldLinks");
  EXPECT_NE(s, nullptr);
  if (!s) return -1;
  SqlQuery q(*s);
  EXPECT_TRUE(q->step());
  return q->getInt(0);
}

using FieldLinksTest = CatalogTest;

TEST_F(FieldLinksTest, LinksAreKeptInOrderWithTheirFieldAndGoWithIt) {
  const int32_t caption = addField(FieldType::Text, "Caption");
  const int32_t other = addField(FieldType::Integer, "Shots");
  const std::vector<FieldLink> links = {{guidCreate(), guidCreate(), kDefaultLinkFlags},
                                        {kAbsentModule, kAbsentField, kAllLinkFlags},
                                        {guidCreate(), kAbsentField, 0}};
  ASSERT_OK(catalog_->fields().setLinks(caption, links));
  ASSERT_OK(catalog_->fields().setLinkToAllMatching(caption, true));
  EXPECT_EQ(catalog_->fields().setLinks(0x7FFFFFFF, links).code(), Error::NotFound);
  reopen();
  const FieldDef* def = catalog_->fields().byId(caption);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->links, links);
  EXPECT_TRUE(def->linkToAllMatching);
  EXPECT_TRUE(catalog_->fields().byId(other)->links.empty());
  EXPECT_FALSE(catalog_->fields().byId(other)->linkToAllMatching);

  // Fewer links replace more, in their new order.
  ASSERT_OK(catalog_->fields().setLinks(caption, {links[2], links[0]}));
  ASSERT_OK(catalog_->fields().setLinkToAllMatching(caption, false));
  reopen();
  EXPECT_EQ(catalog_->fields().byId(caption)->links, (std::vector<FieldLink>{links[2], links[0]}));
  EXPECT_FALSE(catalog_->fields().byId(caption)->linkToAllMatching);
  EXPECT_EQ(linkRows(*catalog_), 2);
  ASSERT_OK(catalog_->fields().remove(caption));
  EXPECT_EQ(linkRows(*catalog_), 0) << "the links went with their field";
}

// A field is found by its UID in its own table only, no longer once it is
// removed, and again, under its new short ID, when it is added back and when
// the catalog is opened again.
TEST_F(FieldLinksTest, AFieldIsFoundByItsUIDUntilItIsRemovedAndAgainWhenAddedBack) {
  const int32_t caption = addField(FieldType::Text, "Caption");
  const GUID uid = catalog_->fields().byId(caption)->uid;
  EXPECT_EQ(catalog_->fields().byUid(TableKind::Records, uid), catalog_->fields().byId(caption));
  EXPECT_EQ(catalog_->fields().byUid(TableKind::Categories, uid), nullptr);
  ASSERT_OK(catalog_->fields().remove(caption));
  EXPECT_EQ(catalog_->fields().byUid(TableKind::Records, uid), nullptr);
  NewField again;
  again.uid = uid;
  again.name = "Caption again";
  int32_t added = 0;
  ASSERT_OK(catalog_->fields().add(TableKind::Records, again, &added));
  EXPECT_EQ(catalog_->fields().add(TableKind::Records, again, nullptr).code(), Error::AlreadyExists);
  reopen();
  const FieldDef* found = catalog_->fields().byUid(TableKind::Records, uid);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->shortId, added);
  EXPECT_EQ(found->name(), "Caption again");
}

TEST_F(FieldLinksTest, ACatalogOpenedReadOnlyKeepsItsLinks) {
  QUORVEL_FILE_CATALOGS_ONLY();
  const int32_t caption = addField(FieldType::Text, "Caption");
  ASSERT_OK(catalog_->fields().setLinks(caption, {{kAbsentModule, kAbsentField, 1}}));
  CatalogOpenOptions readOnly;
  readOnly.readOnly = true;
  reopen(readOnly);
  EXPECT_EQ(catalog_->fields().setLinks(caption, {}).code(), Error::ReadOnly);
  EXPECT_EQ(catalog_->fields().byId(caption)->links.size(), 1u);
}

TEST_F(FieldLinksTest, ADamagedLinkRefusesTheCatalog) {
  QUORVEL_FILE_CATALOGS_ONLY();
#ifndef QUORVEL_SERVER_CATALOGS
  const int32_t caption = addField(FieldType::Text, "Caption");
  ASSERT_OK(catalog_->fields().setLinks(caption, {{kAbsentModule, kAbsentField, 1}}));
  catalog_.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  // Sixteen bytes pass, fifteen do not.
  ASSERT_EQ(sqlite3_exec(db, "UPDATE FieldLinks SET module_uid = zeroblob(16)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  reopen();
  EXPECT_EQ(guidToString(catalog_->fields().byId(caption)->links.at(0).module), guidToString(GUID{}));
  catalog_.reset();
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE FieldLinks SET field_uid = zeroblob(15)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  std::unique_ptr<Catalog> damaged;
  const Status st = Catalog::open(path_, {}, &damaged);
  EXPECT_EQ(st.code(), Error::NotACatalog) << st.message();
  EXPECT_NE(st.message().find(path_), std::string::npos) << st.message();
#endif
}

TEST_F(FieldLinksTest, ALinkToAModuleThisMachineLacksIsNamedByItsUIDsAndCanBeTakenOut) {
  QUORVEL_FILE_CATALOGS_ONLY();
  const int32_t shots = addField(FieldType::Integer, "Shots");
  ASSERT_OK(catalog_->fields().setLinks(shots, {{kAbsentModule, kAbsentField, kFieldLinkWhenSaving}}));
  catalog_.reset();
  int32_t id = 0;
  ASSERT_OK(CatalogHub::instance().open(path_, {}, &id));
  auto* session = new CQuorvelSession;
  ASSERT_TRUE(session->initialize(0, nullptr, nullptr));
  CCatalog* catalog = CCatalog::create(session, id);
  ASSERT_NE(catalog, nullptr);
  CFieldDefinitions* defs = nullptr;
  CFieldDefinition* def = nullptr;
  CFieldList* list = nullptr;
  CFieldListEntry* entry = nullptr;
  ASSERT_TRUE(catalog->getRecordFieldDefinitions(&defs));
  ASSERT_TRUE(defs->getFieldDefinitionByID(shots, &def));
  ASSERT_TRUE(def->getLinkedFieldList(&list));
  long count = 0;
  ASSERT_TRUE(list->countFieldListEntry(&count));
  ASSERT_EQ(count, 1);
  ASSERT_TRUE(list->getFieldListEntry(0, &entry));
  std::string name, moduleName;
  long type = -1;
  uint32_t flags = 0;
  EXPECT_TRUE(entry->getName(7, &name) && entry->getModuleName(7, &moduleName));
  EXPECT_EQ(name, guidToString(kAbsentField));
  EXPECT_EQ(moduleName, guidToString(kAbsentModule));
  EXPECT_TRUE(entry->getFieldType(&type) && entry->getFieldFlags(&flags));
  EXPECT_EQ(type, static_cast<long>(FieldType::Integer)) << "the catalog field's type";
  EXPECT_EQ(flags, kFieldLinkWhenSaving);
  CFieldListEntry* again = nullptr;
  EXPECT_FALSE(list->addFieldListEntry(kAbsentModule, kAbsentField, &again)) << "no module here offers it";
  EXPECT_EQ(again, nullptr);
  EXPECT_TRUE(list->removeFieldListEntry(0));
  EXPECT_TRUE(list->countFieldListEntry(&count));
  EXPECT_EQ(count, 0);
  for (CModelObject* o : std::initializer_list<CModelObject*>{entry, list, def, defs, catalog}) o->Release();
  session->Release();
  CatalogHub::instance().release(id);
  reopen();
  EXPECT_TRUE(catalog_->fields().byId(shots)->links.empty());
  EXPECT_EQ(CModelObject::liveObjects(CFieldList::kClass), 0);
  EXPECT_EQ(CModelObject::liveObjects(CFieldListEntry::kClass), 0);
}

}  // namespace
}  // namespace qcore::test
