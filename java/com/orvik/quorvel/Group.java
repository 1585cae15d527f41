package com.orvik.quorvel;

/** The Java side of one native Group object of the client. */
public class Group extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected Group(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native int getID();
  public native String getName();
  public native void setName(String a0);
}
