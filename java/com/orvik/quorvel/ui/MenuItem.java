package com.orvik.quorvel.ui;

import com.orvik.quorvel.NativePeer;

/** The Java side of one native MenuItem object of the client. */
public class MenuItem extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected MenuItem(int handle) {
    super(handle);
  }

  // The client makes a new object for each choice of a command: handlers are
  // kept by command.
  private static final java.util.Map<Integer, Runnable> actions = new java.util.concurrent.ConcurrentHashMap<>();

  /** The work run when the user chooses this item's command (null: none). */
  public void setAction(Runnable action) {
    if (action == null)
      actions.remove(getCommand());
    else
      actions.put(getCommand(), action);
  }

  public boolean hasAction() {
    return actions.containsKey(getCommand());
  }

  public void fireHandleAction() {
    Runnable a = actions.get(getCommand());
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
