package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvik.quorvel.modules.ModuleRegistry;
import com.orvik.quorvel.modules.NativeModule;
import com.orvik.quorvel.modules.NativeModules;
import com.orvik.quorvel.utils.JPack;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.function.Consumer;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;

/**
 * The native modules as a plug-in works with them (core_modules_test.cpp makes the catalog): the
 * filters have no dialogs and no storage, and say so; the asset store module turns assets into
 * reference data and back, validates reference parts for itself and for a catalog, and offers
 * folders to browse. Its dialogs themselves are shown by the client (client_java_test.cpp).
 */
class CoreModulesTest {
  private static final Path work = Path.of(System.getProperty("com.orvik.quorvel.test.work", "."));
  private static final String catalogName = System.getProperty("com.orvik.quorvel.test.catalogName", "");
  private static TestCatalog opened;
  private static QuorvelSession session;
  private static CatalogCollection collection;

  @BeforeAll
  static void startTheModule() {
    opened = TestCatalog.open();
    session = opened.session;
    collection = opened.collection;
  }

  @AfterAll
  static void stopTheModule() {
    opened.close();
  }

  /** Runs the work on every module of a kind (1 filters, 2 stores); how many there were. */
  static int eachModule(int kind, Consumer<NativeModule> work) {
    NativeModules modules = ModuleRegistry.getNativeModules(session);
    int seen = 0;
    for (int i = 0; i < modules.countNativeModules(); ++i) {
      NativeModule m = modules.getNativeModule(i);
      if (m.supportsType(kind)) {
        work.accept(m);
        ++seen;
      }
      m.finalizeNative();
    }
    modules.finalizeNative();
    return seen;
  }

  static NativeModule store() {
    NativeModules modules = ModuleRegistry.getNativeModules(session);
    NativeModule found = null;
    for (int i = 0; i < modules.countNativeModules() && found == null; ++i) {
      NativeModule m = modules.getNativeModule(i);
      if (m.supportsType(2)) found = m;
      else m.finalizeNative();
    }
    modules.finalizeNative();
    assertNotNull(found, "the asset store module is registered");
    return found;
  }

  static Asset asset(Path file) {
    Asset a = new Asset(0);
    a.initNativeFromString(session, CoreAssetsTest.reference(file), null);
    return a;
  }

  static void refused(String expected, Executable call) {
    QuorvelException e = assertThrows(QuorvelException.class, call);
    assertTrue(e.getMessage().contains(expected), e.getMessage() + " should say: " + expected);
  }

  static Pack pack() {
    Pack p = new Pack();
    p.initializeAsRecord();
    return p;
  }

  /** How many formats of the registered list are the module's. */
  static int formatsOf(NativeModule m) {
    String id = m.getGUID().toString();
    int n = 0;
    for (String row : System.getProperty("com.orvik.quorvel.test.formats").split("\\n"))
      if (row.split("\\|")[2].equals(id)) ++n;
    return n;
  }

  @Test
  void aFilterHasNoDialogsNoBrowsingAndNoReferenceDataAndSaysSo() {
    Asset file = asset(work.resolve("single.txt"));
    Pack p = pack();
    JPack parameters = new JPack(p.getData(0));
    int filters = eachModule(1, m -> {
      assertFalse(m.hasPreferencesDialog());
      assertFalse(m.hasParametersDialog());
      // Every format of the filter has none; an index past its formats is refused.
      int formats = formatsOf(m);
      if (formats > 0) for (int index : new int[] {0, formats - 1}) assertFalse(m.hasFormatPreferencesDialog(p, index));
      for (int index : new int[] {formats, -1}) {
        refused("gives no asset format " + index + " (it gives " + formats + ")", () -> m.hasFormatPreferencesDialog(p, index));
        refused("gives no asset format " + index, () -> m.showFormatPreferencesDialog(p, index));
      }
      assertFalse(m.canBrowseForAsset(true, false));
      assertFalse(m.canBrowseForAsset(false, true));
      refused("no preferences dialog: not supported", () -> m.showPreferencesDialog(p));
      refused("no format preferences dialog: not supported", () -> m.showFormatPreferencesDialog(p, 0));
      // A parameters dialog that cannot be shown fails; it does not give null.
      refused("no parameters dialog: not supported", () -> m.showParametersDialog(parameters));
      refused("no parameters dialog: not supported", () -> m.showParametersDialog(null));
      refused("not supported", () -> m.browseForAsset(true, false, "Choose"));
      refused("not supported", () -> m.browseForAsset2(true, false, "Choose", "unused"));
      refused("no asset reference data: not supported", () -> m.createAssetReferenceData(file));
      refused("not supported", () -> m.resolveAssetReferenceData(new byte[] {1}, false, null));
      AssetReference ref = new AssetReference(0);
      ref.initNativeFromString(session, CoreAssetsTest.reference(work.resolve("single.txt")), null);
      AssetReferencePart part = ref.getPart(0);
      refused("not supported", () -> m.isValidExclusiveAssetReference1(part));
      part.finalizeNative();
      ref.finalizeNative();
      assertFalse(m.isMetadataAsset(file), "no module keeps metadata in other assets");
      assertNull(m.getMetadataAsset(file));
      refused("no asset given", () -> m.isMetadataAsset(null));
      refused("no asset given", () -> m.getMetadataAsset(null));
      refused("no pack given", () -> m.showPreferencesDialog(null));
      refused("no pack given", () -> m.hasFormatPreferencesDialog(null, 0));
    });
    assertTrue(filters >= 1, "TAVRO_Filter is registered");
    p.finalizeNative();
    file.finalizeNative();
  }

