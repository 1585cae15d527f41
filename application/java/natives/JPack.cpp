// The natives of com/orvik/quorvel/Pack: the Java object's peer is a
// COrvikPackage; each native reads or changes its contents.
#include <cstring>
#include <string>
#include <type_traits>

#include "application/java/natives/native_call.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/java_bridge.h"
#include "platform/orvik/orvik_package.h"
#include "platform/orvik/pack_xml.h"

namespace {

constexpr const char* kSource = "JPack";

bool packFailure(const std::string& text) {
  uerNoModuleErr_func(kErrComponent, "", text.c_str(), 0, 0, "", kSource, 0);
  return false;
}

std::string codeName(DWORD code) { return "'" + packCodeText(code) + "'"; }

// One native: the peer, the work, the close; `empty` is the result of a failure.
template <class R, class Work>
R packNative(JNIEnv* env, jobject self, R empty, Work&& work) {
  CNativeCall frame(env);
  COrvikPackage* pack = nullptr;
  R result = empty;
  long ok = getNativeObject(env, self, &pack, 0) && pack;
  if (ok) ok = work(pack->editContents(), result);
  frame.end(ok);
  return ok ? result : empty;
}

template <class Work>
void packNativeVoid(JNIEnv* env, jobject self, Work&& work) {
  int unused = 0;
  packNative<int>(env, self, 0, [&](CPack& p, int&) { return work(p); });
  (void)unused;
}

const PackItem* itemAt(const CPack& p, jint position) {
  if (position < 0) return nullptr;
  return p.at(static_cast<size_t>(position));
}

// The value of an item of a typed kind: its type and exact size must match.
template <class T>
bool readValue(const PackItem* item, DWORD type, T& out) {
  if (!item || item->pack || item->type != type || item->data.size() != sizeof(T)) return false;
  std::memcpy(&out, item->data.data(), sizeof(T));
  return true;
}

// Stores a value at a position: the item there is replaced, one past the last
// is appended; other positions fail.
bool putAt(CPack& p, jint position, DWORD type, const void* data, size_t size) {
  if (position < 0 || static_cast<size_t>(position) > p.count()) return packFailure("no position " + std::to_string(position) + " in the pack");
  PackItem fresh;
  fresh.type = type;
  if (size) fresh.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  auto& items = p.editItems();
  if (static_cast<size_t>(position) == items.size()) {
    items.push_back(std::move(fresh));
  } else {
    fresh.key = items[static_cast<size_t>(position)].key;
    items[static_cast<size_t>(position)] = std::move(fresh);
  }
  return true;
}

bool putPackAt(CPack& p, jint position, const CPack& nested) {
  if (!putAt(p, position, kPackTypePack, nullptr, 0)) return false;
  p.editItems()[static_cast<size_t>(position)].pack = std::make_unique<CPack>(nested);
  return true;
}

template <class T>
bool getByKey(const CPack& p, jint key, DWORD type, T& out) {
  if (readValue(p.find(static_cast<DWORD>(key)), type, out)) return true;
  return packFailure("no " + codeName(type) + " item under the key " + codeName(static_cast<DWORD>(key)));
}

template <class T>
bool getAt(const CPack& p, jint position, DWORD type, T& out) {
  if (readValue(itemAt(p, position), type, out)) return true;
  return packFailure("no " + codeName(type) + " item at position " + std::to_string(position));
}

jbyteArray newBytes(JNIEnv* env, const void* data, size_t size) {
  jbyteArray array = env->NewByteArray(static_cast<jsize>(size));
  if (!array) {
    // A byte array that cannot be made gives null without a failure.
    env->ExceptionClear();
    return nullptr;
  }
  env->SetByteArrayRegion(array, 0, static_cast<jsize>(size), static_cast<const jbyte*>(data));
  return array;
}

std::vector<uint8_t> bytesOf(JNIEnv* env, jbyteArray array) {
  std::vector<uint8_t> out(static_cast<size_t>(env->GetArrayLength(array)));
  env->GetByteArrayRegion(array, 0, static_cast<jsize>(out.size()), reinterpret_cast<jbyte*>(out.data()));
  return out;
}

// The data of an item as it is stored (a nested pack as its flat block).
std::vector<uint8_t> itemBytes(const PackItem& item) { return item.pack ? item.pack->flatten() : item.data; }

bool loadFlat(CPack& p, const std::vector<uint8_t>& bytes) {
  if (p.unflatten(bytes.data(), bytes.size())) return true;
  uerNoError_func(kErrConversion, 0, 0, 0, kSource, __LINE__);
  return packFailure("the bytes are not a pack");
}

jobject newJavaPack(JNIEnv* env, const CPack& contents) {
  CInterfacePtr<COrvikPackage> pack;
  pack.attach(COrvikPackage::create(contents));
  if (!pack) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
    return nullptr;
  }
  jobject out = nullptr;
  if (to_jobject(env, "Pack", pack.get(), &out)) pack.detach();  // the Java object's now
  return out;
}

