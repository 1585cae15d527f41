package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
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
 * A catalog of a server as a plug-in sees it: it names its server and itself by a reference
 * pack the server's catalog list takes back, passes messages to the server, and converts to
 * and from the server's store where the server is a PostgreSQL one. The server, its kind
 * ("folder" or "postgresql"), the administrator, a user and the catalog file to put on it are
 * given by the properties com.orvik.quorvel.test.*; "server.tsv" in com.orvik.quorvel.test.out
 * gets the outcomes the test program checks.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class CatalogOnServerTest {
  private static Path out;
  private static final List<String> facts = new ArrayList<>();
  private static final List<NativePeer> made = new ArrayList<>();
  private static final GUID fileEngine = CatalogUpkeepTest.engine(0x60);
  private static final GUID postgresEngine = CatalogUpkeepTest.engine(0x61);
  private static String server;
  private static String kind;
  private static String catalogFile;
  private static Server chief;
  private static ServerCatalogs list;
  private static Catalog catalog;

  private static <T extends NativePeer> T kept(T peer) {
    assertNotNull(peer);
    made.add(peer);
    return peer;
  }

  private static String property(String name) {
    return System.getProperty("com.orvik.quorvel.test." + name);
  }

  @BeforeAll
  static void putTheCatalogOnTheServer() {
    out = Path.of(property("out"));
    facts.clear();
    made.clear();
    server = property("server");
    kind = property("kind");
    catalogFile = property("catalog");
    Quorvel.QuorvelStart1("");
    chief = kept(Server.connectToServer1(server, false, property("admin"), property("adminPassword"), null));
    list = kept(chief.getServerCatalogs());
    ServerCatalog gamma = kept(list.addServerCatalog(catalogFile, null));
    CatalogCollection collection = kept(gamma.open(null));
    catalog = kept(collection.getCatalog1());
  }

  @AfterAll
  static void disconnect() throws ReflectiveOperationException, IOException {
    Files.write(out.resolve("server.tsv"), facts, StandardCharsets.UTF_8);
    for (int i = made.size() - 1; i >= 0; --i) {
      NativePeer peer = made.get(i);
      if (peer instanceof CatalogCollection) ((CatalogCollection) peer).close();
      peer.getClass().getMethod("finalizeNative").invoke(peer);
    }
    Quorvel.QuorvelStop1();
  }

  @Test
  @Order(1)
  void theCatalogNamesItsServerAndItself() {
    assertTrue(catalog.getIsRemoteCatalog());
    assertEquals(server, catalog.getCatalogServer());
    Pack reference = kept(catalog.getCatalogReference());
    ServerCatalog found = kept(list.getServerCatalog2(reference));
    assertEquals("Gamma", found.getName(), "the catalog list takes the pack back");
  }

  @Test
  @Order(2)
  void messagesGoToTheServerAndOnlyItsOwnAreTaken() {
    assertEquals(kind, catalog.sendMessage("ServerInfo", "", "kind"));
    assertEquals(server, catalog.sendMessage("ServerInfo", null, "name"));
    assertArrayEquals(chief.sendMessage1("ServerInfo", new byte[0]), catalog.sendMessage1("ServerInfo", new byte[0]));
    assertNull(catalog.sendMessage1("ServerInfo", null), "a null block sends nothing");
    // Each row: the message, the item asked for, what the refusal says.
    String[][] refused = {
      {"Shutdown", "kind", "does not take"},
      {"", "kind", "does not take"},
      {"ServerInfo", "kin", "four characters"},
      {"ServerInfo", "kinds", "four characters"},
      {"ServerInfo", "none", "has no text"},
    };
    for (String[] r : refused) {
      QuorvelException e = assertThrows(QuorvelException.class, () -> catalog.sendMessage(r[0], "", r[1]), r[0] + " " + r[1]);
      assertTrue(e.getMessage().contains(r[2]), e.getMessage());
    }
    QuorvelException e = assertThrows(QuorvelException.class, () -> catalog.sendMessage1("Shutdown", new byte[] {1, 2}));
    assertTrue(e.getMessage().contains("does not take"), e.getMessage());
  }

  @Test
  @Order(3)
  void conversionsGoBetweenTheFileAndTheServersStore() {
    String file = out.resolve("from the server.ccf").toString();
    if (!kind.equals("postgresql")) {
      // A folder server keeps catalog files: there is nothing to convert.
      QuorvelException same = assertThrows(QuorvelException.class, () -> catalog.convertTo(file, fileEngine));
      assertTrue(same.getMessage().contains("catalog file already"), same.getMessage());
      for (Runnable call :
          new Runnable[] {() -> catalog.convertTo("Delta", postgresEngine), () -> catalog.newEmptyCopy("Delta", postgresEngine)}) {
        QuorvelException e = assertThrows(QuorvelException.class, call::run);
        assertTrue(e.getMessage().contains("no PostgreSQL server"), e.getMessage());
      }
      return;
    }
    catalog.convertTo(file, fileEngine);
    facts.add("converted\t" + file);
    QuorvelException again = assertThrows(QuorvelException.class, () -> catalog.convertTo(file, fileEngine));
    assertTrue(again.getMessage().contains("does not overwrite"), again.getMessage());
    QuorvelException same = assertThrows(QuorvelException.class, () -> catalog.convertTo("Delta", postgresEngine));
    assertTrue(same.getMessage().contains("PostgreSQL server already"), same.getMessage());

    CatalogCollection empty = kept(catalog.newEmptyCopy("Gamma Empty", postgresEngine));
    assertEquals(0, kept(empty.getRecords()).countRecords());
    Catalog copy = kept(empty.getCatalog1());
    assertTrue(copy.getIsRemoteCatalog());

    // A catalog file opened in the server's session goes onto the server.
    QuorvelSession session = kept(chief.getQuorvelSession());
    CatalogCollection local = kept(session.newCatalogCollection(catalogFile));
    Catalog file1 = kept(local.getCatalog1());
    file1.convertTo("Delta", postgresEngine);
    QuorvelException taken = assertThrows(QuorvelException.class, () -> file1.convertTo("Delta", postgresEngine));
    assertTrue(taken.getMessage().contains("Delta"), taken.getMessage());
    ServerCatalogs fresh = kept(chief.getServerCatalogs());
    CatalogCollection delta = kept(kept(fresh.getServerCatalog1("Delta")).open(null));
    assertEquals(Integer.parseInt(property("records")), kept(delta.getRecords()).countRecords());

    // A user of the server may not add catalogs to it.
    Server plain = kept(Server.connectToServer1(server, false, property("user"), property("userPassword"), null));
    QuorvelSession userSession = kept(plain.getQuorvelSession());
    CatalogCollection userLocal = kept(userSession.newCatalogCollection(catalogFile));
    QuorvelException denied =
        assertThrows(QuorvelException.class, () -> kept(userLocal.getCatalog1()).convertTo("Epsilon", postgresEngine));
    assertTrue(denied.getMessage().contains("only an administrator"), denied.getMessage());
  }
}
