package com.orvik.quorvel;

/** The Java side of one native UserContext object of the client. */
public class UserContext extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected UserContext(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native String getLoginName();
  public native Object getFieldValue(GUID a0, int a1);
  public native GUID findFieldByName(String a0);
  public native String getFieldName(GUID a0, int a1);
  public native int getFieldType(GUID a0);
  public native boolean hasPermission(String a0, Catalog a1);
  public native int countConversions(Catalog a0);
  public native String getIndConversionName(int a0, Catalog a1);
  public native String getIndConversionModule(int a0, Catalog a1);
  public native String getIndConversionParameter(int a0, Catalog a1);
  public native boolean isGuestN();
}
