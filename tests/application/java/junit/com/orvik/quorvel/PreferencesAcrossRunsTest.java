package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvik.quorvel.prefs.PreferencesImpl;
import com.orvik.quorvel.utils.JPack;
import org.junit.jupiter.api.Test;

/**
 * Options a plug-in saves stay for the next run of the client: the first run (the whole
 * suite) saves the set "Across Runs"; a new client process started with
 * com.orvik.quorvel.test.prefsRun=read reads it back as it was saved.
 */
class PreferencesAcrossRunsTest {
  private static int fourCC(String s) {
    return (s.charAt(0) << 24) | (s.charAt(1) << 16) | (s.charAt(2) << 8) | s.charAt(3);
  }

  @Test
  void optionsSavedInOneRunAreReadInTheNext() {
    QuorvelSession session = new QuorvelSession(0);
    assertTrue(session.initNative(), "the application's module is running");
    Pack options = new Pack();
    options.putInt(fourCC("Wdth"), 640);
    options.putInt(fourCC("Hght"), 480);
    JPack saved = new JPack(options.getData(0));
    if ("read".equals(System.getProperty("com.orvik.quorvel.test.prefsRun"))) {
      JPack read = PreferencesImpl.loadPreferences(session, "Across Runs");
      assertNotNull(read, "the options of the run before");
      assertEquals(saved, read);
    } else {
      PreferencesImpl.savePreferences(session, options.getData(0), "Across Runs");
      assertEquals(saved, PreferencesImpl.loadPreferences(session, "Across Runs"));
    }
    options.finalizeNative();
    session.finalizeNative();
  }
}
