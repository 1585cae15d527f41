package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.orvik.quorvel.test.PermissionsGiven;
import java.util.function.Consumer;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * The permission sets of a catalog with users (PermissionsGiven): what both sessions read
 * equals SQLite's rows, a user who does not administer the catalog changes nothing, and the
 * administrator's changes reach the rows the test program reads afterwards.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class CorePermissionsTest {
  static String bit(boolean b) {
    return b ? "1" : "0";
  }

  /** name|delete records|modify categories|modify records|transfer assets|open|group|template|record filter|category filter */
  static String row(UserPermission p) {
    return String.join("|", p.getName(), bit(p.getCanDeleteRecords()), bit(p.getCanModifyCategories()),
        bit(p.getCanModifyRecords()), bit(p.getCanTransferAssets()), bit(p.getCanOpenCatalog()),
        Integer.toString(p.getGroupID()), p.getHTMLTemplate(), p.getRecordFilter(), p.getCategoryFilter());
  }

  static String[] rows(Catalog catalog) {
    UserPermissions all = catalog.getUserPermissions();
    String[] out = new String[all.countUserPermissions()];
    for (int i = 0; i < out.length; i++) {
      UserPermission p = all.getUserPermission(i);
      out[i] = row(p);
      p.finalizeNative();
    }
    all.finalizeNative();
    return out;
  }

  @Test
  @Order(1)
  void bothSessionsReadTheRows() {
    assertArrayEquals(PermissionsGiven.rows, rows(PermissionsGiven.user));
    assertArrayEquals(PermissionsGiven.rows, rows(PermissionsGiven.administrator));
    UserPermissions all = PermissionsGiven.user.getUserPermissions();
    int count = all.countUserPermissions();
    UserPermission last = all.getUserPermission(count - 1);
    assertEquals(PermissionsGiven.rows[count - 1], row(last), "the last position");
    for (QuorvelSession lent : new QuorvelSession[] {all.getQuorvelSession(), last.getQuorvelSession()}) {
      assertEquals("bob", lent.getUserContext().getLoginName(), "the session of the catalog they came from");
      lent.finalizeNative();
    }
    last.finalizeNative();
    for (int index : new int[] {-1, count})
      assertThrows(QuorvelException.class, () -> all.getUserPermission(index), "position " + index);
    String name = PermissionsGiven.rows[0].split("\\|")[0];
    UserPermission named = all.getUserPermission1(name);
    assertEquals(PermissionsGiven.rows[0], row(named));
    named.finalizeNative();
    assertThrows(QuorvelException.class, () -> all.getUserPermission1("no such set"));
    all.finalizeNative();
  }

  @Test
  @Order(1)
  void eachSessionKnowsItsUserAndWhatTheUserMay() {
    // session, login, may delete records in the catalog
    Object[][] cases = {{PermissionsGiven.user, "bob", false}, {PermissionsGiven.administrator, "ada", true}};
    for (Object[] c : cases) {
      Catalog catalog = (Catalog) c[0];
      QuorvelSession session = catalog.getQuorvelSession();
      UserContext context = session.getUserContext();
      assertEquals(c[1], context.getLoginName());
      assertEquals(c[2], context.hasPermission("$DeleteRecords", catalog), c[1] + " deletes records");
      assertEquals(c[2], context.hasPermission("$DeleteRecords", null), c[1] + " deletes records somewhere");
      assertEquals(true, context.hasPermission("$OpenCatalog", catalog), c[1] + " opens the catalog");
      assertEquals(false, context.isGuestN());
      QuorvelSession same = context.getQuorvelSession();
      assertEquals(c[1], same.getUserContext().getLoginName());
      context.finalizeNative();
      same.finalizeNative();
      session.finalizeNative();
    }
  }

  @Test
  @Order(1)
  void aLocalCatalogsEngineHasNoPreferencesDialog() {
    Catalog catalog = PermissionsGiven.user;
    assertEquals(false, com.orvik.quorvel.modules.DBEngineModule.hasPreferencesDialog(catalog));
    QuorvelException e = assertThrows(QuorvelException.class,
        () -> com.orvik.quorvel.modules.DBEngineModule.showPreferencesDialog(catalog));
    assertEquals("the catalog's database engine has no preferences dialog: not supported", e.getMessage());
    assertThrows(QuorvelException.class, () -> com.orvik.quorvel.modules.DBEngineModule.hasPreferencesDialog(null));
  }

  @Test
  @Order(2)
  void aUserWhoDoesNotAdministerChangesNothing() {
    UserPermissions all = PermissionsGiven.user.getUserPermissions();
    UserPermission p = all.getUserPermission(0);
    java.util.List<Consumer<UserPermission>> changes = java.util.List.of(
        q -> q.setName("Renamed"), q -> q.setCanDeleteRecords(false), q -> q.setCanModifyCategories(true),
        q -> q.setCanModifyRecords(false), q -> q.setCanTransferAssets(true), q -> q.setCanOpenCatalog(false),
        q -> q.setGroupID(0), q -> q.setHTMLTemplate("x.html"), q -> q.setRecordFilter("x"),
        q -> q.setCategoryFilter("x"));
    for (int i = 0; i < changes.size(); i++) {
      Consumer<UserPermission> change = changes.get(i);
      QuorvelException e = assertThrows(QuorvelException.class, () -> change.accept(p), "change " + i);
      assertEquals("only an administrator of the catalog changes its permissions", e.getMessage());
    }
    assertThrows(QuorvelException.class, () -> all.addUserPermission("More"));
    assertThrows(QuorvelException.class, () -> all.removeUserPermission(0));
    assertThrows(QuorvelException.class, () -> all.removeUserPermission1(p.getName()));
    p.finalizeNative();
    all.finalizeNative();
    assertArrayEquals(PermissionsGiven.rows, rows(PermissionsGiven.user), "nothing changed");
  }

  @Test
  @Order(3)
  void theAdministratorChangesTheSets() {
    UserPermissions all = PermissionsGiven.administrator.getUserPermissions();
    int count = all.countUserPermissions();
    UserPermission p = all.getUserPermission(count - 1);
    p.setName("Readers");
    p.setCanDeleteRecords(true);
    p.setCanOpenCatalog(false);
    p.setGroupID(PermissionsGiven.group);
    assertThrows(QuorvelException.class, () -> p.setGroupID(PermissionsGiven.group + 1000), "no such group");
    p.setHTMLTemplate("readers.html");
    p.setRecordFilter("Rating > 2");
    p.setCategoryFilter("");
    assertEquals("Readers|1|0|0|0|0|" + PermissionsGiven.group + "|readers.html|Rating > 2|", row(p));
    UserPermission added = all.addUserPermission("Guests");
    assertEquals("Guests|0|0|0|0|0|0|||", row(added));
    added.finalizeNative();
    assertThrows(QuorvelException.class, () -> all.addUserPermission("Guests"), "a name taken");
    assertThrows(QuorvelException.class, () -> all.addUserPermission(""), "no name");
    assertEquals(count + 1, all.countUserPermissions());
    all.removeUserPermission1("Guests");
    all.addUserPermission("Temporary").finalizeNative();
    all.removeUserPermission(count);
    assertThrows(QuorvelException.class, () -> all.removeUserPermission(count), "past the last");
    assertEquals(count, all.countUserPermissions());
    p.finalizeNative();
    all.finalizeNative();
    PermissionsGiven.after = rows(PermissionsGiven.administrator);
  }
}
