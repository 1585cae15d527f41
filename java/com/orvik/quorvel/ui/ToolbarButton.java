package com.orvik.quorvel.ui;

import com.orvik.quorvel.NativePeer;

/** The Java side of one native ToolbarButton object of the client. */
public class ToolbarButton extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected ToolbarButton(int handle) {
    super(handle);
  }

  // The client makes a new object for each click of a button: handlers are
  // kept by command.
  private static final java.util.Map<Integer, Runnable> actions = new java.util.concurrent.ConcurrentHashMap<>();

  /** The work run when the user chooses this command. */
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

  public native void initNative(com.orvik.quorvel.Pack a0);
  public native void finalizeNative();
  public native int getCommand();
  public native boolean isSeparator();
  public native boolean isText();
  public native com.orvik.quorvel.Pack getPixmapPack(int a0);
  public native void setPixmapPack(int a0, com.orvik.quorvel.Pack a1);
  public native void setEnabled(boolean a0);
  public native boolean isEnabled();
  public native String getActionCommand();
  public native void setActionCommand(String a0);
  public native void defaultActionHandler();
  public native void useCustomActionHandler(boolean a0);
  public native boolean isEqual(ToolbarButton a0);
  public native int hashCode();
  public native Object getParent();
  public native String getTooltip();
  public native void setTooltip(String a0);
  public native String getText();
}
