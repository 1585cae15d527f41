// The Depotry module as the client meets it: registered and found by its
// category, created by ProgID, placing the files of a real catalog's assets,
// choosing its folder in its parameters dialog on the main thread, and listing
// the placed files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/com/com.h"
#include "platform/orvik/component_registry.h"
#include "platform/orvik/orvik_com.h"
#include "platform/orvik/orvik_package.h"
#include "platform/orvik/registry_access.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/widgets/wdg_listview.h"
#include "platform/qcore/asset_action_interfaces.h"
#include "platform/qcore/asset_objects.h"
#include "platform/qcore/filter_interfaces.h"
#include "platform/qcore/catalog.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/kernel/module.h"
#include "platform/win32/user/user.h"
#include "plugins/assetstore/depotry_dialogs.h"
#include "plugins/assetstore/depotry_ids.h"
#include "tests/support/screen.h"
#include "tests/platform/orvik/ui/app_fixture.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using namespace qcore;
using RegisterFunc = HRESULT (*)();

// Takes the length from the BSTR itself, so text after an embedded zero is kept. A null BSTR reads
// as empty.
std::u16string text(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

// A file that can't be opened reads as an empty string, so comparing with the expected contents
// also shows that the file is there.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A null object or a refused interface gives an empty pointer instead of a failure here. Callers
// check the pointer, as SetUp does for its three interfaces.
template <class I>
CInterfacePtr<I> query(IUnknown* object, REFIID iid) {
  CInterfacePtr<I> out;
  if (object) object->QueryInterface(iid, out.putVoid());
  return out;
}

// The new package starts with a reference of its own and QueryInterface adds the one the returned
// pointer keeps. Releasing the first leaves the caller as the single owner.
CInterfacePtr<IPackSDK> newPack() {
  CInterfacePtr<IPackSDK> pack;
  COrvikPackage* p = COrvikPackage::create();
  p->QueryInterface(IID_IPackSDK, pack.putVoid());
  p->Release();
  return pack;
}

CInterfacePtr<IPackSDK> subPack(IPackSDK* pack, DWORD key) {
  CInterfacePtr<IPackSDK> sub;
  if (pack) pack->getPack(key, sub.put());
  return sub;
}

std::string stringOf(IPackSDK* pack, DWORD key) {
  uString s = nullptr;
  if (!pack || FAILED(pack->getString(key, &s))) return "<none>";
  std::string out = CXString(s ? s : u"").getUTF8();
  uStringDispose(s);
  return out;
}

// {"WPrm": {"Path": folder}}
CInterfacePtr<IPackSDK> typedDestination(const std::string& folder) {
  CInterfacePtr<IPackSDK> params = newPack(), entry = newPack();
  entry->putString(kKeyPath, CXString::fromUTF8(folder));
  params->putPack(kKeyDestination, entry.get());
  return params;
}

// The server outlives the window layer's connection to it.
quorvel::test::Xvfb* g_server = nullptr;

// The plug-in is loaded and registered once per suite, then SetUp makes a new module object for
// each test and asks it for the interfaces that the tests call. The tests thus reach the plug-in
// through COM, from ProgID to class to interface, as a client would.
class Depotry : public uitest::AppFixture {
 protected:
  static void SetUpTestSuite() {
    // This function runs for Depotry and again for DepotryDialog, since a derived fixture is a
    // suite of its own. The check lets both share one server.
    if (!g_server) {
      g_server = quorvel::test::Xvfb::forProcess();
    }
    if (g_server->running()) {
      // Both variables have to be right before the window layer connects, because DISPLAY is what
      // tells an X client where to go.
      setenv("DISPLAY", g_server->display().c_str(), 1);
      unsetenv("QUORVEL_HEADLESS");
    } else {
      uitest::AppFixture::SetUpTestSuite();  // the headless window layer instead
    }
    ASSERT_GE(comInit(), 0);
    module_ = LoadLibraryA(DEPOTRY_PLUGIN);
    ASSERT_NE(module_, nullptr);
    // GetProcAddress returns a general function pointer. Going through void (*)() on the way to
    // the real signature keeps compilers from warning about a cast between unlike function types.
    auto reg = reinterpret_cast<RegisterFunc>(reinterpret_cast<void (*)()>(GetProcAddress(module_, "DllRegisterServer")));
    ASSERT_NE(reg, nullptr);
    // Registration has to be repeatable: the second suite in the same process calls it again and
    // expects S_OK too.
    ASSERT_EQ(reg(), S_OK);
  }

  void SetUp() override {
    uitest::AppFixture::SetUp();
    CLSID clsid{};
    // Looks the class up by name in what DllRegisterServer wrote, so the object can't be created
    // unless SetUpTestSuite came through.
    ASSERT_EQ(comClsidFromProgID(kDepotryProgID, clsid), S_OK);
    ASSERT_EQ(comGetFramework()->CoCreateInstance(clsid, IID_IPlugInModule, module.putVoid()), S_OK);
    manager.attach(qcNewAssetStoreMgr());
    ASSERT_EQ(module->Init(manager.get(), nullptr), S_OK);
    action = query<IAssetAction>(module.get(), IID_IAssetAction);
    dialog = query<IParametersDialog>(module.get(), IID_IParametersDialog);
    dialog2 = query<IParametersDialog2>(module.get(), IID_IParametersDialog2);
    // Stops the test here if an interface is missing, because the tests call through these
    // pointers without checking them again.
    ASSERT_TRUE(action && dialog && dialog2);
  }

  // A catalog of the core library with three records whose assets are files.
  CInterfacePtr<IAssetAccessList> catalogAssets(const std::vector<std::string>& names) {
    const fs::path sources = dir / "sources";
    fs::create_directories(sources);
    // The catalog is closed when this function returns, while the list lives on in the test. The
    // accesses therefore have to reach their files without an open catalog.
    std::unique_ptr<Catalog> catalog;
    EXPECT_TRUE(Catalog::create((dir / "assets.ccf").string(), "Assets", &catalog).isOk());
    CInterfacePtr<IAssetAccessList> list;
    list.attach(qcNewAssetAccessList());
    for (const std::string& name : names) {
      // The stream is a temporary, so the file is written and closed at the end of this statement,
      // before a reference to it is made.
      std::ofstream(sources / name) << "the contents of " << name;
      int32_t record = 0;
      EXPECT_TRUE(catalog->records().create(&record).isOk());
      EXPECT_TRUE(catalog->assetRefs().set(record, assetRefForFile((sources / name).string())).isOk());
      AssetRef ref;
      // The reference is read back from the catalog, so the access is built from what was stored
      // and not from the value just passed in.
      EXPECT_TRUE(catalog->assetRefs().get(record, &ref).isOk());
      CInterfacePtr<IAssetRef> reference;
      reference.attach(qcNewAssetRef(ref));
      CInterfacePtr<IAssetAccess> access;
      EXPECT_EQ(reference->GetAccess(0, 0, access.put()), S_OK);
      // Added in the order of the names given, which the tests rely on when they compare results
      // or pick items by index.
      list->Add(access.get());
    }
    return list;
  }

  // Returns the names in list order. GetName hands over a string that the caller must dispose of,
  // which happens once it is copied.
  std::vector<std::string> namesOf(IAssetAccessList* list) {
    std::vector<std::string> out;
    LONG n = 0;
    list->GetCount(&n);
    for (LONG i = 0; i < n; ++i) {
      CInterfacePtr<IAssetAccess> a;
      list->GetItem(i, a.put());
      WCHAR* name = nullptr;
      a->GetName(&name);
      out.push_back(CXString(name).getUTF8());
      uStringDispose(name);
    }
    return out;
  }

  // Static because SetUpTestSuite runs without a fixture object; the members below belong to a
  // single test.
  static inline HMODULE module_ = nullptr;
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IAssetStoreMgr> manager;
  CInterfacePtr<IAssetAction> action;
  CInterfacePtr<IParametersDialog> dialog;
  CInterfacePtr<IParametersDialog2> dialog2;
};

TEST_F(Depotry, IsRegisteredAsAnAssetStoreAndNamedInTheAskedLanguage) {
  const std::vector<CLSID> found = comregComponentsOfCategory(CATID_AssetStores);
  // Exactly one component may be in the category, so a second registered asset store would stop
  // this test here.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], CLSID_NativeDepotry);
  char progID[64], name[64];
  ASSERT_EQ(com_getComponentRegistryInterface()->getComponentInfo(found[0], progID, sizeof progID, name, sizeof name),
            S_OK);
  EXPECT_STREQ(progID, "Orvik.AssetStore.NativeFile.1");
  EXPECT_STREQ(name, "Orvik Native File AssetStore");
  char model[16] = {0};
  ASSERT_TRUE(CRegistry::getValue(HKEY_CLASSES_ROOT, "CLSID\\{E187FB27-635D-46FE-B601-510C7226ABDB}\\InprocServer32",
                                  "ThreadingModel", model, sizeof model));
  // "Both" lets COM create the object directly in either kind of apartment, so its callers may be
  // on the main thread or on a worker, as in the dialog tests.
  EXPECT_STREQ(model, "Both");

  // Text 100 of a language with its own strings file, else of language 0.
  std::ofstream(dir / "Depotry.1031.strings") << "100 Orvik Dateiablage\n";
  ursAddStringsFolder(dir.string());
  // Strings looked up earlier may be cached, so the cache is emptied to make the new file count.
  ursFlushStringsCache();
  // Language 1031 has the file written above, so its entry 100 is used. 1036 has none and falls
  // back to the name of language 0.
  const struct {
    LONG language;
    std::u16string name;
  } cases[] = {{0, u"Orvik Native File AssetStore"}, {1031, u"Orvik Dateiablage"}, {1036, u"Orvik Native File AssetStore"}};
  for (const auto& c : cases) {
    BSTR got = nullptr;
    ASSERT_EQ(module->GetName(c.language, &got), S_OK) << c.language;
    EXPECT_EQ(text(got), c.name) << c.language;
    SysFreeString(got);
  }
  // Starts at -1, so the 1 expected below must have been written by the call.
  LONG has = -1;
  EXPECT_EQ(dialog->HasParametersDialog(&has), S_OK);
  EXPECT_EQ(has, 1) << "the native store offers its folder selection";
}

TEST_F(Depotry, PlacesTheFilesOfACatalogInOrderOrNoneOfThem) {
  auto assets = catalogAssets({"one.txt", "two.txt", "three.txt"});
  const fs::path target = dir / "target";
  fs::create_directories(target);

  CInterfacePtr<IAssetAccessList> results;
  results.attach(qcNewAssetAccessList());
  ASSERT_EQ(action->DoAssetAction(assets.get(), typedDestination(target.string()).get(), 0, results.get()), S_OK);
  EXPECT_EQ(namesOf(results.get()), (std::vector<std::string>{"one.txt", "two.txt", "three.txt"}));
  for (const char* n : {"one.txt", "two.txt", "three.txt"})
    EXPECT_EQ(readFile(target / n), std::string("the contents of ") + n);

  // A name that is there already: the action fails and takes back what it placed.
  const fs::path clash = dir / "clash";
  fs::create_directories(clash);
  // The clash is on the second of three files. By then one.txt has been placed, so there is a copy
  // to take back, while three.txt still lies ahead.
  std::ofstream(clash / "two.txt") << "kept";
  CInterfacePtr<IAssetAccessList> none;
  none.attach(qcNewAssetAccessList());
  EXPECT_EQ(action->DoAssetAction(assets.get(), typedDestination(clash.string()).get(), 0, none.get()), E_FAIL);
  EXPECT_EQ(namesOf(none.get()), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(clash / "one.txt")) << "the placed copy is taken back";
  EXPECT_FALSE(fs::exists(clash / "three.txt"));
  EXPECT_EQ(readFile(clash / "two.txt"), "kept") << "what was there is never touched";
  EXPECT_TRUE(fs::exists(dir / "sources" / "one.txt")) << "taking back a copy leaves its source";

  // Unreadable reference bytes are final: the typed path beside them is not tried.
  CInterfacePtr<IPackSDK> broken = typedDestination(target.string());
  CInterfacePtr<IPackSDK> entry = subPack(broken.get(), kKeyDestination);
  entry->putBytes(kKeyReference, "\x01\x02", 2);
  broken->putPack(kKeyDestination, entry.get());
  EXPECT_EQ(action->DoAssetAction(assets.get(), broken.get(), 0, nullptr), E_FAIL);
}

TEST_F(Depotry, TypedPathsAreUsedUpToTheirLimitAndNeverCut) {
  auto assets = catalogAssets({"a.txt"});
  // A folder whose path is exactly 259 bytes, and one of 260.
  const std::string base = (dir / "p").string();
  // Needs a base shorter than 259 bytes, as the subtraction is unsigned. With a base of 40 bytes,
  // 219 letters are added and the path is 259 bytes long.
  std::string at259 = base + std::string(259 - base.size(), 'x');
  // A folder beside the first one, not inside it: the extra letter lengthens the same last name.
  std::string at260 = at259 + "y";
  for (const std::string& p : {at259, at260}) ASSERT_TRUE(fs::create_directories(p)) << p.size();
  ASSERT_EQ(at259.size(), 259u);
  EXPECT_EQ(action->DoAssetAction(assets.get(), typedDestination(at259).get(), 0, nullptr), S_OK);
  EXPECT_TRUE(fs::exists(fs::path(at259) / "a.txt"));
  EXPECT_EQ(action->DoAssetAction(assets.get(), typedDestination(at260).get(), 0, nullptr), E_FAIL);
  EXPECT_FALSE(fs::exists(fs::path(at260) / "a.txt"));
}

TEST_F(Depotry, WithoutADestinationTheFilesGoToTheDesktop) {
  auto assets = catalogAssets({"d.txt"});
  // The desktop of the user directories of this test's own configuration.
  const fs::path desktop = dir / "MyDesktop";
  fs::create_directories(desktop);
  const char* config = getenv("XDG_CONFIG_HOME");
  ASSERT_NE(config, nullptr);
  fs::create_directories(config);
  // Written in the form of the desktop's own user-dirs file, a quoted absolute path. It goes under
  // XDG_CONFIG_HOME, so the configuration must have been redirected before this test runs.
  std::ofstream(fs::path(config) / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"" << desktop.string() << "\"\n";
  // An empty pack here and a null pointer further down both mean that no destination was given,
  // and both lead to the desktop.
  EXPECT_EQ(action->DoAssetAction(assets.get(), newPack().get(), 0, nullptr), S_OK);
  EXPECT_TRUE(fs::exists(desktop / "d.txt"));

  // A value of the user's own in "User Shell Folders", with a reference to expand.
  const fs::path other = dir / "Elsewhere";
  fs::create_directories(other);
  // The variable that the registry value below refers to. %DEPOTRY_TEST_FOLDER%\Elsewhere has to
  // come out as the folder "Elsewhere" in the test's directory, with the backslash read as a path
  // separator.
  setenv("DEPOTRY_TEST_FOLDER", dir.string().c_str(), 1);
  HKEY key = nullptr;
  ASSERT_TRUE(CRegistry::openKey(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                                 TRUE, &key));
  ASSERT_TRUE(CRegistry::setValue(key, "", "Desktop", "%DEPOTRY_TEST_FOLDER%\\Elsewhere"));
  // The user-dirs entry still names MyDesktop, so finding the file in the other folder shows that
  // the registry value comes first.
  EXPECT_EQ(action->DoAssetAction(assets.get(), nullptr, 0, nullptr), S_OK);
  EXPECT_TRUE(fs::exists(other / "d.txt"));
  // Taken out again so that later lookups of the desktop in this registry don't find a folder of
  // this test.
  CRegistry::deleteValue(key, "Desktop");
  CRegistry::closeKey(key);
}

// The parameters dialog, asked for from a worker thread, runs on the main
// thread; the test chooses the folder, types the paths and ticks the box.
struct DialogRun {
  std::function<void(CUI_Dialog&)> drive;  // while the dialog runs
  HRESULT answer = E_UNEXPECTED;
  bool onMainThread = false;
};

// Two threads work together here. The worker sits in the blocking dialog call while the main
// thread turns the event loop, and an idler on that loop plays the user. The dialog can't finish
// unless the loop keeps turning.
class DepotryDialog : public Depotry {
 protected:
  // Runs ShowParametersDialog on a worker while the application's loop turns.
  HRESULT runDialog(IPackSDK* parameters, IPackSDK* result, const std::function<void(CUI_Dialog&)>& drive,
                    const fs::path& chosen, std::vector<uerError>* errors = nullptr) {
    uitest::TestApp app(program);
    EXPECT_TRUE(app.Initialize());
    // Taken on the thread that turns the loop. The driver compares against it when it sees the
    // dialog.
    const DWORD mainThread = GetCurrentThreadId();
    std::atomic<bool> done{false};
    HRESULT answer = E_UNEXPECTED;
    bool dialogOnMain = false;
    // Answers the folder chooser as soon as it opens: it picks the given folder and accepts. The
    // hook refers to this call's arguments, so it has to be removed before the function returns.
    CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& window) {
      window.Chooser().SetFolder(CP_FileSpec(chosen.string()));
      window.Accept();
    });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    uitest::FunctionIdler driver([&](uitest::FunctionIdler&) {
      CUI_Dialog* shown = nullptr;
      for (CP_Window* w : CP_Window::AllWindows())
        if (auto* d = dynamic_cast<CDepotryParametersDlgLocal*>(w); d && d->IsRunning()) shown = d;
      // The driver starts before the worker has asked for a dialog, so the first turns may find
      // none. The test's steps run once a dialog of the right type is running.
      if (!shown) return;
      dialogOnMain = GetCurrentThreadId() == mainThread;
      // Ends the dialog with the same number as the cancel button, so a stuck dialog lets the
      // worker return and the test fails instead of hanging.
      if (std::chrono::steady_clock::now() > giveUp) shown->EndDialog(2);
      drive(*shown);
    });
    driver.StartIdling();
    std::thread worker([&] {
      // The worker's errors are collected, not shown.
      uerBeginCollectingErrors();
      // Blocks the worker until the dialog has ended. The parameters, the result and the locals
      // used here belong to the main thread's stack, which is why the worker must be joined before
      // runDialog returns.
      answer = dialog->ShowParametersDialog(parameters, result);
      // Errors are collected per call on the worker, and copied to the caller's list before the
      // flag is set, so they are complete when the main thread sees it.
      std::vector<uerError> reported = uerEndCollectingErrors(false);
      if (errors) *errors = reported;
      done = true;
    });
    // Longer than the driver's own give-up, which ends a dialog that never
    // took its clicks: the worker is joined only once it has returned.
    EXPECT_TRUE(quorvel::test::turnUntil(
        [&] {
          app.ProcessOneTurn(false);
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        [&] { return done.load(); }, 120000));
    while (!done) app.ProcessOneTurn(false);
    worker.join();
    driver.StopIdling();
    CP_FileDialogWindow::SetOpenedHook(nullptr);
    // Stays false when the driver saw no dialog at all, so this also catches a call that answered
    // without showing one.
    EXPECT_TRUE(dialogOnMain);
    return answer;
  }

  // Clicks the middle of the item: bounds of 10 to 50 across give 30. Input is injected at screen
  // coordinates, so the point is converted first, and the press and release go through the event
  // queue. Their effect shows in a later turn, not on return.
  static void click(CUI_Dialog& d, long id) {
    const CP_Rect r = d.GetItemPaneByID(id)->GetPortBoundsRect();
    const CP_Point p = d.PortToGlobal(CP_Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    usrInjectMouseButton(UsrMouseButton::Left, true, p.h, p.v);
    usrInjectMouseButton(UsrMouseButton::Left, false, p.h, p.v);
  }
  // Key codes for letters are the capitals' values, so 's' is sent with the code of 'S' and the
  // small letter as its character. Sent as it is, 0x73 would be the code of F4. Other characters
  // pass unchanged, so punctuation would need a mapping of its own.
  static void type(const std::u16string& s) {
    for (char16_t c : s) {
      const int vk = c >= u'a' && c <= u'z' ? c - u'a' + 'A' : c;
      usrInjectKey(vk, true, c);
      usrInjectKey(vk, false);
    }
  }
};

TEST_F(DepotryDialog, OkCarriesTheChosenFolderTypedPathsAndTheBox) {
  const fs::path chosen = dir / "chosen";
  fs::create_directories(chosen);
  CInterfacePtr<IPackSDK> result = newPack();
  // Each step acts once the dialog shows what the step before did.
  int step = 0;
  const std::string chosenName = chosen.filename().string();
  // Called again on each idle turn. A case whose condition isn't met leaves the step as it is and
  // looks again next time; one that is met sends its input once and moves on. After the click on
  // OK, step 5 does nothing while the dialog closes.
  const HRESULT hr = runDialog(nullptr, result.get(), [&](CUI_Dialog& d) {
    switch (step) {
      case 0: click(d, kParamsChooseFolder); ++step; break;
      case 1:
        if (d.GetItemText(kParamsFolderName).getUTF8().find(chosenName) == std::string::npos) break;
        click(d, kParamsSecondPath);
        type(u"second");
        ++step;
        break;
      case 2:
        if (d.GetItemText(kParamsSecondPath).getUTF8() != "second") break;
        click(d, kParamsThirdPath);
        type(u"third");
        ++step;
        break;
      case 3:
        if (d.GetItemText(kParamsThirdPath).getUTF8() != "third") break;
        click(d, kParamsShowList);
        ++step;
        break;
      case 4:
        if (d.GetCheckValue(kParamsShowList) != 1) break;
        click(d, 1);
        ++step;
        break;
      default: break;
    }
  }, chosen);
  ASSERT_EQ(hr, S_OK);
  CInterfacePtr<IPackSDK> destination = subPack(result.get(), kKeyDestination);
  ASSERT_TRUE(destination);
  EXPECT_EQ(stringOf(destination.get(), kKeyDisplay), chosen.string());
  EXPECT_EQ(stringOf(subPack(result.get(), kKeySecondPath).get(), kKeyPath), "second");
  EXPECT_EQ(stringOf(subPack(result.get(), kKeyThirdPath).get(), kKeyPath), "third");
  SHORT show = 0;
  EXPECT_EQ(result->getShort(kKeyShowList, &show), S_OK);
  EXPECT_EQ(show, 1);

  // The stored folder places the files.
  auto assets = catalogAssets({"x.txt"});
  CInterfacePtr<IPackSDK> params = newPack();
  // Just the destination is handed on, without the other entries of the dialog's result, so the
  // folder entry has to be enough for placing files.
  params->putPack(kKeyDestination, destination.get());
  EXPECT_EQ(action->DoAssetAction(assets.get(), params.get(), 0, nullptr), S_OK);
  EXPECT_TRUE(fs::exists(chosen / "x.txt"));
}

}  // namespace

namespace {

TEST_F(DepotryDialog, UnchangedOkKeepsEntriesAndCancelLeavesTheResult) {
  const fs::path chosen = dir / "unused";
  fs::create_directories(chosen);
  // Parameters as an earlier run left them: a stored folder, a second path
  // shown by its display text, the box ticked.
  const fs::path stored = dir / "stored";
  fs::create_directories(stored);
  CInterfacePtr<IPackSDK> params = typedDestination(stored.string());
  CInterfacePtr<IPackSDK> second = newPack();
  second->putString(kKeyDisplay, CXString("Second Folder"));
  params->putPack(kKeySecondPath, second.get());
  params->putShort(kKeyShowList, 1);

  // Both buttons give S_OK, so the answer can't tell them apart. The state of the result pack and
  // the reported error do.
  const struct {
    long button;
    HRESULT answer;
    bool changed;
  } cases[] = {{1, S_OK, true}, {2, S_OK, false}};
  for (const auto& c : cases) {
    CInterfacePtr<IPackSDK> result = newPack();
    // A key the dialog knows nothing of. If it is still there afterwards the pack was left alone;
    // if it is gone the pack was replaced. Its value is not looked at.
    result->putShort(depotryKey("Mark"), 7);
    std::chrono::steady_clock::time_point clicked{};
    std::string secondShown;
    std::vector<uerError> errors;
    // Once the dialog is on the screen showing the stored second path, the
    // button is pressed (again, should the press not have reached it).
    const HRESULT hr = runDialog(params.get(), result.get(), [&](CUI_Dialog& d) {
      const auto now = std::chrono::steady_clock::now();
      // The zero time point means that nothing was clicked yet. After a click the driver waits
      // five seconds before trying again, so a dialog that is just closing doesn't get a second
      // press.
      if (clicked != std::chrono::steady_clock::time_point{} && now - clicked < std::chrono::seconds(5)) return;
      secondShown = d.GetItemText(kParamsSecondPath).getUTF8();
      // Until the window is visible and its second path is filled in, a click could miss or come
      // too early, so the turn ends without one and the next tries again.
      if (secondShown.empty() || !IsWindowVisible(d.GetFrameWindow())) return;
      clicked = now;
      click(d, c.button);
    }, chosen, &errors);
    EXPECT_EQ(hr, c.answer) << c.button;
    EXPECT_EQ(secondShown, "Second Folder");
    LONG marked = 0;
    result->hasKey(depotryKey("Mark"), &marked);
    if (!c.changed) {
      EXPECT_TRUE(marked) << "a cancelled dialog leaves the caller's pack as it was";
      // Cancelling is reported as one error on the calling thread, which is how a caller learns of
      // it despite S_OK.
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].code, 1);
      continue;
    }
    EXPECT_FALSE(marked) << "OK replaces the pack";
    CInterfacePtr<IPackSDK> kept = subPack(result.get(), kKeySecondPath);
    EXPECT_EQ(stringOf(kept.get(), kKeyDisplay), "Second Folder") << "an unchanged entry is not rewritten";
    // The display text was what the field showed. Had the dialog stored it as typed text, a path
    // would have appeared here.
    EXPECT_EQ(stringOf(kept.get(), kKeyPath), "<none>");
    EXPECT_EQ(stringOf(subPack(result.get(), kKeyDestination).get(), kKeyPath), stored.string())
        << "the folder of the parameters is carried over";
    SHORT show = 0;
    result->getShort(kKeyShowList, &show);
    EXPECT_EQ(show, 1);
  }
}

