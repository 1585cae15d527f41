package com.orvik.quorvel;

/** The Java side of one native StringEnum object of the client. */
public class StringEnum extends NativePeer {
  private final int id;
  private final int languageID;

  /** Made by the client: handle, the string's ID and its language. */
  protected StringEnum(int handle, int id, int languageID) {
    super(handle);
    this.id = id;
    this.languageID = languageID;
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native String getString();
  public native void setString(String a0);
}
