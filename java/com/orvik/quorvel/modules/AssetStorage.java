package com.orvik.quorvel.modules;

import com.orvik.quorvel.NativePeer;

/** The Java side of one native AssetStorage object of the client. */
public class AssetStorage extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected AssetStorage(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native com.orvik.quorvel.QuorvelSession getQuorvelSession();
  public native boolean getActive();
  public native void setActive(boolean a0);
  public native com.orvik.quorvel.GUID getAssetStorageUID();
  public native String getName(int a0);
}
