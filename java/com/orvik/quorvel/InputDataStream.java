package com.orvik.quorvel;

/** The Java side of one native InputDataStream object of the client. */
public class InputDataStream extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected InputDataStream(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native int read();
  public native int read2(byte[] a0, int a1, int a2);
  public native long skip(long a0);
  public native int available();
  public native void close();
  public native long getSize();
  public native long getPos();
  public native void setPos(long a0);
  public native void movePos(long a0);
}
