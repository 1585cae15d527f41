/*
 * Takes a plug-in library through its whole life in the component framework: loaded, registered,
 * found by category, created, called, unregistered and unloaded. The other tests cover the
 * registry's checks on names, the packs, streams and pixmaps a factory makes, error information,
 * and progress. Each test runs between comInit and comExit, and gives back by hand the interface
 * pointers it obtains. The class registry outlives a single test, so a test that registers the
 * greeter also unregisters it; others expect its keys to be absent.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/com/com.h"
#include "platform/orvik/component_registry.h"
#include "platform/orvik/components_factory.h"
#include "platform/orvik/pixmap.h"
#include "platform/orvik/orvik_com.h"
#include "platform/orvik/pack.h"
#include "platform/orvik/thread.h"
#include "platform/orvik/thread_action.h"
#include "platform/win32/kernel/module.h"
#include "platform/win32/registry/registry.h"
#include "tests/platform/orvik/greeter.h"

namespace {

// The cast goes through void (*)(), the generic function pointer type, so that compilers don't
// warn about unrelated signatures. A name the module doesn't export comes back null, which the
// caller has to check before calling.
template <class F>
F exported(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The path is relative to HKEY_CLASSES_ROOT, such as "CLSID\{...}". Any failure to open counts as
// absent, not only a missing key.
bool keyExists(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Success is any value from zero up, as COM has success codes other than S_OK.
class Components : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_GE(comInit(), 0); }
  void TearDown() override { comExit(); }
};

TEST_F(Components, APlugInRegistersIsFoundByCategoryCreatedCalledAndUnregistered) {
  HMODULE module = LoadLibraryA(TEST_PLUGIN);
  ASSERT_NE(module, nullptr);
  auto reg = exported<DllRegisterServerFunc>(module, "DllRegisterServer");
  auto unreg = exported<DllUnregisterServerFunc>(module, "DllUnregisterServer");
  ASSERT_TRUE(reg && unreg);
  ASSERT_EQ(reg(), S_OK);

  // Found by category through the component registry.
  IComponentRegistry* registry = com_getComponentRegistryInterface();
  LONG count = 0;
  ASSERT_EQ(registry->countComponents(CATID_TestFilters, &count), S_OK);
  // Exactly one: a registration left behind in this category by another component would break the
  // count, and index 0 below would no longer be sure to be the greeter.
  ASSERT_EQ(count, 1);
  CLSID found{};
  ASSERT_EQ(registry->getComponent(CATID_TestFilters, 0, &found), S_OK);
  EXPECT_EQ(found, CLSID_TestGreeter);
  char progID[64], name[64];
  ASSERT_EQ(registry->getComponentInfo(found, progID, sizeof progID, name, sizeof name), S_OK);
  EXPECT_STREQ(progID, kGreeterProgID);
  EXPECT_STREQ(name, kGreeterName);
  CLSID byProgID{};
  EXPECT_EQ(comClsidFromProgID(kGreeterProgID, byProgID), S_OK);
  EXPECT_EQ(byProgID, CLSID_TestGreeter);
  EXPECT_EQ(comInprocServerPath(found), std::string(TEST_PLUGIN));

  // Created through the framework and called through its interface.
  COrvikCOM* framework = comGetFramework();
  ASSERT_NE(framework, nullptr);
  IGreeter* greeter = nullptr;
  ASSERT_EQ(framework->CoCreateInstance(found, IID_IGreeter, reinterpret_cast<void**>(&greeter)), S_OK);
  BSTR text = nullptr;
  ASSERT_EQ(greeter->greet(u"Orvik", &text), S_OK);
  // The length is taken from the BSTR itself, not from a terminator. The string belongs to the
  // caller, hence SysFreeString after the comparison.
  EXPECT_EQ(std::u16string(text, SysStringLen(text)), u"Hello, Orvik!");
  SysFreeString(text);
  EXPECT_EQ(greeter->liveObjects(), 1);
  // The plug-in's copy of the framework shares the process's main-thread queue
  // and error state: its action runs here, and its error joins our list.
  uerBeginCollectingErrors();
  // Zero stands for "not answered yet". The worker's call returns the ID of the thread that ran
  // its action, and that is never zero, so the loop below ends once the answer is in.
  std::atomic<LONG> ranOn{0};
  std::thread caller([&] { ranOn = greeter->reportOnMainThread(1003); });
  // The action waits in this thread's queue, so the queue has to be run before the join; joining
  // first would wait for a worker that is itself waiting for this thread.
  while (ranOn == 0) {
    cthRunPendingActions();
    std::this_thread::yield();
  }
  caller.join();
  EXPECT_EQ(static_cast<DWORD>(ranOn.load()), cthGetCurrentThreadID());
  // Passing false hands the list over without showing it. The error was raised inside the plug-in
  // but on this thread, which is why it lands in the collection begun here.
  std::vector<uerError> errors = uerEndCollectingErrors(false);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, 1003);
  EXPECT_EQ(errors[0].source, "Plugin");

  IUnknown* unknown = nullptr;
  EXPECT_EQ(greeter->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&unknown)), E_NOINTERFACE);
  EXPECT_EQ(unknown, nullptr);
  // The object's code lives in the plug-in, so the last reference has to go before the library is
  // unloaded at the end.
  greeter->Release();

  // Unregistering removes every trace.
  ASSERT_EQ(unreg(), S_OK);
  EXPECT_TRUE(comregComponentsOfCategory(CATID_TestFilters).empty());
  EXPECT_FALSE(keyExists("CLSID\\" + guidToString(CLSID_TestGreeter)));
  EXPECT_FALSE(keyExists(kGreeterProgID));
  greeter = nullptr;
  // The library is still loaded at this point; creation fails all the same because the class is
  // looked up in the registry.
  EXPECT_EQ(framework->CoCreateInstance(CLSID_TestGreeter, IID_IGreeter, reinterpret_cast<void**>(&greeter)),
            REGDB_E_CLASSNOTREG);
  // First the framework lets go of libraries it no longer needs, then FreeLibrary drops the
  // reference that LoadLibraryA took for this test.
  CoFreeUnusedLibraries();
  FreeLibrary(module);
}

TEST_F(Components, RegisterModulesFindsThePlugInsOfAFolder) {
  // Cuts the file name off at the last slash: "/a/b/plug.so" gives "/a/b".
  std::string folder = std::string(TEST_PLUGIN).substr(0, std::string(TEST_PLUGIN).rfind('/'));
  // The folder may hold further plug-ins, so only a lower bound is checked; the category check
  // that follows pins down the greeter.
  EXPECT_GE(comregRegisterModules(folder.c_str()), 1);
  EXPECT_EQ(comregComponentsOfCategory(CATID_TestFilters).size(), 1u);
  // Removes the entries by class and ProgID, with no call into the plug-in. The test of refused
  // names relies on the class key being gone.
  com_getComponentRegistryInterface()->unregisterComponent(CLSID_TestGreeter, kGreeterProgID);
  EXPECT_TRUE(comregComponentsOfCategory(CATID_TestFilters).empty());
}

TEST_F(Components, RegistrationRefusesNamesThatWouldLeaveTheirKeys) {
  IComponentRegistry* registry = com_getComponentRegistryInterface();
  // In turn: a backslash that would lead to another key, an empty and a null ProgID, a relative
  // and a null path, and a ProgID of 45 characters, where COM allows 39.
  const struct { const char* path; const char* progID; } bad[] = {
      {"/lib/x.so", "..\\CLSID"}, {"/lib/x.so", ""}, {"/lib/x.so", nullptr},
      {"relative.so", "Good.ProgID.1"}, {nullptr, "Good.ProgID.1"},
      {"/lib/x.so", "A.ProgID.That.Is.Far.Too.Long.For.The.Store.1"}};
  for (const auto& b : bad)
    EXPECT_EQ(registry->registerComponent(b.path, CLSID_TestGreeter, b.progID, "x", 0, 0, 0, CATID_TestFilters),
              E_INVALIDARG);
  EXPECT_FALSE(keyExists("CLSID\\" + guidToString(CLSID_TestGreeter)));
  char small[10];
  EXPECT_EQ(registry->clsidToString(CLSID_TestGreeter, small, sizeof small), E_INVALIDARG);
  // A GUID in braces takes 38 characters (32 digits, 4 hyphens, 2 braces), and the terminator
  // makes 39. The buffer of 10 above is refused rather than filled with a cut-off text.
  char text[39];
  EXPECT_EQ(registry->clsidToString(CLSID_TestGreeter, text, sizeof text), S_OK);
  EXPECT_STREQ(text, "{1E2D3C4B-5A69-4788-97A6-B5C4D3E2F101}");
}

TEST_F(Components, TheComponentsFactoryMakesPacksAndStreams) {
  IComponentsFactory* factory = nullptr;
  ASSERT_EQ(comGetFramework()->CoCreateInstance(CLSID_ComponentsFactory, IID_IComponentsFactory,
                                                reinterpret_cast<void**>(&factory)),
            S_OK);
  IPack* pack = nullptr;
  ASSERT_EQ(factory->newPack(&pack), S_OK);
  EXPECT_EQ(pack->putString(0x4E616D65, CXString("name")), S_OK);
  IPack* list = nullptr;
  ASSERT_EQ(factory->newListPack(&list), S_OK);
  // The size counts bytes: two UTF-16 units of two bytes each, without a terminator.
  EXPECT_EQ(list->append(0x55436872, u"ab", 4), S_OK);
  EXPECT_EQ(pack->putPack(0x4C697374, list), S_OK);
  IPack* back = nullptr;
  ASSERT_EQ(pack->getPack(0x4C697374, &back), S_OK);
  LONG n = 0;
  back->countItems(&n);
  EXPECT_EQ(n, 1);
  back->Release();
  list->Release();

  // Finishing a load answers whether there was one.
  EXPECT_EQ(pack->postLoad(0), E_UNEXPECTED) << "built by hand, never loaded";
  ULONG size = 0;
  // Size first, then the copy: the buffer is made to the reported size, and the same variable
  // tells copyData how much room there is.
  ASSERT_EQ(pack->getDataSize(&size), S_OK);
  std::vector<uint8_t> flat(size);
  ASSERT_EQ(pack->copyData(flat.data(), &size), S_OK);
  IPack* loaded = nullptr;
  ASSERT_EQ(factory->newPack(&loaded), S_OK);
  EXPECT_EQ(loaded->load(flat.data(), 3), E_FAIL);
  EXPECT_EQ(loaded->postLoad(0), E_UNEXPECTED) << "a failed load gave nothing";
  // The same pack that refused 3 bytes takes the full data, so a failed load doesn't spoil it for
  // another try.
  ASSERT_EQ(loaded->load(flat.data(), size), S_OK);
  EXPECT_EQ(loaded->postLoad(0), S_OK);
  EXPECT_EQ(loaded->postLoad(1), E_INVALIDARG);
  loaded->Release();

  IDataStream* memory = nullptr;
  ASSERT_EQ(factory->newMemoryStream(&memory), S_OK);
  EXPECT_EQ(memory->write("0123456789", 10), S_OK);
  IDataStream* range = nullptr;
  // Offset 2 and length 5 cover "23456". The first read takes "234"; the second asks for 3 with 2
  // left, so it fails yet still delivers "56" and sets done to 2.
  ASSERT_EQ(factory->newRangeStream(memory, 2, 5, &range), S_OK);
  char buf[8] = {};
  ULONGLONG done = 0;
  EXPECT_EQ(range->read(buf, 3, &done), S_OK);
  EXPECT_EQ(std::string(buf, 3), "234");
  EXPECT_EQ(range->read(buf, 3, &done), E_FAIL);  // only two bytes left in the range
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(std::string(buf, 2), "56");
  range->Release();
  memory->Release();

  // A new pixmap is empty; a pixmap from a pack needs a pixmap pack.
  IUnknown* made = nullptr;
  ASSERT_EQ(factory->newPixmap(&made), S_OK);
  IPixmap* pixmap = nullptr;
  ASSERT_EQ(made->QueryInterface(IID_IPixmap, reinterpret_cast<void**>(&pixmap)), S_OK);
  // Width and height start at -1, so the zeros below show that GetInfo wrote them.
  LONG depth = 0, width = -1, height = -1;
  EXPECT_EQ(pixmap->GetInfo(&depth, &width, &height), S_OK);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  pixmap->Release();
  made->Release();
  // Starts out non-null to show that a failed call clears the pointer.
  IUnknown* none = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(factory->newPixmapFromPack(pack, &none), E_FAIL) << "a pack without pixels";
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(factory->newPixmapFromPack(nullptr, &none), E_INVALIDARG);
  IPack* picture = nullptr;
  ASSERT_EQ(factory->newPack(&picture), S_OK);
  // Two pixels of three bytes, red first, make the 6 bytes of a row 2 wide at 24 bits. Native
  // pixels come out as 0xRRGGBB: 255, 0, 0 becomes 0xFF0000.
  const uint8_t row[6] = {255, 0, 0, 0, 0, 255};  // red, blue
  const std::pair<DWORD, LONG> sizes[] = {
      {fourCC("TWid"), 2}, {fourCC("THei"), 1}, {fourCC("TBpp"), 24}, {fourCC("TCol"), 2}, {fourCC("TCom"), 0}};
  for (auto [key, value] : sizes) ASSERT_EQ(picture->putInt32(key, value), S_OK);
  ASSERT_EQ(picture->putItemData(fourCC("TDat"), kPackTypeBytes, row, sizeof row), S_OK);
  ASSERT_EQ(factory->newPixmapFromPack(picture, &made), S_OK);
  ASSERT_EQ(made->QueryInterface(IID_IPixmap, reinterpret_cast<void**>(&pixmap)), S_OK);
  const uint32_t* pixels = nullptr;
  ASSERT_EQ(pixmap->GetInfo(&depth, &width, &height), S_OK);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 1);
  ASSERT_EQ(pixmap->GetNativePixels(&pixels), S_OK);
  EXPECT_EQ(pixels[0], 0xFF0000u);
  EXPECT_EQ(pixels[1], 0x0000FFu);
  pixmap->Release();
  made->Release();
  picture->Release();
  pack->Release();
  factory->Release();
}

TEST_F(Components, FrameworkErrorInformationTravelsWithTheThread) {
  COrvikCOM* framework = comGetFramework();
  uerResetError_func();
  IOrvikErrorInfo* info = nullptr;
  EXPECT_EQ(framework->GetErrorInfo(&info), S_FALSE);
  {
    CErrorModeScope collecting(kErrModeReport, "Test", 1);
    // While collecting, the error is recorded but not shown. Ending the collection leaves it as
    // the thread's last error, which GetErrorInfo then finds.
    uerBeginCollectingErrors();
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "AutoSync", 77);
    uerEndCollectingErrors(false);
  }
  ASSERT_EQ(framework->GetErrorInfo(&info), S_OK);
  uisString255 text;
  ASSERT_EQ(info->GetText(&text), S_OK);
  EXPECT_GT(text.length, 0u);
  uerResetError_func();
  EXPECT_EQ(framework->SetErrorInfo(info), S_OK);  // put back
  uerError e;
  ASSERT_TRUE(uerGetLastError(e));
  EXPECT_EQ(e.code, kErrOutOfMemory);
  EXPECT_EQ(e.line, 77);
  info->Release();
}

}  // namespace

#include "platform/orvik/progress.h"

namespace {

TEST_F(Components, TheProgressComponentReportsToItsPresenterAndCancels) {
  std::vector<ProgressState> seen;
  progSetPresenter([&](const ProgressState& s) { seen.push_back(s); });
  IProgress* progress = nullptr;
  ASSERT_EQ(comGetFramework()->CoCreateInstance(CLSID_Progress, IID_IProgress, reinterpret_cast<void**>(&progress)),
            S_OK);
  ASSERT_EQ(progress->start(CXString("Sorting"), 1, 1), S_OK);
  progress->setMaximum(3);
  progress->advance(2);
  // 2 + 5 would be 7; the position stops at the maximum of 3.
  progress->advance(5);  // never beyond the maximum
  LONG cancelled = -1;
  progress->isCancelled(&cancelled);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(progress->cancel(), S_OK);
  progress->isCancelled(&cancelled);
  EXPECT_EQ(cancelled, 1);
  progress->Release();  // closes it
  // Comes after Release, so that the closing state is still recorded, and before the captured list
  // goes out of scope.
  progSetPresenter(nullptr);
  ASSERT_GE(seen.size(), 5u);
  EXPECT_EQ(seen.front().title.getUTF8(), "Sorting");
  EXPECT_TRUE(seen.front().shown);
  // The last state is the closing one, so the one before it holds the final position.
  EXPECT_EQ(seen[seen.size() - 2].position, 3);
  EXPECT_FALSE(seen.back().open);
}

}  // namespace
