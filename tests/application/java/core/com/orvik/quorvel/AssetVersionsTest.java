package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Versions and check-in information of an asset as a plug-in reads them, from the store
 * that keeps the checked-in versions (registered by the test program): a file of the
 * folder com.orvik.quorvel.test.work is catalogued into the empty catalog of
 * com.orvik.quorvel.test.catalog and checked out and in twice, each time with other
 * content and a comment of its own. The record's ID goes to "record.tsv" of the folder
 * com.orvik.quorvel.test.out.
 */
class AssetVersionsTest {
  private static final Path out = Path.of(System.getProperty("com.orvik.quorvel.test.out", "."));
  private static final Path work = Path.of(System.getProperty("com.orvik.quorvel.test.work", "."));
  private static TestCatalog opened;
  private static QuorvelSession session;
  private static CatalogCollection collection;

  @BeforeAll
  static void startTheModule() {
    opened = TestCatalog.open();
    session = opened.session;
    collection = opened.collection;
  }

  @AfterAll
  static void stopTheModule() {
    opened.close();
  }

  static String contentOf(Asset a) {
    InputDataStream in = a.openInputDataStream();
    ByteArrayOutputStream bytes = new ByteArrayOutputStream();
    byte[] buf = new byte[64];
    for (int n; (n = in.read2(buf, 0, buf.length)) > 0; ) bytes.write(buf, 0, n);
    in.finalizeNative();
    return bytes.toString(StandardCharsets.UTF_8);
  }

  static Asset asset(Path file) {
    Asset a = new Asset(0);
    a.initNativeFromString(session, CoreAssetsTest.reference(file), null);
    return a;
  }

  @Test
  void eachCheckInIsAVersionWithItsDateUserAndComment() throws IOException {
    Path file = work.resolve("versioned.txt");
    Files.writeString(file, "draft");
    Asset a = asset(file);
    assertNull(a.getVersionNumbers(), "nothing checked in yet: no versions");
    assertNull(a.getCheckinComment());
    assertEquals(0, a.useVersion(1), "a version not kept");
    collection.catalogAsset(a, "");
    collection.findAsset(a);
    Records rows = collection.getRecords();
    assertEquals(1, rows.countRecords());
    Record r = rows.getRecord(0);
    Files.writeString(out.resolve("record.tsv"), Integer.toString(r.getRecordID()));

    long before = System.currentTimeMillis() / 1000;
    String[] contents = {"the first version", "the second, longer version"};
    String[] comments = {"first check-in", "second check-in"};
    Asset own = null;
    for (int i = 0; i < 2; ++i) {
      if (own != null) own.finalizeNative();
      own = r.checkOut(null);  // the record's own asset
      Files.writeString(file, contents[i]);
      r.checkIn("", comments[i]);
    }
    assertArrayEquals(new int[] {1, 2}, own.getVersionNumbers());
    assertEquals(comments[1], own.getCheckinComment(), "the newest version's");
    assertNotNull(own.getCheckinUser());
    assertTrue(own.getCheckinDate().getTime() / 1000 >= before - 1);
    assertEquals(contents[1], contentOf(own));

    // The versions at their edges: 1 and 2 are kept, 0 and 3 are not.
    int[][] cases = {{1, 1}, {2, 2}, {0, 0}, {3, 0}, {-1, 0}, {1, 1}};
    for (int[] c : cases) assertEquals(c[1], own.useVersion(c[0]), "version " + c[0]);
    assertEquals(contents[0], contentOf(own), "the version chosen last that is kept");
    assertEquals(comments[0], own.getCheckinComment());
    assertEquals(contents[1], Files.readString(file), "choosing a version leaves the file alone");

    // Another asset of the same file starts at the newest version.
    Asset other = asset(file);
    assertArrayEquals(new int[] {1, 2}, other.getVersionNumbers());
    assertEquals(contents[1], contentOf(other));
    assertEquals(comments[1], other.getCheckinComment());
    for (Asset x : new Asset[] {a, own, other}) x.finalizeNative();
    r.finalizeNative();
    rows.finalizeNative();
  }
}
