package com.orvik.quorvel;

/** The Java side of one native Server object of the client. */
public class Server extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected Server(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native ServerCatalogs getServerCatalogs();
  public native boolean getIsAdministrator();
  public native boolean getIsEnterpriseServer();
  public native String getName();
  public native boolean isEqual(Server a0);
  public native int hashCode();
  public native Object getParent();
  public native MultiCatalogCollection newMultiCatalogCollection();
  public native byte[] sendMessage1(String a0, byte[] a1);
  public static native Server connectToServer1(String a0, boolean a1, String a2, String a3, String a4);
  public native void changePassword1(String a0, String a1);
  public static native void changePassword2(String a0, String a1, String a2, String a3, String a4);
}
