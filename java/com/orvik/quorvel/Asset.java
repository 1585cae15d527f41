package com.orvik.quorvel;

/** The Java side of one native Asset object of the client. */
public class Asset extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected Asset(int handle) {
    super(handle);
  }

  public native void initNativeFromString(QuorvelSession a0, String a1, String a2);
  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native String getAsFilePath();
  public native String getFileNameExtension();
  public native String getMacFileType();
  public native String getMacFileCreator();
  public native String getNameInContainer();
  public native java.util.Date getCreationDate();
  public native java.util.Date getModificationDate();
  public native Asset getContainer();
  public native InputDataStream openInputDataStream();
  public native InputDataStream openInputRsrcStream();
  public native OutputDataStream openOutputDataStream();
  public native OutputDataStream openOutputRsrcStream();
  public native Asset createSubAsset(String a0, String a1, String a2, String a3, java.util.Date a4, java.util.Date a5, java.io.InputStream a6, java.io.InputStream a7);
  public native Asset createSubAssetFromAsset(Asset a0);
  public native AssetEnumeration getSubAssets();
  public native Asset getSubAsset(String a0);
  public native void deleteAsset();
  public native boolean hasDataStream();
  public native void copyFrom(Asset a0);
  public native Asset convert(Asset a0, String a1, GUID a2);
  public native Asset redirect(String a0, GUID a1);
  public native int[] getVersionNumbers();
  public native int useVersion(int a0);
  public native java.util.Date getCheckinDate();
  public native String getCheckinUser();
  public native String getCheckinComment();
  public native void close();
  public native boolean isEqual(Asset a0);
  public native int hashCode();
  public native Object getParent();
}
