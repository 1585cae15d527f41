package com.orvik.quorvel;

/**
 * The base of every Java object that stands for a native object of the client. The
 * handle is an entry of the client's handle table (0: no native object); the client
 * reads and writes it, Java code only passes it on.
 */
public abstract class NativePeer {
  protected int handle;

  protected NativePeer(int handle) {
    this.handle = handle;
  }

  /** Whether a native object stands behind this one. */
  public final boolean hasNativeObject() {
    return handle != 0;
  }
}
