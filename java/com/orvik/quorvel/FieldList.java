package com.orvik.quorvel;

/** The Java side of one native FieldList object of the client. */
public class FieldList extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected FieldList(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native FieldListEntry addFieldListEntry(GUID a0, GUID a1, int a2);
  public native FieldListEntry addFieldListEntry1(GUID a0, GUID a1);
  public native void addAllMatchingModuleFields();
  public native int countFieldListEntries();
  public native FieldListEntry getFieldListEntry(int a0);
  public native void moveFieldListEntry(int a0, int a1);
  public native void removeFieldListEntry(int a0);
}
