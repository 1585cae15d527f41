package com.orvik.quorvel.ui.event;

import com.orvik.quorvel.CatalogCollection;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;

/** One cataloging run of the client, with what plug-ins hear of its assets. */
public class CatalogingProcess {
  /** Empty defaults. */
  public interface Listener {
    default void assetAdded(CatalogCollection collection, String assetName, int recordID) {}
    default void assetUpdated(CatalogCollection collection, String assetName, int recordID) {}
    default void assetIgnored(CatalogCollection collection, String assetName) {}
    default void assetFailed(CatalogCollection collection, String assetName, String message) {}
  }

  private final int runID;
  private final List<Listener> listeners = new CopyOnWriteArrayList<>();

  public CatalogingProcess(int runID) {
    this.runID = runID;
  }

  public int getRunID() {
    return runID;
  }

  public void addListener(Listener listener) {
    listeners.add(listener);
  }

  public void removeListener(Listener listener) {
    listeners.remove(listener);
  }

  public void fireAssetAdded(CatalogCollection collection, String assetName, int recordID) {
    for (Listener l : listeners) l.assetAdded(collection, assetName, recordID);
  }

  public void fireAssetUpdated(CatalogCollection collection, String assetName, int recordID) {
    for (Listener l : listeners) l.assetUpdated(collection, assetName, recordID);
  }

  public void fireAssetIgnored(CatalogCollection collection, String assetName) {
    for (Listener l : listeners) l.assetIgnored(collection, assetName);
  }

  public void fireAssetFailed(CatalogCollection collection, String assetName, String message) {
    for (Listener l : listeners) l.assetFailed(collection, assetName, message);
  }
}
