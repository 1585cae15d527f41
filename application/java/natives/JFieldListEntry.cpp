// The natives of com/orvik/quorvel/FieldListEntry over a CFieldListEntry:
// one field of a module, its names by language, the flags of its flag word,
// its value interpretation and string list.
#include "application/java/natives/core_natives.h"

using namespace corenatives;

namespace {

using Entry = CFieldListEntry;

// Whether the entry's flag word has a bit of `mask`.
jboolean hasFlag(JNIEnv* env, jobject self, uint32_t mask) {
  // The flag word is read from the entry anew on each call, so nothing here can go stale. With a
  // mask of several bits one match is enough: a mask of 6 and flags of 4 give 1. The result is
  // reduced to 0 or 1 because a jboolean has only eight bits, and a flag in a higher bit would be
  // lost when narrowed.
  return flagResult<Entry>(env, self, [&](Entry* e, long* v) {
    uint32_t flags = 0;
    // Both returns are written as long, 0L and 1L, since the lambda's return type is deduced and
    // they must agree.
    if (!e->getFieldFlags(&flags)) return 0L;
    *v = (flags & mask) ? 1 : 0;
    return 1L;
  });
}

}  // namespace

CORE_NATIVE(void) Java_com_orvik_quorvel_FieldListEntry_finalizeNative__(JNIEnv* env, jobject self) { finalizePeer<Entry>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_FieldListEntry_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<Entry>(env, self);
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_FieldListEntry_getModuleName1__I(JNIEnv* env, jobject self, jint language) {
  // Just the low byte of the language reaches the entry, so 0x0409 is taken as 0x09.
  return textResult<Entry>(env, self, [&](Entry* e, std::string* t) { return e->getModuleName(static_cast<uint8_t>(language & 0xFF), t); });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_FieldListEntry_getName1__I(JNIEnv* env, jobject self, jint language) {
  // The language is cut to its low byte as in getModuleName1, so one value selects the same
  // language in both.
  return textResult<Entry>(env, self, [&](Entry* e, std::string* t) { return e->getName(static_cast<uint8_t>(language & 0xFF), t); });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_FieldListEntry_allowUserToEdit__(JNIEnv* env, jobject self) {
  return hasFlag(env, self, qcore::kFieldEditable);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_FieldListEntry_getIndexKind__(JNIEnv* env, jobject self) {
  return intResult<Entry>(env, self, [](Entry* e, long* v) {
    uint32_t flags = 0;
    if (!e->getFieldFlags(&flags)) return 0L;
    *v = static_cast<long>(qcore::fieldIndexKind(flags));
    return 1L;
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_FieldListEntry_linkWhenAdding__(JNIEnv* env, jobject self) {
  // Reading everything when adding counts as linking when adding, so either bit will do. An entry
  // with only the read-all bit answers true here and in readAllWhenAdding; one with only the link
  // bit answers true just here.
  return hasFlag(env, self, qcore::kFieldLinkWhenAdding | qcore::kFieldReadAllWhenAdding);
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_FieldListEntry_readAllWhenAdding__(JNIEnv* env, jobject self) {
  return hasFlag(env, self, qcore::kFieldReadAllWhenAdding);
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_FieldListEntry_linkWhenUpdating__(JNIEnv* env, jobject self) {
  // Updating follows the same rule as adding: the read-all bit implies the link.
  return hasFlag(env, self, qcore::kFieldLinkWhenUpdating | qcore::kFieldReadAllWhenUpdating);
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_FieldListEntry_readAllWhenUpdating__(JNIEnv* env, jobject self) {
  return hasFlag(env, self, qcore::kFieldReadAllWhenUpdating);
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_FieldListEntry_linkWhenSaving__(JNIEnv* env, jobject self) {
  // Saving is tested by a single bit, with no read-all bit that would imply it.
  return hasFlag(env, self, qcore::kFieldLinkWhenSaving);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_FieldListEntry_getValueInterpretation__(JNIEnv* env, jobject self) {
  return intResult<Entry>(env, self, [](Entry* e, long* v) { return e->getFieldValueInterpretation(v); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_FieldListEntry_getStringEnumList__(JNIEnv* env, jobject self) {
  return optionalResult<Entry, CStringEnumList>(env, self, "StringEnumList",
                                                [](Entry* e, CStringEnumList** out) { return e->getStringEnumList(out); });
}
