package com.orvik.quorvel.ui;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvik.quorvel.NativePeer;
import java.lang.reflect.Field;
import org.junit.jupiter.api.Test;

/** The application object the client gave Java. */
class ApplicationTest {
  @Test
  void twoApplicationObjectsAreEqualWithOneHashCode() throws ReflectiveOperationException {
    Application app = Application.getInstance();
    assertNotNull(app, "the client initialised the application object");
    assertTrue(app.hasNativeObject());
    Field handle = NativePeer.class.getDeclaredField("handle");
    handle.setAccessible(true);
    Application second = new Application(handle.getInt(app));
    assertTrue(app.isEqual(second));
    assertTrue(second.isEqual(app));
    assertEquals(app.hashCode(), second.hashCode());
    assertTrue(app.hashCode() != 0);
    // The second object only borrowed the handle: it must not give the peer back when
    // the collector finds it.
    handle.setInt(second, 0);
  }

  @Test
  void aServersWindowNeedsItsServerAndItsCollection() {
    com.orvik.quorvel.QuorvelException e = assertThrows(com.orvik.quorvel.QuorvelException.class,
        () -> Application.getInstance().newRecordCollection1(null, null));
    assertEquals(2008, e.getErrorNumber(), e.getMessage());
  }
}
