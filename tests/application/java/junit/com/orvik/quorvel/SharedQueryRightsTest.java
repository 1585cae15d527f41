package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvik.quorvel.prefs.PreferencesImpl;
import com.orvik.quorvel.utils.JPack;
import org.junit.jupiter.api.Test;

/**
 * Saved queries keep the users' rights for plug-ins as for the find window: on the server
 * that com.orvik.quorvel.test.rightsServer names, "bob" (a role without the query rights)
 * may neither make nor delete a shared query set, and each refusal names the right he
 * lacks; "cleo" (a role with them) makes and deletes one.
 */
class SharedQueryRightsTest {
  private static int fourCC(String s) {
    return (s.charAt(0) << 24) | (s.charAt(1) << 16) | (s.charAt(2) << 8) | s.charAt(3);
  }

  /** A session of the user, logged into the server's catalog "Queries" through a collection. */
  private static Object[] logIn(String server, String login, String password) {
    Server connection = Server.connectToServer1(server, false, login, password, null);
    ServerCatalogs list = connection.getServerCatalogs();
    ServerCatalog catalog = list.getServerCatalog1("Queries");
    CatalogCollection collection = catalog.open(null);
    return new Object[] {connection, list, catalog, collection, connection.getQuorvelSession()};
  }

  private static void letGo(Object[] peers) throws ReflectiveOperationException {
    for (int i = peers.length - 1; i >= 0; --i) peers[i].getClass().getMethod("finalizeNative").invoke(peers[i]);
  }

  @Test
  void aUserWithoutTheRightsIsRefusedAndOneWithThemMakesAndDeletesASharedQuery() throws Exception {
    String server = System.getProperty("com.orvik.quorvel.test.rightsServer");
    assertNotNull(server, "the test names its server");
    Object[] bob = logIn(server, "bob", "Bob-Pass-1");
    Object[] cleo = logIn(server, "cleo", "Cleo-Pass-1");
    QuorvelSession bobs = (QuorvelSession) bob[4], cleos = (QuorvelSession) cleo[4];
    final int kind = fourCC("RQry");
    Pack options = new Pack();
    options.initializeAsRecord();
    options.putInt(fourCC("Cplx"), 0);
    JPack settings = new JPack(options.getData(0));

    QuorvelException made =
        assertThrows(QuorvelException.class, () -> PreferencesImpl.createNamedSet(bobs, kind, "Bob's Shared", true, settings));
    assertTrue(String.valueOf(made.getMessage()).contains("$CreateSharedRecordQuery"), made.getMessage());
    QuorvelException own =
        assertThrows(QuorvelException.class, () -> PreferencesImpl.createNamedSet(bobs, kind, "Bob's Own", false, settings));
    assertTrue(String.valueOf(own.getMessage()).contains("$ManageUserRecordQueries"), own.getMessage());

    assertEquals(settings, PreferencesImpl.createNamedSet(cleos, kind, "Cleo's Shared", true, settings));
    QuorvelException deleted =
        assertThrows(QuorvelException.class, () -> PreferencesImpl.deleteNamedSet(bobs, kind, "Cleo's Shared"));
    assertTrue(String.valueOf(deleted.getMessage()).contains("$DeleteSharedRecordQuery"), deleted.getMessage());
    QuorvelException renamed =
        assertThrows(QuorvelException.class, () -> PreferencesImpl.renameNamedSet(bobs, kind, "Cleo's Shared", "Bob's Now"));
    assertTrue(String.valueOf(renamed.getMessage()).contains("$DeleteSharedRecordQuery"), renamed.getMessage());
    PreferencesImpl.deleteNamedSet(cleos, kind, "Cleo's Shared");
    // Gone: deleting it again finds nothing.
    assertThrows(QuorvelException.class, () -> PreferencesImpl.deleteNamedSet(cleos, kind, "Cleo's Shared"));
    options.finalizeNative();
    letGo(cleo);
    letGo(bob);
  }
}
