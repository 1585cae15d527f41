package com.orvik.quorvel;

/** The Java side of one native Field object of the client. */
public class Field extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected Field(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native GUID getFieldUID();
  public native boolean getHasValue();
  public native void clearValue();
  public native Object getValue();
  public native void setValue(Object a0);
  public native boolean isEqual(Field a0);
  public native int hashCode();
  public native Object getParent();
  public native FieldDefinition getFieldDefinition1();
}
