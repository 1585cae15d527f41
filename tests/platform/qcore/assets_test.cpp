// Asset references, the native file accesses and streams behind them, and
// the record object's interfaces called through their slots.

#include <algorithm>
#include <fstream>

#include "platform/orvik/ustring.h"
#include "platform/qcore/asset_model.h"
#include "platform/qcore/asset_objects.h"
#include "platform/qcore/record_object.h"
#include "platform/qcore/utf16.h"
#include "tests/platform/qcore/catalog_fixture.h"

namespace qcore::test {
namespace {

// Calls slot n of an interface table directly, as callers that know only the
// slot number do.
template <typename R, typename... Args>
R callSlot(void* object, int slot, Args... args) {
  using Fn = R (*)(void*, Args...);
  // An interface pointer points at an object whose first word is the address of its function
  // table, hence the two levels of indirection. The cast turns off type checking, so R and the
  // deduced Args must match the slot's real signature exactly.
  void** table = *static_cast<void***>(object);
  return reinterpret_cast<Fn>(table[slot])(object, args...);
}

// Takes over the string a getter returned: it is converted first and then disposed, so the
// caller's pointer is dead afterwards and can be handed to the next getter. Null reads as an empty
// string.
std::string takeString(WCHAR* s) {
  std::string out = s ? utf16ToUtf8(s) : std::string();
  uStringDispose(s);
  return out;
}

TEST(AssetRefCoding, RoundTripsAndRejectsDamage) {
  AssetRef ref = assetRefForFile("/data/pictures/beach.jpg");
  // A second part with its own identifier, storage number and raw data, so the round trip has to
  // keep the boundary between two parts and not just the file path in part 0.
  ref.parts.push_back({guidCreate(), 2, "extra", Bytes{1, 2, 3}});
  Bytes b = assetRefEncode(ref);
  AssetRef back;
  ASSERT_OK(assetRefDecode(b, &back));
  EXPECT_EQ(back, ref);
  EXPECT_EQ(assetRefFilePath(back), "/data/pictures/beach.jpg");
  EXPECT_EQ(back.parts[0].name, "beach.jpg");
  // The cuts leave nothing at all, stop before the part count in bytes 4 to 7, stop one byte after
  // it, and lose only the last byte. Each must be refused, as a shorter reference would otherwise
  // pass for a whole one.
  for (size_t cut : {size_t{0}, size_t{3}, size_t{9}, b.size() - 1}) {
    Bytes shorter(b.begin(), b.begin() + static_cast<ptrdiff_t>(cut));
    EXPECT_FALSE(assetRefDecode(shorter, &back).isOk()) << cut;
  }
  Bytes huge = b;
  // All four bytes are set, so the count is huge in either byte order. The decoder has to refuse
  // it from the size of the data.
  huge[4] = huge[5] = huge[6] = huge[7] = 0xFF;  // a part count far beyond the data
  EXPECT_FALSE(assetRefDecode(huge, &back).isOk());
}

// The XML text of a reference holds only what its reader reads back: a file
// path the reader would refuse (a NUL, a control, invalid UTF-8) is written
// as hex data and reads back to the same bytes; one it takes stays a path;
// a name keeps what the reader can take.
TEST(AssetRefCoding, TheXmlTextReadsBackToTheSameReference) {
  using namespace std::string_literals;
  struct Case {
    std::string path;
    bool asPath;  // written as <Path>
  };
  // The refused cases each break a different rule: an embedded NUL, a control character, a lone
  // Latin-1 byte, an overlong form, an encoded surrogate, a sequence cut after two of its three
  // bytes, and a noncharacter. The NUL case needs the s suffix, because a plain literal would end
  // the string at the NUL.
  const Case cases[] = {
      {"/tmp/plain & <odd> \"name\".png", true},
      {"/tmp/tab\tline\nreturn\r.png", true},
      {"/tmp/caf\xC3\xA9 \xF0\x9F\x93\xB7.png", true},
      {"/tmp/nul\0after.png"s, false},
      {"/tmp/control\x01.png", false},
      {"/tmp/latin1 caf\xE9.png", false},
      {"/tmp/overlong \xC0\xAF.png", false},
      {"/tmp/surrogate \xED\xA0\x80.png", false},
      {"/tmp/cut \xE2\x82", false},
      {"/tmp/nonchar \xEF\xBF\xBF.png", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    AssetRef ref = assetRefForFile(c.path);
    const std::string xml = assetRefToXML(ref);
    // Checks the form chosen as well as the result: hex data for a plain path would also read back
    // correctly, but it is not what is expected there.
    EXPECT_EQ(xml.find("<Path>") != std::string::npos, c.asPath) << xml;
    AssetRef back;
    ASSERT_OK(assetRefFromXML(xml, &back));
    // The raw bytes are compared, since a path with invalid UTF-8 must come back unchanged. at()
    // throws on an empty part list, where operator[] would be undefined.
    EXPECT_EQ(back.parts.at(0).data, ref.parts.at(0).data);
    EXPECT_EQ(back.parts.at(0).storage, kNativeFileStorage);
  }
  // A name the reader would refuse: its refused bytes become U+FFFD, the rest stays.
  AssetRef named = assetRefForFile("/tmp/a.png");
  // Nine bytes go in, and the NUL and the 0xFF are each replaced by the three bytes of U+FFFD, so
  // thirteen come out: 3 + 3 + 4 + 3.
  named.parts[0].name = "bad\0name\xFF"s;
  AssetRef back;
  ASSERT_OK(assetRefFromXML(assetRefToXML(named), &back));
  EXPECT_EQ(back.parts[0].name, "bad\xEF\xBF\xBDname\xEF\xBF\xBD");
  // What reads writes back to a text that reads to the same reference.
  AssetRef again;
  // Only the first pass may lose bytes. The replaced name is valid text, so writing and reading it
  // again must change nothing.
  ASSERT_OK(assetRefFromXML(assetRefToXML(back), &again));
  EXPECT_EQ(again, back);
}

using AssetsTest = CatalogTest;

TEST_F(AssetsTest, RecordReferencesPersistAndFindTheirFile) {
  int32_t rec = 0;
  ASSERT_OK(catalog_->records().create(&rec));
  std::string file = (dir_ / "a.txt").string();
  ASSERT_OK(catalog_->assetRefs().set(rec, assetRefForFile(file)));
  // Everything below is read through the reopened catalog, so it has to come from the file and not
  // from memory.
  reopen();
  AssetRef ref;
  ASSERT_OK(catalog_->assetRefs().get(rec, &ref));
  EXPECT_EQ(assetRefFilePath(ref), file);
  EXPECT_EQ(catalog_->assetRefs().findByFile(file), std::vector<int32_t>{rec});
  // Only one record was created, so the next id has no reference. The code must be NotFound, which
  // tells a missing reference from a failed read.
  EXPECT_EQ(catalog_->assetRefs().get(rec + 1, &ref).code(), Error::NotFound);
}

TEST_F(AssetsTest, FileAccessStreamsTheFile) {
  std::string file = (dir_ / "photo.jpeg").string();
  // The temporary stream closes at the end of the statement, so all ten bytes are in the file
  // before anything opens it.
  std::ofstream(file, std::ios::binary) << "0123456789";
  IAssetStoreMgr* mgr = qcNewAssetStoreMgr();
  IAssetAccess* access = nullptr;
  ASSERT_EQ(mgr->AccessForPath(file.c_str(), &access), S_OK);
  WCHAR* s = nullptr;
  // Slots count from 0, and the first three belong to IUnknown, so slot 3 is the first one the
  // interface adds itself.
  ASSERT_EQ(callSlot<HRESULT>(access, 3, &s), S_OK);  // slot 3: name
  EXPECT_EQ(takeString(s), "photo.jpeg");
  ASSERT_EQ(access->GetExtension(&s), S_OK);
  EXPECT_EQ(takeString(s), "jpeg");

  IDataStream* stream = nullptr;
  ASSERT_EQ(access->OpenDataStream(0, &stream), S_OK);
  ULONGLONG size = 0;
  ASSERT_EQ(stream->getSize(&size), S_OK);
  EXPECT_EQ(size, 10u);
  char buf[4] = {};
  ASSERT_EQ(stream->setPos(6), S_OK);
  // Position 6 plus 4 bytes reaches the size of 10 exactly, which leaves the stream at its end.
  // The one-byte read that follows therefore has nothing left and must fail rather than return
  // success with no data.
  ASSERT_EQ(stream->read(buf, 4), S_OK);
  EXPECT_EQ(std::string(buf, 4), "6789");
  EXPECT_TRUE(FAILED(stream->read(buf, 1))) << "reading past the end fails";
  stream->Release();

  // Access -> asset -> reference -> access leads back to the same file.
  IAsset* asset = nullptr;
  ASSERT_EQ(callSlot<HRESULT>(access, 10, &asset), S_OK);  // slot 10: its asset
  IAssetAccess* again = nullptr;
  // The argument is written as DWORD{0} because callSlot builds the function type from the
  // arguments it is given; a bare 0 would be passed as an int.
  ASSERT_EQ(callSlot<HRESULT>(asset, 6, DWORD{0}, &again), S_OK);  // slot 6: access
  IAssetAccess* resolved = nullptr;
  ASSERT_EQ(callSlot<HRESULT>(mgr, 22, static_cast<IAssetAccess*>(again), DWORD{0}, &resolved), S_OK);
  IWinFileAssetAccess* winFile = nullptr;
  // QueryInterface hands out a reference of its own, so winFile is released below in addition to
  // resolved, even if both are the same object.
  ASSERT_EQ(resolved->QueryInterface(IID_IWinFileAssetAccess, reinterpret_cast<void**>(&winFile)), S_OK);
  ASSERT_EQ(winFile->GetFilePath(&s), S_OK);
  EXPECT_EQ(takeString(s), file);
  AssetRef ref;
  ASSERT_OK(qcReadAssetRef(asset, &ref));  // slot 3 writes the reference
  EXPECT_EQ(assetRefFilePath(ref), file);
  for (IUnknown* u : std::initializer_list<IUnknown*>{winFile, resolved, again, asset, access, mgr}) u->Release();
}

TEST_F(AssetsTest, PlacingKeepsToItsFolder) {
  auto folder = dir_ / "target";
  std::filesystem::create_directories(folder);
  std::string src = (dir_ / "src.bin").string();
  std::ofstream(src) << "payload";
  // The same factory makes the access for a folder and for a file; here the folder is the target
  // and the file the source.
  IAssetAccess* target = qcNewFileAccess(folder.string());
  IAssetAccess* source = qcNewFileAccess(src);
  IAssetAccess* placed = nullptr;
  // The placed file takes its name from the source, so it appears as src.bin inside the folder.
  ASSERT_EQ(target->PlaceItem(kPlaceFileItem, 0, source, &placed), S_OK);
  EXPECT_TRUE(std::filesystem::exists(folder / "src.bin"));
  IAssetAccess* second = nullptr;
  EXPECT_TRUE(FAILED(target->PlaceItem(kPlaceFileItem, 0, source, &second))) << "an existing file is not overwritten";
  // A failed call leaves the out pointer null, so there is no reference to release for it.
  EXPECT_EQ(second, nullptr);
  // The last component of this path is "..", and joined to the target folder it would name the
  // folder's parent. The call must refuse it as an invalid argument, not merely fail while
  // copying.
  IAssetAccess* dots = qcNewFileAccess((dir_ / "..").string());
  IAssetAccess* none = nullptr;
  EXPECT_EQ(target->PlaceItem(kPlaceFileItem, 0, dots, &none), E_INVALIDARG);
  for (IUnknown* u : std::initializer_list<IUnknown*>{dots, placed, source, target}) u->Release();
}

TEST_F(AssetsTest, RecordInterfacesKeepChangesUntilSaved) {
  int32_t rec = 0, cat = 0;
  ASSERT_OK(catalog_->records().create(&rec));
  ASSERT_OK(catalog_->categories().create(0, "Cat", 0, &cat));
  int32_t pages = addField(FieldType::Integer, "Pages");
  // The catalog works with the short id, the record interfaces with the GUID, so the test needs
  // both for the same field.
  GUID pagesUid = catalog_->fields().byId(pages)->uid;
  IAssetTag* tag = qcNewAssetTag(*catalog_, rec);
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(qcNewAssetTag(*catalog_, rec + 50), nullptr);
  IAssetInformation* info = nullptr;
  ASSERT_EQ(tag->QueryInterface(IID_IAssetInformation, reinterpret_cast<void**>(&info)), S_OK);
  IAssetTagCategories* cats = nullptr;
  ASSERT_EQ(tag->QueryInterface(IID_IAssetTagCategories, reinterpret_cast<void**>(&cats)), S_OK);

  const WCHAR name[] = u"Strand \u00e9t\u00e9";
  ASSERT_EQ(info->SetString(kFieldRecordName, name), S_OK);
  ASSERT_EQ(info->SetInteger(pagesUid, 12), S_OK);
  ASSERT_EQ(info->SetBinary(kFieldThumbnail, "\x01\x02\x03", 3), S_OK);
  ASSERT_EQ(callSlot<HRESULT>(cats, 6, LONG{cat}), S_OK);  // slot 6: assign
  // The refused call must also leave the pending name alone: the name read back after the save is
  // still the one set above.
  EXPECT_EQ(info->SetInteger(kFieldRecordName, 1), E_INVALIDARG) << "a text field takes no integer";
  // This asks the catalog directly and bypasses the object, which holds the 12 as an unsaved
  // change.
  EXPECT_FALSE(catalog_->records().hasValue(TableKind::Records, rec, pages)) << "nothing is stored before saving";

  ASSERT_EQ(callSlot<HRESULT>(tag, 4), S_OK);  // slot 4: save
  // The object was built on *catalog_, so its references are given up before reopen() replaces the
  // catalog.
  cats->Release();
  info->Release();
  tag->Release();
  reopen();
  EXPECT_EQ(catalog_->categories().categoriesOf(rec), std::vector<int32_t>{cat});
  // A new object has no pending changes, so what it returns was really stored.
  IAssetTag* fresh = qcNewAssetTag(*catalog_, rec);
  ASSERT_EQ(fresh->QueryInterface(IID_IAssetInformation, reinterpret_cast<void**>(&info)), S_OK);
  LONG has = 0, n = 0;
  ASSERT_EQ(callSlot<HRESULT>(info, slot::kAssetInformationHasValue, &kFieldRecordName, &has), S_OK);
  EXPECT_EQ(has, 1);
  WCHAR* s = nullptr;
  ASSERT_EQ(callSlot<HRESULT>(info, slot::kAssetInformationString, &kFieldRecordName, &s), S_OK);
  EXPECT_EQ(takeString(s), utf16ToUtf8(name));
  // The field is looked up again by name in the reopened catalog. The GUID is copied to a local
  // because the getter takes its address.
  GUID pu = catalog_->fields().byId(catalog_->fields().byName(TableKind::Records, "Pages")->shortId)->uid;
  ASSERT_EQ(callSlot<HRESULT>(info, slot::kAssetInformationInteger, &pu, &n), S_OK);
  EXPECT_EQ(n, 12);
  ULONGLONG size = 0;
  ASSERT_EQ(callSlot<HRESULT>(info, slot::kAssetInformationDataSize, &kFieldThumbnail, &size), S_OK);
  EXPECT_EQ(size, 3u);
  uint8_t data[3] = {};
  // The size the object reported is passed on as the buffer length; the check above has shown that
  // it is 3, the length of data.
  ASSERT_EQ(callSlot<HRESULT>(info, slot::kAssetInformationData, &kFieldThumbnail, static_cast<void*>(data), size),
            S_OK);
  EXPECT_EQ(data[2], 3);
  double real = 0;
  EXPECT_EQ(callSlot<HRESULT>(info, slot::kAssetInformationReal, &kFieldImageWidth, &real), E_FAIL)
      << "no value is a failure of the getter";
  info->Release();
  fresh->Release();
}

// Two objects on one record, as two windows hold them: each saves only its
// own changes, so categories the other gave or took meanwhile stay.
TEST_F(AssetsTest, ASaveKeepsCategoriesAnotherObjectChangedMeanwhile) {
  int32_t rec = 0, boats = 0, nets = 0, quay = 0;
  ASSERT_OK(catalog_->records().create(&rec));
  ASSERT_OK(catalog_->categories().create(0, "Boats", 0, &boats));
  ASSERT_OK(catalog_->categories().create(0, "Nets", 0, &nets));
  ASSERT_OK(catalog_->categories().create(0, "Quay", 0, &quay));
  // Nets is stored before either object exists, so both start from a record that has just this
  // category.
  ASSERT_OK(catalog_->categories().assign(rec, nets));
  IAssetTag* early = qcNewAssetTag(*catalog_, rec);
  IAssetTag* other = qcNewAssetTag(*catalog_, rec);
  ASSERT_TRUE(early && other);
  IAssetTagCategories *earlyCats = nullptr, *otherCats = nullptr;
  ASSERT_EQ(early->QueryInterface(IID_IAssetTagCategories, reinterpret_cast<void**>(&earlyCats)), S_OK);
  ASSERT_EQ(other->QueryInterface(IID_IAssetTagCategories, reinterpret_cast<void**>(&otherCats)), S_OK);
  // The early object takes Nets away and gives Quay, unsaved.
  ASSERT_EQ(earlyCats->Remove(nets), S_OK);
  // S_FALSE is a success code too, so the exact value is compared; a test for success alone would
  // not tell the two removals apart.
  EXPECT_EQ(earlyCats->Remove(nets), S_FALSE) << "gone already";
  ASSERT_EQ(earlyCats->Add(quay), S_OK);
  LONG modified = 0;
  ASSERT_EQ(early->IsModified(&modified), S_OK);
  EXPECT_EQ(modified, 1);
  // The other gives Boats and saves.
  ASSERT_EQ(otherCats->Add(boats), S_OK);
  ASSERT_EQ(other->Save(), S_OK);
  // The early one sees Boats beside its own changes, and its save keeps it.
  LONG has = 0, count = 0;
  ASSERT_EQ(earlyCats->Contains(boats, &has), S_OK);
  EXPECT_EQ(has, 1);
  // Stored are now Nets and Boats. Without Nets and with Quay that makes Boats and Quay, so 2. An
  // object that kept its own full list would report 1, and saving that list would drop Boats.
  ASSERT_EQ(earlyCats->Count(&count), S_OK);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(early->Save(), S_OK);
  std::vector<int32_t> stored = catalog_->categories().categoriesOf(rec);
  // The order of the categories is not part of the promise, so both lists are sorted before they
  // are compared.
  std::sort(stored.begin(), stored.end());
  std::vector<int32_t> expected = {boats, quay};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(stored, expected);
  ASSERT_EQ(early->IsModified(&modified), S_OK);
  EXPECT_EQ(modified, 0);
  // A revert drops an unsaved change and nothing else.
  ASSERT_EQ(earlyCats->Remove(quay), S_OK);
  // Quay was stored by the save above, so dropping the unsaved removal brings it back.
  ASSERT_EQ(early->Revert(), S_OK);
  ASSERT_EQ(earlyCats->Contains(quay, &has), S_OK);
  EXPECT_EQ(has, 1);
  for (IUnknown* u : std::initializer_list<IUnknown*>{earlyCats, otherCats, early, other}) u->Release();
}

}  // namespace
}  // namespace qcore::test

#include "platform/orvik/component_registry.h"
#include "platform/qcore/asset_storages.h"

namespace qcore::test {
namespace {

TEST(AssetStorages, NativeStorageAndRegisteredStores) {
  // The registry may already hold other stores, so the test compares with this first count and not
  // with a fixed number.
  CAssetStorages before = CAssetStorages::fromRegistry();
  ASSERT_GE(before.countAssetStorage(), 1);
  // The L suffix selects the lookup by index; the lookups further down that pass a CLSID use the
  // other overload. The native storage is expected at index 0.
  EXPECT_EQ(before.getAssetStorage(0L)->getAssetStorageUID(), kNativeFileStorage);

  const CLSID store = {0xE187FB27, 0x635D, 0x46FE, {0xB6, 0x01, 0x51, 0x0C, 0x72, 0x26, 0xAB, 0xDB}};
  IComponentRegistry* reg = com_getComponentRegistryInterface();
  ASSERT_NE(reg, nullptr);
  ASSERT_EQ(reg->registerComponent("/opt/quorvel/Depotry.so", store, "Orvik.AssetStore.NativeFile.1",
                                   "Orvik Native File AssetStore", 0, 0, 0, kAssetStoreCategory),
            S_OK);
  CAssetStorages after = CAssetStorages::fromRegistry();
  // The first list was read before the registration and must not have grown with it, or the
  // difference of one would not hold.
  EXPECT_EQ(after.countAssetStorage(), before.countAssetStorage() + 1);
  CAssetStorage* s = after.getAssetStorage(store);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getName(), "Orvik Native File AssetStore");
  EXPECT_EQ(s->getProgID(), "Orvik.AssetStore.NativeFile.1");
  EXPECT_TRUE(s->getActive());
  s->setActive(false);
  // The second lookup sees the change made through s, so the list hands out pointers to its own
  // entries and not to copies.
  EXPECT_FALSE(after.getAssetStorage(store)->getActive());
  EXPECT_EQ(after.getAssetStorage(99L), nullptr);
  // Takes the store out of the registry again, so that tests running later in this process do not
  // find it.
  reg->unregisterComponent(store, "Orvik.AssetStore.NativeFile.1");
}

}  // namespace
}  // namespace qcore::test
