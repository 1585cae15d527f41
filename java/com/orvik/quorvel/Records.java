package com.orvik.quorvel;

/** The Java side of one native Records object of the client. */
public class Records extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected Records(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native int countRecords();
  public native Record addRecord(Record a0);
  public native void copyAssetsTo(Asset a0);
  public native void exportRecordsToPath(String a0, boolean a1);
  public native void moveAssetsTo(Asset a0);
  public native Record getRecord(int a0);
  public native Record getRecord1(String a0);
  public native Record getRecordByID(int a0);
  public native Record newRecord();
  public native void removeRecord(int a0);
  public native void removeRecord1(int a0, boolean a1);
  public native void removeRecordByName(String a0);
  public native void removeRecordByName1(String a0, boolean a1);
  public native void removeRecordByID(int a0);
  public native void removeRecordByID1(int a0, boolean a1);
  public native boolean isEqual(Records a0);
  public native int hashCode();
  public native Object getParent();
}
