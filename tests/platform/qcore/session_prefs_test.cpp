// Module start and end, sessions, preferences (persistent per user, with
// change announcements by path), named sets, metadata templates, LRU values
// and hand-over memory.

#include <gtest/gtest.h>

#include <thread>

#include "platform/orvik/pack.h"
#include "platform/orvik/prefs.h"
#include "platform/orvik/thread_action.h"
#include "platform/qcore/ipc_memory.h"
#include "platform/qcore/notifications.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"
#include "tests/platform/qcore/catalog_fixture.h"

namespace qcore::test {
namespace {

// Starts are counted. Two starts need two ends, and only the second end clears the factory; one
// more end reports 0.
TEST(QuorvelModule, StartAndEndNestAndGiveTheFactory) {
  ASSERT_EQ(CQuorvel::initModule(), 1);
  ASSERT_NE(CQuorvel::g_pIComFac, nullptr);
  EXPECT_TRUE(CQuorvel::g_bInited);
  EXPECT_NE(CQuorvel::g_LanguageID, 0);
  IPack* pack = nullptr;
  // Results of the factory follow the COM manner, in which a negative value is a failure.
  EXPECT_GE(CQuorvel::g_pIComFac->newPack(&pack), 0);
  ASSERT_NE(pack, nullptr);
  pack->Release();
  ASSERT_EQ(CQuorvel::initModule(), 1);
  EXPECT_EQ(CQuorvel::exitModule(), 1);
  EXPECT_NE(CQuorvel::g_pIComFac, nullptr) << "still one use";

  // The module's end closes the catalogs still open.
  auto dir = quorvel::test::freshDir("QuorvelModule");
  int32_t id = 0;
  // The catalog is left open on purpose, and its id must lead nowhere after the last end.
  ASSERT_OK(CatalogHub::instance().create((dir / "left.ccf").string(), "Left", &id));
  EXPECT_EQ(CQuorvel::exitModule(), 1);
  EXPECT_EQ(CQuorvel::g_pIComFac, nullptr);
  EXPECT_FALSE(CQuorvel::g_bInited);
  EXPECT_EQ(CatalogHub::instance().catalog(id), nullptr);
  EXPECT_EQ(CQuorvel::exitModule(), 0) << "not started";
}

TEST(QuorvelModule, ObjectHeapsStopByClass) {
  EXPECT_TRUE(CObjectHeap::enter("CThing"));
  EXPECT_EQ(CObjectHeap::liveObjects("CThing"), 1);
  // Stopping a class refuses new objects but does not forget the living one, which still has to
  // leave.
  CObjectHeap::stop("CThing");
  EXPECT_FALSE(CObjectHeap::enter("CThing"));
  EXPECT_TRUE(CObjectHeap::enter("COther"));
  CObjectHeap::leave("CThing");
  CObjectHeap::leave("COther");
  // One successful enter and one leave give 0, which also shows that the refused enter was not
  // counted.
  EXPECT_EQ(CObjectHeap::liveObjects("CThing"), 0);
  // Unlike stop, this closes the heaps of all classes, including one that was never stopped by
  // name.
  CObjectHeap::exit();
  EXPECT_FALSE(CObjectHeap::isOpen("COther"));
  // A new start opens the heaps again.
  ASSERT_EQ(CQuorvel::initModule(), 1);
  EXPECT_TRUE(CObjectHeap::isOpen("CThing"));
  CQuorvel::exitModule();
}

TEST(Preferences, ApplicationAndModuleValuesPersistWithDefaults) {
  CQuorvelSession session;
  session.initialize(0, nullptr, "prefs");
  CApplicationPreferences* app = session.getPreferences()->getApplicationPreferences();
  // The first checks expect the defaults, so they hold only while the store has no values of its
  // own for these settings.
  EXPECT_EQ(app->getSearchFlags(), 0x14);
  EXPECT_EQ(app->getSearchFieldList(), (std::vector<GUID>{kFieldRecordName, kFieldKeywords}));
  tPreviewPreferencesRec rec;
  initPreviewPreferencesRec(&rec);
  // The copy starts out with the defaults, so the comparison shows that reading with nothing
  // stored leaves them as they are.
  tPreviewPreferencesRec read = rec;
  ASSERT_EQ(app->getPreviewPreferences(&read), 1);
  EXPECT_EQ(std::vector<long>(read.words, read.words + 11), std::vector<long>(rec.words, rec.words + 11));
  rec.words[0] = 1;
  rec.words[9] = 2;
  ASSERT_EQ(app->setPreviewPreferences(rec), 1);
  ASSERT_EQ(app->setSearchFlags(0x3), 1);
  ASSERT_EQ(app->setSearchFieldList({kFieldFormat}), 1);
  CModulePreferences* module = session.getPreferences()->getModulePreferences();
  EXPECT_EQ(module->getPreviewSize(1), 640);
  EXPECT_EQ(module->getPreviewSize(3), 0) << "no such preset";
  ASSERT_EQ(module->setPreviewSize(1, 800), 1);
  // A negative size is refused.
  EXPECT_EQ(module->setThumbnailSize(0, -5), 0);

  // Another session (a later run) reads what was stored.
  CQuorvelSession later;
  later.initialize(0, nullptr, "prefs");
  CApplicationPreferences* again = later.getPreferences()->getApplicationPreferences();
  tPreviewPreferencesRec back;
  initPreviewPreferencesRec(&back);
  again->getPreviewPreferences(&back);
  EXPECT_EQ(back.words[0], 1);
  EXPECT_EQ(back.words[9], 2);
  tPreviewPreferencesRec inside;
  again->getPreviewViewPreferences(&inside, 1);
  EXPECT_EQ(inside.words[0], 1) << "a view without its own falls back on the application's";
  EXPECT_EQ(again->getSearchFlags(), 0x3);
  EXPECT_EQ(again->getSearchFieldList(), std::vector<GUID>{kFieldFormat});
  EXPECT_EQ(later.getPreferences()->getModulePreferences()->getPreviewSize(1), 800);
}

TEST(Preferences, AudioFieldSettingsOfRecordAndCategoryInformation) {
  CQuorvelSession session;
  session.initialize(0, nullptr, "prefs");
  const CModulePreferences* module = session.getPreferences()->getModulePreferences();
  // Only kinds 0 and 2 have such settings; the neighbours on both sides and between them must be
  // turned down.
  struct Case {
    long kind, answer;
  } const cases[] = {{-1, 0}, {0, 1}, {1, 0}, {2, 1}, {3, 0}};
  for (const Case& c : cases) {
    CPack pack = CPack::record();
    // A leftover entry shows that an answered call empties the pack first, so that no key of the
    // caller passes for a stored one.
    pack.putInt32(::fourCC("Junk"), 1);
    EXPECT_EQ(module->getAudioFieldSettings(c.kind, &pack), c.answer) << c.kind;
    if (c.answer) {
      EXPECT_EQ(pack.count(), 0u) << "none stored: every key keeps its default";
    }
  }
  EXPECT_EQ(module->getAudioFieldSettings(0, nullptr), 0);
  CPack stored = CPack::record();
  // The rate is a fixed-point number with 16 fraction bits: 22050 * 65536 = 1445068800, which fits
  // an int32_t. Whole rates above 32767 would not.
  stored.putInt32(::fourCC("SplR"), 22050 << 16);
  stored.putInt32(::fourCC("ChCt"), 2);
  // Writes past the module's interface to show the path it reads: the kind is the number at the
  // end.
  ASSERT_TRUE(qcore::prefSetPack("/MoPr/audio-field-settings-2", stored));
  CPack back;
  ASSERT_EQ(module->getAudioFieldSettings(2, &back), 1);
  int32_t rate = 0, channels = 0;
  EXPECT_TRUE(back.getInt32(::fourCC("SplR"), rate) && rate == 22050 << 16);
  EXPECT_TRUE(back.getInt32(::fourCC("ChCt"), channels) && channels == 2);
  // A key that was not stored stays absent and is not filled in with a default.
  EXPECT_FALSE(back.has(::fourCC("Comp")));
  CPack other;
  ASSERT_EQ(module->getAudioFieldSettings(0, &other), 1);
  EXPECT_EQ(other.count(), 0u) << "the record information keeps its own";
}

// Parallel lists: threads[i] is the thread on which paths[i] was announced. There is no lock
// because announcements are expected on the main thread alone.
struct Changes {
  std::vector<std::string> paths;
  std::vector<std::thread::id> threads;
};
void onPref(void* ref, const char* path, const char*) {
  static_cast<Changes*>(ref)->paths.push_back(path);
  static_cast<Changes*>(ref)->threads.push_back(std::this_thread::get_id());
}

TEST(Preferences, ChangesAreAnnouncedByPathOnTheMainThread) {
  CQuorvelSession session;
  session.initialize(0, nullptr, "listener");
  CPreferences* prefs = session.getPreferences();
  Changes heard;
  CNotifyPrefs notifier(1, &heard, onPref);
  ASSERT_EQ(notifier.registerTo(prefs), 1);
  // The listener names a folder of the preference tree and hears of the keys below it.
  ASSERT_EQ(notifier.addPreferencesChangeListenerPath("/LRU/com.orvik.application.quorvel/"), 1);
  prefs->setIntLRU(kQuorvelPreferenceDomain, "com.orvik.quorvel.find.window.pos.x", 240);
  prefs->setIntLRU("other.domain", "key", 1);
  prefs->getApplicationPreferences()->setMeasurement(2);
  // Of the three changes only the first lies below the path, made up of the LRU folder, the domain
  // and the key. A change made on the main thread is announced at once, without running pending
  // actions.
  EXPECT_EQ(heard.paths, std::vector<std::string>{"/LRU/com.orvik.application.quorvel/com.orvik.quorvel.find.window.pos.x"});

  std::thread worker([&] { prefs->setStringLRU(kQuorvelPreferenceDomain, "query", "Name contains x"); });
  // After the join the value is set but its announcement is still queued, so the size can be read
  // without a race.
  worker.join();
  EXPECT_EQ(heard.paths.size(), 1u) << "waits for the main thread";
  cthRunPendingActions();
  ASSERT_EQ(heard.paths.size(), 2u);
  // The change came from the worker, yet the callback ran on the thread that ran the pending
  // actions.
  EXPECT_EQ(heard.threads[1], std::this_thread::get_id());

  notifier.unregister();
  prefs->setIntLRU(kQuorvelPreferenceDomain, "again", 1);
  EXPECT_EQ(heard.paths.size(), 2u);
}

TEST(Preferences, LruValuesOfCollectionsAndWindowOptions) {
  CQuorvelSession session;
  session.initialize(0, nullptr, "lru");
  CSuperCollection* c = session.newCatalogCollection();
  const char* d = kQuorvelPreferenceDomain;
  // With nothing stored the caller's default comes back; once 333 is set, the same default of 100
  // is ignored.
  EXPECT_EQ(c->getIntLRU(d, "com.orvik.quorvel.find.window.pos.y", 100), 100);
  ASSERT_EQ(c->setIntLRU(d, "com.orvik.quorvel.find.window.pos.y", 333), 1);
  EXPECT_EQ(c->getIntLRU(d, "com.orvik.quorvel.find.window.pos.y", 100), 333);
  // Characters outside ASCII show that the text survives storing without loss.
  ASSERT_EQ(c->setStringLRU(d, "text", "Größe ≥ 3"), 1);
  EXPECT_EQ(c->getStringLRU(d, "text"), "Größe ≥ 3");
  uint8_t block[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(c->setBinaryLRU(d, "block", block, sizeof block), 1);
  std::vector<uint8_t> out;
  ASSERT_EQ(c->getBinaryLRU(d, "block", &out), 1);
  EXPECT_EQ(out, std::vector<uint8_t>(block, block + 5));
  // A missing block is reported by 0, which keeps it apart from a stored one.
  EXPECT_EQ(c->getBinaryLRU(d, "missing", &out), 0);
  c->Release();

  CPack options = CPack::record();
  options.putInt32(::fourCC("Left"), 40);
  ASSERT_EQ(session.saveOptionsPack("CatalogView", options), 1);
  CPack back;
  ASSERT_EQ(session.getOptionsPack("CatalogView", &back), 1);
  EXPECT_EQ(back, options);
  EXPECT_EQ(session.getOptionsPack("Unknown", &back), 0);
}

TEST(Preferences, NamedSetsAndMetadataTemplates) {
  CQuorvelSession session;
  session.initialize(0, nullptr, "sets");
  // A set of one kind, here record queries; its names have to be unique whether they are shared or
  // own.
  CNamedSets queries = session.getPreferences()->getNamedSets(kNamedSetRecordQueries);
  CPack q = CPack::record();
  q.putUString(::fourCC("Text"), u"Name contains \"a\"");
  ASSERT_EQ(queries.add("Mine", false, q), 1);
  ASSERT_EQ(queries.add("Team", true, q), 1);
  EXPECT_EQ(queries.add("", false, q), 0);
  EXPECT_EQ(queries.count(), 2);
  EXPECT_EQ(queries.isShared("Team"), 1);
  EXPECT_EQ(queries.isOwn("Mine"), 1);
  CNamedSets others = CQuorvelSession().getPreferences()->getNamedSets(kNamedSetRecordQueries);
  EXPECT_EQ(others.isOwn("Mine"), 0);
  CPack got;
  ASSERT_EQ(queries.getByName("Mine", &got), 1);
  EXPECT_EQ(got, q);
  // The refused rename leaves both sets as they were, so the next rename still finds "Mine".
  EXPECT_EQ(queries.rename("Mine", "Team"), 0) << "names stay unique";
  ASSERT_EQ(queries.rename("Mine", "Old"), 1);
  ASSERT_EQ(queries.remove("Old"), 1);
  std::string name;
  // With "Old" removed, the shared set moves up to index 0.
  ASSERT_EQ(queries.getNameAt(0, &name), 1);
  EXPECT_EQ(name, "Team");
  EXPECT_EQ(session.getPreferences()->getNamedSets(kNamedSetCategoryQueries).count(), 0) << "kinds are apart";

  CMetadataTemplates* templates = session.getPreferences()->getMetadataTemplates();
  MetadataTemplate t{"Press", {{kFieldRecordName, FieldType::Text, Value(std::string("Photo")), 1},
                               {kFieldImageWidth, FieldType::Real, Value(2.5), 0}}};
  ASSERT_EQ(templates->add(t), 1);
  // The field is declared as a number but holds text; add checks each value against its type and
  // refuses the template.
  MetadataTemplate bad{"Bad", {{kFieldImageWidth, FieldType::Real, Value(std::string("wide")), 0}}};
  EXPECT_EQ(templates->add(bad), 0) << "a value of another type than its field's";
  MetadataTemplate back;
  ASSERT_EQ(templates->getByName("Press", &back), 1);
  ASSERT_EQ(back.values.size(), 2u);
  // Values come back in the order they were given, each with its type and string mode.
  EXPECT_EQ(back.values[0].value, Value(std::string("Photo")));
  EXPECT_EQ(back.values[0].stringMode, 1);
  EXPECT_EQ(back.values[1].value, Value(2.5));
  // Templates are kept in the preferences, so the test takes its own away again.
  ASSERT_EQ(templates->remove("Press"), 1);
  EXPECT_EQ(templates->count(), 0);
}

TEST(Sessions, AssetHandlingSetsAndEnvironments) {
  CQuorvelSession session;
  session.initialize(0, nullptr, "sets2");
  // Sets may remain from earlier runs, so the test counts from what it finds and not from a fixed
  // number.
  long before = session.AH_GetCount();
  EXPECT_GE(before, 1) << "the standard set is always there";
  EXPECT_EQ(session.AH_SetExists(kStandardAssetHandlingSet), 1);
  std::string name;
  ASSERT_EQ(session.AH_GetIndSet(0, &name), 1);
  EXPECT_EQ(name, kStandardAssetHandlingSet);
  // Valid indexes run from 0 to the count less one. If one set is there at first, index 1 fails
  // here and is "Fast" after the add, since new sets go to the end.
  EXPECT_EQ(session.AH_GetIndSet(before, &name), 0);
  AssetHandlingOptions fast;
  fast.thumbnails = false;
  ASSERT_EQ(session.AH_AddSet("Fast", fast), 1);
  EXPECT_EQ(session.AH_GetCount(), before + 1);
  ASSERT_EQ(session.AH_GetIndSet(before, &name), 1);
  EXPECT_EQ(name, "Fast");
  EXPECT_EQ(session.AH_SetDefaultSet("Nope"), 0);
  ASSERT_EQ(session.AH_SetDefaultSet("Fast"), 1);
  CAppEnv* env = nullptr;
  ASSERT_EQ(session.getAppEnv("", &env, 0), 1);
  // The environment takes on the default set chosen just before, together with its options.
  EXPECT_EQ(env->getSetName(), "Fast");
  EXPECT_FALSE(env->getOptions().thumbnails);
  EXPECT_NE(env->getAssetStoreMgr(), nullptr);
  env->Release();
  // Starting from -1 shows that the calls really write their answers, even when the answer is 0.
  long on = -1, ask = -1;
  ASSERT_EQ(session.AH_GetState(&on), 1);
  EXPECT_EQ(on, 0);
  ASSERT_EQ(session.AH_SetAskState("Press", 1), 1);
  ASSERT_EQ(session.AH_GetAskState("Press", &ask), 1);
  EXPECT_EQ(ask, 1);
  // A name whose state was never set gives 0 and does not keep the 1 read for "Press".
  session.AH_GetAskState("Other", &ask);
  EXPECT_EQ(ask, 0);
  EXPECT_EQ(session.getAppEnv("Unknown", &env, 0), 0);
  // A failed call clears the pointer, which until here still held the environment released above.
  EXPECT_EQ(env, nullptr);
  // Puts the standard set back as the default, so that "Fast" does not affect sessions opened
  // later.
  session.AH_SetDefaultSet(kStandardAssetHandlingSet);
}

TEST(HandOverMemory, ABlockIsOpenedByItsKey) {
  CIPCMemory sender;
  auto* text = static_cast<char16_t*>(sender.initialize(1024));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text[0], 0) << "a new block is zeroed";
  std::u16string line = u"Quorvel.exe \"/tmp/a b.ccf\"";
  // No terminator is copied. The zeroed block supplies it, and the receiver depends on that when
  // it reads the text up to the first zero.
  std::copy(line.begin(), line.end(), text);
  ASSERT_NE(sender.getKey(), 0u);

  CIPCMemory receiver;
  // The receiver needs only the key; it attaches to the sender's block and sees the same content,
  // not a new zeroed one.
  auto* seen = static_cast<const char16_t*>(receiver.initialize(sender.getKey(), 1024));
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(std::u16string(seen), line);
  CIPCMemory tooLarge;
  EXPECT_EQ(tooLarge.initialize(sender.getKey(), 4096), nullptr) << "no more than the block holds";
  receiver.close();
  // The key is read before closing, as the attempt below needs it when the sender no longer holds
  // the block.
  uint32_t key = sender.getKey();
  // The receiver has closed already, so this drops the last holder and the block goes with it.
  sender.close();
  CIPCMemory late;
  EXPECT_EQ(late.initialize(key, 1024), nullptr) << "gone with its last holder";
  EXPECT_EQ(late.initialize(0), nullptr);
}

}  // namespace
}  // namespace qcore::test
