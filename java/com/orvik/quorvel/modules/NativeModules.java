package com.orvik.quorvel.modules;

import com.orvik.quorvel.NativePeer;

/** The Java side of one native NativeModules object of the client. */
public class NativeModules extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected NativeModules(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native com.orvik.quorvel.QuorvelSession getQuorvelSession();
  public native int countNativeModules();
  public native NativeModule getNativeModule(int a0);
  public native NativeModule getNativeModuleByID(com.orvik.quorvel.GUID a0);
}
