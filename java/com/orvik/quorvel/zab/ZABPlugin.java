package com.orvik.quorvel.zab;

/**
 * A Java plug-in of the client. Plug-ins are found with java.util.ServiceLoader in the
 * jars of the user's plug-in folder (META-INF/services/com.orvik.quorvel.zab.ZABPlugin).
 */
public interface ZABPlugin {
  /** The name other programs give as the first text of a call. */
  String getName();

  /** Called once when the client has started its plug-ins. */
  default void start() {}

  /** Called once when the client quits. */
  default void stop() {}

  /** A call from another program; the answer goes back to it. */
  default String call(String argument) {
    return "";
  }
}
