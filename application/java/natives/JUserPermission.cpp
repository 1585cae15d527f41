// The natives of com/orvik/quorvel/UserPermission: one permission set of a
// catalog, read by every user and changed only by one who administers the
// catalog (the core refuses the others).
#include "application/java/natives/core_natives.h"
#include "platform/qcore/permission_model.h"

using namespace corenatives;

namespace {

using Right = CUserPermission::Right;
using Text = CUserPermission::Text;

jboolean rightOf(JNIEnv* env, jobject self, Right right) {
  return flagResult<CUserPermission>(env, self, [&](CUserPermission* p, long* v) { return p->getRight(right, v); });
}

void setRight(JNIEnv* env, jobject self, Right right, jboolean flag) {
  callOnPeerVoid<CUserPermission>(env, self, [&](CUserPermission* p) { return p->setRight(right, flag ? 1 : 0); });
}

jstring textField(JNIEnv* env, jobject self, Text which) {
  return textResult<CUserPermission>(env, self, [&](CUserPermission* p, std::string* t) { return p->getText(which, t); });
}

void setTextField(JNIEnv* env, jobject self, Text which, jstring text) {
  callOnPeerVoid<CUserPermission>(env, self, [&](CUserPermission* p) -> long {
    std::string value;
    return textOf(env, text, &value) && p->setText(which, value);
  });
}

}  // namespace

CORE_NATIVE(void) Java_com_orvik_quorvel_UserPermission_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CUserPermission>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_UserPermission_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CUserPermission>(env, self);
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_UserPermission_getName__(JNIEnv* env, jobject self) {
  return textResult<CUserPermission>(env, self, [](CUserPermission* p, std::string* t) { return p->getName(t); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_UserPermission_setName__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  callOnPeerVoid<CUserPermission>(env, self, [&](CUserPermission* p) -> long {
    std::string text;
    return corenatives::textOf(env, name, &text) && p->setName(text);
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_UserPermission_getCanDeleteRecords__(JNIEnv* env, jobject self) {
  return rightOf(env, self, Right::DeleteRecords);
}

CORE_NATIVE(void) Java_com_orvik_quorvel_UserPermission_setCanDeleteRecords__Z(JNIEnv* env, jobject self, jboolean flag) {
  setRight(env, self, Right::DeleteRecords, flag);
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_UserPermission_getCanModifyCategories__(JNIEnv* env, jobject self) {
  return rightOf(env, self, Right::ModifyCategories);
}

CORE_NATIVE(void) Java_com_orvik_quorvel_UserPermission_setCanModifyCategories__Z(JNIEnv* env, jobject self, jboolean flag) {
  setRight(env, self, Right::ModifyCategories, flag);
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_UserPermission_getCanModifyRecords__(JNIEnv* env, jobject self) {
  return rightOf(env, self, Right::ModifyRecords);
}

CORE_NATIVE(void) Java_com_orvik_quorvel_UserPermission_setCanModifyRecords__Z(JNIEnv* env, jobject self, jboolean flag) {
  setRight(env, self, Right::ModifyRecords, flag);
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_UserPermission_getCanTransferAssets__(JNIEnv* env, jobject self) {
  return rightOf(env, self, Right::TransferAssets);
}

CORE_NATIVE(void) Java_com_orvik_quorvel_UserPermission_setCanTransferAssets__Z(JNIEnv* env, jobject self, jboolean flag) {
  setRight(env, self, Right::TransferAssets, flag);
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_UserPermission_getCanOpenCatalog__(JNIEnv* env, jobject self) {
  return rightOf(env, self, Right::OpenCatalog);
}

CORE_NATIVE(void) Java_com_orvik_quorvel_UserPermission_setCanOpenCatalog__Z(JNIEnv* env, jobject self, jboolean flag) {
  setRight(env, self, Right::OpenCatalog, flag);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_UserPermission_getGroupID__(JNIEnv* env, jobject self) {
  return intResult<CUserPermission>(env, self, [](CUserPermission* p, long* v) { return p->getGroupID(v); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_UserPermission_setGroupID__I(JNIEnv* env, jobject self, jint id) {
  callOnPeerVoid<CUserPermission>(env, self, [&](CUserPermission* p) { return p->setGroupID(id); });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_UserPermission_getHTMLTemplate__(JNIEnv* env, jobject self) {
  return textField(env, self, Text::HtmlTemplate);
}

CORE_NATIVE(void) Java_com_orvik_quorvel_UserPermission_setHTMLTemplate__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring text) {
  setTextField(env, self, Text::HtmlTemplate, text);
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_UserPermission_getRecordFilter__(JNIEnv* env, jobject self) {
  return textField(env, self, Text::RecordFilter);
}

CORE_NATIVE(void) Java_com_orvik_quorvel_UserPermission_setRecordFilter__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring text) {
  setTextField(env, self, Text::RecordFilter, text);
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_UserPermission_getCategoryFilter__(JNIEnv* env, jobject self) {
  return textField(env, self, Text::CategoryFilter);
}

CORE_NATIVE(void) Java_com_orvik_quorvel_UserPermission_setCategoryFilter__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring text) {
  setTextField(env, self, Text::CategoryFilter, text);
}
