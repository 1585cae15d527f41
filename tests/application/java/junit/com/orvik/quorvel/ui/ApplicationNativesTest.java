package com.orvik.quorvel.ui;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvik.quorvel.CatalogCollection;
import com.orvik.quorvel.GUID;
import com.orvik.quorvel.MultiCatalogCollection;
import com.orvik.quorvel.QuorvelException;
import com.orvik.quorvel.QuorvelSession;
import com.orvik.quorvel.Records;
import com.orvik.quorvel.utils.PlatformUtils;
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

  /** A GUID from "data1,data2,data3,data4 in hex" (the test program's form). */
  private static GUID guidOf(String text) {
    String[] part = text.split(",");
    byte[] tail = new byte[8];
    for (int i = 0; i < 8; ++i) tail[i] = (byte) Integer.parseInt(part[3].substring(2 * i, 2 * i + 2), 16);
    return new GUID(Long.parseLong(part[0], 16), Integer.parseInt(part[1], 16), Integer.parseInt(part[2], 16), tail);
  }

  private static int countFound(CatalogCollection catalog, String query) {
    CatalogCollection found = catalog.newCatalogCollection(query);
    Records records = found.getRecords();
    int count = records.countRecords();
    records.finalizeNative();
    found.finalizeNative();
    return count;
  }

  @Test
  @Order(6)
  void aQuickSearchOverTheWindowsCollectionFindsTheRecordsOfBothWords() {
    RecordCollection window = app.getCurrentRecordCollection();
    MultiCatalogCollection multi = window.getMultiCatalogCollection();
    CatalogCollection catalog = window.getCatalogCollection(0);
    QuorvelSession session = catalog.getQuorvelSession();
    GUID name = guidOf(System.getProperty("com.orvik.quorvel.test.nameField"));
    // The session's own search fields hold the name; the catalog has records "Asset 0" and "Asset 1".
    String bySession = PlatformUtils.convertQuickSearchToComplexQuery1("asset 1", session, multi);
    String byFields = PlatformUtils.convertQuickSearchToComplexQuery2("asset 1", new GUID[] {name}, multi);
    assertEquals(1, countFound(catalog, bySession), bySession);
    assertEquals(1, countFound(catalog, byFields), byFields);
    assertEquals(2, countFound(catalog, PlatformUtils.convertQuickSearchToComplexQuery2("Asset", new GUID[] {name}, multi)));
    assertEquals(0, countFound(catalog, PlatformUtils.convertQuickSearchToComplexQuery2("Asset 7", new GUID[] {name}, multi)));
    assertThrows(QuorvelException.class, () -> PlatformUtils.convertQuickSearchToComplexQuery2("asset", new GUID[0], multi),
        "no field to search in");
    assertThrows(QuorvelException.class, () -> PlatformUtils.convertQuickSearchToComplexQuery2("asset", new GUID[] {name}, null));
    assertThrows(QuorvelException.class, () -> PlatformUtils.convertQuickSearchToComplexQuery1("asset", null, multi));
    session.finalizeNative();
    catalog.finalizeNative();
    window.finalizeNative();
  }
}
