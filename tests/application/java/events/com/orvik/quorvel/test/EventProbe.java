package com.orvik.quorvel.test;

import com.orvik.quorvel.CatalogCollection;
import com.orvik.quorvel.MultiCatalogCollection;
import com.orvik.quorvel.ui.Application;
import com.orvik.quorvel.ui.CategoryCollection;
import com.orvik.quorvel.ui.RecordCollection;
import com.orvik.quorvel.ui.event.CatalogingProcess;
import com.orvik.quorvel.usermanagement.AuthenticationManager;
import java.lang.reflect.Proxy;

/**
 * The start class of the event tests: it listens to the application and to the
 * user-management objects the tests hand it, and writes what it hears, one line an
 * event, into a log the tests take.
 */
public final class EventProbe {
  private static final StringBuilder log = new StringBuilder();

  private EventProbe() {}

  private static synchronized void heard(String line) {
    log.append(line).append('\n');
  }

  /**
   * What a listener can ask of the catalog collection of an asset event: its
   * catalog's ID and whether it holds the asset's record (none without a
   * collection).
   */
  private static String of(CatalogCollection c, int recordID) {
    if (c == null) return "none";
    String what = "catalog " + c.getID();
    return recordID == 0 ? what : what + " holds " + c.containsRecordByID(recordID);
  }

  /** The lines heard since the last call. */
  public static synchronized String take() {
    String lines = log.toString();
    log.setLength(0);
    return lines;
  }

  public static void start() {
    Application.Listener listener = new Application.Listener() {
      @Override
      public void catalogingStarted(int runID, CatalogCollection collection) {
        heard("started " + runID);
        // The run's assets, as they are done.
        Application.getInstance().getCatalogingProcess(runID).addListener(new CatalogingProcess.Listener() {
          @Override
          public void assetAdded(CatalogCollection c, String name, int recordID) {
            heard("added " + name + " " + recordID + " " + of(c, recordID));
          }

          @Override
          public void assetUpdated(CatalogCollection c, String name, int recordID) {
            heard("updated " + name + " " + recordID + " " + of(c, recordID));
          }

          @Override
          public void assetIgnored(CatalogCollection c, String name) {
            heard("ignored " + name + " " + of(c, 0));
          }

          @Override
          public void assetFailed(CatalogCollection c, String name, String message) {
            heard("failed " + name + ": " + message + " " + of(c, 0));
          }
        });
      }

      @Override
      public void catalogingFinished(int runID) {
        heard("finished " + runID);
      }
    };
    // The client's application object, or one of the probe when it has none.
    Application app = Application.getInstance();
    if (app != null) app.addListener(listener);
  }

  public static void stop() {}

  /** Listens to a user-management object: every event is logged as its method and arguments. */
  /** Listens to the record and catalog events of a collection over several catalogs. */
  public static void listenTo(MultiCatalogCollection collection) {
    collection.addListener(new MultiCatalogCollection.Listener() {
      @Override
      public void catalogClosed(int catalogID) {
        heard("closed " + catalogID);
      }

      @Override
      public void recordAdded(int catalogID, int recordID) {
        heard("added " + catalogID + " " + recordID);
      }

      @Override
      public void recordModified(int catalogID, int recordID) {
        heard("modified " + catalogID + " " + recordID);
      }

      @Override
      public void recordDeleted(int catalogID, int recordID) {
        heard("deleted " + catalogID + " " + recordID);
      }

      @Override
      public void collectionChanged(int value) {
        heard("changed " + value);
      }
    });
  }

  private static final RecordCollection.Listener records = new RecordCollection.Listener() {
    @Override
    public void recordAdded(RecordCollection collection, int recordID, int catalogID) {
      heard("record added " + recordID + " " + catalogID + " " + collection.hasNativeObject());
      if (recordID < 0) throw new IllegalStateException("refused record " + recordID);
    }

    @Override
    public void recordModified(RecordCollection collection, int recordID, int catalogID) {
      heard("record modified " + recordID + " " + catalogID + " " + collection.hasNativeObject());
    }

    @Override
    public void recordDeleted(RecordCollection collection, int recordID, int catalogID) {
      heard("record deleted " + recordID + " " + catalogID + " " + collection.hasNativeObject());
    }
  };

  private static final CategoryCollection.Listener categories = new CategoryCollection.Listener() {
    @Override
    public void categoryAdded(CategoryCollection collection, int categoryID, int catalogID) {
      heard("category added " + categoryID + " " + catalogID + " " + collection.hasNativeObject());
      if (categoryID < 0) throw new IllegalStateException("refused category " + categoryID);
    }

    @Override
    public void categoryModified(CategoryCollection collection, int categoryID, int catalogID) {
      heard("category modified " + categoryID + " " + catalogID + " " + collection.hasNativeObject());
    }

    @Override
    public void categoryDeleted(CategoryCollection collection, int categoryID, int catalogID) {
      heard("category deleted " + categoryID + " " + catalogID + " " + collection.hasNativeObject());
    }
  };

  /**
   * Listens to the record and category events of every collection (until stopped): each
   * is logged with whether its collection has its native object; an added record or
   * category with a negative ID is refused with an exception.
   */
  public static void listenToCollections(boolean listen) {
    if (listen) {
      RecordCollection.addListener(records);
      CategoryCollection.addListener(categories);
    } else {
      RecordCollection.removeListener(records);
      CategoryCollection.removeListener(categories);
    }
  }

  public static void listenTo(AuthenticationManager manager) {
    manager.addListener((AuthenticationManager.Listener) Proxy.newProxyInstance(EventProbe.class.getClassLoader(),
        new Class<?>[] {AuthenticationManager.Listener.class}, (proxy, method, args) -> {
          StringBuilder line = new StringBuilder(method.getName());
          for (Object a : args) line.append(' ').append(a);
          heard(line.toString());
          return null;
        }));
  }
}
