package com.orvik.quorvel;

import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;

/** The Java side of one native CatalogCollection object of the client. */
public class CatalogCollection extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected CatalogCollection(int handle) {
    super(handle);
  }

  /** What a plug-in hears while assets are catalogued into this collection; empty defaults. */
  public interface CatalogingListener {
    default void assetAdded(String assetName, int recordID) {}
    default void assetUpdated(String assetName, int recordID) {}
    default void assetIgnored(String assetName) {}
    default void assetFailed(String assetName, String message) {}
  }

  private final List<CatalogingListener> catalogingListeners = new CopyOnWriteArrayList<>();

  public void addCatalogingListener(CatalogingListener listener) {
    catalogingListeners.add(listener);
  }

  public void removeCatalogingListener(CatalogingListener listener) {
    catalogingListeners.remove(listener);
  }

  public void fireCatalogingEventAssetAdded(String assetName, int recordID) {
    for (CatalogingListener l : catalogingListeners) l.assetAdded(assetName, recordID);
  }

  public void fireCatalogingEventAssetUpdated(String assetName, int recordID) {
    for (CatalogingListener l : catalogingListeners) l.assetUpdated(assetName, recordID);
  }

  public void fireCatalogingEventAssetIgnored(String assetName) {
    for (CatalogingListener l : catalogingListeners) l.assetIgnored(assetName);
  }

  public void fireCatalogingEventAssetFailed(String assetName, String message) {
    for (CatalogingListener l : catalogingListeners) l.assetFailed(assetName, message);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native void close();
  public native boolean containsRecordByID(int a0);
  public native void addRecord(Record a0);
  public native void addRecordByID(int a0);
  public native int addRecordsByID(int[] a0);
  public native Catalog getCatalog1();
  public native void catalogAsset(Asset a0, String a1);
  public native Categories getCategories();
  public native Categories getCategoryTree();
  public native Records getRecords();
  public native int find(String a0, int a1);
  public native void findAll();
  public native void findAsset(Asset a0);
  public native void findAllCategories();
  public native int findCategories(String a0, int a1);
  public native int findMatchingRecords(int[] a0, int a1);
  public native int findMatchingRecords1(int[] a0, int a1, int a2);
  public native int getID();
  public native void importCategories(String a0);
  public native void importRecords(String a0);
  public native void moveRecord(int a0, int a1);
  public native void moveRecord1(String a0, int a1);
  public native void moveRecordByID(int a0, int a1);
  public native CatalogCollection cloneCatalogCollection();
  public native CatalogCollection newCatalogCollection(String a0);
  public native CatalogCollection newCatalogCollectionAllRecords();
  public native void removeRecord(int a0);
  public native void removeRecord1(String a0);
  public native void removeRecordByID(int a0);
  public native void removeCategory(int a0);
  public native void removeCategory1(String a0);
  public native void removeCategoryByID(int a0);
  public native int getSortDirection();
  public native void setSortDirection(int a0);
  public native String getSorting();
  public native void setSorting(String a0);
  public native void setSorting1(int a0);
  public native GUID getSortingByID();
  public native void setSortingByID(int a0);
  public native void setSortingByID1(GUID a0);
  public native void save1(String a0);
  public native void registerForCatalogingProgress();
  public native void unregisterForCatalogingProgress();
  public native void removeAllRecords();
  public native boolean isEqual(CatalogCollection a0);
  public native int hashCode();
  public native Object getParent();
  public native Category getCatalogRootCategory();
  public native int[] findCategoryIDs1(String a0, int a1);
  public native void catalogAssets1(Asset[] a0, String a1);
}
