package com.orvik.quorvel;

import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;

/** The Java side of one native MultiCatalogCollection object of the client. */
public class MultiCatalogCollection extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected MultiCatalogCollection(int handle) {
    super(handle);
  }

  /** What a plug-in hears of this collection (catalog ID first); empty defaults. */
  public interface Listener {
    default void catalogClosed(int catalogID) {}
    default void recordAdded(int catalogID, int recordID) {}
    default void recordModified(int catalogID, int recordID) {}
    default void recordDeleted(int catalogID, int recordID) {}
    default void collectionChanged(int value) {}
  }

  private final List<Listener> listeners = new CopyOnWriteArrayList<>();

  public void addListener(Listener listener) {
    listeners.add(listener);
  }

  public void removeListener(Listener listener) {
    listeners.remove(listener);
  }

  public void fireCatalogClosed(int catalogID) {
    for (Listener l : listeners) l.catalogClosed(catalogID);
  }

  public void fireRecordAdded(int catalogID, int recordID) {
    for (Listener l : listeners) l.recordAdded(catalogID, recordID);
  }

  public void fireRecordModified(int catalogID, int recordID) {
    for (Listener l : listeners) l.recordModified(catalogID, recordID);
  }

  public void fireRecordDeleted(int catalogID, int recordID) {
    for (Listener l : listeners) l.recordDeleted(catalogID, recordID);
  }

  public void fireCollectionChanged(int value) {
    for (Listener l : listeners) l.collectionChanged(value);
  }

  public native void finalizeNative();
  public native QuorvelSession getQuorvelSession();
  public native int countCatalogs();
  public native Catalog getCatalog(int a0);
  public native int countRecords();
  public native Record getRecord(int a0);
  public native Record getRecord1(int a0, int a1);
  public native boolean containsRecordByID(int a0, int a1);
  public native int indexOf(Record a0);
  public native void addRecord(int a0, int a1);
  public native void removeRecord(int a0, int a1);
  public native int getRecordCatalogID(int a0);
  public native void addCatalogCollection(CatalogCollection a0);
  public native CatalogCollection getCatalogCollection(int a0);
  public native CatalogCollection getCatalogCollectionByCatalogID(int a0);
  public native Records getRecordsByCatalogID(int a0);
  public native Records getRecords(int a0);
  public native int[] getCatalogIDs();
  public native String[] getCatalogNames();
  public native int getID();
  public native boolean isEqual(MultiCatalogCollection a0);
  public native int hashCode();
  public native Object getParent();
  public native Server getServer();
  public native void setSorting(GUID a0);
  public native GUID getSorting();
  public native void setPreferredSorting(GUID a0);
  public native void setSortDirection(int a0);
  public native int getSortDirection();
  public native void setPreferredSortDirection(int a0);
  public native int find(String a0, int a1);
  public native void findAll();
  public native int findMatchingRecords(java.util.Map<?, ?> a0, int a1);
  public native int findMatchingRecords2(java.util.Map<?, ?> a0, int a1, int a2);
  public native int findCategories(String a0, int a1);
  public native void findAllCategories();
  public native void removeCatalogCollection(CatalogCollection a0);
  public native void removeCatalogCollectionByCatalogID(int a0);
  public native void removeAllRecords();
  public native void close();
  public native void registerCollectionListener();
  public native void unregisterCollectionListener();
  public native void registerCatalogListener();
  public native void unregisterCatalogListener();
  public native void exportRecordsToPath(String a0, boolean a1);
  public native void importRecordsFromPath(int a0, String a1);
  public native void exportCategoriesToPath(String a0, boolean a1);
  public native void importCategoriesFromPath(int a0, String a1);
  public native MultiCatalogCollection cloneMultiCatalogCollection();
  public native boolean isSortedByField1();
  public native void saveN(String a0);
  public native void moveRecord1(int a0, int a1);
  public native void moveRecord2(Record a0, int a1);
  public native com.orvik.quorvel.utils.JPack getRecordFieldValues1(GUID[] a0);
  public native void removeRecords1(int[] a0);
}
