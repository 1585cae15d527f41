package com.orvik.quorvel.modules;

/** Native operations of the client (DBEngineModule). */
public class DBEngineModule {
  public static native boolean hasPreferencesDialog(com.orvik.quorvel.Catalog a0);
  public static native void showPreferencesDialog(com.orvik.quorvel.Catalog a0);
}