// Accesses that answer their name, or fail to, with a list action that
// records its calls.
class RecordingAccess final : public ComObject<RecordingAccess, Implements<IAssetAccess, IID_IAssetAccess>> {
 public:
  // The list of calls is borrowed and shared by several accesses, so it must outlive them all.
  RecordingAccess(std::string name, bool nameFails, bool actionFails, std::vector<std::string>* calls)
      : m_name(std::move(name)), m_nameFails(nameFails), m_actionFails(actionFails), m_calls(calls) {}
  HRESULT GetName(WCHAR** name) override {
    if (m_nameFails) return E_FAIL;
    *name = uStringNew(CXString::fromUTF8(m_name).getUChars(), CXString::fromUTF8(m_name).length());
    return S_OK;
  }
  HRESULT ReleasePlacement() override { return S_OK; }
  HRESULT PlaceItem(GUID, LONG, IAssetAccess*, IAssetAccess**) override { return E_NOTIMPL; }
  HRESULT FillFrom(IAssetAccess*) override { return E_NOTIMPL; }
  HRESULT ListAction() override {
    // Recorded before the outcome is decided, so a failing call is in the list too.
    m_calls->push_back(m_name);
    return m_actionFails ? E_FAIL : S_OK;
  }
  HRESULT GetExtension(WCHAR**) override { return E_NOTIMPL; }
  HRESULT OpenDataStream(DWORD, IDataStream**) override { return E_NOTIMPL; }
  HRESULT GetAsset(IAsset**) override { return E_NOTIMPL; }

