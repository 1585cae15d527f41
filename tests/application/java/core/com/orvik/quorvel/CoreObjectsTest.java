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
 * The objects of a catalog as a plug-in keeps and compares them, and what it removes from
 * the catalog: on the catalog of com.orvik.quorvel.test.catalog (the one of the core natives
 * suite: 1 000 records "Asset n", the categories Places/Alps, Places/Coast and People). The
 * short ID of the field "Count" is com.orvik.quorvel.test.countField. What Java changed goes
 * to "facts.tsv" of com.orvik.quorvel.test.out (key, value), which the test program checks
 * in the catalog file.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class CoreObjectsTest {
  private static final Path out = Path.of(System.getProperty("com.orvik.quorvel.test.out", "."));
  private static final int countField = Integer.getInteger("com.orvik.quorvel.test.countField", 0);
  private static final List<String> facts = new ArrayList<>();
  private static TestCatalog opened;
  private static QuorvelSession session;
  private static CatalogCollection collection;
  /** The language the session is set to: every object lends that session. */
  private static final int language = 7;

  @BeforeAll
  static void openTheCatalog() {
    opened = TestCatalog.open();
    session = opened.session;
    collection = opened.collection;
    session.setLanguageID(language);
  }

  @AfterAll
  static void closeTheCatalog() throws IOException {
    Files.write(out.resolve("facts.tsv"), facts, StandardCharsets.UTF_8);
    opened.close();
  }

  static void lendsTheSession(QuorvelSession lent, String what) {
    assertNotNull(lent, what);
    assertEquals(language, lent.getLanguageID(), what + ": the session it was made in");
    lent.finalizeNative();
  }

  static Record named(Records records, String name) {
    Record r = records.getRecord1(name);
    assertNotNull(r, name);
    return r;
  }

  static int indexOf(Categories list, String name) {
    for (int i = 0; i < list.countCategories(); i++) {
      Category c = list.getCategory(i);
      String n = c.getName();
      c.finalizeNative();
      if (n.equals(name)) return i;
    }
    return -1;
  }

  static int indexOf(FieldDefinitions defs, String name) {
    for (int i = 0; i < defs.countFieldDefinitions(); i++) {
      FieldDefinition d = defs.getFieldDefinition(i);
      String n = d.getName(0);
      d.finalizeNative();
      if (n.equals(name)) return i;
    }
    return -1;
  }

  @Test
  @Order(1)
  void everyObjectLendsItsSessionAndKnowsItsEquals() throws IOException {
    Catalog catalog = collection.getCatalog1();
    Catalog again = collection.getCatalog1();
    assertTrue(catalog.isEqual(again));
    assertEquals(catalog.hashCode(), again.hashCode());
    lendsTheSession(catalog.getQuorvelSession(), "catalog");
    assertEquals("", catalog.getCatalogServer(), "a local catalog file has no server");

    CatalogCollection clone = collection.cloneCatalogCollection();
    assertFalse(clone.isEqual(collection));
    assertEquals(collection.hashCode(), collection.hashCode());
    assertTrue(clone.getParent() instanceof QuorvelSession, "a local catalog's collection belongs to its session");
    lendsTheSession((QuorvelSession) clone.getParent(), "collection's parent");
    clone.close();
    clone.finalizeNative();

    Records records = collection.getRecords();
    Records same = collection.getRecords();
    assertTrue(records.isEqual(same));
    assertEquals(records.hashCode(), same.hashCode());
    lendsTheSession(records.getQuorvelSession(), "records");
    Record first = records.getRecord(0);
    lendsTheSession(first.getQuorvelSession(), "record");
    assertFalse(first.getIsReadOnly());

    Fields fields = first.getFields1();
    Fields fieldsAgain = first.getFields1();
    assertTrue(fields.isEqual(fieldsAgain));
    assertEquals(fields.hashCode(), fieldsAgain.hashCode());
    assertTrue(((Record) fields.getParent()).isEqual(first), "the fields of their record");
    lendsTheSession(fields.getQuorvelSession(), "fields");
    Field count = fields.getField1("Count");
    Field byShortID = fields.getFieldByID(countField);
    Field byUID = fields.getFieldByID1(count.getFieldUID());
    assertTrue(count.isEqual(byShortID));
    assertTrue(count.isEqual(byUID));
    assertEquals(count.hashCode(), byUID.hashCode());
    assertFalse(count.isEqual(fields.getField1("Rating")));
    assertTrue(((Fields) count.getParent()).isEqual(fields));
    lendsTheSession(count.getQuorvelSession(), "field");
    assertThrows(QuorvelException.class, () -> fields.getFieldByID(-1), "no field has that ID");

    FieldDefinition def = count.getFieldDefinition1();
    lendsTheSession(def.getQuorvelSession(), "field definition");
    FieldDefinitions defs = (FieldDefinitions) def.getParent();
    Layout layout = catalog.getRecordLayout1();
    FieldDefinitions ofLayout = layout.getFieldDefinitions1();
    assertTrue(defs.isEqual(ofLayout));
    assertEquals(defs.hashCode(), ofLayout.hashCode());
    assertTrue(((Catalog) ofLayout.getParent()).isEqual(catalog), "the field definitions of their catalog");
    lendsTheSession(defs.getQuorvelSession(), "field definitions");
    assertTrue(defs.getFieldDefinitionByID(countField).isEqual(def));
    assertThrows(QuorvelException.class, () -> defs.getFieldDefinitionByID(-1));
    Layout layoutAgain = catalog.getRecordLayout1();
    assertEquals(layout.hashCode(), layoutAgain.hashCode());
    lendsTheSession(layout.getQuorvelSession(), "layout");
    StringEnumList keywords = def.getStringEnumList();
    assertNull(keywords, "a number field has no list");
    FieldDefinition keyword = defs.getFieldDefinition1("Keyword");
    StringEnumList list = keyword.getStringEnumList();
    lendsTheSession(list.getQuorvelSession(), "string list");
    StringEnum entry = list.getString(0, 0);
    lendsTheSession(entry.getQuorvelSession(), "string");

    Categories top = collection.getCategories();
    Categories topAgain = collection.getCategories();
    assertTrue(top.isEqual(topAgain));
    assertEquals(top.hashCode(), topAgain.hashCode());
    lendsTheSession(top.getQuorvelSession(), "categories");
    Category places = top.getCategory1("Places");
    Category alps = top.getCategory1("Places/Alps");
    assertTrue(top.getCategoryByID(alps.getCategoryID()).isEqual(alps));
    assertNull(top.getCategoryByID(-5), "no category of that ID");
    assertEquals(alps.hashCode(), top.getCategoryByID(alps.getCategoryID()).hashCode());
    assertTrue(((Categories) alps.getParent()).isEqual(top), "a category belongs to the set it was found in");
    assertFalse(top.isEqual(places.getSubCategories()));
    lendsTheSession(alps.getQuorvelSession(), "category");
    assertFalse(alps.getIsReadOnly());
    assertFalse(alps.isDisabled());
    Fields ofAlps = alps.getFields();
    Field alpsName = ofAlps.getField1("Category Name");
    assertEquals("Alps", alpsName.getValue(), "a category's fields hold its name");
    alpsName.setValue("Alpen");
    assertEquals("Alpen", alps.getName(), "renamed through its field");
    assertThrows(QuorvelException.class, () -> alpsName.setValue(""), "a category needs a name");
    alpsName.setValue("Alps");
    assertEquals("Alps", alps.getName());
    alpsName.finalizeNative();
    ofAlps.finalizeNative();

    for (Category c : new Category[] {places, alps}) c.finalizeNative();
    for (Categories c : new Categories[] {top, topAgain}) c.finalizeNative();
    for (StringEnum s : new StringEnum[] {entry}) s.finalizeNative();
    list.finalizeNative();
    keyword.finalizeNative();
    for (Field f : new Field[] {count, byShortID, byUID}) f.finalizeNative();
    for (Fields f : new Fields[] {fields, fieldsAgain}) f.finalizeNative();
    def.finalizeNative();
    for (FieldDefinitions d : new FieldDefinitions[] {defs, ofLayout}) d.finalizeNative();
    for (Layout l : new Layout[] {layout, layoutAgain}) l.finalizeNative();
    first.finalizeNative();
    for (Records r : new Records[] {records, same}) r.finalizeNative();
    for (Catalog c : new Catalog[] {catalog, again}) c.finalizeNative();
  }

  @Test
  @Order(2)
  void theCatalogsFlagsAndNumbersAreStored() {
    Catalog catalog = collection.getCatalog1();
    assertFalse(catalog.getKeepDeleted(), "off in a new catalog");
    catalog.setKeepDeleted(true);
    assertTrue(catalog.getKeepDeleted());
    catalog.setKeepDeleted(false);
    assertFalse(catalog.getKeepDeleted(), "and off again, so what is deleted below goes");
    assertFalse(catalog.getPublishToWWW());
    catalog.setPublishToWWW(true);
    assertTrue(catalog.getPublishToWWW());
    assertEquals(0, catalog.getWriteMetadataToAssets());
    catalog.setWriteMetadataToAssets(2);
    assertEquals(2, catalog.getWriteMetadataToAssets());
    assertEquals(0, catalog.getCentralAssetLocationUsage());
    catalog.setCentralAssetLocationUsage(-1);
    assertEquals(-1, catalog.getCentralAssetLocationUsage(), "all 32 bits kept");
    catalog.setCentralAssetLocationUsage(3);
    assertEquals(3, catalog.getCentralAssetLocationUsage());
    facts.add("flags\t0 1 2 3");

    FieldDefinitions defs = catalog.getRecordLayout1().getFieldDefinitions1();
    FieldDefinition rating = defs.getFieldDefinition1("Rating");
    Object[][] flags = {
      {"linkWhenAdding", (Runnable) () -> rating.setLinkWhenAdding(true), (java.util.function.BooleanSupplier) rating::getLinkWhenAdding},
      {"linkWhenUpdating", (Runnable) () -> rating.setLinkWhenUpdating(true), (java.util.function.BooleanSupplier) rating::getLinkWhenUpdating},
      {"linkWhenSaving", (Runnable) () -> rating.setLinkWhenSavingToAsset(true), (java.util.function.BooleanSupplier) rating::getLinkWhenSavingToAsset},
      {"readAllWhenAdding", (Runnable) () -> rating.setReadAllWhenAdding(true), (java.util.function.BooleanSupplier) rating::getReadAllWhenAdding},
    };
    for (Object[] f : flags) {
      java.util.function.BooleanSupplier get = (java.util.function.BooleanSupplier) f[2];
      assertFalse(get.getAsBoolean(), f[0] + " is off at first");
      ((Runnable) f[1]).run();
      assertTrue(get.getAsBoolean(), (String) f[0]);
    }
    rating.setLinkWhenUpdating(false);
    assertFalse(rating.getLinkWhenUpdating(), "and off again");
    assertTrue(rating.getLinkWhenAdding(), "the others stay");
    int interpretation = rating.getValueInterpretation();
    rating.setValueInterpretation(interpretation + 5);
    assertEquals(interpretation + 5, rating.getValueInterpretation());
    FieldDefinition again = defs.getFieldDefinition1("Rating");
    assertEquals(interpretation + 5, again.getValueInterpretation(), "the catalog's, not the object's");
    assertTrue(again.getLinkWhenSavingToAsset());
    facts.add("interpretation\t" + (interpretation + 5));
    again.finalizeNative();
    rating.finalizeNative();
    defs.finalizeNative();
    catalog.finalizeNative();
  }

  @Test
  @Order(3)
  void recordsLeaveTheCollectionOrTheCatalog() {
    collection.findAll();
    Records records = collection.getRecords();
    assertEquals(1000, records.countRecords());
    Record zero = named(records, "Asset 0");
    records.removeRecord(0);
    assertEquals(999, records.countRecords());
    facts.add("kept\t" + zero.getRecordID());
    Record one = records.getRecord(0);
    facts.add("deleted\t" + one.getRecordID());
    records.removeRecord1(0, true);
    assertEquals(998, records.countRecords());
    assertThrows(QuorvelException.class, () -> records.removeRecord(998), "one past the last");
    Record ten = named(records, "Asset 10");
    records.removeRecordByName("Asset 10");
    facts.add("kept\t" + ten.getRecordID());
    Record eleven = named(records, "Asset 11");
    records.removeRecordByName1("Asset 11", true);
    facts.add("deleted\t" + eleven.getRecordID());
    assertThrows(QuorvelException.class, () -> records.removeRecordByName("Asset 11"), "gone");
    assertEquals(996, records.countRecords());
    Record twelve = named(records, "Asset 12");
    facts.add("deleted\t" + twelve.getRecordID());
    twelve.deleteRecord();
    assertEquals(995, records.countRecords());
    assertNull(records.getRecord1("Asset 12"));

    collection.addRecord(zero);
    assertTrue(collection.containsRecordByID(zero.getRecordID()), "back in the collection");
    assertEquals(996, records.countRecords());
    assertThrows(QuorvelException.class, () -> collection.addRecord(null));
    collection.setSortDirection(1);
    assertEquals(1, collection.getSortDirection());
    collection.setSortDirection(0);
    assertEquals(0, collection.getSortDirection());
    for (Record r : new Record[] {zero, one, ten, eleven, twelve}) r.finalizeNative();
    records.finalizeNative();
  }

  @Test
  @Order(4)
  void categoriesAreAssignedRemovedAndExported() throws IOException {
    Categories top = collection.getCategories();
    Category alps = top.getCategory1("Places/Alps");
    Category coast = top.getCategory1("Places/Coast");
    Category people = top.getCategory1("People");
    Records records = collection.getRecords();
    Record three = named(records, "Asset 3");
    Categories of = three.getCategories();
    assertEquals(1, of.countCategories(), "Alps");
    of.addRecordCategory(people.getCategoryID());
    Category added = of.addCategory(coast);
    assertTrue(added.isEqual(coast));
    assertEquals(3, of.countCategories());
    assertThrows(QuorvelException.class, () -> of.addCategory(null));
    assertThrows(QuorvelException.class, () -> top.addRecordCategory(people.getCategoryID()), "the tree is no record's");
    of.removeCategory(indexOf(of, "Alps"));
    of.removeCategory1("Coast");
    assertEquals(1, of.countCategories());
    assertThrows(QuorvelException.class, () -> of.removeCategory(1), "one past the last");
    assertThrows(QuorvelException.class, () -> of.removeCategory1("Coast"), "not the record's any more");
    facts.add("categories of\t" + three.getRecordID() + "\tPeople");

    Category related = top.newRelatedCategoryN("See Coast", coast);
    related.setOriginalCategory(coast);
    assertTrue(related.getOriginalCategory().isEqual(coast), "the origin it was made for");
    QuorvelException other = assertThrows(QuorvelException.class, () -> related.setOriginalCategory(alps));
    assertTrue(other.getMessage().contains("keeps its origin"), other.getMessage());
    assertTrue(related.getOriginalCategory().isEqual(coast), "unchanged");
    assertThrows(QuorvelException.class, () -> related.setOriginalCategory(null));
    assertThrows(QuorvelException.class, () -> coast.setOriginalCategory(alps), "only a related category has one");

    Path exported = out.resolve("tree.cce");
    top.exportCategories(exported.toString(), false);
    assertTrue(Files.size(exported) > 0);
    assertThrows(QuorvelException.class, () -> top.exportCategories("", false));
    CatalogCollection copy = collection.getCatalog1().newEmptyCopy1(out.resolve("tree.ccf").toString());
    copy.importCategories(exported.toString());
    Categories copied = copy.getCategories();
    assertNotNull(copied.getCategory1("Places/Alps"), "the whole tree came along");
    assertNotNull(copied.getCategory1("People"));
    copied.finalizeNative();
    copy.close();
    copy.finalizeNative();

    Category doomed = top.newCategory1("Doomed");
    top.removeCategory(indexOf(top, "Doomed"));
    assertEquals(-1, indexOf(top, "Doomed"));
    top.removeCategory1("People");
    assertNull(top.getCategory1("People"));
    Categories below = top.getCategory1("Places").getSubCategories();
    below.removeCategoryByID(coast.getCategoryID());
    assertThrows(QuorvelException.class, () -> below.removeCategoryByID(coast.getCategoryID()), "gone");
    assertThrows(QuorvelException.class, () -> top.removeCategory1("People"), "gone");
    facts.add("removed\tPeople");
    facts.add("removed\tCoast");
    facts.add("removed\tDoomed");
    facts.add("removed\tSee Coast");

    collection.findAllCategories();
    Category alpsFound = top.getCategory1("Places/Alps");
    int at = alpsFound.getCollectionIndex();
    assertTrue(at >= 0);
    collection.removeCategory(at);
    assertEquals(-1, alpsFound.getCollectionIndex(), "no longer among those found");
    assertNotNull(top.getCategory1("Places/Alps"), "but still in the tree");
    for (Category c : new Category[] {alps, coast, people, added, related, doomed, alpsFound}) c.finalizeNative();
    below.finalizeNative();
    of.finalizeNative();
    three.finalizeNative();
    records.finalizeNative();
    top.finalizeNative();
  }

  @Test
  @Order(5)
  void fieldsStringListsAndValuesAreRemoved() {
    Catalog catalog = collection.getCatalog1();
    Layout layout = catalog.getRecordLayout1();
    FieldDefinitions defs = layout.getFieldDefinitions1();
    int before = defs.countFieldDefinitions();
    String[] names = {"Gone by index", "Gone by name", "Gone by UID"};
    GUID[] uids = new GUID[names.length];
    for (int i = 0; i < names.length; i++) {
      uids[i] = layout.createNewFieldUID();
      defs.addFieldDefinition(uids[i], 2, names[i]);
    }
    assertEquals(before + 3, defs.countFieldDefinitions());
    defs.removeFieldDefinition(indexOf(defs, "Gone by index"));
    defs.removeFieldDefinition1("Gone by name");
    defs.removeFieldDefinitionByID1(uids[2]);
    assertEquals(before, defs.countFieldDefinitions());
    assertThrows(QuorvelException.class, () -> defs.removeFieldDefinition1("Gone by name"), "gone");
    assertThrows(QuorvelException.class, () -> defs.removeFieldDefinition(before), "one past the last");
    assertThrows(QuorvelException.class, () -> defs.removeFieldDefinitionByID1(uids[2]), "gone");
    FieldDefinition blob = defs.getFieldDefinition1("Blob");
    assertNotNull(blob);
    blob.finalizeNative();
    int blobField = Integer.getInteger("com.orvik.quorvel.test.blobField", 0);
    defs.removeFieldDefinitionByID(blobField);
    assertThrows(QuorvelException.class, () -> defs.removeFieldDefinitionByID(blobField), "gone");
    for (String n : names) facts.add("no field\t" + n);
    facts.add("no field\tBlob");

    StringEnumList temp = layout.createStringEnumList("Temporary");
    temp.addString1("first");
    temp.addString1("second");
    temp.removeString(0, 0);
    assertEquals(1, temp.countStrings());
    assertEquals("second", temp.getString(0, 0).getString());
    assertThrows(QuorvelException.class, () -> temp.removeString(1, 0), "one past the last");
    layout.removeStringEnumList("Temporary");
    assertThrows(QuorvelException.class, () -> layout.removeStringEnumList("Temporary"), "gone");
    facts.add("no list\tTemporary");
    temp.finalizeNative();

    Records records = collection.getRecords();
    Record twenty = named(records, "Asset 20");
    Fields fields = twenty.getFields1();
    Field rating = fields.getField1("Rating");
    assertTrue(rating.getHasValue());
    rating.clearValue();
    assertFalse(rating.getHasValue());
    assertNull(rating.getValue());
    twenty.save();
    facts.add("no rating\t" + twenty.getRecordID());
    rating.finalizeNative();
    fields.finalizeNative();
    twenty.finalizeNative();
    records.finalizeNative();
    defs.finalizeNative();
    layout.finalizeNative();
    catalog.finalizeNative();
  }

  @Test
  @Order(6)
  void aFileIsWrittenAtThePositionsSetAndMovedWithItsRecords() throws IOException {
    Path folder = out.resolve("files");
    Path moved = out.resolve("moved");
    Files.createDirectories(folder);
    Files.createDirectories(moved);
    Path file = folder.resolve("positions.bin");
    Files.write(file, new byte[0]);
    Asset a = CoreAssetsTest.assetOf(session, file);
    lendsTheSession(a.getQuorvelSession(), "asset");
    assertThrows(QuorvelException.class, a::openOutputRsrcStream, "files have no resource fork here");
    OutputDataStream o = a.openOutputDataStream();
    lendsTheSession(o.getQuorvelSession(), "output stream");
    o.write2(new byte[] {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 10);
    o.setPos(2);
    o.write('X');
    o.movePos(3);
    assertEquals(6, o.getPos());
    o.write('Y');
    o.movePos(-7);
    assertEquals(0, o.getPos(), "back to the start");
    assertThrows(QuorvelException.class, () -> o.movePos(-1), "before the start");
    o.setPos(10);
    o.write('Z');
    o.close();
    assertArrayEquals(new byte[] {0, 1, 'X', 3, 4, 5, 'Y', 7, 8, 9, 'Z'}, Files.readAllBytes(file));
    o.finalizeNative();
    InputDataStream in = a.openInputDataStream();
    lendsTheSession(in.getQuorvelSession(), "input stream");
    in.finalizeNative();

    Asset parent = a.getContainer();
    AssetEnumeration list = parent.getSubAssets();
    lendsTheSession(list.getQuorvelSession(), "asset list");
    list.finalizeNative();
    AssetReference ref = new AssetReference(0);
    ref.initNativeFromAsset(session, a, "");
    lendsTheSession(ref.getQuorvelSession(), "asset reference");
    AssetReferencePart part = ref.getPart(0);
    lendsTheSession(part.getQuorvelSession(), "asset reference part");
    part.finalizeNative();
    ref.finalizeNative();

    CatalogCollection files = collection.getCatalog1().newEmptyCopy1(out.resolve("files.ccf").toString());
    files.catalogAsset(a, "");
    Records rows = files.getRecords();
    assertEquals(1, rows.countRecords());
    Record r = rows.getRecord(0);
    Asset target = CoreAssetsTest.assetOf(session, moved);
    rows.moveAssetsTo(target);
    assertFalse(Files.exists(file));
    assertArrayEquals(new byte[] {0, 1, 'X', 3, 4, 5, 'Y', 7, 8, 9, 'Z'}, Files.readAllBytes(moved.resolve("positions.bin")));
    assertThrows(QuorvelException.class, () -> rows.moveAssetsTo(null));

    Asset out1 = r.checkOut(CoreAssetsTest.assetOf(session, folder));
    Files.write(folder.resolve("positions.bin"), new byte[] {42});
    r.checkIn1(folder.resolve("positions.bin").toString(), "checked in with the default set", "");
    assertArrayEquals(new byte[] {42}, Files.readAllBytes(moved.resolve("positions.bin")), "the checked-in content");
    assertThrows(QuorvelException.class, () -> r.checkIn1(folder.resolve("positions.bin").toString(), "", ""),
        "checked in already");
    out1.finalizeNative();
    for (Asset x : new Asset[] {a, parent, target}) x.finalizeNative();
    r.finalizeNative();
    rows.finalizeNative();
    files.close();
    files.finalizeNative();
  }
}
