package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvik.quorvel.utils.JPack;
import org.junit.jupiter.api.Test;

/**
 * The core natives inside the client: the application started the core module, so a
 * plug-in's session works at once, and a stop that Java did not start leaves the module
 * to the application. Catalog properties are set on the user-interface thread, which the
 * client serves while this test runs on the VM thread.
 */
class CoreInClientTest {
  @Test
  void aSessionOfTheClientsModuleReadsAndSetsTheCatalogOnTheUserInterfaceThread() {
    String path = System.getProperty("com.orvik.quorvel.test.catalog");
    assertNotNull(path, "the test names its catalog");
    Quorvel.QuorvelStop1();  // not started by Java: nothing ends
    QuorvelSession session = new QuorvelSession(0);
    assertTrue(session.initNative(), "the application's module is running");
    CatalogCollection collection = session.newCatalogCollection(path);
    Records records = collection.getRecords();
    assertEquals(2, records.countRecords());
    Fields fields = records.getRecord(0).getFields1();
    assertTrue(((String) fields.getField1("Name").getValue()).toLowerCase().startsWith("asset "));
    // The properties of a copy that no window of the client has open.
    Catalog original = collection.getCatalog1();
    java.nio.file.Path copyPath =
        java.nio.file.Path.of(System.getProperty("java.io.tmpdir"), "core-in-client-" + System.nanoTime() + ".ccf");
    CatalogCollection copy = original.newEmptyCopy1(copyPath.toString());
    Catalog catalog = copy.getCatalog1();
    assertEquals("Opened By Java", catalog.getName());
    JPack props = catalog.getPropertiesPack();
    catalog.setPropertiesPack(props.getData());
    assertEquals(props, catalog.getPropertiesPack());
    assertThrows(QuorvelException.class, () -> catalog.setPropertiesPack(new byte[] {9}));
    assertEquals(props, catalog.getPropertiesPack(), "bad bytes changed nothing");
    copy.close();
    copy.finalizeNative();
    original.finalizeNative();
    java.io.File file = copyPath.toFile();
    assertTrue(file.delete());
    catalog.finalizeNative();
    fields.finalizeNative();
    records.finalizeNative();
    collection.finalizeNative();
    session.finalizeNative();
  }
}
