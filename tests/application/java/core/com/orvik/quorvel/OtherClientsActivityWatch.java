package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvik.quorvel.activitymonitor.ActivityMonitor;
import com.orvik.quorvel.utils.JPack;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;

/**
 * Run in a client process of its own: the administrator's activity monitor watches a
 * server catalog while another client process opens and closes it. The two meet through
 * files of a folder: this one writes "watching" once it looks, "seen" with the other
 * user's connections (connection ID and host a line) once they appear, and "gone" once
 * they went after the other wrote "closed".
 */
class OtherClientsActivityWatch {
  private static int fourCC(String s) {
    return (s.charAt(0) << 24) | (s.charAt(1) << 16) | (s.charAt(2) << 8) | s.charAt(3);
  }

  /** The connections of a user to the catalog, "connection ID<TAB>host" each. */
  private static List<String> connectionsOf(ActivityMonitor monitor, int catalog, String user) {
    List<String> lines = new ArrayList<>();
    for (JPack one : monitor.getConnectedUsersN(catalog)) {
      Pack p = new Pack(one.getData());
      if (p.getString(fourCC("UNam")).equals(user))
        lines.add(p.getInt(fourCC("CoID")) + "\t" + p.getString(fourCC("Hnam")));
      p.finalizeNative();
    }
    return lines;
  }

  private static boolean waitFor(java.util.function.BooleanSupplier done) throws InterruptedException {
    final long deadline = System.nanoTime() + 60_000_000_000L;
    while (!done.getAsBoolean()) {
      if (System.nanoTime() > deadline) return false;
      Thread.sleep(20);
    }
    return true;
  }

  private static void write(Path file, List<String> lines) throws IOException {
    Path partial = file.resolveSibling(file.getFileName() + ".part");
    Files.write(partial, lines, StandardCharsets.UTF_8);
    Files.move(partial, file);
  }

  @Test
  void theOtherClientsConnectionComesAndGoes() throws IOException, InterruptedException {
    final String server = System.getProperty("com.orvik.quorvel.test.server");
    final String user = System.getProperty("com.orvik.quorvel.test.user");
    final Path meeting = Path.of(System.getProperty("com.orvik.quorvel.test.meeting"));
    Quorvel.QuorvelStart1("");
    Server chief = Server.connectToServer1(server, false, System.getProperty("com.orvik.quorvel.test.admin"),
        System.getProperty("com.orvik.quorvel.test.adminPassword"), null);
    assertNotNull(chief);
    ServerCatalogs catalogs = chief.getServerCatalogs();
    ServerCatalog watched = catalogs.getServerCatalog1(System.getProperty("com.orvik.quorvel.test.catalogName"));
    final int id = watched.getID();
    ActivityMonitor monitor = new ActivityMonitor(0) {};
    assertTrue(monitor.initNative(chief));
    assertTrue(connectionsOf(monitor, id, user).isEmpty(), "no connection of the other user yet");
    write(meeting.resolve("watching"), List.of("watching"));
    List<String> seen = new ArrayList<>();
    assertTrue(waitFor(() -> {
      seen.clear();
      seen.addAll(connectionsOf(monitor, id, user));
      return !seen.isEmpty();
    }), "the other client's connection shows");
    write(meeting.resolve("seen"), seen);
    assertTrue(waitFor(() -> Files.exists(meeting.resolve("closed"))), "the other client closed the catalog");
    assertTrue(waitFor(() -> connectionsOf(monitor, id, user).isEmpty()), "its connection went");
    write(meeting.resolve("gone"), List.of("gone"));
    monitor.finalizeNative();
    watched.finalizeNative();
    catalogs.finalizeNative();
    chief.finalizeNative();
    Quorvel.QuorvelStop1();
  }
}
