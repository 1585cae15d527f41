// The natives of com/orvik/quorvel/modules/DBEngineModule (static): the
// preferences dialog of a catalog's database engine. The dialog runs on the
// user-interface thread while the plug-in's thread waits; an engine without
// one answers "not supported".
#include "application/java/natives/core_natives.h"
#include "application/java/natives/native_call.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/thread_action.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_interfaces.h"
#include "platform/qcore/catalog_object.h"

using namespace corenatives;
using qcore::ICatalog;
using qcore::IDatabase;

namespace {

constexpr const char* kSource = "JDBEngineModule";

long failure(const std::string& text) {
  uerNoModuleErr_func(kErrCatalogModel + 8, "", text.c_str(), 0, 0, "", kSource, 0);
  return 0;
}

// The database engine of the catalog of a Java Catalog (one reference), and
// whether it has a preferences dialog.
long engineOf(JNIEnv* env, jobject catalog, IDatabase** engine, LONG* hasDialog) {
  *engine = nullptr;
  CCatalog* peer = argumentPeer<CCatalog>(env, catalog, "catalog");
  if (!peer) return 0;
  qcore::Catalog* open = qcore::CatalogHub::instance().catalog(peer->catalogID());
  if (!open) return failure("the catalog closed");
  CInterfacePtr<ICatalog> object;
  object.attach(qcore::qcNewCatalogObject(*open, peer->catalogID()));
  if (!object) return failure("the catalog has no database engine");
  CInterfacePtr<IDatabase> found;
  const HRESULT hr = object->GetDatabase(found.put());
  object.release();
  if (hr < 0 || !found) return failure("the catalog has no database engine");
  if (found->HasPreferences(hasDialog) < 0)
    return failure("the catalog's database engine does not say whether it has preferences");
  *engine = found.detach();
  return 1;
}

class CEnginePreferencesAction : public CThreadAction {
 public:
  explicit CEnginePreferencesAction(IDatabase* engine) : CThreadAction(1, 0), m_engine(engine) {}
  long doAction() override { return m_engine->ShowPreferences(0) >= 0 ? 1 : failure("the database engine's preferences dialog failed"); }

 private:
  IDatabase* m_engine;
};

}  // namespace

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_modules_DBEngineModule_hasPreferencesDialog__Lcom_orvik_quorvel_Catalog_2(
    JNIEnv* env, jclass, jobject catalog) {
  CNativeCall frame(env);
  CInterfacePtr<IDatabase> engine;
  LONG has = 0;
  const long ok = engineOf(env, catalog, engine.put(), &has);
  frame.end(ok);
  return ok && has ? JNI_TRUE : JNI_FALSE;
}

CORE_NATIVE(void) Java_com_orvik_quorvel_modules_DBEngineModule_showPreferencesDialog__Lcom_orvik_quorvel_Catalog_2(
    JNIEnv* env, jclass, jobject catalog) {
  CNativeCall frame(env);
  CInterfacePtr<IDatabase> engine;
  LONG has = 0;
  long ok = engineOf(env, catalog, engine.put(), &has);
  if (ok && !has) ok = failure("the catalog's database engine has no preferences dialog: not supported");
  if (ok) {
    CEnginePreferencesAction action(engine.get());
    ok = action.executeInMainThreadInternal(nullptr, 0);
  }
  frame.end(ok);
}