// A new pack attached as the peer: `fill` readies it; on any failure it goes.
template <class Fill>
void attachNew(JNIEnv* env, jobject self, Fill&& fill) {
  CNativeCall frame(env);
  CInterfacePtr<COrvikPackage> pack;
  pack.attach(COrvikPackage::create());
  long ok = pack ? 1 : 0;
  if (!ok) uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
  if (ok) ok = fill(pack->editContents());
  if (ok) {
    COrvikPackage* old = nullptr;
    getNativeObject(env, self, &old, 1);
    ok = setNativeObject(env, self, pack.get());
    if (ok) {
      pack.detach();  // the Java object's now
      CInterfacePtr<COrvikPackage> replaced;
      replaced.attach(old);  // the one it had goes here
    }
  }
  frame.end(ok);
}

void swapItems(CPack& p) {
  for (PackItem& item : p.editItems()) {
    if (item.pack)
      swapItems(*item.pack);
    else
      packTurnData(item.type, item.data.data(), item.data.size());
  }
}

bool toText(JNIEnv* env, jstring text, CXString& out) { return to_CXString(env, text, &out) != 0; }

}  // namespace

#define PACK_FN(ret) extern "C" JNIEXPORT ret JNICALL

// The life of the peer and the whole pack.

PACK_FN(void) Java_com_orvik_quorvel_Pack_finalizeNative__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  COrvikPackage* pack = nullptr;
  long ok = getNativeObject(env, self, &pack, 0) && pack;
  if (ok) {
    pack->Release();
    setNativeObject<COrvikPackage>(env, self, nullptr);
  }
  frame.end(ok);
}

PACK_FN(void) Java_com_orvik_quorvel_Pack_initNativeFromData___3B(JNIEnv* env, jobject self, jbyteArray data) {
  // Without bytes the pack has no shape yet: an empty record.
  attachNew(env, self, [&](CPack& p) { return !data || loadFlat(p, bytesOf(env, data)); });
}

PACK_FN(void) Java_com_orvik_quorvel_Pack_initNativeFromString__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring text) {
  CXString xml;
  attachNew(env, self, [&](CPack& p) {
    if (!toText(env, text, xml)) return false;
    if (packFromXML(xml.getUTF8(), p)) return true;
    uerNoError_func(kErrConversion, 0, 0, 0, kSource, __LINE__);
    return packFailure("the text is not a pack");
  });
}

PACK_FN(void) Java_com_orvik_quorvel_Pack_initializeFromData___3B(JNIEnv* env, jobject self, jbyteArray data) {
  packNativeVoid(env, self, [&](CPack& p) { return !data || loadFlat(p, bytesOf(env, data)); });
}

namespace {
void reshape(JNIEnv* env, jobject self, bool list) {
  CNativeCall frame(env);
  COrvikPackage* pack = nullptr;
  long ok = getNativeObject(env, self, &pack, 1);
  if (ok && pack) {
    pack->editContents() = list ? CPack::list() : CPack::record();
  } else if (ok) {
    CInterfacePtr<COrvikPackage> made;
    made.attach(COrvikPackage::create(list ? CPack::list() : CPack::record()));
    ok = made && setNativeObject(env, self, made.get());
    if (!made) uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
    if (ok) made.detach();  // the Java object's now
  }
  frame.end(ok);
}
}  // namespace