 private:
  std::string m_name;
  bool m_nameFails, m_actionFails;
  std::vector<std::string>* m_calls;
};

TEST_F(Depotry, TheFileListFitsItsNamesAndActsOnTheSelectionInOrder) {
  uitest::TestApp app(program);
  ASSERT_TRUE(app.Initialize());
  // Declared before the list and the dialog, and so destroyed after them, because the accesses
  // they hold write to it.
  std::vector<std::string> calls;
  CInterfaceList list;
  const char* names[] = {"short.txt", "a much longer file name.txt", "mid.txt", "unread.txt"};
  for (int i = 0; i < 4; ++i) {
    auto* a = new RecordingAccess(names[i], i == 3, i == 1, &calls);
    list.add(a);
    // The list holds its own reference by now, so giving up the one from new leaves the list in
    // charge of the object.
    a->Release();
  }
  char layout[] = DEPOTRY_PLUGIN;
  FileListDlg dlg(list, layout);
  ASSERT_TRUE(dlg.CreateDialogUI());
  ASSERT_NE(dlg.listView(), nullptr);
  EXPECT_FALSE(dlg.filled()) << "the fourth name cannot be read";
  // An unreadable name costs its own row and no more: the other three entries are listed.
  EXPECT_EQ(dlg.listView()->GetItemCount(), 3);
  CUI_LV_Column column;
  ASSERT_TRUE(dlg.listView()->GetColumnInfo(0, column));
  EXPECT_EQ(column.width, GetStringMetrics(nullptr, CXString(names[1])).width + 15) << "as wide as the widest name";

  EXPECT_TRUE(dlg.IsItemEnabled(kFileListAction)) << "row 0 starts selected";
  dlg.listView()->DeselectAll();
  // The selection was changed by code, so the test brings the button up to date itself before
  // looking at it.
  dlg.EnableButtons();
  EXPECT_FALSE(dlg.IsItemEnabled(kFileListAction));
  // Rows 0, 1 and 2 selected: the second fails, so the third is not acted on.
  for (long row : {0, 1, 2}) dlg.listView()->SetSelectItem(row, true);
  dlg.EnableButtons();
  EXPECT_TRUE(dlg.IsItemEnabled(kFileListAction));
  dlg.actOnSelection();
  // short.txt succeeds, the longer name is recorded and then fails, and mid.txt is not reached.
  EXPECT_EQ(calls, (std::vector<std::string>{"short.txt", "a much longer file name.txt"}));
}

