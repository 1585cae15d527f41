package com.orvik.quorvel;

/** The Java side of one native StringEnumList object of the client. */
public class StringEnumList extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected StringEnumList(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native int addString(String a0, int a1);
  public native int addString1(String a0);
  public native int countStrings();
  public native int getID();
  public native StringEnum getString(int a0, int a1);
  public native StringEnum getStringByID(int a0, int a1);
  public native String getName();
  public native void removeString(int a0, int a1);
  public native void removeStringByID(int a0, int a1);
}