PACK_FN(void) Java_com_orvik_quorvel_Pack_initializeAsRecord__(JNIEnv* env, jobject self) { reshape(env, self, false); }
PACK_FN(void) Java_com_orvik_quorvel_Pack_initializeAsList__(JNIEnv* env, jobject self) { reshape(env, self, true); }

PACK_FN(jint) Java_com_orvik_quorvel_Pack_getDataSize__(JNIEnv* env, jobject self) {
  return packNative<jint>(env, self, 0, [](CPack& p, jint& r) {
    r = static_cast<jint>(p.flatSize());
    return true;
  });
}

PACK_FN(jbyteArray) Java_com_orvik_quorvel_Pack_getData__I(JNIEnv* env, jobject self, jint order) {
  return packNative<jbyteArray>(env, self, nullptr, [&](CPack& p, jbyteArray& r) {
    if (order < kPackOrderHost || order > kPackOrderLittle) return packFailure("no byte order " + std::to_string(order));
    const std::vector<uint8_t> flat = p.flatten(static_cast<tPackByteOrder>(order));
    r = flat.empty() ? nullptr : newBytes(env, flat.data(), flat.size());
    return true;
  });
}

PACK_FN(jint) Java_com_orvik_quorvel_Pack_getType__(JNIEnv* env, jobject self) {
  return packNative<jint>(env, self, 0, [](CPack& p, jint& r) {
    r = static_cast<jint>(p.type());
    return true;
  });
}

PACK_FN(jint) Java_com_orvik_quorvel_Pack_getSize__(JNIEnv* env, jobject self) {
  return packNative<jint>(env, self, 0, [](CPack& p, jint& r) {
    r = static_cast<jint>(p.flatSize());
    return true;
  });
}

PACK_FN(jint) Java_com_orvik_quorvel_Pack_countItems__(JNIEnv* env, jobject self) {
  return packNative<jint>(env, self, 0, [](CPack& p, jint& r) {
    r = static_cast<jint>(p.count());
    return true;
  });
}

PACK_FN(void) Java_com_orvik_quorvel_Pack_swap__Z(JNIEnv* env, jobject self, jboolean) {
  // The typed values turn to the other byte order; a second swap turns them back.
  packNativeVoid(env, self, [](CPack& p) {
    swapItems(p);
    return true;
  });
}

PACK_FN(jstring) Java_com_orvik_quorvel_Pack_toString__(JNIEnv* env, jobject self) {
  return packNative<jstring>(env, self, nullptr, [&](CPack& p, jstring& r) {
    return to_xml_jstring(env, CXString::fromUTF8(packToXML(p)), &r) != 0;
  });
}

// Items: information and raw data.

PACK_FN(jint) Java_com_orvik_quorvel_Pack_getItemTypeAt__I(JNIEnv* env, jobject self, jint position) {
  return packNative<jint>(env, self, 0, [&](CPack& p, jint& r) {
    const PackItem* item = itemAt(p, position);
    if (!item) return packFailure("no item at position " + std::to_string(position));
    r = static_cast<jint>(item->type);
    return true;
  });
}

PACK_FN(jint) Java_com_orvik_quorvel_Pack_getItemType__I(JNIEnv* env, jobject self, jint key) {
  return packNative<jint>(env, self, 0, [&](CPack& p, jint& r) {
    const PackItem* item = p.find(static_cast<DWORD>(key));
    if (!item) return packFailure("no item under the key " + codeName(static_cast<DWORD>(key)));
    r = static_cast<jint>(item->type);
    return true;
  });
}

PACK_FN(jint) Java_com_orvik_quorvel_Pack_getItemSizeAt__I(JNIEnv* env, jobject self, jint position) {
  return packNative<jint>(env, self, 0, [&](CPack& p, jint& r) {
    const PackItem* item = itemAt(p, position);
    if (!item) return packFailure("no item at position " + std::to_string(position));
    r = static_cast<jint>(item->size());
    return true;
  });
}

