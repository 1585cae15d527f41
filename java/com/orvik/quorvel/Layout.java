package com.orvik.quorvel;

/** The Java side of one native Layout object of the client. */
public class Layout extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected Layout(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native StringEnumList createStringEnumList(String a0);
  public native void removeStringEnumList(String a0);
  public native FieldDefinitions getFieldDefinitions1();
  public native GUID createNewFieldUID();
  public native FieldList getAvailableFields();
  public native boolean isEqual(Layout a0);
  public native int hashCode();
  public native Object getParent();
}
