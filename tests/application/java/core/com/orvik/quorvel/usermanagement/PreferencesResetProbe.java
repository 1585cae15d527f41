package com.orvik.quorvel.usermanagement;

import static org.junit.jupiter.api.Assertions.assertEquals;

import com.orvik.quorvel.Pack;
import com.orvik.quorvel.QuorvelSession;
import com.orvik.quorvel.prefs.NotifyPrefs;
import com.orvik.quorvel.prefs.PreferencesImpl;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import org.junit.jupiter.api.Test;

/**
 * A preference notifier before and after the test program resets the notifiers made for Java
 * (as the client does once Java stopped): phase "before" makes one that hears a change once;
 * phase "after" makes another, and each change is heard once more only, by the new one. The
 * changes are told on the changing thread here, so they are all heard when the call returns.
 */
class PreferencesResetProbe {
  static final List<String> heard = new CopyOnWriteArrayList<>();
  static final PreferencesImpl.Listener listener = (session, path, text) -> {
    if (path.equals("/SSET/RCVW")) heard.add(path);
  };

  @Test
  void aNotifierHearsUntilItIsReset() {
    final String phase = System.getProperty("com.orvik.quorvel.test.phase");
    AuthenticationManager manager = AuthenticationManager.getAuthenticationManager1(
        System.getProperty("com.orvik.quorvel.test.server"), System.getProperty("com.orvik.quorvel.test.admin"),
        System.getProperty("com.orvik.quorvel.test.adminPassword"));
    QuorvelSession session = manager.getQuorvelSession();
    Pack options = new Pack();
    options.putInt(UserAdministrationTest.fourCC("Wdth"), 640);
    heard.clear();
    if (phase.equals("before")) PreferencesImpl.addListener(listener);
    NotifyPrefs notifier = PreferencesImpl.createNotifyPrefs(session);
    notifier.addPreferencesChangeListener1("/SSET/RCVW");
    PreferencesImpl.createRecordViewSet(session, "Reset probe " + phase + " 1", false, options);
    PreferencesImpl.createRecordViewSet(session, "Reset probe " + phase + " 2", false, options);
    assertEquals(2, heard.size(), "heard: " + heard);
    PreferencesImpl.deleteRecordViewSet(session, "Reset probe " + phase + " 1");
    PreferencesImpl.deleteRecordViewSet(session, "Reset probe " + phase + " 2");
    if (phase.equals("after")) PreferencesImpl.removeListener(listener);
    session.finalizeNative();
    manager.finalizeNative();
  }
}
