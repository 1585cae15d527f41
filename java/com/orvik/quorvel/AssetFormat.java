package com.orvik.quorvel;

/** The Java side of one native AssetFormat object of the client. */
public class AssetFormat extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected AssetFormat(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native String getExtension();
  public native String getFileFormat();
  public native boolean getIsActive();
  public native void setIsActive(boolean a0);
  public native String getName(int a0);
  public native GUID getFilterClassUID();
  public native int getFormatIndexInFilter();
}
