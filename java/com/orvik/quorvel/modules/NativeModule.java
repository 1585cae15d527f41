package com.orvik.quorvel.modules;

import com.orvik.quorvel.NativePeer;

/** The Java side of one native NativeModule object of the client. */
public class NativeModule extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected NativeModule(int handle) {
    super(handle);
  }

  public native void finalizeNative();
  public native com.orvik.quorvel.QuorvelSession getQuorvelSession();
  public native com.orvik.quorvel.GUID getGUID();
  public native String getName(int a0);
  public native boolean supportsType(int a0);
  public native void showAboutDialog();
  public native boolean hasPreferencesDialog();
  public native com.orvik.quorvel.Pack showPreferencesDialog(com.orvik.quorvel.Pack a0);
  public native boolean hasFormatPreferencesDialog(com.orvik.quorvel.Pack a0, int a1);
  public native com.orvik.quorvel.Pack showFormatPreferencesDialog(com.orvik.quorvel.Pack a0, int a1);
  public native boolean canBrowseForAsset(boolean a0, boolean a1);
  public native com.orvik.quorvel.Asset browseForAsset(boolean a0, boolean a1, String a2);
  public native byte[] createAssetReferenceData(com.orvik.quorvel.Asset a0);
  public native boolean hasParametersDialog();
  public native com.orvik.quorvel.utils.JPack showParametersDialog(com.orvik.quorvel.utils.JPack a0);
  public native com.orvik.quorvel.Asset resolveAssetReferenceData(byte[] a0, boolean a1, com.orvik.quorvel.Asset a2);
  public native boolean isMetadataAsset(com.orvik.quorvel.Asset a0);
  public native com.orvik.quorvel.Asset getMetadataAsset(com.orvik.quorvel.Asset a0);
  public native com.orvik.quorvel.Asset browseForAsset2(boolean a0, boolean a1, String a2, String a3);
  public native boolean isValidExclusiveAssetReference1(com.orvik.quorvel.AssetReferencePart a0);
  public native boolean isValidExclusiveAssetReferenceForCatalog1(com.orvik.quorvel.AssetReferencePart a0, String a1);
}
