package com.orvik.quorvel;

/** The Java side of one native Fields object of the client. */
public class Fields extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected Fields(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native int countFields();
  public native Field getField(int a0);
  public native Field getField1(String a0);
  public native Field getFieldByID(int a0);
  public native Field getFieldByID1(GUID a0);
  public native boolean isEqual(Fields a0);
  public native int hashCode();
  public native Object getParent();
}
