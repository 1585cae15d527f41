// The store manager and a store that keeps versions (the tests' store,
// registered as a component): accesses to files it keeps nothing of stay the
// file's own; each check-in handed on becomes a version, which the store's
// access lists, reads and describes, with its bounds at their edges.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/com/com_init.h"
#include "platform/orvik/ustring.h"
#include "platform/qcore/asset_objects.h"
#include "platform/qcore/utf16.h"
#include "tests/support/test_env.h"
#include "tests/support/versions/version_store.h"

namespace {

namespace fs = std::filesystem;
using namespace qcore;

std::string readAll(IAssetAccess* access) {
  IDataStream* s = nullptr;
  std::string out;
  if (FAILED(access->OpenDataStream(0, &s)) || !s) return "(no stream)";
  ULONGLONG size = 0;
  if (SUCCEEDED(s->getSize(&size))) {
    out.resize(size_t(size));
    if (size && FAILED(s->read(out.data(), out.size()))) out = "(unreadable)";
  }
  s->Release();
  return out;
}

std::string take(WCHAR* s) {
  std::string out = s ? utf16ToUtf8(s) : "";
  uStringDispose(s);
  return out;
}

TEST(AssetVersions, TheManagerHandsCheckInsToTheStoreAndResolvesToItsAccess) {
  const fs::path dir = quorvel::test::freshDir("asset-versions");
  const std::string file = (dir / "text.txt").string(), other = (dir / "other.txt").string();
  std::ofstream(file) << "one";
  std::ofstream(other) << "never checked in";
  // Components are made on threads that use COM, as the client's do.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  ASSERT_TRUE(quorvel::test::registerVersionStore(fs::canonical("/proc/self/exe").string()));
  IAssetStoreMgr* manager = qcNewAssetStoreMgr();
  ASSERT_NE(manager, nullptr);
  LONG available = 0;
  ASSERT_EQ(manager->IsAvailable(quorvel::test::kVersionStore, &available), S_OK);
  EXPECT_EQ(available, 1) << "the registered store component is one of the manager's";

  ASSERT_TRUE(qcKeepCheckedInVersion(manager, file, 1000, "ann", "first"));
  std::ofstream(file) << "two, longer";
  ASSERT_TRUE(qcKeepCheckedInVersion(manager, file, 2000, "bob", "second"));

  // A file the store keeps nothing of: its own access.
  IAssetAccess* plain = nullptr;
  IAssetAccess* resolved = nullptr;
  ASSERT_EQ(manager->AccessForPath(other.c_str(), &plain), S_OK);
  ASSERT_EQ(manager->ResolveAccess(plain, 0, &resolved), S_OK);
  EXPECT_EQ(resolved, plain);
  IAssetAccessVersions* none = nullptr;
  EXPECT_EQ(resolved->QueryInterface(IID_IAssetAccessVersions, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
  resolved->Release();
  plain->Release();

  // The versioned file: the store's access, newest selected.
  IAssetAccess* access = nullptr;
  ASSERT_EQ(manager->AccessForPath(file.c_str(), &plain), S_OK);
  ASSERT_EQ(manager->ResolveAccess(plain, 0, &access), S_OK);
  EXPECT_NE(access, plain);
  plain->Release();
  IAssetAccessVersions* versions = nullptr;
  ASSERT_EQ(access->QueryInterface(IID_IAssetAccessVersions, reinterpret_cast<void**>(&versions)), S_OK);
  LONG count = 0, number = 0, selected = 0;
  ASSERT_EQ(versions->CountVersions(&count), S_OK);
  EXPECT_EQ(count, 2);
  struct Index {
    LONG index;
    HRESULT expected;
    LONG number;
  };
  for (const Index& k : {Index{0, S_OK, 1}, Index{1, S_OK, 2}, Index{2, E_INVALIDARG, 0}, Index{-1, E_INVALIDARG, 0}}) {
    number = 0;
    EXPECT_EQ(versions->GetVersion(k.index, &number), k.expected) << k.index;
    EXPECT_EQ(number, k.number) << k.index;
  }
  ASSERT_EQ(versions->GetSelectedVersion(&selected), S_OK);
  EXPECT_EQ(selected, 2);
  EXPECT_EQ(readAll(access), "two, longer");
  ULONG date = 0;
  WCHAR* user = nullptr;
  WCHAR* comment = nullptr;
  ASSERT_EQ(versions->GetVersionInfo(1, &date, &user, &comment), S_OK);
  EXPECT_EQ(date, 1000u);
  EXPECT_EQ(take(user), "ann");
  EXPECT_EQ(take(comment), "first");
  EXPECT_EQ(versions->GetVersionInfo(3, &date, &user, &comment), E_INVALIDARG);

  EXPECT_EQ(versions->SelectVersion(3), E_INVALIDARG) << "one past the newest";
  EXPECT_EQ(versions->SelectVersion(0), E_INVALIDARG);
  ASSERT_EQ(versions->SelectVersion(1), S_OK);
  EXPECT_EQ(readAll(access), "one") << "the first version, from the store";
  IWinFileAssetAccess* path = nullptr;
  EXPECT_EQ(access->QueryInterface(IID_IWinFileAssetAccess, reinterpret_cast<void**>(&path)), E_NOINTERFACE)
      << "an older version has no file";
  ASSERT_EQ(versions->SelectVersion(2), S_OK);
  EXPECT_EQ(access->QueryInterface(IID_IWinFileAssetAccess, reinterpret_cast<void**>(&path)), S_OK);
  if (path) path->Release();
  versions->Release();
  access->Release();
  manager->Release();
  quorvel::test::unregisterVersionStore();

  // Without the store nothing keeps versions, and a check-in still succeeds.
  manager = qcNewAssetStoreMgr();
  EXPECT_TRUE(qcKeepCheckedInVersion(manager, file, 3000, "ann", "third"));
  EXPECT_TRUE(quorvel::test::keptVersions(file).empty());
  manager->Release();
  CoUninitialize();
}

}  // namespace
