package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvik.quorvel.test.RightsGiven;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * What a plug-in changes of the categories of a catalog with users (RightsGiven), command by
 * command: a user who holds every right but the one the command needs is refused with its
 * message and the tree and the records' categories stay as they were; the user who holds that
 * right too does it, and the catalog changes. Each user's context tells the plug-in beforehand
 * which of the rights the user holds.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class CategoryRightsTest {
  interface Change {
    Object apply(CatalogCollection c);
  }

  /** Every native object the test was given, let go at its end. */
  static final List<NativePeer> made = new ArrayList<>();

  static <T> T kept(T peer) {
    if (peer instanceof NativePeer) made.add((NativePeer) peer);
    return peer;
  }

  static Categories top(CatalogCollection c) {
    return kept(c.getCategories());
  }

  static Records records(CatalogCollection c) {
    return kept(c.getRecords());
  }

  static final String ADD = "the user may not add categories";
  static final String CHANGE = "the user may not change categories";
  static final String DELETE = "the user may not delete categories";
  static final String RECORDS = "the user may not change records";

  static Category category(CatalogCollection c, String path) {
    Category found = kept(top(c).getCategory1(path));
    assertNotNull(found, path);
    return found;
  }

  static Categories below(CatalogCollection c, String path) {
    return kept(category(c, path).getSubCategories());
  }

  static Categories ofRecord(CatalogCollection c, String name) {
    Record r = kept(records(c).getRecord1(name));
    assertNotNull(r, name);
    return kept(r.getCategories());
  }

  static int position(Categories set, String name) {
    for (int i = 0; i < set.countCategories(); i++)
      if (kept(set.getCategory(i)).getName().equals(name)) return i;
    throw new AssertionError("no category " + name);
  }

  static void walk(Categories set, String prefix, List<String> paths) {
    for (int i = 0; i < set.countCategories(); i++) {
      Category one = kept(set.getCategory(i));
      String path = prefix + one.getName();
      paths.add(path);
      walk(kept(one.getSubCategories()), path + "/", paths);
    }
  }

  /** Each category's path, sorted. */
  static String[] paths(CatalogCollection c) {
    List<String> paths = new ArrayList<>();
    walk(top(c), "", paths);
    String[] out = paths.toArray(new String[0]);
    Arrays.sort(out);
    return out;
  }

  /** The tree and each record's categories. */
  static String state(CatalogCollection c) {
    StringBuilder out = new StringBuilder(String.join("\n", paths(c)));
    Records records = records(c);
    for (int i = 0; i < records.countRecords(); i++) {
      Record r = kept(records.getRecord(i));
      Categories of = kept(r.getCategories());
      String[] names = new String[of.countCategories()];
      for (int k = 0; k < names.length; k++) names[k] = kept(of.getCategory(k)).getName();
      Arrays.sort(names);
      out.append("\nrecord ").append(r.getRecordID()).append(": ").append(String.join(",", names));
    }
    return out.toString();
  }

  static CatalogCollection lacking(String right) {
    int at = Arrays.asList(RightsGiven.lacked).indexOf(right);
    assertTrue(at >= 0, right);
    return RightsGiven.lacking[at];
  }

  @Test
  @Order(1)
  void theUserContextTellsAPlugInWhatTheUserMay() {
    for (int i = 0; i <= RightsGiven.lacked.length; i++) {
      CatalogCollection c = i < RightsGiven.lacked.length ? RightsGiven.lacking[i] : RightsGiven.holder;
      Catalog catalog = kept(c.getCatalog1());
      UserContext user = kept(kept(c.getQuorvelSession()).getUserContext());
      for (String right : RightsGiven.lacked) {
        final boolean holds = i == RightsGiven.lacked.length || !right.equals(RightsGiven.lacked[i]);
        assertEquals(holds, user.hasPermission(right, catalog), user.getLoginName() + " " + right);
        assertEquals(holds, user.hasPermission(right, null), user.getLoginName() + " " + right + " anywhere");
      }
      assertEquals(false, user.hasPermission("$BackupAdmin", catalog), "a right no one was given");
      assertEquals(false, user.isGuestN());
    }
  }

  @Test
  @Order(2)
  void eachChangeNeedsItsRight() {
    CatalogCollection holder = RightsGiven.holder;
    // A category export of one the catalog does not hold (the holder makes it and takes it back).
    final String tree = Path.of(RightsGiven.folder, "imported.cce").toString();
    kept(top(holder).newCategory1("Imported")).exportCategory(tree, false);
    top(holder).removeCategory1("Imported");
    final String rows = Path.of(RightsGiven.folder, "records.cce").toString();
    records(holder).exportRecordsToPath(rows, false);
    // what, the right it needs, the refusal's message, the change (on the collection of the user who tries it)
    Object[][] cases = {
        {"a new category", "$CreateCategories", ADD, (Change) c -> top(c).newCategory1("Events")},
        {"a new category of no name", "$CreateCategories", ADD, (Change) c -> top(c).newCategory()},
        {"a new category below", "$CreateCategories", ADD, (Change) c -> below(c, "Places").newCategory1("Lakes")},
        {"a related category", "$CreateCategories", ADD,
            (Change) c -> top(c).newRelatedCategoryN("See Alps", category(c, "Places/Alps"))},
        {"a folder category", "$CreateCategories", ADD,
            (Change) c -> top(c).newWindowsDirectoryCategory("/pictures/2026", "")},
        {"a URL category", "$CreateCategories", ADD,
            (Change) c -> top(c).newURLDirectoryCategory("https://example.org/pictures/", "")},
        {"a numbered folder category", "$CreateCategories", ADD,
            (Change) c -> top(c).newMacOSDirectoryCategory("Volume Folder", 3, 77)},
        {"categories imported", "$CreateCategories", ADD, (Change) c -> {
              c.importCategories(tree);
              return null;
            }},
        {"a new category of a record", "$CreateCategories", ADD,
            (Change) c -> ofRecord(c, "Two").newCategory1("Tagged")},
        {"a new category of a record", "$ModifyRecords", RECORDS,
            (Change) c -> ofRecord(c, "Two").newCategory1("Tagged too")},
        {"a rename through the name field", "$ModifyCategories", CHANGE,
            (Change) c -> {
              kept(kept(category(c, "Spare1").getFields()).getField1("Category Name")).setValue("Renamed");
              return null;
            }},
        {"a new parent", "$ModifyCategories", CHANGE,
            (Change) c -> {
              category(c, "Spare2").setParentCategory(category(c, "Places"));
              return null;
            }},
        {"a move into another set", "$ModifyCategories", CHANGE,
            (Change) c -> below(c, "Places").addCategory(category(c, "Spare3"))},
        {"a delete by name", "$DeleteCategories", DELETE, (Change) c -> {
              top(c).removeCategory1("Renamed");
              return null;
            }},
        {"a delete by ID", "$DeleteCategories", DELETE,
            (Change) c -> {
              top(c).removeCategoryByID(category(c, "People").getCategoryID());
              return null;
            }},
        {"a delete by position", "$DeleteCategories", DELETE, (Change) c -> {
              below(c, "Places").removeCategory(position(below(c, "Places"), "Coast"));
              return null;
            }},
        {"a record given a category", "$ModifyRecords", RECORDS,
            (Change) c -> ofRecord(c, "Two").addCategory(category(c, "Places/Alps"))},
        {"a record given a category by ID", "$ModifyRecords", RECORDS,
            (Change) c -> {
              ofRecord(c, "Two").addRecordCategory(category(c, "Places/Spare2").getCategoryID());
              return null;
            }},
        {"a record's category taken away", "$ModifyRecords", RECORDS, (Change) c -> {
              ofRecord(c, "One").removeCategory1("Alps");
              return null;
            }},
        {"records imported", "$CreateRecords", "the user may not add records", (Change) c -> {
              c.importRecords(rows);
              return null;
            }},
    };
    for (Object[] row : cases) {
      final String what = row[0] + " (" + row[1] + ")";
      final Change change = (Change) row[3];
      final String before = state(holder);
      QuorvelException refused = assertThrows(QuorvelException.class, () -> kept(change.apply(lacking((String) row[1]))), what);
      assertEquals(row[2], refused.getMessage(), what);
      assertEquals(before, state(holder), what + ": refused, it changed nothing");
      kept(change.apply(holder));
      assertNotEquals(before, state(holder), what + ": with the right, it is done");
    }
    RightsGiven.paths = paths(holder);
    Records records = records(holder);
    RightsGiven.records = records.countRecords();
    int relations = 0;
    for (int i = 0; i < RightsGiven.records; i++)
      relations += kept(kept(records.getRecord(i)).getCategories()).countCategories();
    RightsGiven.relations = relations;
  }

  @AfterAll
  static void letGo() throws ReflectiveOperationException {
    for (int i = made.size() - 1; i >= 0; --i) made.get(i).getClass().getMethod("finalizeNative").invoke(made.get(i));
    made.clear();
    for (CatalogCollection c : RightsGiven.lacking) c.close();
    RightsGiven.holder.close();
  }
}
