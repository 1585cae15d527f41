package com.orvik.quorvel;

/**
 * The base of every Java object that stands for a native object of the client. The
 * handle is an entry of the client's handle table (0: no native object); the client
 * reads and writes it, Java code only passes it on.
 *
 * The Java object owns its native object until finalizeNative gives it back; a plug-in
 * may call finalizeNative itself, and an object that becomes unreachable still holding
 * its native object has it given back by the collector, once.
 */
public abstract class NativePeer {
  protected int handle;

  protected NativePeer(int handle) {
    this.handle = handle;
  }

  /**
   * For a class whose objects come by the thousand (the collections of events): once this
   * object is unreachable, `release` (the class's static native) gets the handle it was
   * made with, once, in place of a finalizer (such a class declares an empty finalize).
   * The native object still goes back at once when finalizeNative is called.
   */
  protected NativePeer(int handle, Release release) {
    this.handle = handle;
    if (handle != 0) PeerReference.track(this, handle, release);
  }

  /** A class's release of the handles of its collected objects: the first `count` of them. */
  protected interface Release {
    void release(int[] handles, int count);
  }

  /** Whether a native object stands behind this one. */
  public final boolean hasNativeObject() {
    return handle != 0;
  }

  /**
   * Gives the native object back and clears the handle. The classes whose Java object
   * owns its native object declare it as their native; the others own nothing to give.
   */
  protected void finalizeNative() {}

  // finalizeNative clears the handle, so an object a plug-in released already is left
  // alone here. Nothing is thrown out of the finalizer: the collector ignores it anyway.
  @Override
  @SuppressWarnings("deprecation")
  protected void finalize() throws Throwable {
    try {
      if (handle != 0) finalizeNative();
    } catch (RuntimeException gone) {
      // the native object went already; nothing to give back
    } finally {
      super.finalize();
    }
  }
}
