package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvik.quorvel.utils.JPack;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * A collection over two catalogs as a plug-in makes it from its session: the catalogs that
 * the system properties com.orvik.quorvel.test.catalogA and ...catalogB name (1 000 records
 * each, made by the test program). The record IDs to find come from ...matchA, ...matchB
 * and ...addA (comma-separated). The rows after each find and sort go to files of the folder
 * ...out ("index<TAB>record ID" a line, the catalog's index in the collection first) and
 * other outcomes to "facts.tsv"; the test program checks them against SQLite's reading of
 * the two files.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class MultiCatalogCollectionTest {
  private static final Path out = Path.of(System.getProperty("com.orvik.quorvel.test.out", "."));
  private static final List<String> facts = new ArrayList<>();
  /** The test catalogs' "Count" field, as the test program made it. */
  static final GUID COUNT = new GUID(0xC0FFEE02L, 0x7373, 0x4242, new byte[] {1, 2, 3, 4, 5, 6, 7, 8});
  private static QuorvelSession session;
  private static CatalogCollection a;
  private static CatalogCollection b;
  private static MultiCatalogCollection multi;
  private static int idA;
  private static int idB;

  @BeforeAll
  static void openBothCatalogs() {
    Quorvel.QuorvelStart1("");
    session = new QuorvelSession(0);
    assertTrue(session.initNative());
    a = session.newCatalogCollection(System.getProperty("com.orvik.quorvel.test.catalogA"));
    b = session.newCatalogCollection(System.getProperty("com.orvik.quorvel.test.catalogB"));
    idA = a.getID();
    idB = b.getID();
    multi = session.newMultiCatalogCollection();
    assertEquals(0, multi.countCatalogs());
    assertEquals(0, multi.countRecords());
    multi.addCatalogCollection(a);
    multi.addCatalogCollection(b);
  }

  @AfterAll
  static void closeAll() throws IOException {
    Files.write(out.resolve("facts.tsv"), facts, StandardCharsets.UTF_8);
    multi.close();
    multi.finalizeNative();
    for (CatalogCollection c : new CatalogCollection[] {a, b}) {
      c.close();
      c.finalizeNative();
    }
    session.finalizeNative();
    Quorvel.QuorvelStop1();
  }

  static int[] ids(String property) {
    String text = System.getProperty(property);
    assertNotNull(text, property);
    return java.util.Arrays.stream(text.split(",")).mapToInt(Integer::parseInt).toArray();
  }

  /** The rows, "catalog index<TAB>record ID" each, into a file of the out folder. */
  static void writeRows(MultiCatalogCollection c, String file) throws IOException {
    int[] catalogs = c.getCatalogIDs();
    List<String> lines = new ArrayList<>();
    for (int i = 0; i < c.countRecords(); ++i) {
      int catalog = c.getRecordCatalogID(i);
      Record r = c.getRecord(i);
      int index = catalog == catalogs[0] ? 0 : 1;
      lines.add(index + "\t" + r.getRecordID());
      r.finalizeNative();
    }
    Files.write(out.resolve(file), lines, StandardCharsets.UTF_8);
  }

  static Map<Integer, Object> map(int[] first, Object second) {
    Map<Integer, Object> m = new HashMap<>();
    if (first != null) m.put(idA, first);
    if (second != null) m.put(idB, second);
    return m;
  }

  @Test
  @Order(1)
  void theCollectionHoldsBothCatalogsAndAddressesRecordsByCatalogAndID() {
    assertEquals(2, multi.countCatalogs());
    assertArrayEquals(new int[] {idA, idB}, multi.getCatalogIDs());
    assertArrayEquals(new String[] {"Core Natives", "Core Natives"}, multi.getCatalogNames());
    assertEquals(2000, multi.countRecords());
    // The last index and the first one past the rows.
    assertEquals(idB, multi.getRecordCatalogID(1999));
    assertThrows(QuorvelException.class, () -> multi.getRecordCatalogID(2000));
    assertNull(multi.getRecord(2000), "no record there, and no failure");
    Record first = multi.getRecord(0);
    assertEquals(idA, multi.getRecordCatalogID(0));
    assertEquals(0, multi.indexOf(first));
    Record again = multi.getRecord1(idA, first.getRecordID());
    assertEquals(first.getRecordID(), again.getRecordID());
    assertTrue(multi.containsRecordByID(idB, first.getRecordID()));
    assertFalse(multi.containsRecordByID(idB, 1_000_000));
    assertNull(multi.getRecord1(idB, 1_000_000));
    assertThrows(QuorvelException.class, () -> multi.indexOf(null));
    Catalog catalog = multi.getCatalog(1);
    assertEquals(idB, catalog.getID());
    assertThrows(QuorvelException.class, () -> multi.getCatalog(2));
    CatalogCollection second = multi.getCatalogCollection(1);
    assertEquals(idB, second.getID());
    CatalogCollection byID = multi.getCatalogCollectionByCatalogID(idA);
    assertEquals(idA, byID.getID());
    assertThrows(QuorvelException.class, () -> multi.getCatalogCollectionByCatalogID(-5));
    Records ofA = multi.getRecordsByCatalogID(idA);
    assertEquals(1000, ofA.countRecords());
    Records ofLast = multi.getRecords(1999);
    assertEquals(1000, ofLast.countRecords());
    QuorvelSession lent = multi.getQuorvelSession();
    assertNotNull(lent);
    Object parent = multi.getParent();
    assertTrue(parent instanceof QuorvelSession, "a session's collection of local catalogs");
    assertNull(multi.getServer());
    assertEquals(multi.getID(), multi.getID());
    assertEquals(multi.hashCode(), multi.hashCode());
    assertTrue(multi.isEqual(multi));
    for (NativePeer p : new NativePeer[] {first, again, catalog, second, byID, ofA, ofLast, lent, (NativePeer) parent}) {
      finalizeAny(p);
    }
  }

  static void finalizeAny(NativePeer p) {
    if (p instanceof Record) ((Record) p).finalizeNative();
    else if (p instanceof Catalog) ((Catalog) p).finalizeNative();
    else if (p instanceof CatalogCollection) ((CatalogCollection) p).finalizeNative();
    else if (p instanceof Records) ((Records) p).finalizeNative();
    else if (p instanceof QuorvelSession) ((QuorvelSession) p).finalizeNative();
  }

  @Test
  @Order(2)
  void aMapOfCategoryIDsFindsTheRecordsOfEachCatalogInThem() throws IOException {
    Map<Integer, Object> both = map(ids("com.orvik.quorvel.test.matchA"), ids("com.orvik.quorvel.test.matchB"));
    int found = multi.findMatchingRecords(both, 0);
    assertEquals(found, multi.countRecords());
    writeRows(multi, "match-new.tsv");
    // Added to: the records of A's second list join the rows.
    int added = multi.findMatchingRecords(map(ids("com.orvik.quorvel.test.addA"), null), 1);
    assertEquals(added, multi.countRecords());
    writeRows(multi, "match-added.tsv");
    // Narrowed: only B's records of its list stay; A has no list and keeps none.
    int narrowed = multi.findMatchingRecords2(map(null, ids("com.orvik.quorvel.test.matchB")), 2, 0);
    writeRows(multi, "match-narrowed.tsv");
    facts.add("counts\t" + found + "\t" + added + "\t" + narrowed);
  }

  @Test
  @Order(3)
  void aConditionThatCannotBeReadForOneCatalogFailsTheWholeFind() throws IOException {
    multi.findMatchingRecords(map(ids("com.orvik.quorvel.test.matchA"), null), 0);
    int before = multi.countRecords();
    assertTrue(before > 0);
    Record first = multi.getRecord(0);
    // B's value is no list of IDs: nothing runs, for A neither.
    assertThrows(QuorvelException.class,
        () -> multi.findMatchingRecords(map(ids("com.orvik.quorvel.test.addA"), "12"), 0));
    assertThrows(QuorvelException.class,
        () -> multi.findMatchingRecords(map(ids("com.orvik.quorvel.test.addA"), new Integer[] {12}), 1));
    assertThrows(QuorvelException.class, () -> multi.findMatchingRecords(null, 0));
    // A category the catalog lacks.
    assertThrows(QuorvelException.class, () -> multi.findMatchingRecords(map(new int[] {999999}, null), 0));
    // Modes 0 to 2 only.
    assertThrows(QuorvelException.class,
        () -> multi.findMatchingRecords(map(ids("com.orvik.quorvel.test.addA"), null), 3));
    assertEquals(before, multi.countRecords(), "the rows are as they were");
    // The key goes with the conditions: any key finds the same records.
    assertEquals(before, multi.findMatchingRecords2(map(ids("com.orvik.quorvel.test.matchA"), null), 0, 1));
    assertEquals(before, multi.findMatchingRecords2(map(ids("com.orvik.quorvel.test.matchA"), null), 0, 0));
    Record still = multi.getRecord(0);
    assertEquals(first.getRecordID(), still.getRecordID());
    first.finalizeNative();
    still.finalizeNative();
  }

  @Test
  @Order(4)
  void rowsSortAcrossBothCatalogsByAField() throws IOException {
    multi.findAll();
    assertEquals(2000, multi.countRecords());
    assertFalse(multi.isSortedByField1());
    multi.setSorting(COUNT);
    assertTrue(multi.isSortedByField1());
    assertEquals(COUNT, multi.getSorting());
    assertEquals(0, multi.getSortDirection());
    writeRows(multi, "sort-ascending.tsv");
    multi.setSortDirection(1);
    assertEquals(1, multi.getSortDirection());
    writeRows(multi, "sort-descending.tsv");
    // Directions 0 and 1 only.
    assertThrows(QuorvelException.class, () -> multi.setSortDirection(2));
    assertEquals(1, multi.getSortDirection());
    multi.setPreferredSortDirection(0);
    assertEquals(0, multi.getSortDirection());
    multi.setSorting(null);
    assertFalse(multi.isSortedByField1());
    assertEquals(new GUID(), multi.getSorting());
    multi.setPreferredSorting(COUNT);
    assertTrue(multi.isSortedByField1());
    multi.setPreferredSorting(null);
    assertFalse(multi.isSortedByField1(), "free again");
    assertThrows(QuorvelException.class,
        () -> multi.setSorting(new GUID(0x12345678L, 1, 2, new byte[] {0, 0, 0, 0, 0, 0, 0, 9})));
  }

  @Test
  @Order(5)
  void rowsMoveAndGoAndComeBack() {
    multi.findAll();
    int count = multi.countRecords();
    Record first = multi.getRecord(0);
    multi.moveRecord1(0, 5);
    assertEquals(5, multi.indexOf(first));
    // The last position moves; the first past the rows fails.
    multi.moveRecord1(5, count - 1);
    assertEquals(count - 1, multi.indexOf(first));
    assertThrows(QuorvelException.class, () -> multi.moveRecord1(0, count));
    assertThrows(QuorvelException.class, () -> multi.moveRecord1(-1, 0));
    multi.moveRecord2(first, 0);
    assertEquals(0, multi.indexOf(first));
    multi.removeRecord(idA, first.getRecordID());
    assertEquals(-1, multi.indexOf(first));
    assertEquals(count - 1, multi.countRecords());
    multi.addRecord(idA, first.getRecordID());
    assertEquals(count - 1, multi.indexOf(first), "added at the end");
    assertThrows(QuorvelException.class, () -> multi.addRecord(idA, 1_000_000));
    Record last = multi.getRecord(count - 2);
    int lastCatalog = multi.getRecordCatalogID(count - 2);
    multi.removeRecords1(new int[] {idA, first.getRecordID(), lastCatalog, last.getRecordID()});
    assertEquals(count - 2, multi.countRecords());
    assertThrows(QuorvelException.class, () -> multi.removeRecords1(new int[] {idB, 1, idB}));
    assertThrows(QuorvelException.class, () -> multi.removeRecords1(null));
    assertEquals(count - 2, multi.countRecords(), "an odd list takes nothing out");
    multi.removeAllRecords();
    assertEquals(0, multi.countRecords());
    multi.findAll();
    assertEquals(count, multi.countRecords());
    first.finalizeNative();
    last.finalizeNative();
  }

  @Test
  @Order(6)
  void queryTextFindsOverBothCatalogs() {
    assertEquals(1000, multi.find("(Count < 0)", 0), "500 of each catalog");
    assertEquals(2000, multi.find("(Count >= 0)", 1));
    assertEquals(1000, multi.find("(Count >= 0)", 2));
    assertThrows(QuorvelException.class, () -> multi.find("(Count <", 0));
    assertThrows(QuorvelException.class, () -> multi.find("(Count < 0)", 3));
    assertEquals(1000, multi.countRecords(), "a failed find changes nothing");
    multi.findAllCategories();
    assertEquals(2, multi.findCategories("(\"Category Name\" == Alps)", 0), "one in each catalog");
    multi.findAll();
  }

  @Test
  @Order(7)
  void recordsAndCategoriesGoToFilesAndComeBack() throws IOException {
    multi.findMatchingRecords(map(ids("com.orvik.quorvel.test.matchA"), ids("com.orvik.quorvel.test.matchB")), 0);
    int exported = multi.countRecords();
    Path records = out.resolve("rows.cre");
    multi.exportRecordsToPath(records.toString(), false);
    multi.importRecordsFromPath(idB, records.toString());
    assertEquals(2 * exported, multi.countRecords(), "the new records of B join the rows");
    assertThrows(QuorvelException.class, () -> multi.importRecordsFromPath(-5, records.toString()));
    assertThrows(QuorvelException.class, () -> multi.importRecordsFromPath(idB, out.resolve("none.cre").toString()));
    Path categories = out.resolve("categories.cce");
    multi.exportCategoriesToPath(categories.toString(), false);
    multi.importCategoriesFromPath(idB, categories.toString());
    // Only what the last category find found.
    multi.findCategories("(\"Category Name\" == Alps)", 0);
    Path found = out.resolve("found.cce");
    multi.exportCategoriesToPath(found.toString(), true);
    facts.add("exported\t" + exported + "\t" + records + "\t" + categories + "\t" + found);
  }

  @Test
  @Order(8)
  void fieldValuesComeAsAPackOfEveryRow() {
    // Empty lists find nothing; then three rows.
    assertEquals(0, multi.findMatchingRecords(map(new int[0], new int[0]), 0));
    multi.addRecord(idA, 1);
    multi.addRecord(idA, 2);
    multi.addRecord(idB, 3);
    GUID name = new GUID(0, 0, 0, new byte[8]);
    JPack pack = multi.getRecordFieldValues1(new GUID[] {COUNT, name});
    Pack rows = new Pack(pack.getData());
    assertEquals(3, rows.countItems());
    Pack row = rows.getPackageAt(2);
    assertEquals(idB, row.getInt(fourCC("CatI")));
    assertEquals(3, row.getInt(fourCC("RecI")));
    Pack values = row.getPackage(fourCC("Vals"));
    assertEquals(2, values.countItems());
    facts.add("value\t" + values.getIntAt(0));
    assertEquals(fourCC("None"), values.getItemTypeAt(1), "a field the catalogs lack");
    assertThrows(QuorvelException.class, () -> multi.getRecordFieldValues1(null));
    assertThrows(QuorvelException.class, () -> multi.getRecordFieldValues1(new GUID[] {null}));
    for (Pack p : new Pack[] {values, row, rows}) p.finalizeNative();
  }

  static int fourCC(String s) {
    return (s.charAt(0) << 24) | (s.charAt(1) << 16) | (s.charAt(2) << 8) | s.charAt(3);
  }

  @Test
  @Order(9)
  void aSavedCollectionOpensAgainAndAClone() {
    multi.findMatchingRecords(map(ids("com.orvik.quorvel.test.matchA"), ids("com.orvik.quorvel.test.matchB")), 0);
    multi.setPreferredSorting(COUNT);
    Path saved = out.resolve("both.qcol");
    multi.saveN(saved.toString());
    MultiCatalogCollection opened = session.openCollectionN(saved.toString());
    assertEquals(2, opened.countCatalogs());
    assertEquals(multi.countRecords(), opened.countRecords());
    assertFalse(opened.isEqual(multi));
    opened.close();
    opened.finalizeNative();
    assertThrows(QuorvelException.class, () -> session.openCollectionN(out.resolve("missing.qcol").toString()));
    assertThrows(QuorvelException.class, () -> multi.saveN(""));
    MultiCatalogCollection copy = multi.cloneMultiCatalogCollection();
    assertEquals(multi.countRecords(), copy.countRecords());
    assertTrue(copy.isSortedByField1());
    Record r = multi.getRecord(3);
    Record s = copy.getRecord(3);
    assertEquals(r.getRecordID(), s.getRecordID(), "the same rows in the same order");
    assertFalse(copy.isEqual(multi));
    assertNotEquals(copy.getID(), multi.getID());
    r.finalizeNative();
    s.finalizeNative();
    copy.close();
    copy.finalizeNative();
    multi.setSorting(null);
  }

  @Test
  @Order(10)
  void listenersRegisterReplaceAndGo() {
    // Without the client's event manager nothing is heard: registering and
    // replacing must still work, and unregistering twice too.
    multi.registerCollectionListener();
    multi.registerCollectionListener();
    multi.unregisterCollectionListener();
    multi.unregisterCollectionListener();
    multi.registerCatalogListener();
    multi.registerCatalogListener();
    multi.unregisterCatalogListener();
  }

  @Test
  @Order(11)
  void catalogsLeaveAndComeBack() {
    multi.findAll();
    multi.removeCatalogCollection(b);
    assertEquals(1, multi.countCatalogs());
    assertEquals(1000, multi.countRecords());
    multi.removeCatalogCollectionByCatalogID(idB);
    assertEquals(1, multi.countCatalogs(), "a catalog that is not here changes nothing");
    multi.removeCatalogCollectionByCatalogID(idA);
    assertEquals(0, multi.countCatalogs());
    assertEquals(0, multi.countRecords());
    assertThrows(QuorvelException.class, () -> multi.addCatalogCollection(null));
    multi.addCatalogCollection(a);
    multi.addCatalogCollection(b);
    assertEquals(2000, multi.countRecords());
    assertThrows(QuorvelException.class, () -> multi.removeCatalogCollection(null));
  }

  @Test
  @Order(12)
  void aClosedCollectionRefusesAllButItsIdentity() {
    MultiCatalogCollection other = session.newMultiCatalogCollection();
    other.addCatalogCollection(a);
    int id = other.getID();
    other.close();
    assertThrows(QuorvelException.class, other::countRecords);
    assertThrows(QuorvelException.class, other::findAll);
    assertEquals(id, other.getID());
    assertTrue(other.isEqual(other));
    other.close();
    other.finalizeNative();
    assertThrows(QuorvelException.class, other::finalizeNative, "released: no native object any more");
    assertThrows(QuorvelException.class, other::countCatalogs);
  }
}
