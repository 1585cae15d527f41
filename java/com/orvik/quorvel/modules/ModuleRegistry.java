package com.orvik.quorvel.modules;

/** Native operations of the client (ModuleRegistry). */
public class ModuleRegistry {
  public static native NativeModules getNativeModules(com.orvik.quorvel.QuorvelSession a0);
  public static native com.orvik.quorvel.FieldList getAvailableRecordFields(com.orvik.quorvel.QuorvelSession a0);
  public static native com.orvik.quorvel.FieldList getAvailableCategoryFields(com.orvik.quorvel.QuorvelSession a0);
  public static native void updateAssetFormatsList(com.orvik.quorvel.QuorvelSession a0, com.orvik.quorvel.Pack a1, boolean a2, com.orvik.quorvel.Pack a3);
  public static native void getAvailableAssetFormats(com.orvik.quorvel.QuorvelSession a0, com.orvik.quorvel.Pack a1, com.orvik.quorvel.Pack a2);
}
