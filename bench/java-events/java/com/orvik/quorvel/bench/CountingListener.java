package com.orvik.quorvel.bench;

import com.orvik.quorvel.ui.RecordCollection;
import java.util.concurrent.atomic.AtomicLong;

/** The start class of the event benchmark: a record listener that counts what it hears. */
public final class CountingListener {
  private static final AtomicLong heard = new AtomicLong();

  private CountingListener() {}

  public static void start() {
    RecordCollection.addListener(new RecordCollection.Listener() {
      @Override
      public void recordAdded(RecordCollection collection, int recordID, int catalogID) {
        heard.incrementAndGet();
      }
    });
  }

  public static void stop() {}

  public static long heard() {
    return heard.get();
  }
}
