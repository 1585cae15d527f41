package com.orvik.quorvel;

/** The Java side of one native QuorvelSession object of the client. */
public class QuorvelSession extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected QuorvelSession(int handle) {
    super(handle);
  }

  public native boolean initNative();
  public native void finalizeNative();
  public native int getLanguageID();
  public native void setLanguageID(int a0);
  public native UserContext getUserContext();
  public native MultiCatalogCollection newMultiCatalogCollection();
  public native CatalogCollection newCatalogCollection(String a0);
  public native MultiCatalogCollection openCollectionN(String a0);
}
