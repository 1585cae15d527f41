// The natives of com/orvik/quorvel/CatalogCollection that find records by a
// list of IDs. A null array finds nothing and gives 0.
#include <vector>

#include "application/java/natives/core_natives.h"

using namespace corenatives;

namespace {

jint findMatching(JNIEnv* env, jobject self, jintArray ids, jint mode) {
  return onPeer<CCatalogCollection, jint>(env, self, 0, [&](CCatalogCollection* c, jint& out) -> long {
    if (!ids) return 1;
    std::vector<int32_t> list(static_cast<size_t>(env->GetArrayLength(ids)));
    env->GetIntArrayRegion(ids, 0, static_cast<jsize>(list.size()), reinterpret_cast<jint*>(list.data()));
    long count = 0;
    if (!c->findMatchingRecords(list, mode, &count)) return 0;
    out = static_cast<jint>(count);
    return 1;
  });
}

}  // namespace

CORE_NATIVE(jint) Java_com_orvik_quorvel_CatalogCollection_findMatchingRecords___3II(JNIEnv* env, jobject self, jintArray ids,
                                                                                  jint mode) {
  return findMatching(env, self, ids, mode);
}

// The third number (flags of another core's finds) changes nothing here.
CORE_NATIVE(jint) Java_com_orvik_quorvel_CatalogCollection_findMatchingRecords1___3III(JNIEnv* env, jobject self,
                                                                                    jintArray ids, jint mode, jint) {
  return findMatching(env, self, ids, mode);
}
