package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import java.util.List;
import java.util.function.BiConsumer;
import java.util.function.BiFunction;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/** Packs from Java: every kind of value through the client and back, and bad input. */
class PackTest {
  static int key(String code) {
    return (code.charAt(0) << 24) | (code.charAt(1) << 16) | (code.charAt(2) << 8) | code.charAt(3);
  }

  static final int LONG = 0x4C6F6E67;
  static final GUID SOME_GUID = new GUID(0xCB019B90L, 0x3DB8, 0x11D2, new byte[] {1, 2, 3, 4, 5, 6, 7, 8});

  /** One value kind: how it is put by key and at a position, and read back. */
  record Kind(String name, Object value, BiConsumer<Pack, Object> putByKey, BiFunction<Pack, Integer, Object> getByKey,
      BiConsumer<Pack, Object> putAt0, BiFunction<Pack, Integer, Object> getAt) {
    @Override
    public String toString() {
      return name;
    }
  }

  static List<Kind> kinds() {
    int k = key("Valu");
    return List.of(
        new Kind("boolean", true, (p, v) -> p.putBoolean(k, (Boolean) v), (p, x) -> p.getBoolean(k),
            (p, v) -> p.putBooleanAt((Boolean) v, 0), (p, i) -> p.getBooleanAt(i)),
        new Kind("byte", (byte) -7, (p, v) -> p.putByte(k, (Byte) v), (p, x) -> p.getByte(k),
            (p, v) -> p.putByteAt((Byte) v, 0), (p, i) -> p.getByteAt(i)),
        new Kind("short", (short) -30000, (p, v) -> p.putShort(k, (Short) v), (p, x) -> p.getShort(k),
            (p, v) -> p.putShortAt((Short) v, 0), (p, i) -> p.getShortAt(i)),
        new Kind("int", Integer.MIN_VALUE, (p, v) -> p.putInt(k, (Integer) v), (p, x) -> p.getInt(k),
            (p, v) -> p.putIntAt((Integer) v, 0), (p, i) -> p.getIntAt(i)),
        new Kind("long", Long.MAX_VALUE, (p, v) -> p.putLong(k, (Long) v), (p, x) -> p.getLong(k),
            (p, v) -> p.putLongAt((Long) v, 0), (p, i) -> p.getLongAt(i)),
        new Kind("double", -1.5e300, (p, v) -> p.putDouble(k, (Double) v), (p, x) -> p.getDouble(k),
            (p, v) -> p.putDoubleAt((Double) v, 0), (p, i) -> p.getDoubleAt(i)),
        new Kind("GUID", SOME_GUID, (p, v) -> p.putGUID(k, (GUID) v), (p, x) -> p.getGUID(k),
            (p, v) -> p.putGUIDAt((GUID) v, 0), (p, i) -> p.getGuidAt(i)),
        new Kind("String", "Grüße \uD83D\uDE00", (p, v) -> p.putString(k, (String) v), (p, x) -> p.getString(k),
            (p, v) -> p.putStringAt((String) v, 0), (p, i) -> p.getStringAt(i)));
  }

  static void assertSameBytesThroughTheClient(Pack p) {
    for (int order = 0; order <= 2; ++order) {
      byte[] bytes = p.getData(order);
      assertNotNull(bytes);
      assertEquals(p.getDataSize(), bytes.length);
      Pack back = new Pack(bytes);
      assertArrayEquals(bytes, back.getData(order), "order " + order);
      back.finalizeNative();
    }
  }

  @ParameterizedTest
  @MethodSource("kinds")
  void everyKindRoundTripsByKeyAndByPosition(Kind kind) {
    Pack record = new Pack();
    kind.putByKey.accept(record, kind.value);
    assertEquals(kind.value, kind.getByKey.apply(record, 0));
    assertSameBytesThroughTheClient(record);
    assertEquals(kind.value, kind.getByKey.apply(new Pack(record.getData(1)), 0));

    Pack list = new Pack();
    list.initializeAsList();
    kind.putAt0.accept(list, kind.value);
    assertEquals(1, list.countItems());
    assertEquals(kind.value, kind.getAt.apply(list, 0));
    assertSameBytesThroughTheClient(list);
    // The text form gives the same pack back.
    assertArrayEquals(list.getData(0), new Pack(list.toString()).getData(0));
    assertArrayEquals(record.getData(0), new Pack(record.toString()).getData(0));
    record.finalizeNative();
    list.finalizeNative();
  }