  @Test
  void theStoreTurnsAnAssetIntoReferenceDataAndBack() {
    NativeModule store = store();
    Path single = work.resolve("single.txt");
    Asset file = asset(single);
    byte[] data = store.createAssetReferenceData(file);
    assertArrayEquals("QAR1".getBytes(StandardCharsets.US_ASCII), java.util.Arrays.copyOf(data, 4));
    // {must exist, parent given}
    for (boolean mustExist : new boolean[] {true, false})
      for (boolean withParent : new boolean[] {true, false}) {
        Asset folder = withParent ? asset(work) : null;
        Asset back = store.resolveAssetReferenceData(data, mustExist, folder);
        assertEquals(single.toString(), back.getAsFilePath());
        assertTrue(back.isEqual(file));
        Object parent = back.getParent();
        if (withParent) {
          assertTrue(parent instanceof Asset && ((Asset) parent).isEqual(folder), "" + parent);
          ((Asset) parent).finalizeNative();
          folder.finalizeNative();
        } else {
          assertTrue(parent instanceof NativeModule, "" + parent);
          assertEquals(store.getGUID(), ((NativeModule) parent).getGUID());
          ((NativeModule) parent).finalizeNative();
        }
        back.finalizeNative();
      }
    // A file that is not there resolves only when it need not exist.
    Asset gone = asset(work.resolve("not-there.txt"));
    byte[] goneData = store.createAssetReferenceData(gone);
    refused("is not there", () -> store.resolveAssetReferenceData(goneData, true, null));
    Asset anyway = store.resolveAssetReferenceData(goneData, false, null);
    assertEquals(work.resolve("not-there.txt").toString(), anyway.getAsFilePath());
    anyway.finalizeNative();
    gone.finalizeNative();
    // Data cut short, flipped or missing is refused.
    for (int cut : new int[] {0, 3, 4, data.length - 1}) {
      byte[] shorter = java.util.Arrays.copyOf(data, cut);
      refused("no asset reference", () -> store.resolveAssetReferenceData(shorter, false, null));
    }
    byte[] flipped = data.clone();
    flipped[0] ^= 0x20;
    refused("no asset reference", () -> store.resolveAssetReferenceData(flipped, false, null));
    refused("no reference data given", () -> store.resolveAssetReferenceData(null, false, null));
    refused("no asset given", () -> store.createAssetReferenceData(null));
    Asset unbound = new Asset(0);
    refused("no asset given", () -> store.createAssetReferenceData(unbound));
    assertFalse(store.isMetadataAsset(file));
    assertNull(store.getMetadataAsset(file));
    file.finalizeNative();
    store.finalizeNative();
  }

  static AssetReferencePart partOf(String xml) {
    AssetReference ref = new AssetReference(0);
    ref.initNativeFromString(session, xml, null);
    AssetReferencePart part = ref.getPart(0);
    ref.finalizeNative();
    return part;
  }

  @Test
  void aReferencePartIsValidForTheStoreAndExclusiveWhileAtMostOneRecordHasIt() {
    NativeModule store = store();
    // {file, records of the catalog that refer to it, exclusive}
    Object[][] cases = {{"single.txt", 1, true}, {"shared.txt", 2, false}, {"unused.txt", 0, true}};
    for (Object[] c : cases) {
      AssetReferencePart part = partOf(CoreAssetsTest.reference(work.resolve((String) c[0])));
      assertTrue(store.isValidExclusiveAssetReference1(part), (String) c[0]);
      assertEquals(c[2], store.isValidExclusiveAssetReferenceForCatalog1(part, catalogName), c[0] + " in " + c[1] + " records");
      refused("no catalog named \"No Such Catalog\" is open",
          () -> store.isValidExclusiveAssetReferenceForCatalog1(part, "No Such Catalog"));
      refused("no catalog name given", () -> store.isValidExclusiveAssetReferenceForCatalog1(part, null));
      part.finalizeNative();
    }
    // A part of another storage is not the store's own.
    AssetReferencePart other = partOf("<AssetReference><Part storage=\"{01234567-89AB-CDEF-0123-456789ABCDEF}\" level=\"0\""
        + " name=\"x\"><Data>00ff</Data></Part></AssetReference>");
    assertFalse(store.isValidExclusiveAssetReference1(other));
    assertFalse(store.isValidExclusiveAssetReferenceForCatalog1(other, catalogName));
    other.finalizeNative();
    refused("no asset reference part given", () -> store.isValidExclusiveAssetReference1(null));
    store.finalizeNative();
  }

