#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>

#include "platform/com/com.h"

namespace {

constexpr GUID kFilterCategory = {0x0C512990, 0x5EC8, 0x11D2, {0x8F, 0x1F, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

TEST(Guid, FormatsAndParsesTheRegistryForm) {
  EXPECT_EQ(guidToString(kFilterCategory), "{0C512990-5EC8-11D2-8F1F-0000C0E166DC}");
  GUID g{};
  ASSERT_TRUE(guidFromString("{0c512990-5ec8-11d2-8f1f-0000c0e166dc}", g));
  EXPECT_EQ(g, kFilterCategory);
  ASSERT_TRUE(guidFromString("0C512990-5EC8-11D2-8F1F-0000C0E166DC", g));
  EXPECT_EQ(g, kFilterCategory);
  for (const char* bad : {"", "{0C512990-5EC8-11D2-8F1F-0000C0E166D}", "{0C512990-5EC8-11D2-8F1F-0000C0E166DCX",
                          "{0C512990_5EC8-11D2-8F1F-0000C0E166DC}", "{0C51299G-5EC8-11D2-8F1F-0000C0E166DC}"})
    EXPECT_FALSE(guidFromString(bad, g)) << bad;

  OLECHAR wide[39];
  EXPECT_EQ(StringFromGUID2(kFilterCategory, wide, 38), 0);
  ASSERT_EQ(StringFromGUID2(kFilterCategory, wide, 39), 39);
  CLSID back{};
  EXPECT_EQ(CLSIDFromString(wide, &back), S_OK);
  EXPECT_EQ(back, kFilterCategory);
  EXPECT_EQ(CLSIDFromString(u"{not a guid}", &back), CO_E_CLASSSTRING);
}

TEST(Guid, NewGuidsAreVersion4AndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    GUID g;
    ASSERT_EQ(CoCreateGuid(&g), S_OK);
    EXPECT_EQ(g.Data3 >> 12, 4);
    EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
    seen.insert(guidToString(g));
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(Bstr, CarriesItsLengthAndAZeroUnit) {
  BSTR s = SysAllocString(u"abc");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringLen(s), 3u);
  EXPECT_EQ(SysStringByteLen(s), 6u);
  EXPECT_EQ(s[3], 0);
  const OLECHAR embedded[] = {u'a', 0, u'b'};
  BSTR e = SysAllocStringLen(embedded, 3);
  EXPECT_EQ(SysStringLen(e), 3u);
  EXPECT_EQ(e[2], u'b');
  // Reallocating from its own text is safe.
  EXPECT_TRUE(SysReAllocStringLen(&s, s + 1, 2));
  EXPECT_EQ(std::u16string(s, SysStringLen(s)), u"bc");
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  SysFreeString(nullptr);
  SysFreeString(s);
  SysFreeString(e);
}

TEST(Variant, CopyOwnsItsTextAndClearFreesIt) {
  VARIANT a, b;
  VariantInit(&a);
  VariantInit(&b);
  a.vt = VT_BSTR;
  a.bstrVal = SysAllocString(u"text");
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);
  EXPECT_NE(b.bstrVal, a.bstrVal);
  EXPECT_EQ(std::u16string(b.bstrVal), u"text");
  VariantClear(&a);
  EXPECT_EQ(a.vt, VT_EMPTY);
  EXPECT_EQ(std::u16string(b.bstrVal), u"text");
  VariantClear(&b);
}

TEST(ErrorInfo, GetHandsOverAndClearsTheThreadsError) {
  ICreateErrorInfo* create = nullptr;
  ASSERT_EQ(CreateErrorInfo(&create), S_OK);
  create->SetDescription(u"disk full");
  create->SetSource(u"Catalog");
  IErrorInfo* info = nullptr;
  ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
  create->Release();
  ASSERT_EQ(SetErrorInfo(0, info), S_OK);
  info->Release();

  IErrorInfo* got = nullptr;
  ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
  BSTR text = nullptr;
  ASSERT_EQ(got->GetDescription(&text), S_OK);
  EXPECT_EQ(std::u16string(text), u"disk full");
  SysFreeString(text);
  got->Release();
  EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
  EXPECT_EQ(got, nullptr);
}

TEST(ComThread, InitialisationCountsPerThread) {
  EXPECT_FALSE(comThreadInitialized());
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  CoUninitialize();
  EXPECT_TRUE(comThreadInitialized());
  CoUninitialize();
  EXPECT_FALSE(comThreadInitialized());
}

TEST(Categories, ClassesAreFoundByTheCategoryTheyImplement) {
  const CLSID a = {0xA, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}}, b = {0xB, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}};
  ASSERT_EQ(comcatRegisterCategory(kFilterCategory, "Filters"), S_OK);
  EXPECT_EQ(comcatCategoryDescription(kFilterCategory), "Filters");
  ASSERT_EQ(comcatRegisterClassImplCategory(a, kFilterCategory), S_OK);
  ASSERT_EQ(comcatRegisterClassImplCategory(b, kFilterCategory), S_OK);
  EXPECT_EQ(comcatClassesOfCategory(kFilterCategory), (std::vector<CLSID>{a, b}));
  EXPECT_EQ(comcatUnregisterClassImplCategory(a, kFilterCategory), S_OK);
  EXPECT_EQ(comcatClassesOfCategory(kFilterCategory), std::vector<CLSID>{b});
  EXPECT_FALSE(comcatClassImplements(a, kFilterCategory));
  comcatUnregisterClassImplCategory(b, kFilterCategory);
  EXPECT_TRUE(comcatClassesOfCategory(kFilterCategory).empty());
}

struct CountingFactory : IClassFactory {
  int created = 0;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** o) override {
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *o = this;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** o) override {
    ++created;
    *o = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

TEST(ClassObjects, UnknownClassesAndProcessClassObjects) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  const CLSID unknown = {0xDEAD, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
  void* out = nullptr;
  EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);

  CountingFactory factory;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(unknown, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), E_NOINTERFACE);
  EXPECT_EQ(factory.created, 1);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
  EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
  CoUninitialize();
}

// A program's class factories may be static objects that revoke themselves
// while the program exits, after the statics made later went: the class
// table is still there for them (the sanitizer run sees a freed one).
TEST(ClassObjects, AStaticFactoryRevokesItselfWhileTheProgramExits) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct Registration {
      DWORD cookie = 0;
      ~Registration() { _exit(CoRevokeClassObject(cookie) == S_OK ? 0 : 3); }
    };
    static CountingFactory factory;
    static Registration registration;  // made before the table's first use, so gone after it
    const CLSID clsid = {0xBEEF, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    if (CoRegisterClassObject(clsid, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &registration.cookie) != S_OK)
      _exit(2);
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

namespace {

TEST(TypeLibrary, NoLibraryIsLoadedAndTheCallerIsToldWhy) {
  ITypeLib* lib = reinterpret_cast<ITypeLib*>(1);
  EXPECT_EQ(LoadTypeLib(u"/nonexistent/Quorvel_6.tlb", &lib), TYPE_E_CANTLOADLIBRARY);
  EXPECT_EQ(lib, nullptr);
  EXPECT_EQ(LoadTypeLib(u"/", &lib), TYPE_E_UNSUPFORMAT);
  EXPECT_EQ(RegisterTypeLib(nullptr, u"/x", nullptr), E_INVALIDARG);
}

}  // namespace
