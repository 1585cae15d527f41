package com.orvik.quorvel.utils;

/** Native operations of the client (PlatformUtils). */
public class PlatformUtils {
  public static native String[] getFontFamilyNames();
  public static native String getDefaultSystemFontName();
  public static native int getDefaultSystemFontSize();
  public static native int getVerticalScreenResolution();
  public static native boolean supportsColorMatching();
  public static native String[] getPrinterProfileNames();
  public static native boolean isQuickTimeAvailable();
  public static native com.orvik.quorvel.Pack showAudioSettingsDialog(com.orvik.quorvel.Pack a0);
  public static native String showRemoteFileDialogN(String a0, int a1, String a2, String a3, String a4, String a5);
  public static native String convertQuickSearchToComplexQuery1(String a0, com.orvik.quorvel.QuorvelSession a1, com.orvik.quorvel.MultiCatalogCollection a2);
  public static native String convertQuickSearchToComplexQuery2(String a0, com.orvik.quorvel.GUID[] a1, com.orvik.quorvel.MultiCatalogCollection a2);
}