  @Test
  void theStoreOffersFoldersToBrowseAndItsParametersDialogButNoPreferences() {
    NativeModule store = store();
    // {folder, write, offered}
    boolean[][] cases = {{true, false, true}, {true, true, true}, {false, false, false}, {false, true, false}};
    for (boolean[] c : cases) assertEquals(c[2], store.canBrowseForAsset(c[0], c[1]), c[0] + " " + c[1]);
    refused("folders, not files", () -> store.browseForAsset(false, false, "Choose"));
    refused("folders, not files", () -> store.browseForAsset2(false, true, "Choose", null));
    // The folder chooser itself is shown by the client (client_java_test.cpp).
    assertTrue(store.hasParametersDialog());
    assertFalse(store.hasPreferencesDialog());
    Pack p = pack();
    refused("no preferences dialog: not supported", () -> store.showPreferencesDialog(p));
    refused("gives no asset format 0 (it gives 0)", () -> store.hasFormatPreferencesDialog(p, 0));
    refused("gives no asset format 0", () -> store.showFormatPreferencesDialog(p, 0));
    assertThrows(QuorvelException.class, () -> store.showParametersDialog(new JPack(new byte[] {1, 2, 3})), "not a pack");
    p.finalizeNative();
    store.finalizeNative();
    NativeModule gone = store();
    gone.finalizeNative();
    List<Executable> afterFinalize = new ArrayList<>();
    afterFinalize.add(() -> gone.hasParametersDialog());
    afterFinalize.add(() -> gone.canBrowseForAsset(true, true));
    afterFinalize.add(() -> gone.showParametersDialog(null));
    for (Executable call : afterFinalize) assertThrows(QuorvelException.class, call);
  }

  @Test
  void theUsersConversionsAreTheCatalogsOwnThenTheGeneralOnes() {
    UserContext user = session.getUserContext();
    Catalog catalog = collection.getCatalog1();
    // {catalog given, names in order}
    Object[][] cases = {{false, new String[] {"Place", "Copy"}}, {true, new String[] {"Archive", "Place", "Copy"}}};
    for (Object[] c : cases) {
      Catalog in = (Boolean) c[0] ? catalog : null;
      String[] names = (String[]) c[1];
      assertEquals(names.length, user.countConversions(in));
      for (int i = 0; i < names.length; ++i) {
        assertEquals(names[i], user.getIndConversionName(i, in));
        assertEquals(System.getProperty("com.orvik.quorvel.test.conversion." + names[i]),
            user.getIndConversionModule(i, in) + "|" + user.getIndConversionParameter(i, in));
      }
      int past = names.length;
      refused("no conversion " + past + " (the user has " + past + ")", () -> user.getIndConversionName(past, in));
      refused("no conversion -1", () -> user.getIndConversionModule(-1, in));
      refused("no conversion " + past, () -> user.getIndConversionParameter(past, in));
    }
    Catalog unbound = new Catalog(0);
    refused("no catalog given", () -> user.countConversions(unbound));
    refused("no catalog given", () -> user.getIndConversionName(0, unbound));
    catalog.finalizeNative();
    user.finalizeNative();
  }

  @Test
  void anAssetIsConvertedByTheStoresActionAndNotRedirected() throws java.io.IOException {
    NativeModule store = store();
    GUID storeID = store.getGUID();
    Asset file = asset(work.resolve("single.txt"));
    // Into a target folder; and into the folder its parameter text names.
    Asset out = asset(work.resolve("out"));
    Asset made = file.convert(out, "", storeID);
    assertEquals(work.resolve("out/single.txt").toString(), made.getAsFilePath());
    assertArrayEquals(java.nio.file.Files.readAllBytes(work.resolve("single.txt")),
        java.nio.file.Files.readAllBytes(work.resolve("out/single.txt")));
    Object parent = made.getParent();
    assertTrue(parent instanceof Asset && ((Asset) parent).isEqual(out));
    ((Asset) parent).finalizeNative();
    made.finalizeNative();
    Pack parameters = pack(), destination = pack();
    destination.putString(CoreAssetsTest.key("Path"), work.resolve("out2").toString());
    parameters.putPackage(CoreAssetsTest.key("WPrm"), destination);
    Asset named = file.convert(null, parameters.toString(), storeID);
    assertEquals(work.resolve("out2/single.txt").toString(), named.getAsFilePath());
    named.finalizeNative();
    parameters.finalizeNative();
    destination.finalizeNative();
    refused("not a pack's XML text", () -> file.convert(out, "<not a pack", storeID));
    Asset missing = asset(work.resolve("not-there.txt"));
    refused("could not convert", () -> missing.convert(out, "", storeID));
    missing.finalizeNative();
    GUID unknown = new GUID(1, 2, 3, new byte[8]);
    refused("does not convert assets", () -> file.convert(out, "", unknown));
    eachModule(1, m -> refused("does not convert assets", () -> file.convert(out, "", m.getGUID())));
    refused("no target asset given", () -> file.convert(new Asset(0), "", storeID));
    // The storages keep their files where they are.
    refused("cannot take a redirected asset", () -> file.redirect("", storeID));
    refused("no asset storage", () -> file.redirect("", unknown));
    out.finalizeNative();
    file.finalizeNative();
    store.finalizeNative();
  }

