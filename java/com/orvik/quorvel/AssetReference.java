package com.orvik.quorvel;

/** The Java side of one native AssetReference object of the client. */
public class AssetReference extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected AssetReference(int handle) {
    super(handle);
  }

  public native void initNativeFromString(QuorvelSession a0, String a1, String a2);
  public native void initNativeFromAsset(QuorvelSession a0, Asset a1, String a2);
  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native int countParts();
  public native AssetReferencePart getPart(int a0);
  public native AssetReferencePart getPartByName(String a0);
  public native AssetReferencePart getPartByAssetStorageUID(GUID a0);
  public native String getAsXML();
  public native Asset getAsset(boolean a0, Catalog a1);
  public native byte[] getData();
  public native boolean isEqual(AssetReference a0);
  public native int hashCode();
  public native Object getParent();
}
