package com.orvik.quorvel.prefs;

import com.orvik.quorvel.NativePeer;

/** The Java side of one native NotifyPrefs object of the client. */
public class NotifyPrefs extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected NotifyPrefs(int handle) {
    super(handle);
  }

  public native void addPreferencesChangeListener1(String a0);
  public native void removePreferencesChangeListener1(String a0);
}
