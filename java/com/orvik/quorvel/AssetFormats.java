package com.orvik.quorvel;

/** The Java side of one native AssetFormats object of the client. */
public class AssetFormats extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected AssetFormats(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native int countAssetFormats();
  public native AssetFormat getAssetFormat(int a0);
  public native AssetFormat getAssetFormat1(String a0);
  public native void moveAssetFormat(int a0, int a1);
}
