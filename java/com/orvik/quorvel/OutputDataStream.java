package com.orvik.quorvel;

/** The Java side of one native OutputDataStream object of the client. */
public class OutputDataStream extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected OutputDataStream(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native void write(int a0);
  public native void write2(byte[] a0, int a1, int a2);
  public native void flush();
  public native void close();
  public native long getSize();
  public native long getPos();
  public native void setPos(long a0);
  public native void movePos(long a0);
}
