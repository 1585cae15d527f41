package com.orvik.quorvel.bench;

import com.orvik.quorvel.CatalogCollection;
import com.orvik.quorvel.Field;
import com.orvik.quorvel.Fields;
import com.orvik.quorvel.Quorvel;
import com.orvik.quorvel.Record;
import com.orvik.quorvel.Records;

/** Reads the name of every record of a catalog collection as a plug-in does. */
public final class NameReader {
  private NameReader() {}

  /** The number of characters of all names read. */
  public static long readNames(CatalogCollection collection) {
    Records records = collection.getRecords();
    int count = records.countRecords();
    long chars = 0;
    for (int i = 0; i < count; i++) {
      Record r = records.getRecord(i);
      Fields fields = r.getFields1();
      Field name = fields.getField1("Name");
      chars += ((String) name.getValue()).length();
      name.finalizeNative();
      fields.finalizeNative();
      r.finalizeNative();
    }
    records.finalizeNative();
    return chars;
  }

  public static void start() {
    Quorvel.QuorvelStart1("");
  }
}
