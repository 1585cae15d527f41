package com.orvik.quorvel.activitymonitor;

import com.orvik.quorvel.NativePeer;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;

/** The Java side of one native ActivityMonitor object of the client. */
public class ActivityMonitor extends NativePeer {
  /** Made by the client around the native object with this handle. */
  protected ActivityMonitor(int handle) {
    super(handle);
  }

  /** Hears the activity of the monitored server. */
  public interface Listener {
    void activityChanged(float activity);
  }

  private final List<Listener> listeners = new CopyOnWriteArrayList<>();

  public void addListener(Listener listener) {
    listeners.add(listener);
  }

  public void removeListener(Listener listener) {
    listeners.remove(listener);
  }

  public void fireActivityChanged(float activity) {
    for (Listener l : listeners) l.activityChanged(activity);
  }

  public native void finalizeNative();
  public native boolean initNative(com.orvik.quorvel.Server a0);
  public native com.orvik.quorvel.utils.JPack[] getConnectedUsersN(int a0);
  public native float getCatalogActivityN(int a0);
  public native void disconnectUserN(int a0, String a1, int a2, String a3);
  public native void disconnectUser1N(int a0, int a1, int a2, String a3);
  public native void registerActivityListenerN();
  public native void unregisterActivityListenerN();
  public native com.orvik.quorvel.Server getServerN();
}
