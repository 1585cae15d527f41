package com.orvik.quorvel;

/** The Java side of one native UserPermission object of the client. */
public class UserPermission extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected UserPermission(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native String getName();
  public native void setName(String a0);
  public native boolean getCanDeleteRecords();
  public native void setCanDeleteRecords(boolean a0);
  public native boolean getCanModifyCategories();
  public native void setCanModifyCategories(boolean a0);
  public native boolean getCanModifyRecords();
  public native void setCanModifyRecords(boolean a0);
  public native boolean getCanTransferAssets();
  public native void setCanTransferAssets(boolean a0);
  public native boolean getCanOpenCatalog();
  public native void setCanOpenCatalog(boolean a0);
  public native int getGroupID();
  public native void setGroupID(int a0);
  public native String getHTMLTemplate();
  public native void setHTMLTemplate(String a0);
  public native String getRecordFilter();
  public native void setRecordFilter(String a0);
  public native String getCategoryFilter();
  public native void setCategoryFilter(String a0);
}
