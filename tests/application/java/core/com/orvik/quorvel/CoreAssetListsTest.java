package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.orvik.quorvel.modules.AssetStorage;
import com.orvik.quorvel.modules.AssetStorages;
import com.orvik.quorvel.test.AssetListsGiven;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * The asset formats and storages (AssetListsGiven) read as the component registry gives them;
 * formats move and switch off in the list the client catalogs with, and the objects a plug-in
 * holds follow them.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class CoreAssetListsTest {
  static String row(AssetFormat f) {
    return String.join("|", f.getName(0), f.getExtension(), f.getFileFormat(), f.getFilterClassUID().toString(),
        Integer.toString(f.getFormatIndexInFilter()));
  }

  static String row(AssetStorage s) {
    return s.getAssetStorageUID() + "|" + s.getName(0);
  }

  static String[] formatRows() {
    AssetFormats all = AssetListsGiven.formats;
    String[] out = new String[all.countAssetFormats()];
    for (int i = 0; i < out.length; i++) {
      AssetFormat f = all.getAssetFormat(i);
      out[i] = row(f);
      f.finalizeNative();
    }
    return out;
  }

  @Test
  @Order(1)
  void theFormatsAreTheFiltersFormatsByPositionAndName() {
    AssetFormats all = AssetListsGiven.formats;
    assertArrayEquals(AssetListsGiven.formatRows, formatRows());
    int count = all.countAssetFormats();
    for (int index : new int[] {-1, count})
      assertThrows(QuorvelException.class, () -> all.getAssetFormat(index), "position " + index);
    AssetFormat last = all.getAssetFormat(count - 1);
    assertEquals(AssetListsGiven.formatRows[count - 1], row(last), "the last position");
    assertEquals(last.getName(0), last.getName(0x101), "a language is the int's low byte");
    last.finalizeNative();
    String name = AssetListsGiven.formatRows[0].split("\\|")[0];
    AssetFormat named = all.getAssetFormat1(name);
    assertEquals(AssetListsGiven.formatRows[0], row(named));
    assertEquals(true, named.getIsActive());
    assertEquals(AssetListsGiven.storages.getQuorvelSession().getUserContext().getLoginName(),
        named.getQuorvelSession().getUserContext().getLoginName());
    assertEquals(AssetListsGiven.storages.getQuorvelSession().getUserContext().getLoginName(),
        all.getQuorvelSession().getUserContext().getLoginName());
    named.finalizeNative();
    assertThrows(QuorvelException.class, () -> all.getAssetFormat1("no such format"));
  }

  @Test
  @Order(2)
  void aMovedFormatKeepsItsObject() {
    AssetFormats all = AssetListsGiven.formats;
    int count = all.countAssetFormats();
    AssetFormat first = all.getAssetFormat(0);
    String firstRow = row(first);
    all.moveAssetFormat(0, count - 1);
    String[] moved = formatRows();
    assertEquals(firstRow, moved[count - 1], "the first went last");
    assertEquals(AssetListsGiven.formatRows[1], moved[0]);
    assertEquals(firstRow, row(first), "the object follows its format");
    // {from, to}: the positions after the last are refused and change nothing.
    int[][] refused = {{0, count}, {count, 0}, {-1, 0}, {0, -1}};
    for (int[] r : refused)
      assertThrows(QuorvelException.class, () -> all.moveAssetFormat(r[0], r[1]), r[0] + " to " + r[1]);
    assertArrayEquals(moved, formatRows());
    all.moveAssetFormat(count - 1, 0);
    assertArrayEquals(AssetListsGiven.formatRows, formatRows(), "moved back");
    // Switched off, a format stays in the list; the client catalogs without it.
    first.setIsActive(false);
    assertEquals(false, first.getIsActive());
    AssetFormat again = all.getAssetFormat(0);
    assertEquals(false, again.getIsActive(), "one format, seen through two objects");
    again.finalizeNative();
    AssetListsGiven.switchedOff = firstRow;
    first.finalizeNative();
    all.finalizeNative();
  }

  @Test
  @Order(3)
  void theStoragesAreTheRegistrysByPositionAndUID() {
    AssetStorages all = AssetListsGiven.storages;
    int count = all.countAssetStorages();
    String[] read = new String[count];
    for (int i = 0; i < count; i++) {
      AssetStorage s = all.getAssetStorage(i);
      read[i] = row(s);
      AssetStorage byID = all.getAssetStorageByID(s.getAssetStorageUID());
      assertEquals(read[i], row(byID));
      assertEquals(true, byID.getActive());
      assertEquals(all.getQuorvelSession().getUserContext().getLoginName(),
          s.getQuorvelSession().getUserContext().getLoginName(), "the session of the list");
      s.setActive(false);
      assertEquals(false, byID.getActive(), "one storage, seen through two objects");
      s.setActive(true);
      s.finalizeNative();
      byID.finalizeNative();
    }
    assertArrayEquals(AssetListsGiven.storageRows, read);
    for (int index : new int[] {-1, count})
      assertThrows(QuorvelException.class, () -> all.getAssetStorage(index), "position " + index);
    GUID unknown = new GUID();
    unknown.initNative();
    assertThrows(QuorvelException.class, () -> all.getAssetStorageByID(unknown));
    all.finalizeNative();
  }
}
