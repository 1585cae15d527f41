package com.orvik.quorvel.test.plugin;

import com.orvik.quorvel.CatalogCollection;
import com.orvik.quorvel.Field;
import com.orvik.quorvel.Fields;
import com.orvik.quorvel.Pack;
import com.orvik.quorvel.QuorvelException;
import com.orvik.quorvel.Record;
import com.orvik.quorvel.Records;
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
 * it counts the catalogs of the collection of the last catalog opened. Called with
 * "two windows", it opens a second window of the first one's catalog, makes a record in
 * the catalog, puts it into both windows, renames it and deletes it from the catalog;
 * each record event names the window it came from (1 or 2); "second" counts the
 * catalogs of that second window. Called with "thumbnails", it supplies the thumbnails
 * of the first window from then on: a magenta square for each, logging the size of the
 * record's own picture it was given.
 */
public final class ListenerPlugin implements ZABPlugin {
  private volatile RecordCollection lastOpened;
  private volatile RecordCollection firstOpened;
  private volatile RecordCollection secondWindow;

  private static int key(String code) {
    return (code.charAt(0) << 24) | (code.charAt(1) << 16) | (code.charAt(2) << 8) | code.charAt(3);
  }

  /** A 24 x 24 square of one colour as a pixmap pack. */
  private static Pack square(int red, int green, int blue) {
    byte[] rows = new byte[24 * 24 * 3];
    for (int at = 0; at < rows.length; at += 3) {
      rows[at] = (byte) red;
      rows[at + 1] = (byte) green;
      rows[at + 2] = (byte) blue;
    }
    Pack p = new Pack();
    p.putInt(key("TWid"), 24);
    p.putInt(key("THei"), 24);
    p.putInt(key("TBpp"), 24);
    p.putInt(key("TCol"), 2);
    p.putInt(key("TCom"), 0);
    p.putItemData(key("TDat"), key("Byte"), rows);
    return p;
  }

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

  /** The one picture of the thumbnails supplied, made once. */
  private static final Pack MAGENTA = square(255, 0, 255);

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
        if (firstOpened == null) firstOpened = collection;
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
        log("added " + recordID + " " + catalogID + windowOf(collection));
      }

      @Override
      public void recordModified(RecordCollection collection, int recordID, int catalogID) {
        log("modified " + recordID + " " + catalogID + windowOf(collection));
      }

      @Override
      public Pack showThumbnail(RecordCollection collection, int recordID, Pack thumbnail) {
        log("thumbnail " + recordID + " given " + thumbnail.getInt(key("TWid")) + "x" + thumbnail.getInt(key("THei")));
        return MAGENTA;
      }

      @Override
      public void recordDeleted(RecordCollection collection, int recordID, int catalogID) {
        log("deleted " + recordID + " " + catalogID + windowOf(collection));
      }
    });
  }

  /** " window 1" or " window 2" once a second window is open, else nothing. */
  private String windowOf(RecordCollection collection) {
    RecordCollection first = firstOpened, second = secondWindow;
    if (second == null) return "";
    try {
      if (collection.isEqual(first)) return " window 1";
      if (collection.isEqual(second)) return " window 2";
      return " window other";
    } catch (QuorvelException e) {
      return " window error " + e.getErrorNumber();
    }
  }

  private String twoWindows() {
    RecordCollection first = firstOpened;
    if (first == null) return "none";
    secondWindow = first.cloneRecordCollection();
    int catalog = first.getCatalogIDs()[0];
    CatalogCollection cc = first.getCatalogCollection(0);
    Records records = cc.getRecords();
    Record made = records.newRecord();
    int id = made.getRecordID();
    first.addRecord(catalog, id);
    secondWindow.addRecord(catalog, id);
    Fields fields = made.getFields1();
    Field name = fields.getField1("Name");
    name.setValue("Renamed by the plug-in");
    made.save();
    name.finalizeNative();
    fields.finalizeNative();
    made.finalizeNative();
    records.removeRecordByID1(id, true);
    records.finalizeNative();
    cc.finalizeNative();
    return "record " + id + " catalog " + catalog;
  }

  @Override
  public String call(String argument) {
    try {
      if (argument.equals("two windows")) return twoWindows();
      if (argument.equals("second")) return secondWindow == null ? "none" : count(secondWindow);
      if (argument.equals("thumbnails")) {
        firstOpened.useCustomShowThumbnailHandler(true);
        return "supplied";
      }
    } catch (QuorvelException e) {
      return "error " + e.getErrorNumber() + " " + e.getMessage();
    }
    RecordCollection collection = lastOpened;
    return collection == null ? "none" : count(collection);
  }
}
