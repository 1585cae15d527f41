// The natives of com/orvik/quorvel/CatalogCollection that sort its rows by a
// field named, numbered or given by its short ID, and that take a category
// found by name out of the found categories.
#include "application/java/natives/core_natives.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/category_tree.h"
#include "platform/qcore/field_table.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/session.h"

using namespace corenatives;
using CC = CCatalogCollection;

namespace {

constexpr const char* kSource = "JCatalogCollection";

long notFound(const std::string& text, long line) {
  return qcReportStatus(qcore::fail(qcore::Error::NotFound, text), kSource, line);
}

// The UID of a record field that `pick` chooses from the catalog's fields.
template <class Pick>
long sortBy(CC* c, Pick&& pick) {
  GUID uid{};
  {
    qcore::Catalog* catalog = c->getCatalog();
    if (!catalog) return notFound("the catalog closed", __LINE__);
    qcore::CatalogLock lock(c->getCatalogID());
    const qcore::FieldDef* field = pick(*catalog);
    if (!field) return 0;
    uid = field->uid;
  }
  return c->sortByField(uid);
}

}  // namespace

// The name of the field the rows are sorted by; empty while they are not.
CORE_NATIVE(jstring) Java_com_orvik_quorvel_CatalogCollection_getSorting__(JNIEnv* env, jobject self) {
  return textResult<CC>(env, self, [](CC* c, std::string* name) -> long {
    GUID uid{};
    long notSorted = 1;
    if (!c->getSortField(&uid, &notSorted)) return 0;
    name->clear();
    if (notSorted) return 1;
    qcore::Catalog* catalog = c->getCatalog();
    if (!catalog) return notFound("the catalog closed", __LINE__);
    qcore::CatalogLock lock(c->getCatalogID());
    if (const qcore::FieldDef* f = catalog->fields().byUid(qcore::TableKind::Records, uid))
      *name = f->name(CQuorvel::g_LanguageID);
    return 1;
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_setSorting__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  onPeerVoid<CC>(env, self, [&](CC* c) {
    std::string text;
    return textOf(env, name, &text) && sortBy(c, [&](qcore::Catalog& catalog) -> const qcore::FieldDef* {
             const qcore::FieldDef* f = catalog.fields().byName(qcore::TableKind::Records, text, CQuorvel::g_LanguageID);
             if (!f) notFound("the catalog has no record field \"" + text + "\"", __LINE__);
             return f;
           });
  });
}

// By the field's position among the catalog's record fields.
CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_setSorting1__I(JNIEnv* env, jobject self, jint index) {
  onPeerVoid<CC>(env, self, [&](CC* c) {
    return sortBy(c, [&](qcore::Catalog& catalog) -> const qcore::FieldDef* {
      const auto fields = catalog.fields().list(qcore::TableKind::Records);
      if (index < 0 || static_cast<size_t>(index) >= fields.size()) {
        notFound("no record field at position " + std::to_string(index) + " of " + std::to_string(fields.size()), __LINE__);
        return nullptr;
      }
      return fields[static_cast<size_t>(index)];
    });
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_setSortingByID__I(JNIEnv* env, jobject self, jint shortId) {
  onPeerVoid<CC>(env, self, [&](CC* c) {
    return sortBy(c, [&](qcore::Catalog& catalog) -> const qcore::FieldDef* {
      const qcore::FieldDef* f = catalog.fields().byId(shortId);
      if (!f || f->table != qcore::TableKind::Records) {
        notFound("the catalog has no record field " + std::to_string(shortId), __LINE__);
        return nullptr;
      }
      return f;
    });
  });
}

// The first of the found categories of that name.
CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_removeCategory1__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                              jstring name) {
  onPeerVoid<CC>(env, self, [&](CC* c) -> long {
    std::string text;
    if (!textOf(env, name, &text)) return 0;
    int32_t id = 0;
    {
      qcore::Catalog* catalog = c->getCatalog();
      if (!catalog) return notFound("the catalog closed", __LINE__);
      qcore::CatalogLock lock(c->getCatalogID());
      for (int32_t found : c->getFoundCategories()) {
        qcore::Category category;
        if (catalog->categories().get(found, &category) && category.name == text) {
          id = found;
          break;
        }
      }
    }
    if (!id) return notFound("no category \"" + text + "\" was found", __LINE__);
    return c->removeFoundCategory(id);
  });
}
