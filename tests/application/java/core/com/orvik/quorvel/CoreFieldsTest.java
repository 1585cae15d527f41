package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvik.quorvel.modules.ModuleRegistry;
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
 * The fields modules offer and the links of a catalog's fields to them, on the catalog that
 * com.orvik.quorvel.test.catalog names. The test program hands over what the registered
 * components declare (com.orvik.quorvel.test.offered, one "module|field|type|module
 * name|name" a line), the UIDs of its own module and of its fields "Caption" (a list field
 * the catalog has too) and "Shots"; the links read back after reopening the catalog go to
 * "links.tsv" of com.orvik.quorvel.test.out, which the program compares with SQLite's rows.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class CoreFieldsTest {
  private static final Path out = Path.of(System.getProperty("com.orvik.quorvel.test.out", "."));
  private static final String catalogPath = System.getProperty("com.orvik.quorvel.test.catalog");
  private static final GUID module = guid(System.getProperty("com.orvik.quorvel.test.module"));
  private static final GUID caption = guid(System.getProperty("com.orvik.quorvel.test.caption"));
  private static final GUID shots = guid(System.getProperty("com.orvik.quorvel.test.shots"));
  private static final GUID categories = guid(System.getProperty("com.orvik.quorvel.test.categories"));
  private static final String[] offered = System.getProperty("com.orvik.quorvel.test.offered").split("\n");
  private static QuorvelSession session;
  private static CatalogCollection collection;

  /** A GUID of its text without braces. */
  static GUID guid(String text) {
    String hex = text.replace("-", "");
    byte[] last = new byte[8];
    for (int i = 0; i < 8; i++) last[i] = (byte) Integer.parseInt(hex.substring(16 + 2 * i, 18 + 2 * i), 16);
    return new GUID(Long.parseLong(hex.substring(0, 8), 16), Integer.parseInt(hex.substring(8, 12), 16),
        Integer.parseInt(hex.substring(12, 16), 16), last);
  }

  static String row(FieldListEntry e) {
    return e.getModuleClassUID() + "|" + e.getFieldUID() + "|" + e.getFieldType() + "|" + e.getModuleName() + "|" + e.getName();
  }

  /** The rows of a list; every entry finalized. */
  static String[] rows(FieldList list) {
    String[] rows = new String[list.countFieldListEntries()];
    for (int i = 0; i < rows.length; i++) {
      FieldListEntry e = list.getFieldListEntry(i);
      rows[i] = row(e);
      e.finalizeNative();
    }
    return rows;
  }

  /** The entry of a field of the test module, or null. */
  static FieldListEntry entryOf(FieldList list, GUID field) {
    for (int i = 0; i < list.countFieldListEntries(); i++) {
      FieldListEntry e = list.getFieldListEntry(i);
      if (e.getModuleClassUID().equals(module) && e.getFieldUID().equals(field)) return e;
      e.finalizeNative();
    }
    return null;
  }

  /** The six flag natives of an entry as a word of the flag bits they answer for. */
  static int flags(FieldListEntry e) {
    return (e.allowUserToEdit() ? 0x01 : 0) | (e.linkWhenAdding() ? 0x08 : 0) | (e.readAllWhenAdding() ? 0x10 : 0)
        | (e.linkWhenUpdating() ? 0x20 : 0) | (e.readAllWhenUpdating() ? 0x40 : 0) | (e.linkWhenSaving() ? 0x80 : 0);
  }

  static FieldDefinition definition(CatalogCollection c, String name, boolean ofCategories) {
    Catalog catalog = c.getCatalog1();
    Layout layout = ofCategories ? catalog.getCategoryLayout1() : catalog.getRecordLayout1();
    FieldDefinitions defs = layout.getFieldDefinitions1();
    FieldDefinition d = defs.getFieldDefinition1(name);
    defs.finalizeNative();
    layout.finalizeNative();
    catalog.finalizeNative();
    return d;
  }

  @BeforeAll
  static void startTheModule() {
    Quorvel.QuorvelStart1("");
    session = new QuorvelSession(0);
    assertTrue(session.initNative());
    collection = session.newCatalogCollection(catalogPath);
    assertNotNull(collection);
  }

  @AfterAll
  static void stopTheModule() {
    collection.close();
    collection.finalizeNative();
    session.finalizeNative();
    Quorvel.QuorvelStop1();
  }

  @Test
  @Order(1)
  void theRegistryListsWhatTheModulesDeclare() {
    FieldList records = ModuleRegistry.getAvailableRecordFields(session);
    assertArrayEquals(offered, rows(records));
    FieldList none = ModuleRegistry.getAvailableCategoryFields(session);
    assertEquals(0, none.countFieldListEntries(), "modules declare record fields only");
    assertThrows(QuorvelException.class, () -> none.getFieldListEntry(0));
    none.finalizeNative();
    // The lent session is this one: a language set here is the one it answers.
    int language = session.getLanguageID();
    session.setLanguageID(42);
    QuorvelSession lent = records.getQuorvelSession();
    assertEquals(42, lent.getLanguageID());
    lent.finalizeNative();

    FieldListEntry e = entryOf(records, caption);
    assertNotNull(e);
    assertEquals("Caption", e.getName1(0));
    assertEquals("Bildtext", e.getName1(7), "the module's own name in German");
    assertEquals("Bildtext", e.getName1(0x107), "the low byte");
    assertEquals("Caption", e.getName1(3), "no name there: the default");
    assertEquals("Field Test Module", e.getModuleName1(0));
    assertEquals("Feldtestmodul", e.getModuleName1(7));
    assertEquals("Field Test Module", e.getModuleName1(3));
    assertEquals(0x29, flags(e), "editable, read when adding and when updating");
    assertEquals(0, e.getIndexKind());
    assertEquals(4, e.getValueInterpretation(), "plain, without a catalog");
    assertNull(e.getStringEnumList(), "no catalog, no list");
    assertNull(e.getDefaultMasterCategoryName());
    records.finalizeNative();  // the entry keeps its list
    QuorvelSession ofEntry = e.getQuorvelSession();
    assertEquals(42, ofEntry.getLanguageID());
    ofEntry.finalizeNative();
    session.setLanguageID(language);
    assertEquals("Caption", e.getName1(9));
    e.finalizeNative();
    records = ModuleRegistry.getAvailableRecordFields(session);
    FieldListEntry folders = entryOf(records, categories);
    assertNotNull(folders, "the module declares the records' categories field");
    assertEquals("Folders", folders.getName());
    assertNull(folders.getDefaultMasterCategoryName(), "no master category: null");
    folders.finalizeNative();
    records.finalizeNative();
  }

  @Test
  @Order(2)
  void aLayoutOffersTheSameFieldsWithTheCatalogsInterpretationAndList() {
    Catalog catalog = collection.getCatalog1();
    Layout layout = catalog.getRecordLayout1();
    FieldList available = layout.getAvailableFields();
    assertArrayEquals(offered, rows(available));
    FieldDefinition def = definition(collection, "Caption", false);
    StringEnumList list = def.getStringEnumList();
    FieldListEntry e = entryOf(available, caption);
    assertEquals(6, e.getValueInterpretation(), "the catalog field's");
    StringEnumList entryList = e.getStringEnumList();
    assertEquals(list.getID(), entryList.getID());
    assertEquals("Captions", entryList.getName());
    FieldListEntry other = entryOf(available, shots);
    assertNull(other.getStringEnumList(), "no catalog field of that UID");
    assertEquals(4, other.getValueInterpretation());
    Layout categoryLayout = catalog.getCategoryLayout1();
    FieldList forCategories = categoryLayout.getAvailableFields();
    assertEquals(0, forCategories.countFieldListEntries());
    for (NativePeer p : new NativePeer[] {forCategories, categoryLayout, other, entryList, e, list, def, available, layout, catalog})
      finalizeOne(p);
  }

  static void finalizeOne(NativePeer p) {
    if (p instanceof FieldList) ((FieldList) p).finalizeNative();
    else if (p instanceof FieldListEntry) ((FieldListEntry) p).finalizeNative();
    else if (p instanceof StringEnumList) ((StringEnumList) p).finalizeNative();
    else if (p instanceof FieldDefinition) ((FieldDefinition) p).finalizeNative();
    else if (p instanceof Layout) ((Layout) p).finalizeNative();
    else if (p instanceof Catalog) ((Catalog) p).finalizeNative();
  }

  @Test
  @Order(3)
  void aDefinitionsLinksAreAddedMovedAndRemovedAtTheirBounds() {
    FieldDefinition def = definition(collection, "Caption", false);
    assertFalse(def.getLinkToAllMatchingFields());
    FieldList links = def.getLinkedFieldList();
    assertEquals(0, links.countFieldListEntries());
    QuorvelException none = assertThrows(QuorvelException.class, () -> links.getFieldListEntry(0));
    assertTrue(none.getMessage().contains("position 0"), none.getMessage());

    links.addAllMatchingModuleFields();
    assertArrayEquals(new String[] {module + "|" + caption + "|7|Field Test Module|Caption"}, rows(links),
        "the one module field of the definition's UID");
    links.addAllMatchingModuleFields();
    assertEquals(1, links.countFieldListEntries(), "none twice");

    // Flags: the last word that passes, and the first that does not (either side).
    FieldListEntry all = links.addFieldListEntry(module, shots, 0x1FF);
    assertEquals(0xF9, flags(all));
    assertEquals(0x403, all.getIndexKind());
    assertEquals(module, all.getModuleClassUID());
    assertEquals(shots, all.getFieldUID());
    assertEquals(2, all.getFieldType());
    all.finalizeNative();
    links.removeFieldListEntry(1);
    for (int bad : new int[] {0x200, -1, Integer.MIN_VALUE}) {
      QuorvelException e = assertThrows(QuorvelException.class, () -> links.addFieldListEntry(module, shots, bad));
      assertTrue(e.getMessage().contains("0x1FF"), e.getMessage());
    }
    assertEquals(1, links.countFieldListEntries(), "nothing added by a refused call");
    FieldListEntry single = links.addFieldListEntry(module, shots, 0x10);
    assertEquals(0x18, flags(single), "reading all counts as linking");
    assertTrue(single.readAllWhenAdding());
    assertFalse(single.readAllWhenUpdating());
    single.finalizeNative();
    links.removeFieldListEntry(1);
    FieldListEntry plain = links.addFieldListEntry(module, shots, 0);
    assertEquals(0, flags(plain));
    plain.finalizeNative();

    QuorvelException twice = assertThrows(QuorvelException.class, () -> links.addFieldListEntry1(module, shots));
    assertTrue(twice.getMessage().contains("already"), twice.getMessage());
    GUID nobody = new GUID();
    nobody.initNative();
    QuorvelException unknown = assertThrows(QuorvelException.class, () -> links.addFieldListEntry1(nobody, shots));
    assertTrue(unknown.getMessage().contains("offers"), unknown.getMessage());
    assertThrows(QuorvelException.class, () -> links.addFieldListEntry1(module, nobody));
    assertThrows(QuorvelException.class, () -> links.addFieldListEntry1(null, shots));
    String[] other = null;
    for (String r : offered)
      if (other == null && !guid(r.split("\\|")[0]).equals(module)) other = r.split("\\|");
    assertNotNull(other, "another module declares fields");
    FieldListEntry another = links.addFieldListEntry1(guid(other[0]), guid(other[1]));
    assertEquals(0x29, flags(another), "the default flags");
    another.finalizeNative();
    assertEquals(3, links.countFieldListEntries());

    // Positions: the last one, and the first past either end.
    String[] before = rows(links);
    links.moveFieldListEntry(2, 0);
    assertArrayEquals(new String[] {before[2], before[0], before[1]}, rows(links));
    links.moveFieldListEntry(0, 2);
    assertArrayEquals(before, rows(links));
    for (int[] bad : new int[][] {{3, 0}, {0, 3}, {-1, 0}, {0, -1}}) {
      QuorvelException e = assertThrows(QuorvelException.class, () -> links.moveFieldListEntry(bad[0], bad[1]));
      assertTrue(e.getMessage().contains("the list has 3 entries"), e.getMessage());
    }
    assertArrayEquals(before, rows(links), "a refused move changes nothing");
    assertThrows(QuorvelException.class, () -> links.removeFieldListEntry(3));
    assertThrows(QuorvelException.class, () -> links.removeFieldListEntry(-1));
    assertThrows(QuorvelException.class, () -> links.getFieldListEntry(3));
    FieldListEntry last = links.getFieldListEntry(2);
    assertEquals(before[2], row(last));
    last.finalizeNative();
    links.removeFieldListEntry(2);
    // Shots first, then Caption: what the catalog is to keep.
    links.moveFieldListEntry(1, 0);
    assertEquals(2, links.countFieldListEntries());
    def.setLinkToAllMatchingFields(true);
    assertTrue(def.getLinkToAllMatchingFields());

    // A second list of the same definition sees the same links.
    FieldDefinition again = definition(collection, "Caption", false);
    FieldList seen = again.getLinkedFieldList();
    assertArrayEquals(rows(links), rows(seen));
    for (FieldList l : new FieldList[] {seen, links}) l.finalizeNative();
    again.finalizeNative();
    def.finalizeNative();
  }

  @Test
  @Order(4)
  void aCategoryFieldHasNothingToLinkAndTheOfferedListKeepsItsOwnChanges() {
    FieldDefinition shotsDef = definition(collection, "Shots", true);
    FieldList links = shotsDef.getLinkedFieldList();
    links.addAllMatchingModuleFields();
    assertEquals(0, links.countFieldListEntries(), "no module offers category fields");
    assertThrows(QuorvelException.class, () -> links.addFieldListEntry1(module, shots));
    links.finalizeNative();
    shotsDef.finalizeNative();

    FieldList list = ModuleRegistry.getAvailableRecordFields(session);
    int n = list.countFieldListEntries();
    list.moveFieldListEntry(0, n - 1);
    list.removeFieldListEntry(0);
    assertEquals(n - 1, list.countFieldListEntries());
    list.addAllMatchingModuleFields();
    String[] now = rows(list);
    assertEquals(n, now.length, "the taken-out entry back, at the end");
    assertEquals(offered[1], now[n - 1]);
    assertEquals(offered[0], now[n - 2]);
    FieldList fresh = ModuleRegistry.getAvailableRecordFields(session);
    assertArrayEquals(offered, rows(fresh), "a new list is the registry's");
    fresh.finalizeNative();
    list.finalizeNative();
  }

  @Test
  @Order(5)
  void linkSettingsRoundTripThroughAReopenedCatalog() throws IOException {
    collection.close();
    collection.finalizeNative();
    collection = session.newCatalogCollection(catalogPath);
    FieldDefinition def = definition(collection, "Caption", false);
    assertTrue(def.getLinkToAllMatchingFields());
    FieldList links = def.getLinkedFieldList();
    List<String> lines = new ArrayList<>();
    for (int i = 0; i < links.countFieldListEntries(); i++) {
      FieldListEntry e = links.getFieldListEntry(i);
      lines.add(e.getModuleClassUID() + "|" + e.getFieldUID() + "|" + flags(e));
      e.finalizeNative();
    }
    assertEquals(List.of(module + "|" + shots + "|" + 0, module + "|" + caption + "|" + 0x29), lines);
    Files.write(out.resolve("links.tsv"), lines, StandardCharsets.UTF_8);
    FieldDefinition name = definition(collection, "Name", false);
    assertFalse(name.getLinkToAllMatchingFields());
    name.setLinkToAllMatchingFields(false);
    FieldList nameLinks = name.getLinkedFieldList();
    assertEquals(0, nameLinks.countFieldListEntries());
    nameLinks.finalizeNative();
    name.finalizeNative();
    links.finalizeNative();
    def.finalizeNative();
  }

  @Test
  @Order(6)
  void objectsWithoutAPeerFailClearly() {
    FieldList unbound = new FieldList(0);
    assertThrows(QuorvelException.class, unbound::countFieldListEntries);
    assertThrows(QuorvelException.class, unbound::addAllMatchingModuleFields);
    FieldListEntry loose = new FieldListEntry(0, module, caption, 7, "m", "n", null);
    assertThrows(QuorvelException.class, loose::allowUserToEdit);
    assertThrows(QuorvelException.class, () -> loose.getName1(0));
    assertThrows(QuorvelException.class, () -> ModuleRegistry.getAvailableRecordFields(null));
    FieldList list = ModuleRegistry.getAvailableRecordFields(session);
    FieldListEntry e = list.getFieldListEntry(0);
    e.finalizeNative();
    assertThrows(QuorvelException.class, e::finalizeNative, "finalized twice");
    assertThrows(QuorvelException.class, e::getIndexKind);
    list.finalizeNative();
    assertThrows(QuorvelException.class, list::finalizeNative, "finalized twice");
    FieldDefinition def = definition(collection, "Caption", false);
    def.finalizeNative();
    assertThrows(QuorvelException.class, def::getLinkedFieldList);
    assertThrows(QuorvelException.class, () -> def.setLinkToAllMatchingFields(true));
  }
}
