package com.orvik.quorvel.test;

import com.orvik.quorvel.AssetFormats;
import com.orvik.quorvel.modules.AssetStorages;

/** What the test program hands to the asset list tests, and what they hand back. */
public final class AssetListsGiven {
  private AssetListsGiven() {}

  /** The formats of the standard asset handling set and the storages of the process. */
  public static AssetFormats formats;
  public static AssetStorages storages;
  /** Each format as "name|extension|file format|filter|index in filter", in list order, as the registry's filters give them. */
  public static String[] formatRows;
  /** Each storage as "UID|name", in list order, as the registry gives them. */
  public static String[] storageRows;
  /** The row of the format the tests switched off (set by the tests). */
  public static String switchedOff;
}
