package com.orvik.quorvel.prefs;

import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import com.orvik.quorvel.QuorvelSession;

/** Native operations of the client (PreferencesImpl). */
public class PreferencesImpl {
  /** Hears changes of preferences. */
  public interface Listener {
    void preferencesChanged(QuorvelSession session, String path, String key);
  }

  private static final List<Listener> listeners = new CopyOnWriteArrayList<>();

  public static void addListener(Listener listener) {
    listeners.add(listener);
  }

  public static void removeListener(Listener listener) {
    listeners.remove(listener);
  }

  public static void preferencesChanged(QuorvelSession session, String path, String key) {
    for (Listener l : listeners) l.preferencesChanged(session, path, key);
  }

  public static native com.orvik.quorvel.utils.JPack loadPreferences(com.orvik.quorvel.QuorvelSession a0, String a1);
  public static native void savePreferences(com.orvik.quorvel.QuorvelSession a0, byte[] a1, String a2);
  public static native void createAssetHandlingSet(com.orvik.quorvel.QuorvelSession a0, String a1, boolean a2, com.orvik.quorvel.Pack a3);
  public static native void renameAssetHandlingSet(com.orvik.quorvel.QuorvelSession a0, String a1, String a2);
  public static native void deleteAssetHandlingSet(com.orvik.quorvel.QuorvelSession a0, String a1);
  public static native void createRecordViewSet(com.orvik.quorvel.QuorvelSession a0, String a1, boolean a2, com.orvik.quorvel.Pack a3);
  public static native void renameRecordViewSet(com.orvik.quorvel.QuorvelSession a0, String a1, String a2);
  public static native void deleteRecordViewSet(com.orvik.quorvel.QuorvelSession a0, String a1);
  public static native void createCategoryViewSet(com.orvik.quorvel.QuorvelSession a0, String a1, boolean a2, com.orvik.quorvel.Pack a3);
  public static native void renameCategoryViewSet(com.orvik.quorvel.QuorvelSession a0, String a1, String a2);
  public static native void deleteCategoryViewSet(com.orvik.quorvel.QuorvelSession a0, String a1);
  public static native com.orvik.quorvel.utils.JPack createNamedSet(com.orvik.quorvel.QuorvelSession a0, int a1, String a2, boolean a3, com.orvik.quorvel.utils.JPack a4);
  public static native void renameNamedSet(com.orvik.quorvel.QuorvelSession a0, int a1, String a2, String a3);
  public static native void deleteNamedSet(com.orvik.quorvel.QuorvelSession a0, int a1, String a2);
  public static native NotifyPrefs createNotifyPrefs(com.orvik.quorvel.QuorvelSession a0);
}
