package com.orvik.quorvel.zab;

import java.io.File;
import java.net.MalformedURLException;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.ServiceConfigurationError;
import java.util.ServiceLoader;
import java.util.concurrent.ConcurrentHashMap;

/**
 * The plug-in manager: loads the plug-ins of the user's plug-in folder, starts and
 * stops them, and hands the calls of other programs to the plug-in they name.
 */
public final class ZABManager {
  private static final Map<String, ZABPlugin> plugins = new ConcurrentHashMap<>();
  private static final List<ZABPlugin> order = Collections.synchronizedList(new ArrayList<>());
  /** The name each running plug-in gave when it started. */
  private static final Map<ZABPlugin, String> names = new ConcurrentHashMap<>();

  private ZABManager() {}

  /** Loads and starts the plug-ins of the jars in `folder` (none when it is missing). */
  public static void loadPlugins(File folder) {
    File[] jars = folder == null ? null : folder.listFiles((dir, name) -> name.endsWith(".jar"));
    if (jars == null || jars.length == 0) return;
    Arrays.sort(jars);
    List<URL> urls = new ArrayList<>();
    for (File jar : jars) {
      try {
        urls.add(jar.toURI().toURL());
      } catch (MalformedURLException e) {
        System.err.println("plug-in jar skipped: " + jar + ": " + e.getMessage());
      }
    }
    ClassLoader loader = new URLClassLoader(urls.toArray(new URL[0]), ZABManager.class.getClassLoader());
    ServiceLoader<ZABPlugin> found = ServiceLoader.load(ZABPlugin.class, loader);
    for (var it = found.iterator(); ; ) {
      ZABPlugin plugin;
      try {
        if (!it.hasNext()) break;
        plugin = it.next();
      } catch (ServiceConfigurationError | LinkageError | RuntimeException e) {
        // One plug-in that cannot be made is skipped; the others load.
        System.err.println("plug-in skipped: " + e);
        continue;
      }
      register(plugin);
    }
  }

  /** Starts a plug-in and makes it reachable by its name; a second one of a name is refused. */
  public static boolean register(ZABPlugin plugin) {
    String name;
    try {
      name = plugin.getName();
    } catch (RuntimeException | LinkageError e) {
      // A plug-in that cannot name itself is skipped, named by its class.
      System.err.println("plug-in skipped: " + plugin.getClass().getName() + " could not give its name: " + e);
      return false;
    }
    if (name == null || plugins.putIfAbsent(name, plugin) != null) {
      System.err.println("plug-in skipped: no name, or the name is taken: " + name);
      return false;
    }
    try {
      plugin.start();
    } catch (RuntimeException | LinkageError e) {
      plugins.remove(name);
      System.err.println("plug-in " + name + " did not start: " + e);
      return false;
    }
    names.put(plugin, name);
    order.add(plugin);
    return true;
  }

  /** Stops every plug-in, the last started first. */
  public static void stopPlugins() {
    List<ZABPlugin> all;
    synchronized (order) {
      all = new ArrayList<>(order);
      order.clear();
    }
    Collections.reverse(all);
    for (ZABPlugin plugin : all) {
      String name = names.remove(plugin);
      try {
        plugin.stop();
      } catch (RuntimeException | LinkageError e) {
        System.err.println("plug-in " + name + " did not stop cleanly: " + e);
      }
      if (name != null) plugins.remove(name);
    }
  }

  /** The names of the plug-ins now running. */
  public static List<String> getPluginNames() {
    synchronized (order) {
      List<String> list = new ArrayList<>();
      for (ZABPlugin p : order) list.add(names.get(p));
      return list;
    }
  }

  /**
   * A call of another program, on the client's plug-in thread: `name` picks the
   * plug-in, `argument` is its text. An unknown name throws, and so does the plug-in;
   * the client hands the message back as the call's error.
   */
  public static String callZAB(String name, String argument) {
    ZABPlugin plugin = name == null ? null : plugins.get(name);
    if (plugin == null) throw new IllegalArgumentException("no plug-in named \"" + name + "\"");
    String answer = plugin.call(argument == null ? "" : argument);
    return answer == null ? "" : answer;
  }
}
