package com.orvik.quorvel;

/** The Java side of one native Groups object of the client. */
public class Groups extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected Groups(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native int countGroups();
  public native Group getGroup(int a0);
  public native Group getGroup1(String a0);
  public native Group getGroupByID(int a0);
  public native void removeGroupByID(int a0);
  public native void removeGroup(int a0);
  public native void removeGroup1(String a0);
  public native Group addGroup(String a0);
}
