package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * A plug-in keeping a catalog: copies and conversions, its reference pack, its central asset
 * location, the thumbnails and files of records, folder and URL categories, and the tools of
 * the module. The catalog is com.orvik.quorvel.test.catalog; the records to work on are named
 * by the properties com.orvik.quorvel.test.upkeep.* (record IDs) and their files by
 * com.orvik.quorvel.test.upkeep.file.*. Outcomes the test program checks in the catalog file
 * afterwards go to "upkeep.tsv" of com.orvik.quorvel.test.out, one "key TAB value" a line.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class CatalogUpkeepTest {
  private static Path out;
  private static final List<String> facts = new ArrayList<>();
  private static final GUID fileEngine = engine(0x60);
  private static final GUID postgresEngine = engine(0x61);
  private static TestCatalog opened;
  private static QuorvelSession session;
  private static CatalogCollection collection;
  private static Catalog catalog;

  static GUID engine(int last) {
    return new GUID(0x6B1E3C00L | last, 0x8D4F, 0x4A5B, new byte[] {(byte) 0x9C, 0x61, 0x2F, 0x7A, 0x0D, 0x3E, 0x5B, 0x11});
  }

  static int id(String name) {
    return Integer.parseInt(System.getProperty("com.orvik.quorvel.test.upkeep." + name));
  }

  static String file(String name) {
    return System.getProperty("com.orvik.quorvel.test.upkeep.file." + name);
  }

  static String reference(String path) {
    return CoreAssetsTest.reference(Path.of(path));
  }

  static Asset asset(String path) {
    Asset a = new Asset(0);
    a.initNativeFromString(session, reference(path), null);
    return a;
  }

  static Record record(String name) {
    Records records = collection.getRecords();
    Record r = records.getRecordByID(id(name));
    records.finalizeNative();
    assertNotNull(r, name);
    return r;
  }

  static void fact(String key, Object value) {
    facts.add(key + "\t" + value);
  }

  @BeforeAll
  static void openTheCatalog() {
    out = Path.of(System.getProperty("com.orvik.quorvel.test.out"));
    facts.clear();
    opened = TestCatalog.open();
    session = opened.session;
    collection = opened.collection;
    catalog = collection.getCatalog1();
  }

  @AfterAll
  static void closeTheCatalog() throws IOException {
    Files.write(out.resolve("upkeep.tsv"), facts, StandardCharsets.UTF_8);
    catalog.finalizeNative();
    opened.close();
  }

  @Test
  @Order(1)
  void emptyCopiesAndConversionsSayWhyTheyCannotBe() {
    String copy = out.resolve("empty copy.ccf").toString();
    CatalogCollection empty = catalog.newEmptyCopy(copy, fileEngine);
    assertEquals(0, empty.getRecords().countRecords(), "no records");
    assertEquals("Core Natives", empty.getCatalog1().getName(), "the settings came along");
    assertTrue(empty.getCategoryTree().countCategories() > 0, "so did the categories");
    empty.close();
    empty.finalizeNative();
    fact("emptyCopy", copy);
    QuorvelException taken = assertThrows(QuorvelException.class, () -> catalog.newEmptyCopy(copy, fileEngine));
    assertTrue(taken.getMessage().contains("does not overwrite"), taken.getMessage());
    CatalogCollection byNull = catalog.newEmptyCopy1(out.resolve("second copy.ccf").toString());
    assertEquals(0, byNull.getRecords().countRecords());
    byNull.close();
    byNull.finalizeNative();

    String[][] refused = {
      {"copy", "no database engine"},
      {"postgres", "connected to no PostgreSQL server"},
    };
    GUID unknown = engine(0x62);
    for (String[] c : refused) {
      GUID g = c[0].equals("copy") ? unknown : postgresEngine;
      QuorvelException e =
          assertThrows(QuorvelException.class, () -> catalog.newEmptyCopy(out.resolve("never.ccf").toString(), g));
      assertTrue(e.getMessage().contains(c[1]), e.getMessage());
      QuorvelException f = assertThrows(QuorvelException.class, () -> catalog.convertTo("never", g));
      assertTrue(f.getMessage().contains(c[1]), f.getMessage());
    }
    QuorvelException same = assertThrows(QuorvelException.class, () -> catalog.convertTo("never.ccf", fileEngine));
    assertTrue(same.getMessage().contains("catalog file already"), same.getMessage());
    assertThrows(QuorvelException.class, () -> catalog.convertTo("never.ccf", null), "no engine");
    assertFalse(Files.exists(out.resolve("never.ccf")));
  }

  @Test
  @Order(2)
  void theCatalogNamesItselfKeepsItsCentralLocationAndTakesNoMessage() throws IOException {
    Pack reference = catalog.getCatalogReference();
    Files.write(out.resolve("reference.pack"), reference.getData(0));
    reference.finalizeNative();
    assertFalse(catalog.getIsRemoteCatalog());
    assertEquals("", catalog.getCatalogServer());

    assertNull(catalog.getCentralAssetLocation(), "none set");
    AssetReference central = new AssetReference(0);
    central.initNativeFromString(session, reference(file("central")), null);
    catalog.setCentralAssetLocation(central);
    AssetReference back = catalog.getCentralAssetLocation();
    assertEquals(central.getAsXML(), back.getAsXML());
    catalog.setCentralAssetLocation(null);
    assertNull(catalog.getCentralAssetLocation(), "cleared");
    catalog.setCentralAssetLocation(central);
    central.finalizeNative();
    back.finalizeNative();

    assertEquals(0, catalog.getRecordsDeleted());
    catalog.recoverDeletedRecords();

    QuorvelException e = assertThrows(QuorvelException.class, () -> catalog.sendMessage("ServerInfo", "", "kind"));
    assertTrue(e.getMessage().contains("lies on no server"), e.getMessage());
    assertThrows(QuorvelException.class, () -> catalog.sendMessage1("ServerInfo", new byte[0]));
    assertNull(catalog.sendMessage1("ServerInfo", null), "a null block sends nothing");
  }

  @Test
  @Order(3)
  void thumbnailsTurnByQuarterTurnsAndShrinkToTheCatalogsSize() {
    Record turned = record("turned");
    // Each row: degrees, whether the turn is taken. The turns taken add up to 270.
    Object[][] turns = {{90, true}, {45, false}, {89, false}, {-90, true}, {270, true}, {360, true}, {0, true}, {91, false}};
    for (Object[] t : turns) {
      int degrees = (Integer) t[0];
      if ((Boolean) t[1]) turned.rotateThumbnail(degrees);
      else assertThrows(QuorvelException.class, () -> turned.rotateThumbnail(degrees), Integer.toString(degrees));
    }
    Record broken = record("broken");
    QuorvelException e = assertThrows(QuorvelException.class, () -> broken.rotateThumbnail(90));
    assertTrue(e.getMessage().contains("cannot be read"), e.getMessage());
    Record large = record("large");
    fact("thumbnailSize", catalog.getNativeThumbnailSize());
    large.optimizeThumbnail();
    large.optimizeThumbnail();  // as small as it gets: kept
    for (Record r : new Record[] {turned, broken, large}) r.finalizeNative();
  }

  @Test
  @Order(4)
  void aRecordShowsItsFolderIsReadAgainAndConverts() throws IOException {
    Record turned = record("turned");
    turned.showLocation();
    Record large = record("large");
    QuorvelException none = assertThrows(QuorvelException.class, large::showLocation);
    assertTrue(none.getMessage().contains("names no"), none.getMessage());
    assertThrows(QuorvelException.class, () -> large.update(false, null), "no file to read");

    // The file grew: its size is read again, the turned thumbnail stays.
    Files.write(Path.of(file("turned")), new byte[64], java.nio.file.StandardOpenOption.APPEND);
    turned.update(false, null);
    assertThrows(QuorvelException.class, () -> turned.update(true, "No Such Handling Set"));
    Record fresh = record("fresh");
    fresh.update(true, "");
    fresh.finalizeNative();

    Asset folder = asset(file("converted"));
    Asset tiff = turned.convertAsset(folder, "tiff", null);
    fact("converted", tiff.getAsFilePath());
    QuorvelException twice = assertThrows(QuorvelException.class, () -> turned.convertAsset(folder, "TIF", null));
    assertTrue(twice.getMessage().contains("exists already"), twice.getMessage());
    for (String kind : new String[] {"GIF", "BMP", ""})
      assertThrows(QuorvelException.class, () -> turned.convertAsset(folder, kind, null), "no such kind: " + kind);
    assertThrows(QuorvelException.class, () -> turned.convertAsset(null, "PNG", null), "no folder");
    tiff.finalizeNative();
    folder.finalizeNative();
    large.finalizeNative();
    turned.finalizeNative();
  }

  @Test
  @Order(5)
  void assetActionsRunOnTheRecordsFileOrTheOneGiven() {
    Record turned = record("turned");
    AssetEnumeration touched = turned.doActionNative("Note", null);
    assertTrue(touched.hasMoreAssets());
    Asset first = touched.nextAsset1();
    assertEquals(file("turned"), first.getAsFilePath());
    assertFalse(touched.hasMoreAssets());
    Asset other = asset(file("other"));
    AssetEnumeration given = turned.doActionNative("Note", other);
    assertEquals(file("other"), given.nextAsset1().getAsFilePath());
    QuorvelException e = assertThrows(QuorvelException.class, () -> turned.doActionNative("No Such Action", null));
    assertTrue(e.getMessage().contains("no asset action"), e.getMessage());
    for (NativePeer p : new NativePeer[] {first, other}) ((Asset) p).finalizeNative();
    touched.finalizeNative();
    given.finalizeNative();
    turned.finalizeNative();
  }

  @Test
  @Order(6)
  void recordsAreDeletedWithOrWithoutTheirFiles() {
    Record doomed = record("doomed");
    doomed.deleteRecord1(true);
    Record kept = record("kept");
    kept.deleteRecord1(false);
    QuorvelException gone = assertThrows(QuorvelException.class, () -> kept.deleteRecord1(false));
    assertTrue(gone.getMessage().contains(Integer.toString(id("kept"))), gone.getMessage());
    // A record that is gone has no thumbnail, file or folder any more.
    for (Runnable call :
        new Runnable[] {
          () -> doomed.rotateThumbnail(90), doomed::showLocation, () -> doomed.update(false, null),
          () -> doomed.doActionNative("Note", null), () -> doomed.deleteRecord1(true)
        }) {
      assertThrows(QuorvelException.class, call::run);
    }
    doomed.finalizeNative();
    kept.finalizeNative();
  }

  @Test
  @Order(7)
  void categoriesOfPlacesAreMadeAndFound() {
    Categories tree = collection.getCategoryTree();
    int top = tree.countCategories();
    fact("topLevel", top);
    Category root = collection.getCatalogRootCategory();
    assertEquals(catalog.getName(), root.getName());
    assertEquals(0, root.getLevel());
    assertEquals(0, root.getCategoryID());
    assertNull(root.getParentCategory());
    assertTrue(root.getIsReadOnly());
    Categories below = root.getSubCategories();
    assertEquals(top, below.countCategories());

    catalog.setKeepCategoryNamesUnique(true);
    Category first = tree.newCategory();
    Category second = tree.newCategory();
    assertEquals("New Category", first.getName());
    assertEquals("New Category 2", second.getName(), "names are kept unique");
    fact("newCategory", first.getCategoryID());
    fact("newCategory2", second.getCategoryID());

    Category mac = tree.newMacOSDirectoryCategory("Mac Folder", 7, 4242);
    assertTrue(mac.isEqual(tree.findMacOSDirectoryCategory(7, 4242)));
    assertNull(tree.findMacOSDirectoryCategory(7, 4243), "another folder of the volume");
    assertNull(tree.findMacOSDirectoryCategory(8, 4242), "the same folder number on another volume");
    assertThrows(QuorvelException.class, () -> tree.newMacOSDirectoryCategory("", 1, 2));
    fact("mac", mac.getCategoryID());

    Category photos = tree.newURLDirectoryCategory("https://example.org/photos", "");
    assertEquals("photos", photos.getName());
    Category year = photos.getSubCategories().newURLDirectoryCategory("https://example.org/photos/2026", "The Year");
    Category sets = tree.newURLDirectoryCategory("https://example.org/photosets", null);
    assertEquals(2, year.getLevel());
    assertTrue(year.isEqual(tree.findURLDirectoryCategory("https://example.org/photos/2026")));
    assertNull(tree.findURLDirectoryCategory("https://example.org/other"));
    assertArrayEquals(new int[] {year.getCategoryID()}, tree.findURLSubCategoryIDs("https://example.org/photos"));
    assertArrayEquals(new int[] {year.getCategoryID()}, tree.findURLSubCategoryIDs("https://example.org/photos/"));
    assertArrayEquals(new int[0], tree.findURLSubCategoryIDs("https://example.org/photos/2026"), "none below");
    assertEquals(3, tree.findURLSubCategoryIDs("https://example.org").length);
    String[] notUrls = {"", "example.org/photos", "1http://x", "http:", "ht tp://x"};
    for (String u : notUrls) {
      assertThrows(QuorvelException.class, () -> tree.newURLDirectoryCategory(u, "x"), u);
      assertThrows(QuorvelException.class, () -> tree.findURLSubCategoryIDs(u), u);
    }
    fact("url", photos.getCategoryID());
    fact("urlYear", year.getCategoryID());
    assertEquals(top + 5, tree.countCategories(), "two new, a folder and two URLs at the top");
    for (Category c : new Category[] {root, first, second, mac, photos, year, sets}) c.finalizeNative();
    below.finalizeNative();
    tree.finalizeNative();
  }

  @Test
  @Order(8)
  void theModulesToolsTakeTheirSettings() {
    Quorvel.setToolTimeout(-1);
    Quorvel.setAutomaticGarbageCollection(0);
  }

  @Test
  @Order(9)
  void aClosedCollectionAndMissingPeersFailClearly() {
    CatalogCollection other = session.newCatalogCollection(System.getProperty("com.orvik.quorvel.test.catalog"));
    other.close();
    assertThrows(QuorvelException.class, other::getCategoryTree);
    assertThrows(QuorvelException.class, other::getCatalogRootCategory);
    other.finalizeNative();
    Catalog unbound = new Catalog(0);
    Record none = new Record(0, 0);
    Categories nothing = new Categories(0);
    for (Runnable call :
        new Runnable[] {
          unbound::getRecordsDeleted, unbound::getCatalogReference, () -> unbound.convertTo("x", fileEngine),
          () -> unbound.sendMessage1("ServerInfo", new byte[0]), none::showLocation, () -> none.rotateThumbnail(90),
          () -> none.doActionNative("Note", null), nothing::newCategory, () -> nothing.findURLSubCategoryIDs("http://x/y")
        }) {
      assertThrows(QuorvelException.class, call::run);
    }
  }
}