PACK_FN(jint) Java_com_orvik_quorvel_Pack_getItemSize__I(JNIEnv* env, jobject self, jint key) {
  return packNative<jint>(env, self, 0, [&](CPack& p, jint& r) {
    const PackItem* item = p.find(static_cast<DWORD>(key));
    if (!item) return packFailure("no item under the key " + codeName(static_cast<DWORD>(key)));
    r = static_cast<jint>(item->size());
    return true;
  });
}

PACK_FN(jbyteArray) Java_com_orvik_quorvel_Pack_getItemDataAt__II(JNIEnv* env, jobject self, jint position, jint type) {
  return packNative<jbyteArray>(env, self, nullptr, [&](CPack& p, jbyteArray& r) {
    const PackItem* item = itemAt(p, position);
    if (!item) return packFailure("no item at position " + std::to_string(position));
    if (item->size() == 0) return r = nullptr, true;
    if (item->type != static_cast<DWORD>(type))
      return packFailure("the item at position " + std::to_string(position) + " is not of the type " + codeName(static_cast<DWORD>(type)));
    const std::vector<uint8_t> bytes = itemBytes(*item);
    r = newBytes(env, bytes.data(), bytes.size());
    return true;
  });
}

PACK_FN(jbyteArray) Java_com_orvik_quorvel_Pack_getItemData__II(JNIEnv* env, jobject self, jint key, jint type) {
  return packNative<jbyteArray>(env, self, nullptr, [&](CPack& p, jbyteArray& r) {
    const PackItem* item = p.find(static_cast<DWORD>(key));
    if (!item) return packFailure("no item under the key " + codeName(static_cast<DWORD>(key)));
    r = nullptr;
    // An empty item, or one of another type, gives null.
    if (item->size() == 0 || item->type != static_cast<DWORD>(type)) return true;
    const std::vector<uint8_t> bytes = itemBytes(*item);
    r = newBytes(env, bytes.data(), bytes.size());
    return true;
  });
}

PACK_FN(jobject) Java_com_orvik_quorvel_Pack_getPackageAt__I(JNIEnv* env, jobject self, jint position) {
  return packNative<jobject>(env, self, nullptr, [&](CPack& p, jobject& r) {
    const PackItem* item = itemAt(p, position);
    if (!item || !item->pack) return packFailure("no pack at position " + std::to_string(position));
    return (r = newJavaPack(env, *item->pack)) != nullptr;
  });
}

PACK_FN(jobject) Java_com_orvik_quorvel_Pack_getPackage__I(JNIEnv* env, jobject self, jint key) {
  return packNative<jobject>(env, self, nullptr, [&](CPack& p, jobject& r) {
    const CPack* nested = p.getPack(static_cast<DWORD>(key));
    if (!nested) return packFailure("no pack under the key " + codeName(static_cast<DWORD>(key)));
    return (r = newJavaPack(env, *nested)) != nullptr;
  });
}

// Typed getters.

#define PACK_GET(jtype, ctype, type, byPos, byKey, conv)                                                        \
  PACK_FN(jtype) byPos(JNIEnv * env, jobject self, jint position) {                                       \
    return packNative<jtype>(env, self, jtype{}, [&](CPack& p, jtype& r) {                                      \
      ctype v{};                                                                                                \
      if (!getAt(p, position, type, v)) return false;                                                           \
      r = conv;                                                                                                 \
      return true;                                                                                              \
    });                                                                                                         \
  }                                                                                                             \
  PACK_FN(jtype) byKey(JNIEnv * env, jobject self, jint key) {                                            \
    return packNative<jtype>(env, self, jtype{}, [&](CPack& p, jtype& r) {                                      \
      ctype v{};                                                                                                \
      if (!getByKey(p, key, type, v)) return false;                                                             \
      r = conv;                                                                                                 \
      return true;                                                                                              \
    });                                                                                                         \
  }