  @Test
  void integerArraysAndNestedPacksRoundTrip() {
    Pack p = new Pack();
    int[] values = {0, -1, Integer.MAX_VALUE, 42};
    p.putIntArray(key("Ints"), values);
    assertEquals(LONG, p.getItemType(key("Ints")));
    assertArrayEquals(values, p.getIntArray(key("Ints")));
    Pack inner = new Pack();
    inner.putString(key("Name"), "inner");
    p.putPackage(key("Sub "), inner);
    Pack got = p.getPackage(key("Sub "));
    assertEquals("inner", got.getString(key("Name")));
    assertSameBytesThroughTheClient(p);
    assertArrayEquals(p.getData(0), new Pack(p.toString()).getData(0));
    assertEquals(key("Ints"), p.getIndKey(0));
    assertTrue(p.hasItem(key("Sub ")));
    assertFalse(p.hasItem(key("None")));
  }

  @Test
  void rawItemDataKeepsItsLengthAndItsType() {
    Pack p = new Pack();
    byte[] raw = {1, 2, 3, 4, 5};
    p.putItemData(key("Raw "), key("Byte"), raw);
    assertArrayEquals(raw, p.getItemData(key("Raw "), key("Byte")));
    assertNull(p.getItemData(key("Raw "), key("Othr")), "another type gives null without a failure");
    p.putItemData(key("Emty"), key("Byte"), new byte[0]);
    assertNull(p.getItemData(key("Emty"), key("Byte")), "an empty item gives null");
    p.putItemData(key("Null"), key("Byte"), null);
    assertFalse(p.hasItem(key("Null")), "a null array stores nothing");
    assertEquals(p.getItemSizeAt(0), p.getItemDataAt(0, key("Byte")).length);
    assertNotEquals(p.getType(), p.getSize());
  }

  @Test
  void listItemsAreReadPutAndDeletedByPosition() {
    Pack list = new Pack();
    list.initializeAsList();
    list.putIntAt(1, 0);
    list.putItemDataAt(key("Byte"), new byte[] {7, 8, 9}, 1);
    Pack inner = new Pack();
    inner.putString(key("Name"), "inner");
    list.putPackageAt(inner, 2);
    assertEquals(3, list.countItems());
    assertEquals(LONG, list.getItemTypeAt(0));
    assertEquals(key("Byte"), list.getItemTypeAt(1));
    assertArrayEquals(new byte[] {7, 8, 9}, list.getItemDataAt(1, key("Byte")));
    Pack got = list.getPackageAt(2);
    assertEquals("inner", got.getString(key("Name")));
    assertThrows(QuorvelException.class, () -> list.getItemTypeAt(3), "one past the last");
    assertThrows(QuorvelException.class, () -> list.getPackageAt(0), "an integer is no pack");
    assertThrows(QuorvelException.class, () -> list.putItemDataAt(key("Byte"), new byte[] {1}, 4), "beyond the end");
    list.deleteItemAt(0);
    assertEquals(2, list.countItems());
    assertEquals(key("Byte"), list.getItemTypeAt(0), "the others move up");
    assertThrows(QuorvelException.class, () -> list.deleteItemAt(2), "one past the last");
    assertEquals(2, list.countItems());

    Pack record = new Pack();
    record.putInt(key("Keep"), 1);
    record.putInt(key("Gone"), 2);
    record.deleteItem(key("Gone"));
    assertFalse(record.hasItem(key("Gone")));
    assertEquals(1, record.getInt(key("Keep")));
    for (Pack p : new Pack[] {list, inner, got, record}) p.finalizeNative();
  }

