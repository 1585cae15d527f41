package com.orvik.quorvel;

import com.orvik.quorvel.zab.ZABManager;
import java.io.File;

/**
 * The start class the shipped configuration names: start loads the plug-ins of the
 * user's plug-in folder (the system property com.orvik.quorvel.plugins), stop ends
 * them when the client quits.
 */
public final class Startup {
  /** The system property that names the user's plug-in folder. */
  public static final String PLUGIN_FOLDER_PROPERTY = "com.orvik.quorvel.plugins";

  private Startup() {}

  public static void start() {
    String folder = System.getProperty(PLUGIN_FOLDER_PROPERTY);
    if (folder != null && !folder.isEmpty()) ZABManager.loadPlugins(new File(folder));
  }

  public static void stop() {
    ZABManager.stopPlugins();
  }
}
