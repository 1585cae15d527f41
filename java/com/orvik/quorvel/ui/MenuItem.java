package com.orvik.quorvel.ui;

import com.orvik.quorvel.NativePeer;

/** The Java side of one native MenuItem object of the client. */
public class MenuItem extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected MenuItem(int handle) {
    super(handle);
  }

  private volatile Runnable action;

  /** The work run when the user chooses this command. */
  public void setAction(Runnable action) {
    this.action = action;
  }

  public boolean hasAction() {
    return action != null;
  }

  public void fireHandleAction() {
    Runnable a = action;
    if (a != null) a.run();
  }

  public native void initNative(String a0);
  public native void initNativeSep();
  public native void finalizeNative();
  public native Menu getMenu();
  public native Menu getSubMenu();
  public native void defaultActionHandler();
  public native String getName();
  public native void setName(String a0);
  public native int getCommand();
  public native void setEnabled(boolean a0);
  public native String getActionCommand();
  public native void setActionCommand(String a0);
  public native boolean isEnabled();
  public native void useCustomActionHandler(boolean a0);
  public native boolean isSeparator();
  public native boolean hasSubMenu();
  public native boolean isEqual(MenuItem a0);
  public native int hashCode();
  public native Object getParent();
  public native char getShortcut();
  public native int getShortcutModifier();
  public native void setShortcut(char a0, int a1);
}
