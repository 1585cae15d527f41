package com.orvik.quorvel;

/** The Java side of one native Catalog object of the client. */
public class Catalog extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected Catalog(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native boolean getAllowSharing();
  public native void setAllowSharing(boolean a0);
  public native void backup(String a0);
  public native Pack getCatalogReference();
  public native String getCatalogServer();
  public native Layout getCategoryLayout1();
  public native AssetReference getCentralAssetLocation();
  public native void setCentralAssetLocation(AssetReference a0);
  public native int getCentralAssetLocationUsage();
  public native void setCentralAssetLocationUsage(int a0);
  public native void compress();
  public native void convertTo(String a0, GUID a1);
  public native String getFullName();
  public native int getID();
  public native boolean getIsReadOnly();
  public native boolean getIsRemoteCatalog();
  public native boolean getKeepCategoryNamesUnique();
  public native void setKeepCategoryNamesUnique(boolean a0);
  public native boolean getKeepDeleted();
  public native void setKeepDeleted(boolean a0);
  public native String getName();
  public native void setName(String a0);
  public native int getNativeThumbnailSize();
  public native void setNativeThumbnailSize(int a0);
  public native CatalogCollection newEmptyCopy(String a0, GUID a1);
  public native CatalogCollection newEmptyCopy1(String a0);
  public native boolean getPublishToWWW();
  public native void setPublishToWWW(boolean a0);
  public native void rebuild();
  public native Layout getRecordLayout1();
  public native int getRecordsDeleted();
  public native void recoverDeletedRecords();
  public native String sendMessage(String a0, String a1, String a2);
  public native int getWriteMetadataToAssets();
  public native void setWriteMetadataToAssets(int a0);
  public native UserPermissions getUserPermissions();
  public native com.orvik.quorvel.utils.JPack getPropertiesPack();
  public native void setPropertiesPack(byte[] a0);
  public native boolean isEqual(Catalog a0);
  public native int hashCode();
  public native Object getParent();
  public native byte[] sendMessage1(String a0, byte[] a1);
}
