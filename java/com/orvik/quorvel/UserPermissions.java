package com.orvik.quorvel;

/** The Java side of one native UserPermissions object of the client. */
public class UserPermissions extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected UserPermissions(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native int countUserPermissions();
  public native UserPermission getUserPermission(int a0);
  public native UserPermission getUserPermission1(String a0);
  public native void removeUserPermission(int a0);
  public native void removeUserPermission1(String a0);
  public native UserPermission addUserPermission(String a0);
}
