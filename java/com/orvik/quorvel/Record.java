package com.orvik.quorvel;

/** The Java side of one native Record object of the client. */
public class Record extends NativePeer {
  private final int id;

  /** Made by the client: the native record's handle and the record's ID. */
  protected Record(int handle, int id) {
    super(handle);
    this.id = id;
  }

  /** The record's ID in its catalog. */
  public int getRecordID() {
    return id;
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native AssetReference getAssetReference();
  public native void setAssetReference(AssetReference a0);
  public native Categories getCategories();
  public native void checkIn(String a0, String a1);
  public native void checkIn1(String a0, String a1, String a2);
  public native Asset checkOut(Asset a0);
  public native int getCollectionIndex();
  public native Asset convertAsset(Asset a0, String a1, GUID a2);
  public native Asset copyAssetTo(Asset a0);
  public native void exportRecordToPath(String a0, boolean a1);
  public native Fields getFields1();
  public native boolean getIsReadOnly();
  public native Asset moveAssetTo(Asset a0);
  public native void optimizeThumbnail();
  public native void rotateThumbnail(int a0);
  public native void save();
  public native void showLocation();
  public native void undoCheckOut();
  public native void update(boolean a0, String a1);
  public native void deleteRecord();
  public native void deleteRecord1(boolean a0);
  public native void updateAssetReference();
  public native boolean isEqual(Record a0);
  public native int hashCode();
  public native Object getParent();
  public native CatalogCollection getCatalogCollection();
  public native AssetEnumeration doActionNative(String a0, Asset a1);
}
