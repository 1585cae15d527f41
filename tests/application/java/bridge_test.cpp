// The bridge's conversions and frame on a VM of this test program's own (one
// per process, with -Xcheck:jni): dates at the edges of the framework's
// unsigned seconds, JPack bytes both ways and broken ones refused, string
// arrays, and a failed native call thrown as QuorvelException with the
// framework's error number and text.

#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstring>

#include "platform/orvik/error_state.h"
#include "platform/orvik/java_bridge.h"
#include "platform/orvik/orvik_package.h"

namespace {

// Shared by the fixture, the helpers and each test. Null means that no VM came up, and the tests
// are then skipped. A JNIEnv belongs to the thread that created the VM, so code using it has to
// stay on the test thread.
JNIEnv* g_env = nullptr;

class BridgeTest : public ::testing::Test {
 protected:
  // Runs once before the first test. The VM is neither destroyed nor its library closed, because a
  // process cannot create a second one after the first.
  static void SetUpTestSuite() {
    // Loaded at run time and not linked, so the program still starts on a machine without the
    // runtime and can skip its tests.
    void* library = dlopen(JAVA_HOME_17 "/lib/server/libjvm.so", RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    using Create = jint(JNICALL*)(JavaVM**, void**, void*);
    auto create = reinterpret_cast<Create>(dlsym(library, "JNI_CreateJavaVM"));
    // The first option points into this string's buffer, so it has to live until the VM is
    // created.
    std::string classPath = std::string("-Djava.class.path=") + QUORVEL_JAR;
    JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr}, {const_cast<char*>("-Xcheck:jni"), nullptr},
                              {const_cast<char*>("-Xrs"), nullptr}};
    // The 3 must match the number of options above. JNI_FALSE makes an unrecognized option fail
    // the creation instead of being ignored.
    JavaVMInitArgs args{JNI_VERSION_1_4, 3, options, JNI_FALSE};
    JavaVM* vm = nullptr;
    if (!create || create(&vm, reinterpret_cast<void**>(&g_env), &args) != JNI_OK) g_env = nullptr;
  }
  void SetUp() override {
    if (!g_env) GTEST_SKIP() << "no Java 17 runtime";
    // This thread never returns to Java, which would free its local references. The frame collects
    // those a test makes, and TearDown drops them together.
    ASSERT_EQ(g_env->PushLocalFrame(64), JNI_OK);
  }
  void TearDown() override {
    // TearDown runs after a skipped SetUp as well, when there is no environment to use.
    if (!g_env) return;
    // Checked for every test: an exception left pending by a conversion fails the test that caused
    // it instead of disturbing the next one.
    EXPECT_FALSE(g_env->ExceptionCheck());
    g_env->PopLocalFrame(nullptr);
  }
};

jlong millis(jobject date) {
  jclass c = g_env->GetObjectClass(date);
  const jlong ms = g_env->CallLongMethod(date, g_env->GetMethodID(c, "getTime", "()J"));
  EXPECT_FALSE(g_env->ExceptionCheck());
  g_env->DeleteLocalRef(c);
  return ms;
}

// The result is a local reference that the fixture's frame frees. The argument must be a jlong, as
// the "(J)V" constructor takes it through variable arguments.
jobject javaDate(jlong ms) {
  jobject d = nullptr;
  EXPECT_TRUE(createJavaObject(&d, g_env, "java/util/Date", "(J)V", ms));
  return d;
}

