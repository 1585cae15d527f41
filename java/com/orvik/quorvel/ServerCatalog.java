package com.orvik.quorvel;

/** The Java side of one native ServerCatalog object of the client. */
public class ServerCatalog extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected ServerCatalog(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native int getID();
  public native boolean getIsShared();
  public native void setIsShared(boolean a0);
  public native boolean getIsPublishedToInternet();
  public native void setIsPublishedToInternet(boolean a0);
  public native String getName();
  public native CatalogCollection open(String a0);
  public native boolean isEqual(ServerCatalog a0);
  public native int hashCode();
  public native Object getParent();
}
