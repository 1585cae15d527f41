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
 * the calling thread and answers with its name once the box closed.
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

  private static String about() {
    QuorvelSession own = new QuorvelSession(0) {};
    own.initNative();
    com.orvik.quorvel.modules.NativeModules modules = com.orvik.quorvel.modules.ModuleRegistry.getNativeModules(own);
    String answer = "no filter";
    for (int i = 0; i < modules.countNativeModules() && answer.equals("no filter"); ++i) {
      com.orvik.quorvel.modules.NativeModule m = modules.getNativeModule(i);
      if (m.supportsType(1) && m.getName(0).contains("TAVRO")) {
        m.showAboutDialog();
        answer = "closed the about box of " + m.getName(0);
      }
      m.finalizeNative();
    }
    modules.finalizeNative();
    own.finalizeNative();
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
