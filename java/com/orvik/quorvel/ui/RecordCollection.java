package com.orvik.quorvel.ui;

import com.orvik.quorvel.NativePeer;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import com.orvik.quorvel.Pack;

/** The Java side of one native RecordCollection object of the client. */
public class RecordCollection extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected RecordCollection(int handle) {
    super(handle, RELEASE);
  }

  // The native object of a collected object goes back through its handle (NativePeer),
  // so objects of this class need no finalizer.
  private static final Release RELEASE = RecordCollection::releaseCollected;

  private static native void releaseCollected(int[] handles, int count);

  @Override
  @SuppressWarnings("deprecation")
  protected final void finalize() {}

  /** What a plug-in hears of a catalog window's records; empty defaults. */
  public interface Listener {
    default void selectionChanged(RecordCollection collection) {}
    default void thumbnailClicked(RecordCollection collection, int recordID) {}
    /** A picture to show in place of the record's thumbnail, or null. */
    default Pack showThumbnail(RecordCollection collection, int recordID, Pack thumbnail) {
      return null;
    }
    default void recordAdded(RecordCollection collection, int recordID, int catalogID) {}
    default void recordModified(RecordCollection collection, int recordID, int catalogID) {}
    default void recordDeleted(RecordCollection collection, int recordID, int catalogID) {}
  }

  private static final List<Listener> listeners = new CopyOnWriteArrayList<>();

  /** Listeners hear every record collection: the client makes a new object for each event. */
  public static void addListener(Listener listener) {
    listeners.add(listener);
  }

  public static void removeListener(Listener listener) {
    listeners.remove(listener);
  }

  public static boolean hasListeners() {
    return !listeners.isEmpty();
  }

  public void fireSelectionChanged() {
    for (Listener l : listeners) l.selectionChanged(this);
  }

  public void fireThumbnailClicked(int recordID) {
    for (Listener l : listeners) l.thumbnailClicked(this, recordID);
  }

  public Pack fireShowThumbnail(int recordID, Pack thumbnail) {
    for (Listener l : listeners) {
      Pack shown = l.showThumbnail(this, recordID, thumbnail);
      if (shown != null) return shown;
    }
    return null;
  }

  public void fireRecordAdded(int recordID, int catalogID) {
    for (Listener l : listeners) l.recordAdded(this, recordID, catalogID);
  }

  public void fireRecordModified(int recordID, int catalogID) {
    for (Listener l : listeners) l.recordModified(this, recordID, catalogID);
  }

  public void fireRecordDeleted(int recordID, int catalogID) {
    for (Listener l : listeners) l.recordDeleted(this, recordID, catalogID);
  }

  // The client's delivery of a record event (0 added, 1 modified, 2 deleted): a new object
  // around the native object of this handle, made and told in one call. What making the
  // object threw is thrown (no object took the native one then); what the fire method
  // threw is handed back, for the client to raise.
  private static Throwable fireRecordEvent(int handle, int event, int recordID, int catalogID) {
    RecordCollection collection = new RecordCollection(handle);
    try {
      if (event == 0) collection.fireRecordAdded(recordID, catalogID);
      else if (event == 1) collection.fireRecordModified(recordID, catalogID);
      else collection.fireRecordDeleted(recordID, catalogID);
    } catch (Throwable thrown) {
      return thrown;
    }
    return null;
  }

  public native void finalizeNative();
  public native com.orvik.quorvel.QuorvelSession getQuorvelSession();
  public native int countCatalogs();
  public native com.orvik.quorvel.Catalog getCatalog(int a0);
  public native int countRecords();
  public native com.orvik.quorvel.Record getRecord(int a0);
  public native com.orvik.quorvel.Record getRecord1(int a0, int a1);
  public native boolean containsRecordByID(int a0, int a1);
  public native void addRecord(int a0, int a1);
  public native void removeRecord(int a0, int a1);
  public native int getRecordCatalogID(int a0);
  public native com.orvik.quorvel.CatalogCollection getCatalogCollection(int a0);
  public native com.orvik.quorvel.CatalogCollection getCatalogCollectionByCatalogID(int a0);
  public native com.orvik.quorvel.Records getRecordsByCatalogID(int a0);
  public native com.orvik.quorvel.Records getRecords(int a0);
  public native RecordCollection getSelectedRecords();
  public native int[] getCatalogIDs();
  public native String[] getCatalogNames();
  public native CategoryCollection getCurrentCategoryCollection();
  public native CategoryCollection getCategoryCollection1(int a0);
  public native CategoryCollection getCategoryCollection2(String a0);
  public native int countCategoryCollections();
  public native String[] getCategoryCollectionNames();
  public native int getID();
  public native Menu getContextMenu();
  public native void addCatalogCollection(com.orvik.quorvel.CatalogCollection a0);
  public native void addCatalogCollection1(String a0);
  public native void useCustomShowThumbnailHandler(boolean a0);
  public native boolean isEqual(RecordCollection a0);
  public native int hashCode();
  public native Object getParent();
  public native com.orvik.quorvel.Server getServer();
  public native void setSorting(com.orvik.quorvel.GUID a0);
  public native com.orvik.quorvel.GUID getSorting();
  public native void setSortDirection(int a0);
  public native int getSortDirection();
  public native int find(String a0, int a1);
  public native void findAll();
  public native int findCategories(String a0, int a1);
  public native void findAllCategories();
  public native void removeCatalogCollection(com.orvik.quorvel.CatalogCollection a0);
  public native void removeCatalogCollectionByCatalogID(int a0);
  public native com.orvik.quorvel.MultiCatalogCollection getMultiCatalogCollection();
  public native void showCategories(boolean a0);
  public native void exportRecordsToPath(String a0, boolean a1);
  public native void importRecordsFromPath(int a0, String a1);
  public native void selectRecord(int a0);
  public native void deselectRecord(int a0);
  public native void selectAll();
  public native void deselectAll();
  public native boolean isRecordSelected(int a0);
  public native RecordCollection cloneRecordCollection();
  public native void saveN(String a0);
  public native int[] getSelectedRecordsCatalogIDsN();
}
