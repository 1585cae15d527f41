// The natives of com/orvik/quorvel/UserContext that list the user's
// conversions: in general, or in a catalog (the catalog's own first).
#include "application/java/natives/core_natives.h"
#include "platform/qcore/user_conversions.h"

using namespace corenatives;

namespace {

// The catalog of an optional Java Catalog: 0 for none; false when one is
// given without a peer.
bool catalogOf(JNIEnv* env, jobject catalog, int32_t* id) {
  *id = 0;
  if (!catalog) return true;
  CCatalog* c = argumentPeer<CCatalog>(env, catalog, "catalog");
  if (!c) return false;
  *id = c->catalogID();
  return true;
}

// One field of a conversion: 0 the name, 1 the module, 2 the parameter.
jstring conversionText(JNIEnv* env, jobject self, jint index, jobject catalog, int field) {
  return textResult<CUserContext>(env, self, [&](CUserContext* u, std::string* text) -> long {
    int32_t id = 0;
    if (!catalogOf(env, catalog, &id)) return 0;
    return ucGetIndConversion(u, index, field == 0 ? text : nullptr, field == 1 ? text : nullptr,
                              field == 2 ? text : nullptr, id);
  });
}

}  // namespace

CORE_NATIVE(jint) Java_com_orvik_quorvel_UserContext_countConversions__Lcom_orvik_quorvel_Catalog_2(JNIEnv* env, jobject self,
                                                                                                 jobject catalog) {
  return intResult<CUserContext>(env, self, [&](CUserContext* u, long* count) -> long {
    int32_t id = 0;
    return catalogOf(env, catalog, &id) && ucCountConversions(u, id, count);
  });
}

CORE_NATIVE(jstring)
Java_com_orvik_quorvel_UserContext_getIndConversionName__ILcom_orvik_quorvel_Catalog_2(JNIEnv* env, jobject self, jint index,
                                                                                      jobject catalog) {
  return conversionText(env, self, index, catalog, 0);
}

CORE_NATIVE(jstring)
Java_com_orvik_quorvel_UserContext_getIndConversionModule__ILcom_orvik_quorvel_Catalog_2(JNIEnv* env, jobject self, jint index,
                                                                                        jobject catalog) {
  return conversionText(env, self, index, catalog, 1);
}

CORE_NATIVE(jstring)
Java_com_orvik_quorvel_UserContext_getIndConversionParameter__ILcom_orvik_quorvel_Catalog_2(JNIEnv* env, jobject self,
                                                                                           jint index, jobject catalog) {
  return conversionText(env, self, index, catalog, 2);
}
