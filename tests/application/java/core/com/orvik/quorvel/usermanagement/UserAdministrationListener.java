package com.orvik.quorvel.usermanagement;

import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;

/**
 * The other client of UserAdministrationTest, in a process of its own: it listens on the server
 * as its administrator, says so in the file ...listenerReady, and writes what it heard to
 * ...listenerHeard once the user "visitor" was added and the role "Guests" renamed.
 */
class UserAdministrationListener {
  @Test
  void hearsAnotherClientsChanges() throws Exception {
    final String server = System.getProperty("com.orvik.quorvel.test.server");
    AuthenticationManager manager = AuthenticationManager.getAuthenticationManager1(
        server, System.getProperty("com.orvik.quorvel.test.admin"),
        System.getProperty("com.orvik.quorvel.test.adminPassword"));
    UserAdministrationTest.Heard heard = new UserAdministrationTest.Heard();
    manager.addListener(heard);
    manager.registerListener();
    Files.writeString(Path.of(System.getProperty("com.orvik.quorvel.test.listenerReady")), "listening");
    final boolean all = UserAdministrationTest.waitFor(() -> heard.events.contains("userAdded visitor")
        && heard.events.contains("roleRenamed Guests Visitors"));
    Files.writeString(Path.of(System.getProperty("com.orvik.quorvel.test.listenerHeard")),
        String.join("\n", heard.events));
    manager.unregisterListener();
    manager.finalizeNative();
    assertTrue(all, "heard: " + heard.events);
  }
}
