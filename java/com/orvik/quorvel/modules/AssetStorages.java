package com.orvik.quorvel.modules;

import com.orvik.quorvel.NativePeer;

/** The Java side of one native AssetStorages object of the client. */
public class AssetStorages extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected AssetStorages(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native com.orvik.quorvel.QuorvelSession getQuorvelSession();
  public native int countAssetStorages();
  public native AssetStorage getAssetStorage(int a0);
  public native AssetStorage getAssetStorageByID(com.orvik.quorvel.GUID a0);
}
