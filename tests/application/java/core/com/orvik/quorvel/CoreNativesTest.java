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
import java.util.Date;
import java.util.List;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * The core natives as a plug-in uses them, on the catalog that the system property
 * com.orvik.quorvel.test.catalog names (made by the test program: every field type, a
 * category tree, 1 000 records). What Java reads goes to "read.tsv" and what it writes to
 * "written.tsv" of the folder com.orvik.quorvel.test.out, one value a line (record ID,
 * field name, value), and other outcomes to "facts.tsv"; the test program compares them
 * with the catalog file afterwards.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class CoreNativesTest {
  private static final Path out = Path.of(System.getProperty("com.orvik.quorvel.test.out", "."));
  private static final List<String> facts = new ArrayList<>();
  private static QuorvelSession session;
  private static CatalogCollection collection;

  @BeforeAll
  static void startTheModule() {
    QuorvelSession early = new QuorvelSession(0);
    QuorvelException e = assertThrows(QuorvelException.class, early::initNative);
    assertEquals("Quorvel module not initialized", e.getMessage());
    Quorvel.QuorvelStart1("");
    session = new QuorvelSession(0);
    assertTrue(session.initNative());
    collection = session.newCatalogCollection(System.getProperty("com.orvik.quorvel.test.catalog"));
    assertNotNull(collection);
  }

  @AfterAll
  static void stopTheModule() throws IOException {
    Files.write(out.resolve("facts.tsv"), facts, StandardCharsets.UTF_8);
    collection.close();
    collection.finalizeNative();
    session.finalizeNative();
    Quorvel.QuorvelStop1();
  }

  /** A value as the test program writes the catalog's: text, 0 or 1, numbers, seconds, hex. */
  static String show(Object v) {
    if (v instanceof Boolean) return ((Boolean) v) ? "1" : "0";
    if (v instanceof Date) return Long.toString(((Date) v).getTime() / 1000);
    if (v instanceof byte[]) {
      StringBuilder hex = new StringBuilder();
      for (byte b : (byte[]) v) hex.append(String.format("%02X", b & 0xFF));
      return hex.toString();
    }
    return v.toString().replace("\n", "\\n");
  }

  static Field field(Record r, String name) {
    Fields fields = r.getFields1();
    Field f = fields.getField1(name);
    fields.finalizeNative();
    return f;
  }

  @Test
  @Order(1)
  void theModuleAnswersItsLanguageTokensAndLimits() {
    int language = Quorvel.getLanguageID();
    assertTrue(language >= 0 && language <= 255);
    assertEquals("?", Quorvel.findToken(1), "the first operator");
    assertNotNull(Quorvel.findToken(12), "the last operator");
    assertThrows(QuorvelException.class, () -> Quorvel.findToken(13));
    assertThrows(QuorvelException.class, () -> Quorvel.findToken(0));
    Quorvel.setMaxTools(2);
    int before = session.getLanguageID();
    session.setLanguageID(0x1FF);
    assertEquals(255, session.getLanguageID(), "the low byte");
    QuorvelSession unbound = new QuorvelSession(0);
    assertThrows(QuorvelException.class, () -> unbound.setLanguageID(before), "no peer, but the byte is set");
    assertEquals(before, session.getLanguageID());

    int languages = com.orvik.quorvel.utils.LanguageManager.countAvailableLanguages();
    assertTrue(languages >= 1, "at least the default language");
    int last = com.orvik.quorvel.utils.LanguageManager.getLanguageID(languages - 1);
    assertTrue(last > 0 && last <= 255);
    assertFalse(com.orvik.quorvel.utils.LanguageManager.getLocaleForLanguageID(last).isEmpty());
    assertEquals(0, com.orvik.quorvel.utils.LanguageManager.getLanguageID(languages), "one past the last");
    assertEquals("en", com.orvik.quorvel.utils.LanguageManager.getLocaleForLanguageID(9));
    assertThrows(QuorvelException.class, () -> com.orvik.quorvel.utils.LanguageManager.getLocaleForLanguageID(0));
  }

  @Test
  @Order(2)
  void everyValueReadEqualsTheCatalogs() throws IOException {
    Records records = collection.getRecords();
    int count = records.countRecords();
    assertEquals(1000, count);
    List<String> lines = new ArrayList<>();
    for (int i = 0; i < count; i++) {
      Record r = records.getRecord(i);
      Fields fields = r.getFields1();
      int n = fields.countFields();
      for (int j = 0; j < n; j++) {
        Field f = fields.getField(j);
        Object v = f.getValue();
        GUID uid = f.getFieldUID();
        FieldDefinition def = f.getFieldDefinition1();
        if (def != null) {
          // A defined field: its value by its name.
          if (v != null) lines.add(r.getRecordID() + "\t" + def.getName(0) + "\t" + show(v));
          def.finalizeNative();
        } else {
          assertEquals(0xAF4B2E0CL, uid.m_data1, "only the categories have no definition");
          if (v != null) lines.add(r.getRecordID() + "\t$Categories\t" + show(v));
        }
        assertEquals(v != null, f.getHasValue());
        f.finalizeNative();
      }
      fields.finalizeNative();
      r.finalizeNative();
    }
    assertNull(records.getRecord(count), "one past the last");
    assertNotNull(records.getRecord(count - 1), "the last");
    records.finalizeNative();
    Files.write(out.resolve("read.tsv"), lines, StandardCharsets.UTF_8);
  }

  @Test
  @Order(3)
  void findsMovesAndIdentity() {
    assertEquals(500, collection.find("(Count < 0)", 0));
    collection.findAll();
    Records records = collection.getRecords();
    assertEquals(1000, records.countRecords());
    Record first = records.getRecord(0);
    Record again = records.getRecordByID(first.getRecordID());
    Record second = records.getRecord(1);
    assertTrue(first.isEqual(again));
    assertEquals(first.hashCode(), again.hashCode());
    assertFalse(first.isEqual(second));
    assertEquals(0, first.getCollectionIndex());
    collection.moveRecord(0, 1);
    assertEquals(1, first.getCollectionIndex());
    collection.moveRecordByID(first.getRecordID(), second.getRecordID());
    assertEquals(0, first.getCollectionIndex());
    assertThrows(QuorvelException.class, () -> collection.moveRecord(0, 1000), "one past the last");
    collection.moveRecord(0, 999);
    collection.findAll();
    assertTrue(collection.containsRecordByID(first.getRecordID()));
    collection.removeRecordByID(first.getRecordID());
    assertFalse(collection.containsRecordByID(first.getRecordID()));
    assertEquals(1, collection.addRecordsByID(new int[] {first.getRecordID(), second.getRecordID()}));
    assertTrue(((Records) first.getParent()).isEqual(records));
    assertTrue(first.getCatalogCollection().isEqual(collection));
    assertTrue(((CatalogCollection) records.getParent()).isEqual(collection));
    assertEquals(collection.getCatalog1().getID(), collection.getID());
    CatalogCollection all = collection.newCatalogCollectionAllRecords();
    assertEquals(1000, all.getRecords().countRecords());
    assertFalse(all.isEqual(collection), "another collection on the same catalog");
    CatalogCollection clone = collection.cloneCatalogCollection();
    assertEquals(1000, clone.getRecords().countRecords());
    clone.removeAllRecords();
    assertEquals(0, clone.getRecords().countRecords());
    assertEquals(1000, collection.getRecords().countRecords(), "the clone's rows are its own");
    clone.close();
    assertThrows(QuorvelException.class, clone::getRecords, "closed");
    clone.finalizeNative();
    all.finalizeNative();
    for (NativePeer p : new NativePeer[] {first, again, second}) ((Record) p).finalizeNative();
    records.finalizeNative();
  }

  @Test
  @Order(4)
  void valuesOfEveryTypeAreWrittenAndMismatchesFailClearly() throws IOException {
    Records records = collection.getRecords();
    Object keyword = field(records.getRecord(10), "Keyword").getValue();
    assertTrue(keyword instanceof Integer);
    List<String> lines = new ArrayList<>();
    for (int i = 0; i < 10; i++) {
      Record r = records.getRecord(i);
      Object[][] values = {
        {"Name", "Java " + i},
        {"Approved", i % 2 == 1},
        {"Count", Integer.MIN_VALUE + i},
        {"Rating", -i / 3.0},
        {"Taken", new Date((4294967295L - i) * 1000)},
        {"Blob", new byte[] {(byte) i, -1, 0}},
        {"Keyword", keyword},
      };
      for (Object[] v : values) {
        Field f = field(r, (String) v[0]);
        f.setValue(v[1]);
        lines.add(r.getRecordID() + "\t" + v[0] + "\t" + show(v[1]));
        Object back = f.getValue();
        if (back instanceof byte[]) assertArrayEquals((byte[]) v[1], (byte[]) back);
        else assertEquals(show(v[1]), show(back), (String) v[0]);
        f.finalizeNative();
      }
      r.save();
      r.finalizeNative();
    }
    Files.write(out.resolve("written.tsv"), lines, StandardCharsets.UTF_8);

    Record r = records.getRecord(0);
    Object[][] wrong = {
      {"Count", "12", "java.lang.String"},
      {"Approved", 1, "java.lang.Integer"},
      {"Blob", "bytes", "java.lang.String"},
      {"Taken", 5L, "java.lang.Long"},
      {"Rating", Boolean.TRUE, "java.lang.Boolean"},
    };
    for (Object[] w : wrong) {
      Field f = field(r, (String) w[0]);
      Object before = show(f.getValue());
      QuorvelException e = assertThrows(QuorvelException.class, () -> f.setValue(w[1]), (String) w[0]);
      assertEquals(2100, e.getErrorNumber());
      assertTrue(e.getMessage().contains("\"" + w[0] + "\"") && e.getMessage().contains((String) w[2]), e.getMessage());
      assertEquals(before, show(f.getValue()), "nothing stored");
      f.finalizeNative();
    }
    Field text = field(r, "Name");
    text.setValue(new StringBuilder("Any object's text"));
    assertEquals("Any object's text", text.getValue());
    text.setValue("Java 0");
    assertThrows(QuorvelException.class, () -> text.setValue(null), "no value: clearValue is the way");
    text.finalizeNative();
    assertThrows(QuorvelException.class, text::getValue, "released");
    assertThrows(QuorvelException.class, text::finalizeNative, "released twice");
    Record missing = new Record(0, 1);
    assertThrows(QuorvelException.class, missing::getFields1, "no peer");
    assertThrows(QuorvelException.class, () -> records.addRecord(null));
    r.finalizeNative();
    records.finalizeNative();
  }

  @Test
  @Order(5)
  void recordsAreMadeAndDeleted() {
    Records records = collection.getRecords();
    Record made = records.newRecord();
    assertEquals(1001, records.countRecords());
    field(made, "Name").setValue("Made in Java");
    Categories ofMade = made.getCategories();
    Category fromJava = ofMade.newCategory1("From Java");
    assertEquals(1, ofMade.countCategories());
    assertEquals("From Java", fromJava.getName());
    assertEquals(1, fromJava.getLevel());
    assertTrue(records.getRecord1("Made in Java").isEqual(made));
    facts.add("made\t" + made.getRecordID());
    Record doomed = records.getRecord(20);
    int doomedID = doomed.getRecordID();
    records.removeRecordByID1(doomedID, true);
    assertNull(records.getRecordByID(doomedID));
    assertEquals(1000, records.countRecords());
    facts.add("deleted\t" + doomedID);
    assertThrows(QuorvelException.class, () -> records.removeRecordByID(doomedID));
    fromJava.finalizeNative();
    ofMade.finalizeNative();
    made.finalizeNative();
    doomed.finalizeNative();
    records.finalizeNative();
  }

  @Test
  @Order(6)
  void theCategoryTreeIsWalkedAndChanged() {
    Categories top = collection.getCategories();
    Category places = top.getCategory1("Places");
    Category alps = top.getCategory1("Places/Alps");
    assertNotNull(places);
    assertNotNull(alps);
    assertEquals(2, alps.getLevel());
    assertTrue(alps.getParentCategory().isEqual(places));
    assertNull(places.getParentCategory(), "top level");
    Categories below = places.getSubCategories();
    assertEquals(2, below.countCategories());
    assertTrue(((Category) below.getParent()).isEqual(places));
    assertThrows(QuorvelException.class, () -> below.getCategory(2), "one past the last");
    assertNotNull(below.getCategory(1));
    Category glaciers = below.newCategory1("Glaciers");
    assertEquals(3, below.countCategories());
    glaciers.setParentCategory(alps);
    assertEquals(3, glaciers.getLevel());
    assertThrows(QuorvelException.class, () -> alps.setParentCategory(glaciers), "no category under itself");
    assertThrows(QuorvelException.class, () -> glaciers.setParentCategory(null));
    Category related = top.newRelatedCategoryN("See Alps", alps);
    assertEquals(1, related.getType());
    assertTrue(related.getOriginalCategory().isEqual(alps));
    facts.add("category\tPlaces/Alps/Glaciers");
    Category folder = top.newWindowsDirectoryCategory("/photos/2026/", "");
    assertEquals(2, folder.getType(), "a folder");
    assertEquals("2026", folder.getName(), "the path's last name");
    assertTrue(top.findWindowsDirectoryCategory("/photos/2026/").isEqual(folder));
    assertNull(top.findWindowsDirectoryCategory("/nowhere"));
    assertThrows(QuorvelException.class, () -> top.newWindowsDirectoryCategory("photos", "relative"));
    folder.finalizeNative();
    assertTrue(places.getCatalogCollection().isEqual(collection));
    assertTrue(((CatalogCollection) top.getParent()).isEqual(collection));
    for (Category c : new Category[] {places, alps, glaciers, related}) c.finalizeNative();
    below.finalizeNative();
    top.finalizeNative();
  }

  @Test
  @Order(7)
  void fieldDefinitionsChangeTheCatalogsFields() {
    Records records = collection.getRecords();
    Field rating = field(records.getRecord(0), "Rating");
    FieldDefinition def = rating.getFieldDefinition1();
    assertEquals("Rating", def.getName(0));
    def.setName(0, "Score");
    assertEquals("Score", def.getName(0));
    def.setIndexKind(0x403);
    assertEquals(0x403, def.getIndexKind());
    assertThrows(QuorvelException.class, () -> def.setIndexKind(4));
    def.setAllowUserToEdit(false);
    assertFalse(def.getAllowUserToEdit());
    def.setInitialValue("0.5");
    def.setUseInitialValue(true);
    assertEquals("0.5", def.getInitialValue());
    assertTrue(def.getUseInitialValue());
    FieldDefinitions all = (FieldDefinitions) def.getParent();
    FieldDefinition same = all.getFieldDefinition1("Score");
    assertTrue(same.isEqual(def));
    assertEquals(same.hashCode(), def.hashCode());
    int before = all.countFieldDefinitions();
    GUID uid = new GUID(0x7E570001L, 0x1, 0x2, new byte[] {1, 2, 3, 4, 5, 6, 7, 8});
    all.addFieldDefinition(uid, 2, "Added by Java");
    assertEquals(before + 1, all.countFieldDefinitions());
    assertThrows(QuorvelException.class, () -> all.addFieldDefinition(uid, 2, "Twice"), "a UID is taken once");
    assertThrows(QuorvelException.class, () -> all.addFieldDefinition(
        new GUID(0x7E570002L, 0, 0, new byte[8]), 9, "No such type"));
    facts.add("field\tAdded by Java");
    facts.add("renamed\tScore");
    for (FieldDefinition d : new FieldDefinition[] {def, same}) d.finalizeNative();
    all.finalizeNative();
    rating.finalizeNative();
    records.finalizeNative();
  }

  @Test
  @Order(8)
  void theCatalogsSettingsMaintenanceAndProperties() {
    Catalog catalog = collection.getCatalog1();
    catalog.setName("Renamed by Java");
    assertEquals("Renamed by Java", catalog.getName());
    assertThrows(QuorvelException.class, () -> catalog.setName(""));
    catalog.setAllowSharing(true);
    assertTrue(catalog.getAllowSharing());
    catalog.setKeepCategoryNamesUnique(true);
    assertTrue(catalog.getKeepCategoryNamesUnique());
    catalog.setNativeThumbnailSize(160);
    assertEquals(160, catalog.getNativeThumbnailSize());
    assertThrows(QuorvelException.class, () -> catalog.setNativeThumbnailSize(0));
    assertFalse(catalog.getIsReadOnly());
    assertFalse(catalog.getIsRemoteCatalog());
    assertEquals(System.getProperty("com.orvik.quorvel.test.catalog"), catalog.getFullName());
    assertTrue(catalog.isEqual(collection.getCatalog1()));
    assertTrue(((QuorvelSession) catalog.getParent()).getLanguageID() >= 0);

    JPack props = catalog.getPropertiesPack();
    catalog.setPropertiesPack(props.getData());
    assertEquals(props, catalog.getPropertiesPack(), "set and read again");
    assertThrows(QuorvelException.class, () -> catalog.setPropertiesPack(new byte[] {1, 2, 3}));
    assertEquals(props, catalog.getPropertiesPack(), "bad bytes changed nothing");

    Records records = collection.getRecords();
    int count = records.countRecords();
    String backup = out.resolve("backup.ccf").toString();
    catalog.backup(backup);
    assertThrows(QuorvelException.class, () -> catalog.backup(backup), "a backup overwrites nothing");
    facts.add("backup\t" + backup);
    catalog.compress();
    catalog.rebuild();
    collection.findAll();
    assertEquals(count, records.countRecords(), "compress and rebuild keep every record");
    CatalogCollection copy = catalog.newEmptyCopy1(out.resolve("empty.ccf").toString());
    assertEquals(0, copy.getRecords().countRecords());
    Catalog copied = copy.getCatalog1();
    assertEquals("Renamed by Java", copied.getName());
    assertFalse(copied.isEqual(catalog));
    facts.add("copy\t" + out.resolve("empty.ccf"));
    copied.finalizeNative();
    copy.close();
    copy.finalizeNative();
    records.finalizeNative();
    catalog.finalizeNative();
  }

  @Test
  @Order(9)
  void layoutsStringListsAndNewUIDs() {
    Catalog catalog = collection.getCatalog1();
    Layout records = catalog.getRecordLayout1();
    Layout categories = catalog.getCategoryLayout1();
    assertTrue(records.isEqual(catalog.getRecordLayout1()));
    assertFalse(records.isEqual(categories));
    assertTrue(((Catalog) records.getParent()).isEqual(catalog));
    FieldDefinitions defs = records.getFieldDefinitions1();
    int before = defs.countFieldDefinitions();

    StringEnumList moods = records.createStringEnumList("Moods");
    assertThrows(QuorvelException.class, () -> records.createStringEnumList("Moods"), "a name is taken once");
    assertEquals("Moods", moods.getName());
    int calm = moods.addString1("calm");
    int wild = moods.addString("wild", 7);
    assertEquals(2, moods.countStrings());
    assertEquals("calm", moods.getString(0, 0).getString());
    assertNull(moods.getString(2, 0), "one past the last");
    assertNotNull(moods.getString(1, 0), "the last");
    StringEnum german = moods.getStringByID(wild, 0x107);
    assertEquals("wild", german.getString(), "language 7: the low byte");
    german.setString("wild (7)");
    assertEquals("wild (7)", moods.getStringByID(wild, 7).getString());
    assertEquals("wild", moods.getStringByID(wild, 0).getString(), "language 0 keeps its text");
    assertThrows(QuorvelException.class, () -> german.setString(""));

    GUID uid = records.createNewFieldUID();
    assertThrows(QuorvelException.class, () -> defs.getFieldDefinitionByID1(uid), "a new UID");
    defs.addFieldDefinition1(uid, 7, "Mood", moods);
    assertEquals("Mood", defs.getFieldDefinitionByID1(uid).getName(0));
    assertEquals(before + 1, defs.countFieldDefinitions());
    FieldDefinition mood = defs.getFieldDefinition1("Mood");
    assertEquals(moods.getID(), mood.getStringEnumList().getID());
    assertNull(defs.getFieldDefinition1("Name").getStringEnumList(), "a text field has no list");
    Record r = collection.getRecords().getRecord(0);
    Field f = field(r, "Mood");
    f.setValue("calm");
    assertEquals(calm, f.getValue(), "the entry of that text");
    assertThrows(QuorvelException.class, () -> f.setValue(Integer.toString(calm)), "digits are a text too");
    assertThrows(QuorvelException.class, () -> f.setValue("stormy"), "no entry of that text");
    assertEquals(calm, f.getValue());
    facts.add("mood\t" + r.getRecordID() + "\t" + calm);
    moods.removeStringByID(wild, 0);
    assertEquals(1, moods.countStrings());
    assertNull(moods.getStringByID(wild, 0));
    facts.add("moods\t" + moods.getID());

    GUID a = new GUID();
    a.initNative();
    GUID b = new GUID();
    b.initNative();
    assertNotEquals(a, b);
    assertEquals(4, (a.m_data3 >> 12) & 0xF, "version 4");
    assertEquals(0x80, a.m_data4[0] & 0xC0, "the variant");
    assertTrue(a.m_data1 >= 0 && a.m_data1 <= 0xFFFFFFFFL);
    GUID noRoom = new GUID();
    noRoom.m_data4 = null;
    assertThrows(QuorvelException.class, noRoom::initNative);
    assertTrue(noRoom.m_data2 != 0 || noRoom.m_data3 != 0, "the first parts are set all the same");
    f.finalizeNative();
    r.finalizeNative();
    for (NativePeer p : new NativePeer[] {german, mood}) {
      if (p instanceof StringEnum) ((StringEnum) p).finalizeNative();
      else ((FieldDefinition) p).finalizeNative();
    }
    moods.finalizeNative();
    defs.finalizeNative();
    categories.finalizeNative();
    records.finalizeNative();
    catalog.finalizeNative();
  }

  @Test
  @Order(10)
  void sortingByAFieldAndCategoryFinds() {
    Records records = collection.getRecords();
    Field count = field(records.getRecord(0), "Count");
    GUID countUID = count.getFieldUID();
    assertNull(collection.getSortingByID(), "freely sorted");
    collection.setSortDirection(0);
    collection.setSortingByID1(countUID);
    assertEquals(countUID, collection.getSortingByID());
    int previous = Integer.MIN_VALUE;
    for (int i = 0; i < records.countRecords(); i++) {
      Object v = field(records.getRecord(i), "Count").getValue();
      int n = v == null ? Integer.MIN_VALUE : (Integer) v;
      assertTrue(n >= previous, "ascending at " + i);
      previous = n;
    }
    int size = records.countRecords();
    collection.removeRecord(size - 1);
    assertEquals(size - 1, records.countRecords());
    assertThrows(QuorvelException.class, () -> collection.removeRecord(size - 1), "one past the last");
    collection.findAllCategories();
    Categories top = collection.getCategories();
    Category alps = top.getCategory1("Places/Alps");
    assertTrue(alps.getCollectionIndex() >= 0, "all categories found");
    assertEquals(1, collection.findCategories("(\"Category Name\" == Alps)", 1));
    assertEquals(0, alps.getCollectionIndex());
    assertEquals(1, collection.findCategories("(\"Category Name\" == Alps)", 7), "another mode: a new set");
    assertArrayEquals(new int[] {alps.getCategoryID()}, collection.findCategoryIDs1("(\"Category Name\" == Alps)", 0));
    collection.findAllCategories();
    collection.removeCategoryByID(alps.getCategoryID());
    assertEquals(-1, alps.getCollectionIndex(), "no longer among those found");
    assertThrows(QuorvelException.class, () -> collection.removeCategoryByID(alps.getCategoryID()));
    collection.findAll();
    int rows = records.countRecords();
    collection.removeRecord1("Asset 500");
    assertEquals(rows - 1, records.countRecords());
    assertThrows(QuorvelException.class, () -> collection.removeRecord1("Asset 500"), "not a row any more");
    collection.moveRecord1("Asset 501", 0);
    assertEquals("Asset 501", field(records.getRecord(0), "Name").getValue());
    alps.finalizeNative();
    top.finalizeNative();
    count.finalizeNative();
    records.finalizeNative();
  }

  @Test
  @Order(11)
  void recordsAndCategoriesTravelThroughExportFiles() {
    collection.findAll();
    CatalogCollection three = collection.cloneCatalogCollection();
    three.removeAllRecords();
    Records all = collection.getRecords();
    List<String> names = new ArrayList<>();
    for (int i = 100; i < 103; i++) {
      Record r = all.getRecord(i);
      three.addRecordByID(r.getRecordID());
      names.add((String) field(r, "Name").getValue());
    }
    String records = out.resolve("three.cre").toString();
    three.getRecords().exportRecordsToPath(records, true);
    assertThrows(QuorvelException.class, () -> three.getRecords().exportRecordsToPath("", true));
    String single = out.resolve("one.cre").toString();
    all.getRecord(100).exportRecordToPath(single, false);
    Categories top = collection.getCategories();
    String categories = out.resolve("alps.cce").toString();
    top.getCategory1("Places/Alps").exportCategory(categories, false);

    CatalogCollection target = collection.getCatalog1().newEmptyCopy1(out.resolve("target.ccf").toString());
    target.importRecords(records);
    Records imported = target.getRecords();
    assertEquals(3, imported.countRecords());
    for (int i = 0; i < 3; i++) assertEquals(names.get(i), field(imported.getRecord(i), "Name").getValue());
    target.importRecords(single);
    assertEquals(4, imported.countRecords());
    assertThrows(QuorvelException.class, () -> target.importRecords(categories), "a category file is no record file");
    assertEquals(4, imported.countRecords(), "nothing added");
    target.importCategories(categories);
    assertNotNull(target.getCategories().getCategory1("Places/Alps/Glaciers"), "with everything below it");
    CatalogCollection positive = collection.newCatalogCollection("(Count >= 0)");
    int found = positive.getRecords().countRecords();
    assertTrue(found > 0 && found < 1000, "the records of the query");
    String saved = out.resolve("positive.qcl").toString();
    positive.save1(saved);
    assertThrows(QuorvelException.class, () -> positive.save1(""));
    facts.add("saved\t" + saved + "\t" + found);
    assertThrows(QuorvelException.class, () -> collection.newCatalogCollection("(Count >>> 0)"), "no query");
    positive.finalizeNative();
    target.close();
    target.finalizeNative();
    three.close();
    three.finalizeNative();
    all.finalizeNative();
    top.finalizeNative();
  }
}
