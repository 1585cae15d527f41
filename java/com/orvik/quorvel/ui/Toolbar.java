package com.orvik.quorvel.ui;

import com.orvik.quorvel.NativePeer;

/** The Java side of one native Toolbar object of the client. */
public class Toolbar extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected Toolbar(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native int countButtons();
  public native ToolbarButton getButton(int a0);
  public native ToolbarButton getButtonByID(int a0);
  public native void addButton(int a0, ToolbarButton a1);
  public native void removeButtonAt(int a0);
  public native void addSeparator(int a0);
  public native boolean isEqual(Toolbar a0);
  public native int hashCode();
  public native Object getParent();
}