TEST_F(Depotry, TheListActionOpensPlacedFilesWithTheDesktopsApplication) {
  // A recording xdg-open first on PATH.
  const fs::path bin = dir / "bin";
  fs::create_directories(bin);
  const fs::path log = dir / "opened.log";
  // The script logs its first argument before it decides on its exit code, so the failing file is
  // in the log as well. The pattern looks at the whole path, so a test directory with "fail" in
  // its name would make the first file fail too.
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log.string() << "'\n"
                                  << "case \"$1\" in *fail*) exit 3;; esac\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string path = bin.string() + ":" + (getenv("PATH") ? getenv("PATH") : "");
  // Has to be set before the list action looks for the program, or the desktop's real one would be
  // started.
  setenv("PATH", path.c_str(), 1);

  auto assets = catalogAssets({"open me.txt", "fail.txt"});
  const fs::path target = dir / "target";
  fs::create_directories(target);
  CInterfacePtr<IAssetAccessList> placed;
  placed.attach(qcNewAssetAccessList());
  ASSERT_EQ(action->DoAssetAction(assets.get(), typedDestination(target.string()).get(), 0, placed.get()), S_OK);
  CInterfacePtr<IAssetAccess> first, second;
  placed->GetItem(0, first.put());
  placed->GetItem(1, second.put());
  EXPECT_EQ(first->ListAction(), S_OK);
  EXPECT_EQ(second->ListAction(), E_FAIL) << "the application's failure is the action's";
  // The log is read straight after the calls, which works because ListAction waits for the program
  // to end; it needs the exit code for its answer. A path split at its space would have been
  // logged as a shorter first argument.
  EXPECT_EQ(readFile(log), (target / "open me.txt").string() + "\n" + (target / "fail.txt").string() + "\n")
      << "one argument each, spaces and all";
}