TEST_F(BridgeTest, DatesAreJavaMillisecondsSince1970WithinTheUnsignedSeconds) {
  for (uint32_t seconds : {0u, 1u, 1767225600u, UINT32_MAX}) {
    jobject d = nullptr;
    ASSERT_TRUE(to_jdate(g_env, seconds, &d));
    // Widened before multiplying: UINT32_MAX seconds are 4294967295000 milliseconds, far beyond 32
    // bits.
    EXPECT_EQ(millis(d), jlong{seconds} * 1000);
    // 7 is none of the tested values, so an output that was not written shows.
    uint32_t back = 7;
    ASSERT_TRUE(to_date(g_env, d, &back));
    EXPECT_EQ(back, seconds);
  }
  uint32_t out = 0;
  // 4294967295999 milliseconds drop their 999 and give 4294967295 seconds; one millisecond more
  // would need a 33rd bit.
  EXPECT_TRUE(to_date(g_env, javaDate(jlong{UINT32_MAX} * 1000 + 999), &out)) << "the last millisecond that fits";
  EXPECT_EQ(out, UINT32_MAX);
  CErrorModeScope quiet(2, "test", __LINE__);
  EXPECT_FALSE(to_date(g_env, javaDate((jlong{UINT32_MAX} + 1) * 1000), &out)) << "the first that does not";
  // Dividing -1 by 1000 gives 0 in C++, so the sign has to be checked on the milliseconds and not
  // on the seconds.
  EXPECT_FALSE(to_date(g_env, javaDate(-1), &out)) << "before 1970";
  EXPECT_FALSE(to_date(g_env, nullptr, &out));
}

TEST_F(BridgeTest, PacksCrossAsJPackBytesAndBrokenBytesAreRefused) {
  CPack contents = CPack::record();
  contents.putUString(fourCC("Name"), u"Grüße");
  contents.putInt32(fourCC("Valu"), -2);
  COrvikPackage* pack = COrvikPackage::create(contents);
  jobject jpack = nullptr;
  ASSERT_TRUE(to_JPack(g_env, pack, &jpack));
  IPack* back = nullptr;
  ASSERT_TRUE(to_IPack(g_env, nullptr, jpack, &back));
  CPack read;
  ASSERT_TRUE(COrvikPackage::readPack(back, read));
  EXPECT_TRUE(read == contents);
  back->Release();
  pack->Release();

  jbyteArray broken = g_env->NewByteArray(5);
  const jbyte bytes[5] = {'O', 'P', 'a', 'k', 0};
  g_env->SetByteArrayRegion(broken, 0, 5, bytes);
  jobject bad = nullptr;
  // The Java constructor accepts the bytes; the refusal is expected only when to_IPack reads them.
  ASSERT_TRUE(createJavaObject(&bad, g_env, "com/orvik/quorvel/utils/JPack", "([B)V", broken));
  // The failing conversion stands between the begin and end calls, as in a native method, and the
  // exception is looked for once the frame has ended.
  beginNativeCall(0, 0);
  // A non-null start value that is never dereferenced: null afterwards proves that the failed
  // conversion wrote its output.
  IPack* none = reinterpret_cast<IPack*>(1);
  EXPECT_FALSE(to_IPack(g_env, nullptr, bad, &none));
  EXPECT_EQ(none, nullptr);
  endNativeCall(0, g_env, 0, 0);
  // The failure reached Java as the framework's error.
  jthrowable thrown = g_env->ExceptionOccurred();
  ASSERT_TRUE(thrown);
  // Cleared before the lookups below, since JNI allows very few calls while an exception is
  // pending. The local reference in thrown stays valid.
  g_env->ExceptionClear();
  jclass c = g_env->FindClass("com/orvik/quorvel/QuorvelException");
  ASSERT_TRUE(g_env->IsInstanceOf(thrown, c));
  EXPECT_EQ(g_env->CallIntMethod(thrown, g_env->GetMethodID(c, "getErrorNumber", "()I")), kErrConversion);
  EXPECT_FALSE(g_env->ExceptionCheck());
  auto message = static_cast<jstring>(g_env->CallObjectMethod(thrown, g_env->GetMethodID(c, "getMessage", "()Ljava/lang/String;")));
  EXPECT_FALSE(g_env->ExceptionCheck());
  CXString text;
  ASSERT_TRUE(to_CXString(g_env, message, &text));
  EXPECT_FALSE(text.isEmpty());
}