  static Pack list() {
    Pack p = new Pack();
    p.initializeAsList();
    return p;
  }

  static String row(Pack entry) {
    return entry.getString(CoreAssetsTest.key("Name")) + "|" + entry.getString(CoreAssetsTest.key("Extn")) + "|"
        + entry.getGUID(CoreAssetsTest.key("Filt")) + "|" + entry.getInt(CoreAssetsTest.key("FIdx"));
  }

  static List<String> rows(Pack list) {
    List<String> out = new ArrayList<>();
    for (int i = 0; i < list.countItems(); ++i) {
      Pack entry = list.getPackageAt(i);
      out.add(row(entry));
      entry.finalizeNative();
    }
    return out;
  }

  @Test
  void theFiltersFormatsBeyondAListAreOfferedAndAListTakesAndDropsThem() {
    List<String> registered = List.of(System.getProperty("com.orvik.quorvel.test.formats").split("\n"));
    assertTrue(registered.size() >= 4, "TAVRO_Filter's formats at least");
    Pack available = pack(), list = list();
    for (Pack input : new Pack[] {list, null}) {
      ModuleRegistry.getAvailableAssetFormats(session, available, input);
      assertEquals(registered, rows(available), "all of them beyond an empty list");
      Pack first = available.getPackageAt(0);
      assertTrue(first.getBoolean(CoreAssetsTest.key("Actv")));
      first.finalizeNative();
    }
    ModuleRegistry.updateAssetFormatsList(session, list, true, available);
    assertEquals(registered, rows(list));
    ModuleRegistry.getAvailableAssetFormats(session, available, list);
    assertEquals(0, available.countItems(), "none beyond a full list");
    // The first dropped is offered again, alone; taken again it goes last, once.
    Pack first = list(), entry = list.getPackageAt(0);
    first.putPackageAt(entry, 0);
    entry.finalizeNative();
    ModuleRegistry.updateAssetFormatsList(session, list, false, first);
    assertEquals(registered.subList(1, registered.size()), rows(list));
    ModuleRegistry.getAvailableAssetFormats(session, available, list);
    assertEquals(List.of(registered.get(0)), rows(available));
    for (int twice = 0; twice < 2; ++twice) ModuleRegistry.updateAssetFormatsList(session, list, true, first);
    List<String> moved = new ArrayList<>(registered.subList(1, registered.size()));
    moved.add(registered.get(0));
    assertEquals(moved, rows(list));
    // A format no filter gives, an entry naming none, and a record are refused; the list stays.
    Pack bogus = list(), unknown = pack();
    unknown.putGUID(CoreAssetsTest.key("Filt"), new GUID(1, 2, 3, new byte[8]));
    unknown.putInt(CoreAssetsTest.key("FIdx"), 0);
    bogus.putPackageAt(unknown, 0);
    refused("no registered filter", () -> ModuleRegistry.updateAssetFormatsList(session, list, true, bogus));
    Pack nameless = list(), empty = pack();
    nameless.putPackageAt(empty, 0);
    refused("names no filter and format", () -> ModuleRegistry.updateAssetFormatsList(session, list, true, nameless));
    refused("names no filter and format", () -> ModuleRegistry.getAvailableAssetFormats(session, available, nameless));
    refused("not a list", () -> ModuleRegistry.updateAssetFormatsList(session, list, false, empty));
    refused("not a list", () -> ModuleRegistry.updateAssetFormatsList(session, empty, true, list));
    assertEquals(moved, rows(list));
    refused("no asset formats given", () -> ModuleRegistry.updateAssetFormatsList(session, null, true, list));
    refused("no session given", () -> ModuleRegistry.getAvailableAssetFormats(null, available, list));
    for (Pack p : new Pack[] {available, list, first, bogus, unknown, nameless, empty}) p.finalizeNative();
  }
}