PACK_GET(jboolean, int32_t, kPackTypeBool, Java_com_orvik_quorvel_Pack_getBooleanAt__I, Java_com_orvik_quorvel_Pack_getBoolean__I, static_cast<jboolean>(v & 0xFF))
PACK_GET(jbyte, int8_t, kPackTypeInt8, Java_com_orvik_quorvel_Pack_getByteAt__I, Java_com_orvik_quorvel_Pack_getByte__I, v)
PACK_GET(jshort, int16_t, kPackTypeShort, Java_com_orvik_quorvel_Pack_getShortAt__I, Java_com_orvik_quorvel_Pack_getShort__I, v)
PACK_GET(jint, int32_t, kPackTypeLong, Java_com_orvik_quorvel_Pack_getIntAt__I, Java_com_orvik_quorvel_Pack_getInt__I, v)
PACK_GET(jlong, int64_t, kPackTypeInt64, Java_com_orvik_quorvel_Pack_getLongAt__I, Java_com_orvik_quorvel_Pack_getLong__I, v)
PACK_GET(jdouble, double, kPackTypeDouble, Java_com_orvik_quorvel_Pack_getDoubleAt__I, Java_com_orvik_quorvel_Pack_getDouble__I, v)

namespace {
bool guidResult(JNIEnv* env, const PackItem* item, const std::string& where, jobject& r) {
  GUID g{};
  if (!readValue(item, kPackTypeGuid, g)) return packFailure("no GUID item " + where);
  return to_jGUID(env, g, &r) != 0;
}
bool stringResult(JNIEnv* env, const PackItem* item, const std::string& where, jstring& r) {
  if (!item || item->pack || item->type != kPackTypeUChr || item->data.size() % 2) return packFailure("no text item " + where);
  std::u16string text(item->data.size() / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), item->data.data(), item->data.size());
  return to_jstring(env, CXString(std::move(text)), &r) != 0;
}
}  // namespace

PACK_FN(jobject) Java_com_orvik_quorvel_Pack_getGuidAt__I(JNIEnv* env, jobject self, jint position) {
  return packNative<jobject>(env, self, nullptr, [&](CPack& p, jobject& r) {
    return guidResult(env, itemAt(p, position), "at position " + std::to_string(position), r);
  });
}

PACK_FN(jobject) Java_com_orvik_quorvel_Pack_getGUID__I(JNIEnv* env, jobject self, jint key) {
  return packNative<jobject>(env, self, nullptr, [&](CPack& p, jobject& r) {
    return guidResult(env, p.find(static_cast<DWORD>(key)), "under the key " + codeName(static_cast<DWORD>(key)), r);
  });
}

PACK_FN(jstring) Java_com_orvik_quorvel_Pack_getStringAt__I(JNIEnv* env, jobject self, jint position) {
  return packNative<jstring>(env, self, nullptr, [&](CPack& p, jstring& r) {
    return stringResult(env, itemAt(p, position), "at position " + std::to_string(position), r);
  });
}

PACK_FN(jstring) Java_com_orvik_quorvel_Pack_getString__I(JNIEnv* env, jobject self, jint key) {
  return packNative<jstring>(env, self, nullptr, [&](CPack& p, jstring& r) {
    return stringResult(env, p.find(static_cast<DWORD>(key)), "under the key " + codeName(static_cast<DWORD>(key)), r);
  });
}

PACK_FN(jintArray) Java_com_orvik_quorvel_Pack_getIntArray__I(JNIEnv* env, jobject self, jint key) {
  return packNative<jintArray>(env, self, nullptr, [&](CPack& p, jintArray& r) {
    std::vector<int32_t> values;
    if (!p.getInt32Array(static_cast<DWORD>(key), values))
      return packFailure("no 'Long' item under the key " + codeName(static_cast<DWORD>(key)));
    uplList list = uplNewList(sizeof(int32_t));
    if (!list) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__), false;
    bool ok = true;
    for (int32_t v : values) ok = ok && uplAppendToList(list, &v);
    ok = ok && to_jintArray(env, list, &r);
    uplDisposeList(list);
    return ok;
  });
}

