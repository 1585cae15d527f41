package com.orvik.quorvel;

/** The Java side of one native ServerCatalogs object of the client. */
public class ServerCatalogs extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected ServerCatalogs(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native int countServerCatalogs();
  public native ServerCatalog addServerCatalog(String a0, GUID a1);
  public native ServerCatalog getServerCatalog(int a0);
  public native ServerCatalog getServerCatalog1(String a0);
  public native ServerCatalog getServerCatalog2(Pack a0);
  public native ServerCatalog getServerCatalogByID(int a0);
  public native ServerCatalog newServerCatalog(String a0, String a1, GUID a2);
  public native void removeServerCatalog(int a0);
  public native void removeServerCatalog1(String a0);
  public native void removeServerCatalogByID(int a0);
  public native ServerCatalog restoreServerCatalog(String a0, String a1, GUID a2);
  public native boolean isEqual(ServerCatalogs a0);
  public native int hashCode();
  public native Object getParent();
}
