package com.orvik.quorvel.test.plugin;

import com.orvik.quorvel.Asset;
import com.orvik.quorvel.CatalogCollection;
import com.orvik.quorvel.QuorvelSession;
import com.orvik.quorvel.zab.ZABPlugin;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * A plug-in of the tests: "cataloger" catalogs a folder into a catalog file on the thread
 * that calls it ("run CATALOG FOLDER", tab-separated), with a cataloging sink registered on
 * the collection. What its listener hears goes to cataloged.log of its folder, one line a
 * report: "sync" when it came during the call, on the calling thread, "queued" when it came
 * later through the sink, on the VM thread; then the kind and the asset's name. The listener
 * throws at its first report of each way. "finish" unregisters the sink and closes the
 * collection. "about" opens the about box of the TAVRO filter module (the one filter with a box) from
 * the calling thread and answers with its name once the box closed. "params" shows the asset store
 * module's parameters dialog over parameters with the list box ticked and a second folder shown as
 * "Kept", and answers "null" when the dialog gave nothing back, else the list box and the second
 * folder of what it gave ("Slst=1 MPrm=Kept"); "browse" lets the user choose a folder of the store
 * ("null", or "chose " and its path); "prefs" asks the store for its preferences dialog, which it
 * has none of, and "fprefs" the image filter for the preferences of its first format, which it has
 * none of either. A refused call answers "failed: " and the message.
 */
public final class CatalogerPlugin implements ZABPlugin {
  private QuorvelSession session;
  private CatalogCollection collection;
  private volatile Thread caller;
  private final AtomicInteger thrown = new AtomicInteger();

  private static synchronized void log(String line) {
    try {
      Files.writeString(Path.of(System.getProperty("com.orvik.quorvel.plugins"), "cataloged.log"), line + "\n",
          StandardCharsets.UTF_8, StandardOpenOption.CREATE, StandardOpenOption.APPEND);
    } catch (IOException e) {
      throw new IllegalStateException(e);
    }
  }

  private void heard(String kind, String name) {
    boolean sync = Thread.currentThread() == caller;
    log((sync ? "sync" : "queued") + "\t" + kind + "\t" + name);
    if (kind.equals("added") && thrown.get() < 2 && (sync ? thrown.compareAndSet(0, 1) : thrown.compareAndSet(1, 2)))
      throw new IllegalStateException("a cataloging listener that throws");
  }

  private static int key(String fourCC) {
    byte[] b = fourCC.getBytes(StandardCharsets.US_ASCII);
    return (b[0] & 0xFF) << 24 | (b[1] & 0xFF) << 16 | (b[2] & 0xFF) << 8 | (b[3] & 0xFF);
  }

  /**
   * The work on the first module that fits, in a session of its own; `none` when no module fits.
   */
  private static String withModule(java.util.function.Predicate<com.orvik.quorvel.modules.NativeModule> fits,
      java.util.function.Function<com.orvik.quorvel.modules.NativeModule, String> work, String none) {
    QuorvelSession own = new QuorvelSession(0) {};
    own.initNative();
    com.orvik.quorvel.modules.NativeModules modules = com.orvik.quorvel.modules.ModuleRegistry.getNativeModules(own);
    String answer = none;
    for (int i = 0; i < modules.countNativeModules() && answer.equals(none); ++i) {
      com.orvik.quorvel.modules.NativeModule m = modules.getNativeModule(i);
      try {
        if (fits.test(m)) answer = work.apply(m);
      } catch (com.orvik.quorvel.QuorvelException e) {
        answer = "failed: " + e.getMessage();
      }
      m.finalizeNative();
    }
    modules.finalizeNative();
    own.finalizeNative();
    return answer;
  }

  private static String withStore(java.util.function.Function<com.orvik.quorvel.modules.NativeModule, String> work) {
    return withModule(m -> m.supportsType(2), work, "no store");
  }

  private static String about() {
    return withModule(m -> m.supportsType(1) && m.getName(0).contains("TAVRO"), m -> {
      m.showAboutDialog();
      return "closed the about box of " + m.getName(0);
    }, "no filter");
  }

  private static String parameters(com.orvik.quorvel.modules.NativeModule store) {
    com.orvik.quorvel.Pack given = new com.orvik.quorvel.Pack(), second = new com.orvik.quorvel.Pack();
    given.initializeAsRecord();
    second.initializeAsRecord();
    second.putString(key("Disp"), "Kept");
    given.putPackage(key("MPrm"), second);
    given.putShort(key("Slst"), (short) 1);
    com.orvik.quorvel.utils.JPack chosen = store.showParametersDialog(new com.orvik.quorvel.utils.JPack(given.getData(0)));
    given.finalizeNative();
    second.finalizeNative();
    if (chosen == null) return "null";
    com.orvik.quorvel.Pack result = new com.orvik.quorvel.Pack(chosen.getData());
    com.orvik.quorvel.Pack kept = result.getPackage(key("MPrm"));
    String answer = "Slst=" + result.getShort(key("Slst")) + " MPrm=" + kept.getString(key("Disp"));
    kept.finalizeNative();
    result.finalizeNative();
    return answer;
  }

  private static String browse(com.orvik.quorvel.modules.NativeModule store) {
    Asset folder = store.browseForAsset(true, true, "Choose the folder");
    if (folder == null) return "null";
    String answer = "chose " + folder.getAsFilePath();
    folder.finalizeNative();
    return answer;
  }

  @Override
  public String getName() {
    return "cataloger";
  }

  @Override
  public String call(String argument) {
    String[] words = argument.split("\t");
    if (words[0].equals("about")) return about();
    if (words[0].equals("params")) return withStore(CatalogerPlugin::parameters);
    if (words[0].equals("browse")) return withStore(CatalogerPlugin::browse);
    if (words[0].equals("fprefs"))
      return withModule(m -> m.supportsType(1) && !m.getName(0).contains("TAVRO"), m -> {
        com.orvik.quorvel.Pack given = new com.orvik.quorvel.Pack();
        try {
          return "gave " + m.showFormatPreferencesDialog(given, 0);
        } finally {
          given.finalizeNative();
        }
      }, "no image filter");
    if (words[0].equals("prefs")) return withStore(m -> {
      com.orvik.quorvel.Pack given = new com.orvik.quorvel.Pack();
      try {
        return "gave " + m.showPreferencesDialog(given);
      } finally {
        given.finalizeNative();
      }
    });
    if (words[0].equals("ping")) return "pong";
    if (words[0].equals("finish")) {
      collection.unregisterForCatalogingProgress();
      collection.close();
      collection.finalizeNative();
      session.finalizeNative();
      return "finished";
    }
    session = new QuorvelSession(0) {};
    session.initNative();
    collection = session.newCatalogCollection(words[1]);
    collection.addCatalogingListener(new CatalogCollection.CatalogingListener() {
      @Override
      public void assetAdded(String name, int recordID) {
        heard("added", name);
      }

      @Override
      public void assetFailed(String name, String message) {
        heard("failed", name);
      }
    });
    collection.registerForCatalogingProgress();
    Asset folder = new Asset(0) {};
    folder.initNativeFromString(session, "<AssetReference><Part storage=\"{A5298D50-4643-11D2-8F00-0000C0E166DC}\" "
        + "level=\"0\" name=\"\"><Path>" + words[2] + "</Path></Part></AssetReference>", null);
    caller = Thread.currentThread();
    collection.catalogAsset(folder, "");
    caller = null;
    folder.finalizeNative();
    com.orvik.quorvel.Records rows = collection.getRecords();
    int count = rows.countRecords();
    rows.finalizeNative();
    return "catalogued " + count;
  }
}