PACK_FN(void) Java_com_orvik_quorvel_Pack_deleteItemAt__I(JNIEnv* env, jobject self, jint position) {
  packNativeVoid(env, self, [&](CPack& p) {
    return (position >= 0 && p.removeAt(static_cast<size_t>(position))) || packFailure("no item at position " + std::to_string(position));
  });
}

PACK_FN(void) Java_com_orvik_quorvel_Pack_deleteItem__I(JNIEnv* env, jobject self, jint key) {
  packNativeVoid(env, self, [&](CPack& p) {
    return p.remove(static_cast<DWORD>(key)) || packFailure("no item under the key " + codeName(static_cast<DWORD>(key)));
  });
}

// Setters.

PACK_FN(void) Java_com_orvik_quorvel_Pack_putItemDataAt__I_3BI(JNIEnv* env, jobject self, jint type, jbyteArray data, jint position) {
  packNativeVoid(env, self, [&](CPack& p) {
    if (!data) return true;
    const std::vector<uint8_t> bytes = bytesOf(env, data);
    return putAt(p, position, static_cast<DWORD>(type), bytes.data(), bytes.size());
  });
}

PACK_FN(void) Java_com_orvik_quorvel_Pack_putItemData__II_3B(JNIEnv* env, jobject self, jint key, jint type, jbyteArray data) {
  packNativeVoid(env, self, [&](CPack& p) {
    if (!data) return true;
    const std::vector<uint8_t> bytes = bytesOf(env, data);
    p.put(static_cast<DWORD>(key), static_cast<DWORD>(type), bytes.data(), bytes.size());
    return true;
  });
}

namespace {
const CPack* argumentPack(JNIEnv* env, jobject pack) {
  COrvikPackage* peer = nullptr;
  if (!getNativeObject(env, pack, &peer, 0) || !peer) return packFailure("the pack argument has no native pack"), nullptr;
  return &peer->contents();
}
}  // namespace

PACK_FN(void) Java_com_orvik_quorvel_Pack_putPackageAt__Lcom_orvik_quorvel_Pack_2I(JNIEnv* env, jobject self, jobject pack, jint position) {
  packNativeVoid(env, self, [&](CPack& p) {
    const CPack* nested = argumentPack(env, pack);
    return nested && putPackAt(p, position, CPack(*nested));
  });
}

PACK_FN(void) Java_com_orvik_quorvel_Pack_putPackage__ILcom_orvik_quorvel_Pack_2(JNIEnv* env, jobject self, jint key, jobject pack) {
  packNativeVoid(env, self, [&](CPack& p) {
    const CPack* nested = argumentPack(env, pack);
    if (!nested) return false;
    const CPack copy = *nested;  // the pack may be put into itself
    p.putPack(static_cast<DWORD>(key), copy);
    return true;
  });
}

#define PACK_PUT(jtype, ctype, type, byPos, byKey)                                               \
  PACK_FN(void) byPos(JNIEnv * env, jobject self, jtype value, jint position) {                    \
    packNativeVoid(env, self, [&](CPack& p) {                                                                     \
      const ctype v = static_cast<ctype>(value);                                                                  \
      return putAt(p, position, type, &v, sizeof v);                                                              \
    });                                                                                                           \
  }                                                                                                               \
  PACK_FN(void) byKey(JNIEnv * env, jobject self, jint key, jtype value) {                         \
    packNativeVoid(env, self, [&](CPack& p) {                                                                     \
      const ctype v = static_cast<ctype>(value);                                                                  \
      p.put(static_cast<DWORD>(key), type, &v, sizeof v);                                                         \
      return true;                                                                                                \
    });                                                                                                           \
  }

