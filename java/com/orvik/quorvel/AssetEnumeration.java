package com.orvik.quorvel;

/** The Java side of one native AssetEnumeration object of the client. */
public class AssetEnumeration extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected AssetEnumeration(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native boolean hasMoreAssets();
  public native Asset nextAsset1();
  public native void close();
}
