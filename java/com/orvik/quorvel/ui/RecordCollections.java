package com.orvik.quorvel.ui;

import com.orvik.quorvel.NativePeer;

/** The Java side of one native RecordCollections object of the client. */
public class RecordCollections extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected RecordCollections(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native int countRecordCollections();
  public native RecordCollection getRecordCollection(int a0);
  public native boolean isEqual(RecordCollections a0);
  public native int hashCode();
  public native Object getParent();
}
