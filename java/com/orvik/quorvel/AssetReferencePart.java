package com.orvik.quorvel;

/** The Java side of one native AssetReferencePart object of the client. */
public class AssetReferencePart extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected AssetReferencePart(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native GUID getAssetStorageUID();
  public native byte[] getBinaryData();
  public native void setBinaryData(byte[] a0);
  public native int getLevel();
  public native String getName();
  public native String getDisplayString();
}
