package com.orvik.quorvel;

/** Native operations of the client (Quorvel). */
public class Quorvel {
  public static native void QuorvelStart1(String a0);
  public static native void QuorvelStop1();
  public static native int getLanguageID();
  public static native String findToken(int a0);
  public static native void setMaxTools(int a0);
  public static native void setToolTimeout(int a0);
  public static native void setAutomaticGarbageCollection(int a0);
}