PACK_PUT(jboolean, int32_t, kPackTypeBool, Java_com_orvik_quorvel_Pack_putBooleanAt__ZI, Java_com_orvik_quorvel_Pack_putBoolean__IZ)
PACK_PUT(jbyte, int8_t, kPackTypeInt8, Java_com_orvik_quorvel_Pack_putByteAt__BI, Java_com_orvik_quorvel_Pack_putByte__IB)
PACK_PUT(jshort, int16_t, kPackTypeShort, Java_com_orvik_quorvel_Pack_putShortAt__SI, Java_com_orvik_quorvel_Pack_putShort__IS)
PACK_PUT(jint, int32_t, kPackTypeLong, Java_com_orvik_quorvel_Pack_putIntAt__II, Java_com_orvik_quorvel_Pack_putInt__II)
PACK_PUT(jlong, int64_t, kPackTypeInt64, Java_com_orvik_quorvel_Pack_putLongAt__JI, Java_com_orvik_quorvel_Pack_putLong__IJ)
PACK_PUT(jdouble, double, kPackTypeDouble, Java_com_orvik_quorvel_Pack_putDoubleAt__DI, Java_com_orvik_quorvel_Pack_putDouble__ID)

PACK_FN(void) Java_com_orvik_quorvel_Pack_putGUIDAt__Lcom_orvik_quorvel_GUID_2I(JNIEnv* env, jobject self, jobject guid, jint position) {
  packNativeVoid(env, self, [&](CPack& p) {
    GUID g{};
    return to_GUID(env, guid, &g) && putAt(p, position, kPackTypeGuid, &g, sizeof g);
  });
}

PACK_FN(void) Java_com_orvik_quorvel_Pack_putGUID__ILcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self, jint key, jobject guid) {
  packNativeVoid(env, self, [&](CPack& p) {
    GUID g{};
    if (!to_GUID(env, guid, &g)) return false;
    p.putGuid(static_cast<DWORD>(key), g);
    return true;
  });
}

PACK_FN(void) Java_com_orvik_quorvel_Pack_putStringAt__Ljava_lang_String_2I(JNIEnv* env, jobject self, jstring text, jint position) {
  packNativeVoid(env, self, [&](CPack& p) {
    CXString s;
    return toText(env, text, s) && putAt(p, position, kPackTypeUChr, s.getUChars(), s.length() * 2);
  });
}

PACK_FN(void) Java_com_orvik_quorvel_Pack_putString__ILjava_lang_String_2(JNIEnv* env, jobject self, jint key, jstring text) {
  packNativeVoid(env, self, [&](CPack& p) {
    CXString s;
    if (!toText(env, text, s)) return false;
    p.putUString(static_cast<DWORD>(key), s.str16());
    return true;
  });
}

PACK_FN(void) Java_com_orvik_quorvel_Pack_putIntArray__I_3I(JNIEnv* env, jobject self, jint key, jintArray values) {
  packNativeVoid(env, self, [&](CPack& p) {
    uplList list = uplNewList(sizeof(int32_t));
    if (!list) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__), false;
    bool ok = to_int32List(env, values, list) != 0;
    if (ok) {
      std::vector<int32_t> v(static_cast<size_t>(uplListSize(list)));
      for (size_t i = 0; i < v.size(); ++i) uplGetFromList(list, static_cast<long>(i), &v[i]);
      p.putInt32Array(static_cast<DWORD>(key), v);
    }
    uplDisposeList(list);
    return ok;
  });
}

PACK_FN(jint) Java_com_orvik_quorvel_Pack_getIndKey__I(JNIEnv* env, jobject self, jint position) {
  return packNative<jint>(env, self, 0, [&](CPack& p, jint& r) {
    const PackItem* item = itemAt(p, position);
    if (!item) return packFailure("no item at position " + std::to_string(position));
    r = static_cast<jint>(item->key);
    return true;
  });
}

PACK_FN(jboolean) Java_com_orvik_quorvel_Pack_hasItem__I(JNIEnv* env, jobject self, jint key) {
  return packNative<jboolean>(env, self, JNI_FALSE, [&](CPack& p, jboolean& r) {
    r = p.has(static_cast<DWORD>(key)) ? JNI_TRUE : JNI_FALSE;
    return true;
  });
}
