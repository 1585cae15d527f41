package com.orvik.quorvel.ui;

import com.orvik.quorvel.NativePeer;

/** The Java side of one native Menu object of the client. */
public class Menu extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected Menu(int handle) {
    super(handle);
  }

  public native void initNative(String a0);
  public native void finalizeNative();
  public native int countMenuItems();
  public native MenuItem getMenuItem(int a0);
  public native MenuItem getMenuItem1(String a0);
  public native MenuItem getMenuItemByID(int a0);
  public native String getName();
  public native void setName(String a0);
  public native int getID();
  public native void addMenuItem(int a0, MenuItem a1);
  public native void removeMenuItem(MenuItem a0);
  public native void removeMenuItemAt(int a0);
  public native void removeMenuItemByID(int a0);
  public native void setEnabled(boolean a0);
  public native boolean isEnabled();
  public native void addSeparator(int a0);
  public native void addSubMenu(int a0, Menu a1);
  public native boolean isEqual(Menu a0);
  public native int hashCode();
  public native Object getParent();
  public native MenuItem findMenuItem(int a0);
}