  @Test
  void positionsEndOnePastTheLastItem() {
    Pack list = new Pack();
    list.initializeAsList();
    list.putIntAt(1, 0);
    list.putIntAt(2, 1);  // one past the last: appended
    assertEquals(2, list.countItems());
    list.putIntAt(9, 0);  // replaced
    assertEquals(9, list.getIntAt(0));
    QuorvelException e = assertThrows(QuorvelException.class, () -> list.putIntAt(3, 3));
    assertTrue(e.getMessage().contains("position 3"), e.getMessage());
    assertThrows(QuorvelException.class, () -> list.getIntAt(2));
    assertThrows(QuorvelException.class, () -> list.getIntAt(-1));
    assertEquals(2, list.getIntAt(1));
  }

  @Test
  void byteOrdersBeyondTheThreeAreRefused() {
    Pack p = new Pack();
    p.putInt(key("Valu"), 1);
    assertNotNull(p.getData(2));
    assertThrows(QuorvelException.class, () -> p.getData(3));
    assertThrows(QuorvelException.class, () -> p.getData(-1));
    byte[] host = p.getData(0);
    p.swap(true);
    assertNotEquals(1, p.getInt(key("Valu")));
    p.swap(false);
    assertArrayEquals(host, p.getData(0), "a second swap turns back");
  }

  static List<byte[]> brokenBlocks() {
    Pack p = new Pack();
    p.putString(key("Name"), "a name");
    p.putInt(key("Valu"), 5);
    byte[] good = p.getData(1);
    byte[] badMagic = good.clone();
    badMagic[0] ^= 0x55;
    byte[] badSize = good.clone();
    badSize[19] ^= 0x01;
    byte[] badCount = good.clone();
    badCount[15] = 99;
    return List.of(new byte[0], new byte[] {1, 2, 3}, Arrays.copyOf(good, good.length - 1), badMagic, badSize, badCount);
  }

  @ParameterizedTest
  @MethodSource("brokenBlocks")
  void brokenBytesGiveAnExceptionWithTheErrorNumber(byte[] bytes) {
    QuorvelException e = assertThrows(QuorvelException.class, () -> new Pack(bytes));
    assertEquals(1003, e.getErrorNumber());
    Pack p = new Pack();
    p.putInt(key("Keep"), 7);
    assertThrows(QuorvelException.class, () -> p.initializeFromData(bytes));
    assertEquals(7, p.getInt(key("Keep")), "a refused block leaves the pack as it was");
  }

  @ParameterizedTest
  @ValueSource(strings = {"", "<pack/>", "<pack shape=\"record\" type=\"rec \"><item type=\"Long\">00</item></pack>",
      "<pack shape=\"tree\" type=\"rec \"/>", "<pack shape=\"list\" type=\"list\"><item type=\"Long\">0G</item></pack>",
      "not xml"})
  void brokenTextGivesAnException(String text) {
    assertThrows(QuorvelException.class, () -> new Pack(text));
  }

  @Test
  void nullArraysAndReleasedPeers() {
    Pack p = new Pack();
    p.putInt(key("Keep"), 3);
    p.initializeFromData(null);
    assertEquals(3, p.getInt(key("Keep")), "a null array changes nothing");
    Pack empty = new Pack((byte[]) null);
    assertEquals(0, empty.countItems());
    p.finalizeNative();
    assertThrows(QuorvelException.class, () -> p.getInt(key("Keep")));
    assertThrows(QuorvelException.class, p::finalizeNative, "a second release finds no peer");
    p.initializeAsList();
    assertEquals(0, p.countItems(), "a list attaches anew");
  }

  @Test
  void aStaleOrForeignHandleIsRefused() {
    Pack gone = new Pack();
    int handle = gone.handle;
    gone.finalizeNative();
    Pack forged = new Pack();
    forged.finalizeNative();
    forged.handle = handle;
    assertThrows(QuorvelException.class, forged::countItems, "the entry of the handle went");
    forged.handle = com.orvik.quorvel.ui.Application.getInstance().handle;
    assertThrows(QuorvelException.class, forged::countItems, "a handle of another kind of object");
    forged.handle = 0;
  }
}
