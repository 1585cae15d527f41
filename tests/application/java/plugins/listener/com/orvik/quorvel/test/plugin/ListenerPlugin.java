package com.orvik.quorvel.test.plugin;

import com.orvik.quorvel.QuorvelException;
import com.orvik.quorvel.ui.Application;
import com.orvik.quorvel.ui.CategoryCollection;
import com.orvik.quorvel.ui.RecordCollection;
import com.orvik.quorvel.zab.ZABPlugin;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;

/**
 * A plug-in of the tests: "listener" writes what it hears of catalogs and records into
 * events.log of its folder, asking the record collection it is given for its catalogs
 * (a call that the client answers on its user-interface thread). Called with "count",
 * it counts the catalogs of the collection of the last catalog opened.
 */
public final class ListenerPlugin implements ZABPlugin {
  private volatile RecordCollection lastOpened;

  private static synchronized void log(String line) {
    try {
      Files.writeString(Path.of(System.getProperty("com.orvik.quorvel.plugins"), "events.log"), line + "\n",
          StandardCharsets.UTF_8, StandardOpenOption.CREATE, StandardOpenOption.APPEND);
    } catch (IOException e) {
      throw new IllegalStateException(e);
    }
  }

  private static String count(RecordCollection collection) {
    try {
      return Integer.toString(collection.countCatalogs());
    } catch (QuorvelException e) {
      return "error " + e.getErrorNumber();
    }
  }

  @Override
  public String getName() {
    return "listener";
  }

  @Override
  public void start() {
    Application.getInstance().addListener(new Application.Listener() {
      @Override
      public void catalogOpened(int catalogID, RecordCollection collection) {
        lastOpened = collection;
        log("opened " + catalogID + " catalogs " + count(collection));
      }

      @Override
      public void catalogClosed(int catalogID, RecordCollection collection) {
        log("closed " + catalogID + " catalogs " + count(collection));
      }

      @Override
      public void recordSelectionChanged(RecordCollection collection) {
        log("record selection " + (collection == null ? "none" : "of a window"));
      }

      @Override
      public void categorySelectionChanged(CategoryCollection collection) {
        log("category selection " + (collection == null ? "none" : "of a window"));
      }
    });
    RecordCollection.addListener(new RecordCollection.Listener() {
      @Override
      public void recordAdded(RecordCollection collection, int recordID, int catalogID) {
        log("added " + recordID + " " + catalogID);
      }

      @Override
      public void recordModified(RecordCollection collection, int recordID, int catalogID) {
        log("modified " + recordID + " " + catalogID);
      }

      @Override
      public void recordDeleted(RecordCollection collection, int recordID, int catalogID) {
        log("deleted " + recordID + " " + catalogID);
      }
    });
  }

  @Override
  public String call(String argument) {
    RecordCollection collection = lastOpened;
    return collection == null ? "none" : count(collection);
  }
}
