package com.orvik.quorvel;

/** The Java side of one native Pack object of the client. */
public class Pack extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected Pack(int handle) {
    super(handle);
  }

  /** An empty record pack. */
  public Pack() {
    super(0);
    initializeAsRecord();
  }

  /** A pack read from its serialised bytes. */
  public Pack(byte[] data) {
    super(0);
    initNativeFromData(data);
  }

  /** A pack read from its XML text. */
  public Pack(String xml) {
    super(0);
    initNativeFromString(xml);
  }

  public native void finalizeNative();
  public native void initNativeFromData(byte[] a0);
  public native void initNativeFromString(String a0);
  public native void initializeFromData(byte[] a0);
  public native void initializeAsRecord();
  public native void initializeAsList();
  public native int getDataSize();
  public native byte[] getData(int a0);
  public native int getType();
  public native int getSize();
  public native int countItems();
  public native void swap(boolean a0);
  public native String toString();
  public native int getItemTypeAt(int a0);
  public native int getItemType(int a0);
  public native int getItemSizeAt(int a0);
  public native int getItemSize(int a0);
  public native byte[] getItemDataAt(int a0, int a1);
  public native byte[] getItemData(int a0, int a1);
  public native Pack getPackageAt(int a0);
  public native Pack getPackage(int a0);
  public native boolean getBooleanAt(int a0);
  public native boolean getBoolean(int a0);
  public native byte getByteAt(int a0);
  public native byte getByte(int a0);
  public native short getShortAt(int a0);
  public native short getShort(int a0);
  public native int getIntAt(int a0);
  public native int getInt(int a0);
  public native long getLongAt(int a0);
  public native long getLong(int a0);
  public native GUID getGuidAt(int a0);
  public native GUID getGUID(int a0);
  public native double getDoubleAt(int a0);
  public native double getDouble(int a0);
  public native String getStringAt(int a0);
  public native String getString(int a0);
  public native int[] getIntArray(int a0);
  public native void deleteItemAt(int a0);
  public native void deleteItem(int a0);
  public native void putItemDataAt(int a0, byte[] a1, int a2);
  public native void putItemData(int a0, int a1, byte[] a2);
  public native void putPackageAt(Pack a0, int a1);
  public native void putPackage(int a0, Pack a1);
  public native void putBooleanAt(boolean a0, int a1);
  public native void putBoolean(int a0, boolean a1);
  public native void putByteAt(byte a0, int a1);
  public native void putByte(int a0, byte a1);
  public native void putShortAt(short a0, int a1);
  public native void putShort(int a0, short a1);
  public native void putIntAt(int a0, int a1);
  public native void putInt(int a0, int a1);
  public native void putLongAt(long a0, int a1);
  public native void putLong(int a0, long a1);
  public native void putGUIDAt(GUID a0, int a1);
  public native void putGUID(int a0, GUID a1);
  public native void putDoubleAt(double a0, int a1);
  public native void putDouble(int a0, double a1);
  public native void putStringAt(String a0, int a1);
  public native void putString(int a0, String a1);
  public native void putIntArray(int a0, int[] a1);
  public native int getIndKey(int a0);
  public native boolean hasItem(int a0);
}
