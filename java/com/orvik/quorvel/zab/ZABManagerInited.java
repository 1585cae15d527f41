package com.orvik.quorvel.zab;

/** Native operations of the client (ZABManagerInited). */
public class ZABManagerInited {
  public native void setInitedN();
}
