package com.orvik.quorvel.usermanagement;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvik.quorvel.GUID;
import com.orvik.quorvel.Pack;
import com.orvik.quorvel.QuorvelException;
import com.orvik.quorvel.QuorvelSession;
import com.orvik.quorvel.Server;
import com.orvik.quorvel.utils.JPack;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.function.BooleanSupplier;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * A plug-in administers the users of the server that com.orvik.quorvel.test.server names, as
 * its administrator (...admin, ...adminPassword) and as a plain user (...user, ...userPassword).
 * ...longestLogin is the server's limit on user names in bytes (0: none). When ...listenerReady
 * is set, another client process listens on the same server: once that file is there, the
 * changes it waits for are made.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class UserAdministrationTest {
  private static String server;
  private static String admin;
  private static String adminPassword;
  private static String user;
  private static String userPassword;
  private static int longestLogin;
  private static AuthenticationManager chief;
  private static AuthenticationManager plain;

  static int fourCC(String s) {
    return (s.charAt(0) << 24) | (s.charAt(1) << 16) | (s.charAt(2) << 8) | s.charAt(3);
  }

  static boolean waitFor(BooleanSupplier condition) throws InterruptedException {
    final long deadline = System.nanoTime() + 60_000_000_000L;
    while (!condition.getAsBoolean()) {
      if (System.nanoTime() > deadline) return false;
      Thread.sleep(20);
    }
    return true;
  }

  static Pack pack(byte[] bytes) {
    assertNotNull(bytes);
    return new Pack(bytes);
  }

  @BeforeAll
  static void connect() {
    server = System.getProperty("com.orvik.quorvel.test.server");
    admin = System.getProperty("com.orvik.quorvel.test.admin");
    adminPassword = System.getProperty("com.orvik.quorvel.test.adminPassword");
    user = System.getProperty("com.orvik.quorvel.test.user");
    userPassword = System.getProperty("com.orvik.quorvel.test.userPassword");
    longestLogin = Integer.parseInt(System.getProperty("com.orvik.quorvel.test.longestLogin", "0"));
    chief = AuthenticationManager.getAuthenticationManager1(server, admin, adminPassword);
    plain = AuthenticationManager.getAuthenticationManager1(server, user, userPassword);
  }

  @AfterAll
  static void finish() {
    chief.finalizeNative();
    plain.finalizeNative();
  }

  @Test
  @Order(1)
  void aManagerIsMadeOnlyForALoginThatHolds() {
    assertTrue(chief.isAdmin());
    assertFalse(plain.isAdmin());
    assertThrows(QuorvelException.class, () -> AuthenticationManager.getAuthenticationManager1(server, admin, "wrong"));
    assertThrows(QuorvelException.class, () -> AuthenticationManager.getAuthenticationManager2(null));
    Server connection = Server.connectToServer1(server, false, admin, adminPassword, null);
    AuthenticationManager over = AuthenticationManager.getAuthenticationManager2(connection);
    assertTrue(over.isAdmin());
    assertFalse(over.isEnterpriseServer1());
    assertTrue(over.isSimpleMode());
    over.setAdvancedMode();
    assertFalse(over.isSimpleMode());
    QuorvelSession session = over.getQuorvelSession();
    assertNotNull(session);
    session.finalizeNative();
    Pack settings = pack(over.getServerSettingsData());
    assertEquals(server, settings.getString(fourCC("name")));
    assertEquals(admin, settings.getString(fourCC("user")));
    assertTrue(settings.getBoolean(fourCC("IAdm")));
    over.finalizeNative();
    assertThrows(QuorvelException.class, over::isAdmin, "a finalized manager has no peer");
    connection.finalizeNative();
  }

  /** Everything an administrator keeps on the server, as the administrator reads it. */
  static String accounts() {
    StringBuilder out = new StringBuilder();
    out.append(Arrays.toString(chief.getUserNamesAsArray())).append(Arrays.toString(chief.getRoleNamesAsArray()));
    // The pack lists cross as arrays of objects, each a byte array or null.
    for (Object[] packs : new Object[][] {chief.getUsersData(), chief.getRolesData(), chief.getFieldDefinitionsData()})
      for (Object one : packs) out.append('|').append(Arrays.toString((byte[]) one));
    for (String group : chief.getOpenCatalogClientGroupNames1())
      out.append('|').append(group).append(Arrays.toString(chief.getOpenCatalogClientGroupData(group).getData()));
    return out.toString();
  }

  interface Attempt {
    Object run();
  }

  @Test
  @Order(2)
  void aUserIsRefusedAdministrationAndChangesNothing() {
    // What the user's attempts aim at is there: refused, they are refused for the right alone.
    final String target = "Guarded";
    final GUID field = new GUID(0x5EC0DE01L, 1, 2, new byte[] {1, 2, 3, 4, 5, 6, 7, 8});
    chief.createUser1(target);
    chief.createRole1(target);
    final byte[] definition = chief.createFieldDefinition1(field, "Badge", 0);
    final JPack group = chief.createOpenCatalogClientGroup1(target);
    final byte[] role = chief.getRoleData(target);
    final String before = accounts();
    // what the server names in its refusal, the attempt
    Object[][] attempts = {
        {"add users", (Attempt) () -> plain.createUser1("intruder")},
        {"add users", (Attempt) () -> plain.duplicateUserN(target, "intruder")},
        {"change users", (Attempt) () -> {
          plain.saveUser1(user, new Pack().getData(0));
          return null;
        }},
        {"change users", (Attempt) () -> {
          plain.saveUser1(target, null);
          return null;
        }},
        {"remove users", (Attempt) () -> {
          plain.deleteUser1(target);
          return null;
        }},
        {"remove users", (Attempt) () -> {
          plain.deleteUser1(admin);
          return null;
        }},
        {"add roles", (Attempt) () -> plain.createRole1("Intruders")},
        {"add roles", (Attempt) () -> plain.duplicateRoleN(target, "Intruders")},
        {"change roles", (Attempt) () -> {
          plain.saveRole1(target, role);
          return null;
        }},
        {"rename roles", (Attempt) () -> {
          plain.renameRole1(target, "Intruders");
          return null;
        }},
        {"remove roles", (Attempt) () -> {
          plain.deleteRole1(target);
          return null;
        }},
        {"define user fields", (Attempt) () -> plain.createFieldDefinition1(
            new GUID(0x5EC0DE09L, 1, 2, new byte[] {9, 9, 9, 9, 9, 9, 9, 9}), "Intruder", 0)},
        {"define user fields", (Attempt) () -> {
          plain.saveFieldDefinition1(field, definition);
          return null;
        }},
        {"define user fields", (Attempt) () -> {
          plain.deleteFieldDefinition1(field);
          return null;
        }},
        {"add client groups", (Attempt) () -> plain.createOpenCatalogClientGroup1("Intruders")},
        {"change client groups", (Attempt) () -> {
          plain.saveOpenCatalogClientGroup1(target, group);
          return null;
        }},
        {"rename client groups", (Attempt) () -> {
          plain.renameOpenCatalogClientGroup1(target, "Intruders");
          return null;
        }},
        {"remove client groups", (Attempt) () -> {
          plain.deleteOpenCatalogClientGroup1(target);
          return null;
        }},
    };
    for (Object[] attempt : attempts) {
      QuorvelException e = assertThrows(QuorvelException.class, ((Attempt) attempt[1])::run, (String) attempt[0]);
      assertEquals("only an administrator of the server may " + attempt[0], e.getMessage());
      assertEquals(before, accounts(), attempt[0] + ": refused, it changed nothing");
    }
    // What a user may read.
    assertTrue(Arrays.asList(plain.getUserNamesAsArray()).contains(admin));
    assertNotNull(plain.getServerSettingsData());
    assertArrayEquals(role, plain.getRoleData(target));
    // The administrator may do what the user may not: the targets go again.
    chief.deleteOpenCatalogClientGroup1(target);
    chief.deleteFieldDefinition1(field);
    chief.deleteUser1(target);
    chief.deleteRole1(target);
    assertEquals(0, chief.getOpenCatalogClientGroupNames1().length);
    assertEquals(0, chief.getFieldDefinitionGUIDsAsArray().length);
  }

  @Test
  @Order(3)
  void aUserAndARoleMadeByTheAdministratorLogIn() {
    assertNotNull(chief.createRole1("Editors"));
    Pack role = pack(chief.getRoleData("Editors"));
    role.putString(fourCC("note"), "writes the captions");
    chief.saveRole1("Editors", role.getData(0));
    assertEquals("writes the captions", pack(chief.getRoleData("Editors")).getString(fourCC("note")));
    assertEquals("Editors", pack(chief.getRoleData("Editors")).getString(fourCC("name")));
    Pack made = pack(chief.createUser1("newbie"));
    assertEquals("newbie", made.getString(fourCC("name")));
    assertThrows(QuorvelException.class, () -> Server.connectToServer1(server, false, "newbie", "", null));
    made.putString(fourCC("role"), "Editors");
    made.putString(fourCC("pass"), "Newbie-Pass-1");
    chief.saveUser1("newbie", made.getData(0));
    Pack kept = pack(chief.getUserData("newbie"));
    assertEquals("Editors", kept.getString(fourCC("role")));
    assertFalse(kept.countItems() != 2, "the password is not kept in the user's pack");
    Server newbie = Server.connectToServer1(server, false, "newbie", "Newbie-Pass-1", null);
    AuthenticationManager own = AuthenticationManager.getAuthenticationManager2(newbie);
    assertFalse(own.isAdmin());
    own.finalizeNative();
    newbie.finalizeNative();
    // A role that is not there is not given.
    Pack wrong = pack(chief.getUserData("newbie"));
    wrong.putString(fourCC("role"), "Nobody's");
    assertThrows(QuorvelException.class, () -> chief.saveUser1("newbie", wrong.getData(0)));
    assertThrows(QuorvelException.class, () -> chief.createUser1("newbie"), "a taken name");
    assertThrows(QuorvelException.class, () -> chief.createRole1("Editors"), "a taken name");
  }

  @Test
  @Order(4)
  void aSaveWithoutBytesFailsAndChangesNothing() {
    final byte[] before = chief.getUserData("newbie");
    assertThrows(QuorvelException.class, () -> chief.saveUser1("newbie", null));
    assertArrayEquals(before, chief.getUserData("newbie"));
    final byte[] role = chief.getRoleData("Editors");
    assertThrows(QuorvelException.class, () -> chief.saveRole1("Editors", null));
    assertArrayEquals(role, chief.getRoleData("Editors"));
    GUID field = new GUID(0x5EC0DE02L, 3, 4, new byte[] {8, 7, 6, 5, 4, 3, 2, 1});
    final byte[] definition = chief.createFieldDefinition1(field, "Desk", 0);
    assertThrows(QuorvelException.class, () -> chief.saveFieldDefinition1(field, null));
    assertArrayEquals(definition, chief.getFieldDefinitionData(field));
    assertThrows(QuorvelException.class, () -> chief.saveUser1("newbie", new byte[] {1, 2, 3}), "bytes of no pack");
    assertArrayEquals(before, chief.getUserData("newbie"));
    chief.deleteFieldDefinition1(field);
  }

  @Test
  @Order(5)
  void longNamesRoundTripAndTheServersLimitHoldsAtItsEdge() {
    final String longRole = "R".repeat(299) + "\u00e9";
    chief.createRole1(longRole);
    assertTrue(Arrays.asList(chief.getRoleNamesAsArray()).contains(longRole));
    assertEquals(longRole, pack(chief.getRoleData(longRole)).getString(fourCC("name")));
    chief.deleteRole1(longRole);
    if (longestLogin == 0) {
      final String longUser = "u".repeat(300);
      chief.createUser1(longUser);
      assertTrue(Arrays.asList(chief.getUserNamesAsArray()).contains(longUser));
      assertEquals(longUser, pack(chief.getUserData(longUser)).getString(fourCC("name")));
      chief.deleteUser1(longUser);
    } else {
      final String longest = "v".repeat(longestLogin);
      chief.createUser1(longest);
      assertTrue(Arrays.asList(chief.getUserNamesAsArray()).contains(longest));
      chief.deleteUser1(longest);
      assertThrows(QuorvelException.class, () -> chief.createUser1(longest + "v"));
      assertFalse(Arrays.asList(chief.getUserNamesAsArray()).contains(longest.substring(1) + "v"));
    }
  }

  @Test
  @Order(6)
  void fieldDefinitionsAndTheUsersValues() {
    GUID badge = new GUID(0x5EC0DE03L, 5, 6, new byte[] {1, 1, 2, 3, 5, 8, 13, 21});
    Pack made = pack(chief.createFieldDefinition1(badge, "Badge", 2));
    assertEquals("Badge", made.getString(fourCC("name")));
    assertEquals(2, made.getInt(fourCC("type")));
    assertThrows(QuorvelException.class, () -> chief.createFieldDefinition1(badge, "Again", 2));
    assertEquals(List.of(badge), Arrays.asList(chief.getFieldDefinitionGUIDsAsArray()));
    byte[][] all = chief.getFieldDefinitionsData();
    assertEquals(1, all.length);
    made.putString(fourCC("name"), "Badge number");
    chief.saveFieldDefinition1(badge, made.getData(0));
    assertEquals("Badge number", pack(chief.getFieldDefinitionData(badge)).getString(fourCC("name")));
    // The newbie's badge is 42; values asked for each user: one row per user, the
    // field's value or an empty pack.
    Pack newbie = pack(chief.getUserData("newbie"));
    Pack value = new Pack();
    value.putGUID(fourCC("guid"), badge);
    value.putInt(fourCC("valu"), 42);
    Pack kept = new Pack();
    kept.putPackage(1, value);
    newbie.putPackage(fourCC("fval"), kept);
    chief.saveUser1("newbie", newbie.getData(0));
    GUID other = new GUID(0x5EC0DE05L, 9, 9, new byte[] {9, 9, 9, 9, 9, 9, 9, 9});
    Pack values = pack(chief.getUsersFieldValuesPack(new GUID[] {other, badge}));
    assertEquals(chief.getUserNamesAsArray().length, values.countItems());
    int found = 0;
    final List<String> names = Arrays.asList(chief.getUserNamesAsArray());
    for (int i = 0; i < values.countItems(); ++i) {
      Pack row = values.getPackageAt(i);
      assertEquals(names.get(i), row.getString(fourCC("name")), "a row of every user, by login");
      Pack asked = row.getPackage(fourCC("valu"));
      assertEquals(2, asked.countItems(), "one value a field asked for");
      assertEquals(0, asked.getPackage(1).countItems(), "no one has the other field");
      if ("newbie".equals(row.getString(fourCC("name")))) {
        assertEquals(42, asked.getPackage(2).getInt(fourCC("valu")));
        ++found;
      } else {
        assertEquals(0, asked.getPackage(2).countItems());
      }
    }
    assertEquals(1, found);
    assertThrows(QuorvelException.class, () -> chief.getUsersFieldValuesPack(new GUID[] {badge, null}));
    assertThrows(QuorvelException.class, () -> chief.getUsersFieldValuesPack(null));
    chief.deleteFieldDefinition1(badge);
    assertThrows(QuorvelException.class, () -> chief.getFieldDefinitionData(badge));
    assertThrows(QuorvelException.class, () -> chief.deleteFieldDefinition1(badge));
  }

  @Test
  @Order(7)
  void rolesAndUsersAreDuplicatedRenamedAndDeleted() {
    JPack copy = chief.duplicateRoleN("Editors", "Editors copy");
    assertEquals("Editors copy", new Pack(copy.getData()).getString(fourCC("name")));
    JPack twin = chief.duplicateUserN("newbie", "newbie2");
    assertEquals("Editors", new Pack(twin.getData()).getString(fourCC("role")));
    assertThrows(QuorvelException.class, () -> Server.connectToServer1(server, false, "newbie2", "Newbie-Pass-1", null),
        "a copy takes no password along");
    // The users of a role follow its rename; a role in use is not deleted.
    chief.renameRole1("Editors", "Writers");
    assertEquals("Writers", pack(chief.getUserData("newbie")).getString(fourCC("role")));
    assertEquals("Writers", pack(chief.getUserData("newbie2")).getString(fourCC("role")));
    assertThrows(QuorvelException.class, () -> chief.renameRole1("Writers", "Editors copy"), "a taken name");
    assertThrows(QuorvelException.class, () -> chief.deleteRole1("Writers"));
    assertEquals(chief.getRoleNamesAsArray().length, chief.getRolesData().length);
    byte[][] users = chief.getUsersData();
    assertEquals(chief.getUserNamesAsArray().length, users.length);
    final int plainAt = Arrays.asList(chief.getUserNamesAsArray()).indexOf(user);
    assertNull(users[plainAt], "a user without a pack of its own crosses as null");
    assertNull(chief.getUserData(user));
    chief.deleteUser1("newbie2");
    assertFalse(Arrays.asList(chief.getUserNamesAsArray()).contains("newbie2"));
    assertThrows(QuorvelException.class, () -> chief.getUserData("newbie2"));
    assertThrows(QuorvelException.class, () -> chief.deleteUser1(admin), "not one's own login");
    chief.deleteRole1("Editors copy");
  }

  @Test
  @Order(8)
  void clientGroupsForCatalogOpening() {
    JPack group = chief.createOpenCatalogClientGroup1("Studio");
    Pack contents = new Pack(group.getData());
    contents.putString(fourCC("note"), "the studio's machines");
    chief.saveOpenCatalogClientGroup1("Studio", new JPack(contents.getData(0)));
    chief.renameOpenCatalogClientGroup1("Studio", "Studio A");
    assertEquals(List.of("Studio A"), Arrays.asList(chief.getOpenCatalogClientGroupNames1()));
    Pack kept = new Pack(chief.getOpenCatalogClientGroupData("Studio A").getData());
    assertEquals("the studio's machines", kept.getString(fourCC("note")));
    assertEquals("Studio A", kept.getString(fourCC("name")));
    assertThrows(QuorvelException.class, () -> chief.saveOpenCatalogClientGroup1("Studio A", null));
    assertThrows(QuorvelException.class, () -> chief.getOpenCatalogClientGroupData("Studio"));
    chief.deleteOpenCatalogClientGroup1("Studio A");
    assertEquals(0, chief.getOpenCatalogClientGroupNames1().length);
  }

  /** What a manager of this process hears. */
  static final class Heard implements AuthenticationManager.Listener {
    final List<String> events = new CopyOnWriteArrayList<>();

    @Override
    public void userAdded(String name) {
      events.add("userAdded " + name);
    }

    @Override
    public void userDeleted(String name) {
      events.add("userDeleted " + name);
    }

    @Override
    public void roleAdded(String name) {
      events.add("roleAdded " + name);
    }

    @Override
    public void roleRenamed(String from, String to) {
      events.add("roleRenamed " + from + " " + to);
    }

    @Override
    public void fieldUpdated(GUID field) {
      events.add("fieldUpdated " + field);
    }
  }

  @Test
  @Order(9)
  void theListenerHearsOnceAndNotAfterItGoes() throws InterruptedException {
    Heard heard = new Heard();
    chief.addListener(heard);
    chief.registerListener();
    chief.registerListener();  // takes the place of the first: no event twice
    chief.createRole1("Heard");
    chief.renameRole1("Heard", "Heard 2");
    GUID field = new GUID(0x5EC0DE04L, 7, 8, new byte[] {2, 2, 2, 2, 2, 2, 2, 2});
    byte[] definition = chief.createFieldDefinition1(field, "Floor", 2);
    chief.saveFieldDefinition1(field, definition);
    assertTrue(waitFor(() -> heard.events.size() >= 3), "heard: " + heard.events);
    assertEquals(List.of("roleAdded Heard", "roleRenamed Heard Heard 2", "fieldUpdated " + field), heard.events);
    chief.unregisterListener();
    chief.deleteFieldDefinition1(field);
    chief.deleteRole1("Heard 2");
    chief.createRole1("Unheard");
    chief.deleteRole1("Unheard");
    assertEquals(3, heard.events.size(), "heard after it went: " + heard.events);
    chief.removeListener(heard);
  }

  @Test
  @Order(10)
  void anotherClientHearsTheChanges() throws Exception {
    final String ready = System.getProperty("com.orvik.quorvel.test.listenerReady", "");
    if (ready.isEmpty()) return;  // the server has no other clients to tell
    assertTrue(waitFor(() -> Files.exists(Path.of(ready))), "the other client did not start listening");
    chief.createUser1("visitor");
    chief.createRole1("Guests");
    chief.renameRole1("Guests", "Visitors");
  }
}
