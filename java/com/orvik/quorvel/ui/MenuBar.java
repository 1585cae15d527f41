package com.orvik.quorvel.ui;

import com.orvik.quorvel.NativePeer;

/** The Java side of one native MenuBar object of the client. */
public class MenuBar extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected MenuBar(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native int countMenus();
  public native Menu getMenu(int a0);
  public native Menu getMenu1(String a0);
  public native Menu getMenuByID(int a0);
  public native void addMenu(int a0, Menu a1);
  public native void removeMenu(Menu a0);
  public native void removeMenuAt(int a0);
  public native void removeMenuByID(int a0);
  public native boolean isEqual(MenuBar a0);
  public native int hashCode();
  public native Object getParent();
  public native Menu findMenu(int a0);
  public native MenuItem findMenuItem(int a0);
}
