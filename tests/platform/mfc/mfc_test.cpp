/*
 * Drives the COM and application layer through small classes defined here: reference counts and
 * interface maps, class factories, registry entries, the application's start, lists, times and
 * late-bound calls. CCounter is the common subject: it is queried directly, made through its
 * run-time class, made by class id through its factory, and used as the object without automation.
 * The factory and the application are file-scope objects, so they exist before a test runs and are
 * found without being passed along. Object creation by class id needs AfxOleInit and RegisterAll
 * first, and is undone by RevokeAll and AfxOleTerm. Locks, registrations and the two release
 * counters outlive a test, so each test has to leave them balanced or reset them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/class_objects.h"
#include "platform/com/com_init.h"
#include "platform/mfc/mfc.h"
#include "platform/win32/registry/registry.h"

namespace {

// {4F1E2D3C-0B0A-4998-8776-655443322110}
constexpr IID IID_ICounter = {0x4F1E2D3C, 0x0B0A, 0x4998, {0x87, 0x76, 0x65, 0x54, 0x43, 0x32, 0x21, 0x10}};
// {4F1E2D3D-0B0A-4998-8776-655443322110}
constexpr IID IID_INamed = {0x4F1E2D3D, 0x0B0A, 0x4998, {0x87, 0x76, 0x65, 0x54, 0x43, 0x32, 0x21, 0x10}};
// {4F1E2D3E-0B0A-4998-8776-655443322110}
constexpr CLSID CLSID_Counter = {0x4F1E2D3E, 0x0B0A, 0x4998, {0x87, 0x76, 0x65, 0x54, 0x43, 0x32, 0x21, 0x10}};

// The count lives in the object, so a first answer of 1 shows that a test got a fresh one.
struct ICounter : IUnknown {
  virtual LONG STDMETHODCALLTYPE next() = 0;
};
struct INamed : IUnknown {
  virtual const char* STDMETHODCALLTYPE name() = 0;
};

// Every CCounter adds to these two, whichever test made it; a test that reads them must zero them
// first.
int gFinalReleases = 0;
int gDestroyed = 0;

class CCounter : public CCmdTarget {
  DECLARE_DYNCREATE(CCounter)

 public:
  ~CCounter() override { ++gDestroyed; }
  // Runs when the last reference goes. The base call deletes the object, so leaving it out would
  // leak it and the destructor would never count.
  void OnFinalRelease() override {
    ++gFinalReleases;
    CCmdTarget::OnFinalRelease();
  }
  LONG m_value = 0;

  // The macro pair declares a nested class XCounter and a member of that type. The nested object
  // is what clients hold, and its IUnknown calls are forwarded to the enclosing CCounter, which
  // keeps the single count.
  BEGIN_INTERFACE_PART(Counter, ICounter)
    LONG STDMETHODCALLTYPE next() override;
  END_INTERFACE_PART(Counter)
  BEGIN_INTERFACE_PART(Named, INamed)
    const char* STDMETHODCALLTYPE name() override { return "counter"; }
  END_INTERFACE_PART(Named)
  DECLARE_INTERFACE_MAP()
};

// In the map below, Counter stands before Named; a query for IUnknown answers the first entry, and
// a test relies on that.
IMPLEMENT_DYNCREATE(CCounter, CCmdTarget)
BEGIN_INTERFACE_MAP(CCounter, CCmdTarget)
  INTERFACE_PART(CCounter, IID_ICounter, Counter)
  INTERFACE_PART(CCounter, IID_INamed, Named)
END_INTERFACE_MAP()
IMPLEMENT_FORWARDED_IUNKNOWN(CCounter, Counter)
IMPLEMENT_FORWARDED_IUNKNOWN(CCounter, Named)

LONG STDMETHODCALLTYPE CCounter::XCounter::next() {
  // Here `this` is the nested part, which has no m_value. The macro steps back by the part's
  // offset to get pThis, the enclosing CCounter.
  METHOD_PROLOGUE(CCounter, Counter)
  return ++pThis->m_value;
}

// A derived class inherits the base's interfaces.
class CSubCounter : public CCounter {
  // There is no interface map here, so queries are answered from the one inherited from CCounter.
  DECLARE_DYNCREATE(CSubCounter)
};
IMPLEMENT_DYNCREATE(CSubCounter, CCounter)

TEST(CmdTarget, OneCountServesAllInterfaces) {
  gFinalReleases = gDestroyed = 0;
  // A new object starts with a count of 1, the creator's; each successful query adds one.
  auto* c = new CCounter;
  ICounter* counter = nullptr;
  ASSERT_EQ(c->ExternalQueryInterface(&IID_ICounter, reinterpret_cast<void**>(&counter)), S_OK);
  EXPECT_EQ(c->referenceCount(), 2u);
  EXPECT_EQ(counter->next(), 1);
  EXPECT_EQ(counter->next(), 2);
  INamed* named = nullptr;
  ASSERT_EQ(counter->QueryInterface(IID_INamed, reinterpret_cast<void**>(&named)), S_OK);
  EXPECT_STREQ(named->name(), "counter");
  EXPECT_EQ(c->referenceCount(), 3u);
  IUnknown* unknown = nullptr;
  ASSERT_EQ(named->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  // COM identity: asking any interface for IUnknown must give the same pointer, even when asked
  // through Named.
  EXPECT_EQ(unknown, static_cast<IUnknown*>(counter));  // the first interface of the map
  unknown->Release();

  // An interface that is not in the map: E_NOINTERFACE, count unchanged.
  void* none = reinterpret_cast<void*>(1);
  // `none` starts as a non-null value so that the clearing of the output on failure can be seen.
  EXPECT_EQ(counter->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(c->referenceCount(), 3u);

  // The count goes from 3 to 1 over these two calls, so the object must still live; only the
  // creator's release ends it.
  named->Release();
  counter->Release();
  EXPECT_EQ(gDestroyed, 0);
  c->ExternalRelease();  // the creator's reference
  EXPECT_EQ(gFinalReleases, 1);
  EXPECT_EQ(gDestroyed, 1);
}

TEST(CmdTarget, RunTimeClassesCreateAndKnowTheirBases) {
  CObject* made = RUNTIME_CLASS(CSubCounter)->CreateObject();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCounter)));
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCmdTarget)));
  EXPECT_FALSE(made->IsKindOf(RUNTIME_CLASS(CWinApp)));
  EXPECT_STREQ(made->GetRuntimeClass()->m_lpszClassName, "CSubCounter");
  // CreateObject answers a CObject, which has no COM calls; the cast is valid because CSubCounter
  // derives from CCmdTarget.
  auto* sub = static_cast<CCmdTarget*>(made);
  ICounter* counter = nullptr;
  ASSERT_EQ(sub->ExternalQueryInterface(&IID_ICounter, reinterpret_cast<void**>(&counter)), S_OK);
  EXPECT_EQ(counter->next(), 1);
  counter->Release();
  sub->ExternalRelease();
  EXPECT_EQ(RUNTIME_CLASS(CCmdTarget)->CreateObject(), nullptr);  // not creatable
}

class CCounterFactory : public COleObjectFactory {
 public:
  CCounterFactory() : COleObjectFactory(CLSID_Counter, RUNTIME_CLASS(CCounter), FALSE, "Orvik.TestCounter.1") {}
};
// RegisterAll and UpdateRegistryAll take no factory argument: constructing this object is what
// makes it known to them.
CCounterFactory theCounterFactory;

TEST(OleObjectFactory, RegisteredFactoriesCreateObjectsByClassId) {
  ASSERT_TRUE(AfxOleInit());
  ASSERT_TRUE(COleObjectFactory::RegisterAll());
  ICounter* counter = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_Counter, nullptr, CLSCTX_INPROC_SERVER, IID_ICounter,
                             reinterpret_cast<void**>(&counter)),
            S_OK);
  EXPECT_EQ(counter->next(), 1);
  // A result of 0 shows that the client held the only reference and the factory kept none.
  EXPECT_EQ(counter->Release(), 0u);
  void* none = nullptr;
  EXPECT_EQ(AfxDllGetClassObject(CLSID_Counter, IID_ICounter, &none), E_NOINTERFACE);
  IClassFactory* factory = nullptr;
  EXPECT_EQ(AfxDllGetClassObject(CLSID_Counter, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  // The outer pointer is no real object. Any non-null value asks for aggregation, which is refused
  // before the pointer is used.
  EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(1), IID_ICounter, &none), CLASS_E_NOAGGREGATION);
  factory->Release();
  COleObjectFactory::RevokeAll();
  EXPECT_EQ(CoCreateInstance(CLSID_Counter, nullptr, CLSCTX_INPROC_SERVER, IID_ICounter, &none),
            REGDB_E_CLASSNOTREG);
  AfxOleTerm();
}

// Answers "" when the key is missing or its value does not fit in the buffer, so a missing key and
// an empty value look alike.
std::string defaultValue(const std::string& path) {
  char buf[512] = {};
  LONG size = sizeof buf;
  return RegQueryValueA(HKEY_CLASSES_ROOT, path.c_str(), buf, &size) == ERROR_SUCCESS ? buf : "";
}

TEST(OleObjectFactory, UpdateRegistryAllWritesAndRemovesTheServerKeys) {
  ASSERT_TRUE(COleObjectFactory::UpdateRegistryAll(TRUE));
  const std::string classKey = "CLSID\\" + guidToString(CLSID_Counter);
  EXPECT_EQ(defaultValue(classKey + "\\InprocServer32"), COleObjectFactory::modulePath());
  EXPECT_EQ(defaultValue("Orvik.TestCounter.1\\CLSID"), guidToString(CLSID_Counter));
  ASSERT_TRUE(COleObjectFactory::UpdateRegistryAll(FALSE));
  HKEY key = nullptr;
  // Opening the keys, unlike reading their default values, proves that they are gone and not just
  // empty.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, classKey.c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Orvik.TestCounter.1", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST(OleApp, LocksCountAndNeverGoBelowZero) {
  EXPECT_TRUE(AfxOleCanExitApp());
  AfxOleLockApp();
  AfxOleLockApp();
  EXPECT_FALSE(AfxOleCanExitApp());
  AfxOleUnlockApp();
  AfxOleUnlockApp();
  // One unlock more than there were locks. If the count fell to -1, the next lock would only bring
  // it back to 0 and the application could exit while locked.
  AfxOleUnlockApp();
  EXPECT_EQ(afxOleLockCount(), 0);
  AfxOleLockApp();
  EXPECT_FALSE(AfxOleCanExitApp());
  AfxOleUnlockApp();
  EXPECT_TRUE(AfxOleCanExitApp());
}

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("Quorvel") {}
  // FALSE makes AfxWinMain skip the message loop and go straight to ExitInstance, whose 7 becomes
  // the exit code.
  BOOL InitInstance() override {
    ParseCommandLine(info);
    ++inits;
    return FALSE;
  }
  int ExitInstance() override { return 7; }
  CCommandLineInfo info;
  int inits = 0;
};
CTestApp theApp;

TEST(WinApp, MainRunsInitInstanceAndEndsWithExitInstance) {
  EXPECT_EQ(AfxGetApp(), &theApp);
  // The program's path comes first and is not part of m_lpCmdLine.
  const char* argv[] = {"/opt/quorvel/Quorvel", "-Embedding", "My Catalog.ccf", "other.ccf"};
  EXPECT_EQ(AfxWinMain(4, const_cast<char**>(argv)), 7);
  EXPECT_EQ(theApp.inits, 1);
  EXPECT_TRUE(theApp.info.m_bRunEmbedded);
  EXPECT_FALSE(theApp.info.m_bShowSplash);
  // The first name that is no switch becomes the file to open; the second stays only in the
  // command line text.
  EXPECT_EQ(theApp.info.m_strFileName, "My Catalog.ccf");
  EXPECT_EQ(theApp.info.m_nShellCommand, CCommandLineInfo::FileOpen);
  // The line is rebuilt from separate arguments, so the one with a space gets its quotes back.
  EXPECT_EQ(theApp.m_lpCmdLine, "-Embedding \"My Catalog.ccf\" other.ccf");
  std::string path;
  AfxGetModuleShortFileName(AfxGetInstanceHandle(), path);
  EXPECT_FALSE(path.empty());
  AfxOleGetMessageFilter()->EnableNotRespondingDialog(FALSE);
  EXPECT_FALSE(AfxOleGetMessageFilter()->notRespondingDialogEnabled());
}

TEST(CommandLineInfo, KnowsTheServerSwitches) {
  struct { const char* arg; int command; BOOL automated; } cases[] = {
      {"Automation", CCommandLineInfo::FileNew, TRUE}, {"regserver", CCommandLineInfo::AppRegister, FALSE},
      {"UnregServer", CCommandLineInfo::AppUnregister, FALSE}, {"unknown", CCommandLineInfo::FileNew, FALSE}};
  for (const auto& c : cases) {
    // A new object for each case, since what one switch sets would carry over to the next.
    CCommandLineInfo info;
    // The argument comes without its dash; the first TRUE says that it was a switch, the second
    // that it is the last one.
    info.ParseParam(c.arg, TRUE, TRUE);
    EXPECT_EQ(info.m_nShellCommand, c.command) << c.arg;
    EXPECT_EQ(info.m_bRunAutomated, c.automated) << c.arg;
  }
}

TEST(PtrList, KeepsOrderAndRemovesAnywhere) {
  int a = 1, b = 2, c = 3, d = 4;
  // The 10 is the block size by which nodes are allocated, not a length or a limit. The list holds
  // bare pointers and does not own what they point to.
  CPtrList list(10);
  list.AddTail(&b);
  list.AddHead(&a);
  POSITION pc = list.AddTail(&c);
  // The position of c is still valid after it was handed out, so d goes in before it: the values
  // read 1, 2, 4, 3.
  list.InsertBefore(pc, &d);  // a b d c
  ASSERT_EQ(list.GetCount(), 4);
  std::vector<int> seen;
  // GetNext answers the element at p and moves p on, to null after the tail.
  for (POSITION p = list.GetHeadPosition(); p;) seen.push_back(*static_cast<int*>(list.GetNext(p)));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 4, 3}));
  // Find compares the stored pointers, not the integers behind them.
  list.RemoveAt(list.Find(&d));
  EXPECT_EQ(list.Find(&d), nullptr);
  EXPECT_EQ(list.RemoveHead(), &a);
  EXPECT_EQ(list.RemoveTail(), &c);
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetHead(), &b);
  EXPECT_EQ(list.GetTail(), &b);
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(Time, BreaksIntoLocalCalendarTime) {
  CTime t(2024, 2, 29, 13, 45, 10);
  struct tm parts;
  ASSERT_NE(t.GetLocalTm(&parts), nullptr);
  // tm_year counts from 1900, so 2024 gives 124, and tm_mon counts from 0, so February is 1.
  EXPECT_EQ(parts.tm_year, 124);
  EXPECT_EQ(parts.tm_mon, 1);
  EXPECT_EQ(parts.tm_mday, 29);
  EXPECT_EQ(parts.tm_hour, 13);
  EXPECT_EQ(t.GetYear(), 2024);
  EXPECT_EQ(t.GetMinute(), 45);
  // Days count from 1 for Sunday.
  EXPECT_EQ(t.GetDayOfWeek(), 5);  // a Thursday
}

}  // namespace

#include "platform/mfc/dispatch.h"

namespace {

class CAutomated : public CCmdTarget {
 public:
  // Without this call the object would refuse IDispatch, as CCounter does.
  CAutomated() { EnableAutomation(); }
  // Each call allocates a new string that the caller must free.
  BSTR GetName() const { return SysAllocString(u"Quorvel"); }
  BSTR CallZAB(const char16_t* first, const char16_t* second) {
    if (!*first) return nullptr;
    return SysAllocString((std::u16string(first) + u"+" + second).c_str());
  }
  LONG Add(LONG a, SHORT b) { return a + b; }
  DECLARE_DISPATCH_MAP()
};

// Ids follow the order of the entries from 1, so Name is 1 and CallZAB is 2. The listed types must
// agree with the C++ signatures, because arguments are converted and passed by them.
BEGIN_DISPATCH_MAP(CAutomated, CCmdTarget)
  DISP_PROPERTY_EX(CAutomated, "Name", GetName, SetNotSupported, VT_BSTR)
  DISP_FUNCTION(CAutomated, "CallZAB", CallZAB, VT_BSTR, VTS_BSTR VTS_BSTR)
  DISP_FUNCTION(CAutomated, "Add", Add, VT_I4, VTS_I4 VTS_I2)
END_DISPATCH_MAP()

DISPID idOf(IDispatch* d, const char16_t* name) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  // -1 is also DISPID_UNKNOWN, so it cannot be mistaken for a member's id.
  DISPID id = -1;
  return SUCCEEDED(d->GetIDsOfNames(GUID_NULL, names, 1, 0, &id)) ? id : -1;
}

TEST(Dispatch, MembersAreFoundByNameAndCalledWithConvertedArguments) {
  auto* object = new CAutomated;
  IDispatch* d = nullptr;
  ASSERT_EQ(object->ExternalQueryInterface(&IID_IDispatch, reinterpret_cast<void**>(&d)), S_OK);
  // The count goes from 2 back to 1, so the last Release below must answer 0.
  object->ExternalRelease();  // the interface keeps the object alive

  DISPID name = idOf(d, u"name");  // names compare without regard to case
  DISPID call = idOf(d, u"CallZAB");
  DISPID add = idOf(d, u"Add");
  EXPECT_EQ(name, 1);
  EXPECT_EQ(call, 2);
  EXPECT_EQ(idOf(d, u"Missing"), -1);

  VARIANT result;
  VariantInit(&result);
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  ASSERT_EQ(d->Invoke(name, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
  ASSERT_EQ(result.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(result.bstrVal), u"Quorvel");
  VariantClear(&result);
  VARIANT value;
  VariantInit(&value);
  DISPPARAMS put = {&value, nullptr, 1, 0};
  EXPECT_EQ(d->Invoke(name, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);  // read-only

  // Arguments are stored in reverse: args[1] is `first` and args[0] is `second`, which gives
  // "one+two".
  VARIANT args[2];  // last argument first
  args[1].vt = VT_BSTR;
  args[1].bstrVal = SysAllocString(u"one");
  args[0].vt = VT_BSTR;
  args[0].bstrVal = SysAllocString(u"two");
  DISPPARAMS two = {args, nullptr, 2, 0};
  ASSERT_EQ(d->Invoke(call, GUID_NULL, 0, DISPATCH_METHOD, &two, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(std::u16string(result.bstrVal), u"one+two");
  VariantClear(&result);
  EXPECT_EQ(d->Invoke(call, GUID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr), DISP_E_BADPARAMCOUNT);
  // Invoke leaves the argument strings to the caller; they are freed before the array is used
  // again.
  VariantClear(&args[0]);
  VariantClear(&args[1]);

  args[1].vt = VT_I4;
  args[1].lVal = 40;
  args[0].vt = VT_BSTR;
  args[0].bstrVal = nullptr;
  // `two` still points at args, so it sees the new values. A string without text cannot become the
  // SHORT that Add takes.
  EXPECT_EQ(d->Invoke(add, GUID_NULL, 0, DISPATCH_METHOD, &two, &result, nullptr, nullptr), DISP_E_TYPEMISMATCH);
  args[0].vt = VT_I2;
  args[0].iVal = 2;
  ASSERT_EQ(d->Invoke(add, GUID_NULL, 0, DISPATCH_METHOD, &two, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 42);
  EXPECT_EQ(d->Release(), 0u);
}

TEST(Dispatch, ObjectsWithoutAutomationOfferNoDispatch) {
  auto* c = new CCounter;
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(c->ExternalQueryInterface(&IID_IDispatch, &out), E_NOINTERFACE);
  // FALSE asks for the pointer without a new reference.
  EXPECT_EQ(c->GetIDispatch(FALSE), nullptr);
  c->ExternalRelease();
}

}  // namespace