TEST_F(BridgeTest, StringListsAndTextsKeepEveryUnit) {
  // The emoji lies outside the 16-bit range and takes two UTF-16 units, so the text has four. A
  // conversion that took JNI's modified UTF-8 for standard UTF-8 would damage it. The empty string
  // must come back as an element, not vanish.
  CXString a(u"\U0001F600 a"), b(u"");
  uplList list = uplNewList(sizeof(CXString*));
  CXString* pa = &a;
  CXString* pb = &b;
  // The list's elements are pointers, so the address of each pointer is passed, not that of the
  // string.
  uplAppendToList(list, &pa);
  uplAppendToList(list, &pb);
  jobjectArray array = nullptr;
  ASSERT_TRUE(to_jStringArray(g_env, list, &array));
  uplDisposeList(list);
  ASSERT_EQ(g_env->GetArrayLength(array), 2);
  CXString first, second;
  ASSERT_TRUE(to_CXString(g_env, static_cast<jstring>(g_env->GetObjectArrayElement(array, 0)), &first));
  ASSERT_TRUE(to_CXString(g_env, static_cast<jstring>(g_env->GetObjectArrayElement(array, 1)), &second));
  EXPECT_EQ(first.str16(), a.str16());
  EXPECT_EQ(second.str16(), u"");
}

// A static method is found only as a static one and an instance method only
// as an instance one, also once the other was found and kept, and through a
// call site's cache; a lookup that fails gives null and leaves nothing pending.
TEST_F(BridgeTest, StaticAndInstanceMethodsAreLookedUpApart) {
  constexpr const char* kInteger = "java/lang/Integer";
  jclass c = nullptr;
  const jmethodID valueOf = javaStaticMethod(g_env, kInteger, "valueOf", "(I)Ljava/lang/Integer;", &c);
  ASSERT_TRUE(valueOf);
  ASSERT_TRUE(c);
  jobject boxed = g_env->CallStaticObjectMethod(c, valueOf, 42);
  ASSERT_FALSE(javaDescribeAndClear(g_env));
  const jmethodID intValue = javaMethod(g_env, kInteger, "intValue", "()I");
  ASSERT_TRUE(intValue);
  EXPECT_EQ(g_env->CallIntMethod(boxed, intValue), 42);
  EXPECT_EQ(javaMethod(g_env, kInteger, "valueOf", "(I)Ljava/lang/Integer;"), nullptr) << "no instance method";
  EXPECT_FALSE(g_env->ExceptionCheck());
  EXPECT_EQ(javaStaticMethod(g_env, kInteger, "intValue", "()I"), nullptr) << "no static method";
  EXPECT_FALSE(g_env->ExceptionCheck());
  JavaMethodCache cached{kInteger, "valueOf", "(I)Ljava/lang/Integer;", JavaMethodCache::kStatic};
  // The first round fills the cache and the second is answered from it; both must give the same
  // method and class.
  for (int call = 0; call < 2; ++call) {
    jclass cachedClass = nullptr;
    EXPECT_EQ(cached.get(g_env, &cachedClass), valueOf) << call;
    // Compares the references themselves, not the objects, so the cache must hand out the very
    // reference that javaStaticMethod gave.
    EXPECT_EQ(cachedClass, c) << call;
  }
  JavaMethodCache missing{kInteger, "intValue", "()I", JavaMethodCache::kStatic};
  EXPECT_EQ(missing.get(g_env), nullptr);
  EXPECT_FALSE(g_env->ExceptionCheck());
}

TEST_F(BridgeTest, AnObjectWithoutPeerIsMissingOrAllowed) {
  jobject pack = nullptr;
  ASSERT_TRUE(createJavaObject(&pack, g_env, "com/orvik/quorvel/GUID", "()V"));
  // Non-null again, to show that the failed lookup clears it. TearDown also checks that the
  // refusal leaves no exception pending.
  COrvikPackage* peer = reinterpret_cast<COrvikPackage*>(1);
  EXPECT_FALSE(getNativeObject(g_env, pack, &peer, 1)) << "a GUID is no native peer at all";
  EXPECT_EQ(peer, nullptr);
}

}  // namespace
