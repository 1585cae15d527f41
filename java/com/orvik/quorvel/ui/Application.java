package com.orvik.quorvel.ui;

import com.orvik.quorvel.NativePeer;
import java.util.List;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.CopyOnWriteArrayList;
import com.orvik.quorvel.CatalogCollection;
import com.orvik.quorvel.ui.event.CatalogingProcess;

/** The running client as the plug-ins see it; one object, made when the client starts Java. */
public class Application extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected Application(int handle) {
    super(handle);
  }

  /** What a plug-in hears of the application; every method has an empty default. */
  public interface Listener {
    default void frontCollectionChanged() {}
    default void recordSelectionChanged(RecordCollection collection) {}
    default void categorySelectionChanged(CategoryCollection collection) {}
    default void catalogOpened(int catalogID, RecordCollection collection) {}
    default void catalogClosed(int catalogID, RecordCollection collection) {}
    default void catalogClosedSync(int catalogID, RecordCollection collection) {}
    default void catalogingStarted(int runID, CatalogCollection collection) {}
    default void catalogingFinished(int runID) {}
  }

  private static volatile Application instance;
  private final List<Listener> listeners = new CopyOnWriteArrayList<>();
  private final ConcurrentHashMap<Integer, CatalogingProcess> catalogingRuns = new ConcurrentHashMap<>();

  /** Called by the client once, with the handle of the native application object. */
  public static void initialize(int handle) {
    instance = new Application(handle);
  }

  /** The application object; null before the client initialised it. */
  public static Application getInstance() {
    return instance;
  }

  public void addListener(Listener listener) {
    listeners.add(listener);
  }

  public void removeListener(Listener listener) {
    listeners.remove(listener);
  }

  /** Whether a plug-in listens to the application. */
  public boolean hasListeners() {
    return !listeners.isEmpty();
  }

  /** The cataloging run with this ID, made on first use. */
  public CatalogingProcess getCatalogingProcess(int runID) {
    return catalogingRuns.computeIfAbsent(runID, CatalogingProcess::new);
  }

  public void fireFrontCollectionChanged() {
    for (Listener l : listeners) l.frontCollectionChanged();
  }

  public void fireRecordSelectionChanged(RecordCollection collection) {
    for (Listener l : listeners) l.recordSelectionChanged(collection);
  }

  public void fireCategorySelectionChanged(CategoryCollection collection) {
    for (Listener l : listeners) l.categorySelectionChanged(collection);
  }

  public void fireCatalogOpened(int catalogID, RecordCollection collection) {
    for (Listener l : listeners) l.catalogOpened(catalogID, collection);
  }

  public void fireCatalogClosed(int catalogID, RecordCollection collection) {
    for (Listener l : listeners) l.catalogClosed(catalogID, collection);
  }

  public void fireCatalogClosedSync(int catalogID, RecordCollection collection) {
    try {
      for (Listener l : listeners) l.catalogClosedSync(catalogID, collection);
    } finally {
      // The listeners are done with the catalog: it leaves the window.
      if (collection != null) fireCatalogClosedOver(catalogID, collection);
    }
  }

  public void fireCatalogingStarted(int runID, CatalogCollection collection) {
    getCatalogingProcess(runID);
    for (Listener l : listeners) l.catalogingStarted(runID, collection);
  }

  public void fireCatalogingFinished(int runID) {
    for (Listener l : listeners) l.catalogingFinished(runID);
    catalogingRuns.remove(runID);
  }

  public native void finalizeNative();
  public native MenuBar getMenuBar();
  public native Toolbar getToolbar();
  public native RecordCollection getCurrentRecordCollection();
  public native RecordCollections getRecordCollections();
  public native boolean isEqual(Application a0);
  public native int hashCode();
  public native Object getParent();
  public native void useCustomCatalogingListener(boolean a0);
  public native RecordCollection newRecordCollection(String a0);
  public native RecordCollection newRecordCollection1(com.orvik.quorvel.Server a0, com.orvik.quorvel.CatalogCollection a1);
  public native void showHelp(String a0);
  public native void quit();
  public native RecordCollection openCollectionN(String a0);
  public native void setModal1(boolean a0);
  public native void fireCatalogClosedOver(int a0, RecordCollection a1);
}
