package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

/**
 * The core module started from Java and the catalog that the system property
 * com.orvik.quorvel.test.catalog names opened in a session of its own, as the suites
 * begin; close gives both back and stops the module.
 */
final class TestCatalog {
  final QuorvelSession session;
  final CatalogCollection collection;

  private TestCatalog(QuorvelSession session, CatalogCollection collection) {
    this.session = session;
    this.collection = collection;
  }

  static TestCatalog open() {
    Quorvel.QuorvelStart1("");
    QuorvelSession session = new QuorvelSession(0);
    assertTrue(session.initNative());
    CatalogCollection collection = session.newCatalogCollection(System.getProperty("com.orvik.quorvel.test.catalog"));
    assertNotNull(collection);
    return new TestCatalog(session, collection);
  }

  void close() {
    collection.close();
    collection.finalizeNative();
    session.finalizeNative();
    Quorvel.QuorvelStop1();
  }
}
