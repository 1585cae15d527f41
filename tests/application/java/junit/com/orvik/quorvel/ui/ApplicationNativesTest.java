package com.orvik.quorvel.ui;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvik.quorvel.QuorvelException;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * The application natives from a plug-in's side: the current collection before any
 * window, a catalog file opened in a new window (the file the property
 * com.orvik.quorvel.test.catalog names), modality and the cataloging listener flag.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class ApplicationNativesTest {
  private static final Application app = Application.getInstance();

  @Test
  @Order(1)
  void withNoWindowTheCurrentCollectionIsNullWithoutAFailure() {
    assertNull(app.getCurrentRecordCollection());
    assertNull(app.getParent());
  }

  @Test
  @Order(2)
  void aFileThatIsNoCatalogFailsAndOpensNoWindow() {
    assertThrows(QuorvelException.class, () -> app.newRecordCollection("/nonexistent/none.ccf"));
    assertNull(app.getCurrentRecordCollection());
  }

  @Test
  @Order(3)
  void aCatalogFileOpensInANewWindowThatIsTheCurrentCollection() {
    String path = System.getProperty("com.orvik.quorvel.test.catalog");
    assertNotNull(path, "the test names its catalog");
    RecordCollection opened = app.newRecordCollection(path);
    assertNotNull(opened);
    assertEquals(1, opened.countCatalogs());
    RecordCollection current = app.getCurrentRecordCollection();
    assertNotNull(current, "the new window is in front");
    assertTrue(current.isEqual(opened));
    assertEquals(opened.hashCode(), current.hashCode());
    current.finalizeNative();
    assertThrows(QuorvelException.class, current::countCatalogs, "released: no native object any more");
  }

  @Test
  @Order(4)
  void modalityAndTheCatalogingListenerAreSwitchedBackAndForth() {
    app.setModal1(true);
    app.setModal1(false);
    app.useCustomCatalogingListener(true);
    app.useCustomCatalogingListener(false);
  }

  @Test
  @Order(5)
  void theListHoldsTheOpenWindowUpToItsLastPosition() {
    RecordCollections all = app.getRecordCollections();
    assertEquals(1, all.countRecordCollections(), "the window opened before");
    RecordCollection first = all.getRecordCollection(0);
    assertEquals(1, first.countCatalogs());
    assertThrows(QuorvelException.class, () -> all.getRecordCollection(1), "one past the last");
    assertThrows(QuorvelException.class, () -> all.getRecordCollection(-1));
    RecordCollections again = app.getRecordCollections();
    assertTrue(all.isEqual(again));
    assertEquals(all.hashCode(), again.hashCode());
    Application parent = (Application) all.getParent();
    assertTrue(parent.isEqual(app));
    assertEquals(app.hashCode(), parent.hashCode());
    parent.finalizeNative();
    again.finalizeNative();
    assertThrows(QuorvelException.class, again::countRecordCollections, "released");
  }
}