TEST_F(DepotryDialog, ParametersWithoutTheDialogComeFromTheChosenFolder) {
  uitest::TestApp app(program);
  ASSERT_TRUE(app.Initialize());
  const fs::path chosen = dir / "picked";
  fs::create_directories(chosen);
  // GetParameters opens the folder chooser without the parameters dialog around it, and on this
  // thread, so the hook is enough and no worker or driver is needed. It stays in place for both
  // cases.
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& window) {
    window.Chooser().SetFolder(CP_FileSpec(chosen.string()));
    window.Accept();
  });
  // The box's state is taken from the input pack. Where the input has none, 0 is written all the
  // same, which starting from -1 below makes visible.
  const struct {
    bool inHasList;
    SHORT expected;
  } cases[] = {{true, 1}, {false, 0}};
  for (const auto& c : cases) {
    CInterfacePtr<IPackSDK> in = newPack(), out = newPack();
    if (c.inHasList) in->putShort(kKeyShowList, 1);
    ASSERT_EQ(dialog2->GetParameters(in.get(), out.get()), S_OK);
    EXPECT_EQ(stringOf(subPack(out.get(), kKeyDestination).get(), kKeyDisplay), chosen.string());
    ULONG size = 0;
    // With no buffer the call just reports the size, which is enough to see that a reference was
    // stored beside the display text.
    EXPECT_EQ(subPack(out.get(), kKeyDestination)->getBytes(kKeyReference, nullptr, &size), S_OK);
    EXPECT_GT(size, 0u);
    SHORT show = -1;
    EXPECT_EQ(out->getShort(kKeyShowList, &show), S_OK);
    EXPECT_EQ(show, c.expected);
  }
  // A cancelled choice gives no parameters.
  CP_FileDialogWindow::SetOpenedHook([](CP_FileDialogWindow& window) { window.Cancel(); });
  CInterfacePtr<IPackSDK> out = newPack();
  // Unlike the parameters dialog, which answers S_OK when cancelled, a cancelled folder choice is
  // a failure here.
  EXPECT_EQ(dialog2->GetParameters(nullptr, out.get()), E_FAIL);
  // The hook is global, so it is cleared to keep it from answering the file dialogs of later
  // tests.
  CP_FileDialogWindow::SetOpenedHook(nullptr);
}

}  // namespace
