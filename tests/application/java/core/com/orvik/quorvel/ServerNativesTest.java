package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvik.quorvel.activitymonitor.ActivityMonitor;
import com.orvik.quorvel.prefs.NotifyPrefs;
import com.orvik.quorvel.prefs.PreferencesImpl;
import com.orvik.quorvel.utils.JPack;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CopyOnWriteArrayList;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * A plug-in's way to a catalog server, on the server that the system property
 * com.orvik.quorvel.test.server names (set up by the test program with an administrator and a
 * user, whose logins and passwords the properties ...admin, ...adminPassword, ...user and
 * ...userPassword give; ...catalog is a catalog file of ...records records to put on it).
 * The catalogs it leaves on the server are checked by the test program afterwards.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class ServerNativesTest {
  private static String server;
  private static String admin;
  private static String adminPassword;
  private static String user;
  private static String userPassword;
  private static String catalogFile;
  private static int records;
  private static final List<NativePeer> made = new ArrayList<>();
  private static Server chief;

  private static <T extends NativePeer> T kept(T peer) {
    assertNotNull(peer);
    made.add(peer);
    return peer;
  }

  private static int fourCC(String s) {
    return (s.charAt(0) << 24) | (s.charAt(1) << 16) | (s.charAt(2) << 8) | s.charAt(3);
  }

  @BeforeAll
  static void connect() {
    // Read anew for each run: the test program runs the suite against more than one server.
    server = System.getProperty("com.orvik.quorvel.test.server");
    admin = System.getProperty("com.orvik.quorvel.test.admin");
    adminPassword = System.getProperty("com.orvik.quorvel.test.adminPassword");
    user = System.getProperty("com.orvik.quorvel.test.user");
    userPassword = System.getProperty("com.orvik.quorvel.test.userPassword");
    catalogFile = System.getProperty("com.orvik.quorvel.test.catalog");
    records = Integer.getInteger("com.orvik.quorvel.test.records", -1);
    made.clear();
    Quorvel.QuorvelStart1("");
    chief = kept(Server.connectToServer1(server, false, admin, adminPassword, null));
  }

  @AfterAll
  static void disconnect() throws ReflectiveOperationException {
    for (int i = made.size() - 1; i >= 0; --i) {
      NativePeer peer = made.get(i);
      peer.getClass().getMethod("finalizeNative").invoke(peer);
    }
    Quorvel.QuorvelStop1();
  }

  @Test
  @Order(1)
  void theConnectionTellsWhoAndWhere() {
    assertEquals(server, chief.getName());
    assertTrue(chief.getIsAdministrator());
    assertFalse(chief.getIsEnterpriseServer());
    assertTrue(chief.isEqual(chief));
    QuorvelSession session = kept(chief.getQuorvelSession());
    Object parent = chief.getParent();
    assertTrue(parent instanceof QuorvelSession);
    kept((QuorvelSession) parent);
    Server again = kept(Server.connectToServer1(server, true, admin, adminPassword, ""));
    assertFalse(chief.isEqual(again), "every connection is one of its own");
    assertEquals(chief.hashCode(), chief.hashCode());
    assertNotNull(session);
  }

  @Test
  @Order(2)
  void wrongLoginsAndMissingServersAreRefused() {
    assertThrows(QuorvelException.class, () -> Server.connectToServer1(server, false, admin, "not the password", null));
    assertThrows(QuorvelException.class, () -> Server.connectToServer1(server, false, admin, null, null));
    assertThrows(QuorvelException.class, () -> Server.connectToServer1(server, false, null, adminPassword, null));
    assertThrows(QuorvelException.class, () -> Server.connectToServer1(null, false, admin, adminPassword, null));
    assertThrows(QuorvelException.class, () -> Server.connectToServer1("No Such Server", false, admin, adminPassword, null));
    Server none = new Server(0);
    assertThrows(QuorvelException.class, none::hashCode);
    assertThrows(QuorvelException.class, none::getName);
    assertThrows(QuorvelException.class, () -> new ServerCatalogs(0).hashCode());
    assertThrows(QuorvelException.class, () -> new ServerCatalog(0).hashCode());
  }

  @Test
  @Order(3)
  void theServerAnswersServerInfoAndNoOtherMessage() {
    byte[] reply = chief.sendMessage1("ServerInfo", new byte[0]);
    assertNotNull(reply);
    Pack info = kept(new Pack(reply));
    assertEquals(server, info.getString(fourCC("name")));
    assertFalse(info.getString(fourCC("kind")).isEmpty());
    assertThrows(QuorvelException.class, () -> chief.sendMessage1("Shutdown", new byte[] {1, 2, 3}));
    assertThrows(QuorvelException.class, () -> chief.sendMessage1(null, new byte[0]));
    assertNull(chief.sendMessage1("Shutdown", null), "without data nothing is sent");
  }

  @Test
  @Order(4)
  void anAdministratorMakesFindsAndFlagsCatalogs() {
    ServerCatalogs list = kept(chief.getServerCatalogs());
    final int before = list.countServerCatalogs();
    ServerCatalog alpha = kept(list.newServerCatalog("Alpha", null, null));
    assertEquals("Alpha", alpha.getName());
    ServerCatalog beta = kept(list.addServerCatalog(catalogFile, null));
    ServerCatalog gamma = kept(list.restoreServerCatalog("Gamma", catalogFile, null));
    assertEquals(before + 3, list.countServerCatalogs());
    assertThrows(QuorvelException.class, () -> list.newServerCatalog("Alpha", null, null), "a taken name");
    assertThrows(QuorvelException.class, () -> list.restoreServerCatalog("Delta", null, null), "no file");

    // Found by name, ID, position and reference pack; positions end at the count.
    ServerCatalog byName = kept(list.getServerCatalog1("Gamma"));
    assertTrue(byName.isEqual(gamma));
    assertEquals(gamma.getID(), byName.getID());
    assertEquals(gamma.hashCode(), byName.hashCode());
    assertTrue(kept(list.getServerCatalogByID(beta.getID())).isEqual(beta));
    assertFalse(beta.isEqual(gamma));
    final int last = list.countServerCatalogs() - 1;
    assertNotNull(kept(list.getServerCatalog(last)));
    assertNotNull(kept(list.getServerCatalog(0)));
    assertThrows(QuorvelException.class, () -> list.getServerCatalog(last + 1));
    assertThrows(QuorvelException.class, () -> list.getServerCatalog(-1));
    assertThrows(QuorvelException.class, () -> list.getServerCatalog1("Nowhere"));
    Pack byId = kept(new Pack());
    byId.putInt(fourCC("scid"), alpha.getID());
    assertTrue(kept(list.getServerCatalog2(byId)).isEqual(alpha));
    Pack named = kept(new Pack());
    named.putString(fourCC("name"), "Beta");
    named.putString(fourCC("srvr"), server);
    assertTrue(kept(list.getServerCatalog2(named)).isEqual(beta));
    Pack elsewhere = kept(new Pack());
    elsewhere.putString(fourCC("name"), "Beta");
    elsewhere.putString(fourCC("srvr"), "Another Server");
    assertThrows(QuorvelException.class, () -> list.getServerCatalog2(elsewhere));
    assertThrows(QuorvelException.class, () -> list.getServerCatalog2(null));

    // The flags stay with the server's catalog: a new list sees them.
    assertFalse(alpha.getIsShared());
    alpha.setIsShared(true);
    gamma.setIsPublishedToInternet(true);
    ServerCatalogs fresh = kept(chief.getServerCatalogs());
    assertTrue(kept(fresh.getServerCatalog1("Alpha")).getIsShared());
    assertFalse(kept(fresh.getServerCatalog1("Alpha")).getIsPublishedToInternet());
    assertTrue(kept(fresh.getServerCatalog1("Gamma")).getIsPublishedToInternet());
    assertFalse(kept(fresh.getServerCatalog1("Gamma")).getIsShared());

    // Parents: the entry's list, the list's server; each a Java object of its own.
    Object parentList = alpha.getParent();
    assertTrue(parentList instanceof ServerCatalogs);
    assertTrue(((ServerCatalogs) parentList).isEqual(list));
    ((ServerCatalogs) parentList).finalizeNative();
    assertEquals("Alpha", alpha.getName(), "the entry keeps its list");
    Object parentServer = list.getParent();
    assertTrue(parentServer instanceof Server);
    assertTrue(((Server) parentServer).isEqual(chief));
    kept((Server) parentServer);
    assertTrue(kept(list.getQuorvelSession()).getLanguageID() >= 0);
    kept(alpha.getQuorvelSession());
  }

  @Test
  @Order(5)
  void aServerCatalogOpensAsACollection() {
    ServerCatalogs list = kept(chief.getServerCatalogs());
    ServerCatalog beta = kept(list.getServerCatalog1("Beta"));
    // Each collection and its records go with the test: a catalog in use stays on the server.
    CatalogCollection all = beta.open(null);
    Records allRecords = all.getRecords();
    assertEquals(records, allRecords.countRecords());
    // A collection of the server's own over the catalog: the server is its parent.
    MultiCatalogCollection multi = chief.newMultiCatalogCollection();
    assertEquals(0, multi.countCatalogs());
    Server parent = kept((Server) multi.getParent());
    assertTrue(parent.isEqual(chief));
    assertTrue(kept(multi.getServer()).isEqual(chief));
    multi.addCatalogCollection(all);
    assertEquals(records, multi.countRecords());
    multi.close();
    multi.finalizeNative();
    CatalogCollection empty = kept(list.getServerCatalog1("Alpha")).open("");
    Records none = empty.getRecords();
    assertEquals(0, none.countRecords());
    for (Records r : new Records[] {allRecords, none}) {
      r.finalizeNative();
    }
    for (CatalogCollection c : new CatalogCollection[] {all, empty}) {
      c.close();
      c.finalizeNative();
    }
  }

  @Test
  @Order(6)
  void aUserMayNeitherMakeNorFlagNorRemove() {
    Server plain = kept(Server.connectToServer1(server, false, user, userPassword, null));
    assertFalse(plain.getIsAdministrator());
    ServerCatalogs list = kept(plain.getServerCatalogs());
    assertThrows(QuorvelException.class, () -> list.newServerCatalog("Mine", null, null));
    assertThrows(QuorvelException.class, () -> list.addServerCatalog(catalogFile, null));
    assertThrows(QuorvelException.class, () -> list.restoreServerCatalog("Mine", catalogFile, null));
    assertThrows(QuorvelException.class, () -> list.removeServerCatalog1("Alpha"));
    ServerCatalog alpha = kept(list.getServerCatalog1("Alpha"));
    assertThrows(QuorvelException.class, () -> alpha.setIsShared(false));
    assertTrue(alpha.getIsShared());
  }

  @Test
  @Order(6)
  void aUserWatchesOnlySharedCatalogsAndEndsNoOneElsesConnection() throws InterruptedException {
    Server plain = kept(Server.connectToServer1(server, false, user, userPassword, null));
    ServerCatalogs list = kept(plain.getServerCatalogs());
    final int gamma = kept(list.getServerCatalog1("Gamma")).getID();
    final int alpha = kept(list.getServerCatalog1("Alpha")).getID();
    ActivityMonitor mine = new ActivityMonitor(0) {};
    assertTrue(mine.initNative(plain));
    ActivityMonitor chiefs = new ActivityMonitor(0) {};
    assertTrue(chiefs.initNative(chief));
    // Gamma is not shared: every catalog native of the user's monitor is refused, with the reason.
    final String refusal = "no catalog " + gamma + " of \"" + server + "\" may be watched by \"" + user + "\"";
    List<org.junit.jupiter.api.function.Executable> watching = List.of(
        () -> mine.getConnectedUsersN(gamma),
        () -> mine.getCatalogActivityN(gamma),
        () -> mine.disconnectUserN(gamma, admin, 0, "bye"),
        () -> mine.disconnectUser1N(gamma, 1, 0, "bye"));
    for (org.junit.jupiter.api.function.Executable attempt : watching) {
      QuorvelException e = assertThrows(QuorvelException.class, attempt);
      assertEquals(refusal, e.getMessage());
    }
    assertNotNull(chiefs.getConnectedUsersN(gamma), "the administrator watches any catalog");
    // Alpha is shared: the user watches it, but does not end the administrator's connection to it.
    CatalogCollection open = kept(kept(chief.getServerCatalogs()).getServerCatalog1("Alpha")).open(null);
    final int before = watch(chiefs, alpha).length;
    assertTrue(before >= 1);
    assertEquals(before, watch(mine, alpha).length, "the user sees the connections of a shared catalog");
    assertThrows(QuorvelException.class, () -> mine.disconnectUserN(alpha, admin, 0, "bye"));
    assertEquals(before, watch(chiefs, alpha).length, "refused, no connection went");
    open.close();
    open.finalizeNative();
    mine.finalizeNative();
    chiefs.finalizeNative();
  }

  @Test
  @Order(7)
  void passwordsChangeWithTheOldOne() {
    Server plain = kept(Server.connectToServer1(server, false, user, userPassword, null));
    assertThrows(QuorvelException.class, () -> plain.changePassword1("wrong", "Next-Pass-1"));
    plain.changePassword1(userPassword, "Next-Pass-1");
    assertThrows(QuorvelException.class, () -> Server.connectToServer1(server, false, user, userPassword, null));
    kept(Server.connectToServer1(server, false, user, "Next-Pass-1", null));
    Server.changePassword2(server, user, "Next-Pass-1", userPassword, null);
    kept(Server.connectToServer1(server, false, user, userPassword, null));
    assertThrows(QuorvelException.class, () -> Server.changePassword2(server, user, "Next-Pass-1", "x", null));
  }

  @Test
  @Order(8)
  void catalogsGoByPositionNameAndID() {
    ServerCatalogs list = kept(chief.getServerCatalogs());
    kept(list.newServerCatalog("Omega", "", null));
    int omega = -1;
    for (int i = 0; i < list.countServerCatalogs(); ++i) {
      if (kept(list.getServerCatalog(i)).getName().equals("Omega")) {
        omega = i;
      }
    }
    assertTrue(omega >= 0);
    final int withOmega = list.countServerCatalogs();
    list.removeServerCatalog(omega);
    assertEquals(withOmega - 1, list.countServerCatalogs());
    assertThrows(QuorvelException.class, () -> list.getServerCatalog1("Omega"));
    final int count = list.countServerCatalogs();
    int beta = kept(list.getServerCatalog1("Beta")).getID();
    list.removeServerCatalogByID(beta);
    list.removeServerCatalog1("Gamma");
    assertThrows(QuorvelException.class, () -> list.removeServerCatalog1("Gamma"));
    assertThrows(QuorvelException.class, () -> list.removeServerCatalogByID(beta));
    assertThrows(QuorvelException.class, () -> list.removeServerCatalog(count - 2));
    assertEquals(count - 2, list.countServerCatalogs());
    assertThrows(QuorvelException.class, () -> list.getServerCatalog1("Beta"));
    // Alpha stays on the server for the test program.
    assertNotNull(kept(list.getServerCatalog1("Alpha")));
  }
  /** Polls a condition for at most a minute. */
  private static boolean waitFor(java.util.function.BooleanSupplier done) throws InterruptedException {
    final long deadline = System.nanoTime() + 60_000_000_000L;
    while (!done.getAsBoolean()) {
      if (System.nanoTime() > deadline) {
        return false;
      }
      Thread.sleep(10);
    }
    return true;
  }

  /** The monitor of the connections of a server catalog: one pack a connection. */
  private static JPack[] watch(ActivityMonitor monitor, int catalog) throws InterruptedException {
    // Connections come and go meanwhile: the count is read between two equal lists.
    final long deadline = System.nanoTime() + 60_000_000_000L;
    while (true) {
      JPack[] users = monitor.getConnectedUsersN(catalog);
      assertNotNull(users);
      final float activity = monitor.getCatalogActivityN(catalog);
      if (monitor.getConnectedUsersN(catalog).length == users.length || System.nanoTime() > deadline) {
        assertEquals(users.length, activity, 0.0f, "the activity counts the connections");
        return users;
      }
      Thread.sleep(10);
    }
  }

  @Test
  @Order(9)
  void aMonitorListsTheConnectionsOfACatalog() throws InterruptedException {
    ActivityMonitor monitor = new ActivityMonitor(0) {};
    assertTrue(monitor.initNative(chief));
    assertTrue(monitor.getServerN().isEqual(chief));
    ServerCatalog alpha = kept(kept(chief.getServerCatalogs()).getServerCatalog1("Alpha"));
    final int before = watch(monitor, alpha.getID()).length;
    // The listener hears the server's activity now, and again once it changed.
    List<Float> heard = new CopyOnWriteArrayList<>();
    monitor.addListener(heard::add);
    monitor.registerActivityListenerN();
    assertTrue(waitFor(() -> heard.size() >= 1), "the first activity is heard");
    final float first = heard.get(0);
    CatalogCollection open = alpha.open(null);
    assertTrue(waitFor(() -> heard.contains(first + 1)), "the open catalog is heard as more activity: " + heard);
    JPack[] users = watch(monitor, alpha.getID());
    assertEquals(before + 1, users.length, "the open catalog is one connection more");
    for (JPack one : users) {
      Pack p = new Pack(one.getData());
      assertEquals(4, p.countItems());
      String login = p.getString(fourCC("UNam"));
      assertTrue(login.isEmpty() || login.equals(admin) || login.equals(user), login);
      assertFalse(p.getString(fourCC("Hnam")).isEmpty());
      assertEquals(login.equals(admin), p.getBoolean(fourCC("IAdm")));
      assertTrue(p.getInt(fourCC("CoID")) != 0);
      p.finalizeNative();
    }
    // The user's own connection to the catalog: on a server with logins of
    // its own the administrator ends it; a folder server has none of others to end.
    Server plain = kept(Server.connectToServer1(server, false, user, userPassword, null));
    CatalogCollection theirs = kept(plain.getServerCatalogs()).getServerCatalog1("Alpha").open(null);
    int theirId = 0;
    for (JPack one : watch(monitor, alpha.getID())) {
      Pack p = new Pack(one.getData());
      if (p.getString(fourCC("UNam")).equals(user)) {
        theirId = p.getInt(fourCC("CoID"));
      }
      p.finalizeNative();
    }
    final int cut = theirId;
    Pack info = kept(new Pack(chief.sendMessage1("ServerInfo", new byte[0])));
    assertEquals(info.getString(fourCC("kind")).equals("postgresql"), cut != 0,
        "the server with logins of its own lists the user's connection");
    if (cut != 0) {
      assertFalse(watch(monitor, alpha.getID()).length == 0);
      monitor.disconnectUser1N(alpha.getID(), cut, 0, "bye");
      assertTrue(waitFor(() -> {
        try {
          for (JPack one : watch(monitor, alpha.getID())) {
            Pack p = new Pack(one.getData());
            final boolean still = p.getInt(fourCC("CoID")) == cut;
            p.finalizeNative();
            if (still) {
              return false;
            }
          }
          return true;
        } catch (InterruptedException e) {
          return false;
        }
      }), "the user's connection was ended");
      assertThrows(QuorvelException.class, () -> monitor.disconnectUserN(alpha.getID(), user, 0, "bye"),
          "no connection of the user is left to end");
    } else {
      JPack[] mine = watch(monitor, alpha.getID());
      final int any = new Pack(mine[0].getData()).getInt(fourCC("CoID"));
      assertThrows(QuorvelException.class, () -> monitor.disconnectUser1N(alpha.getID(), any, 0, "bye"));
    }
    theirs.close();
    theirs.finalizeNative();
    open.close();
    open.finalizeNative();
    // The server lets the connection go on its own time.
    final long deadline = System.nanoTime() + 60_000_000_000L;
    while (watch(monitor, alpha.getID()).length != before && System.nanoTime() < deadline) {
      Thread.sleep(10);
    }
    assertEquals(before, watch(monitor, alpha.getID()).length, "closed, the connection went");
    assertTrue(waitFor(() -> heard.get(heard.size() - 1) == first), "and the activity is back: " + heard);
    monitor.unregisterActivityListenerN();
    for (int i = 1; i < heard.size(); ++i) {
      assertTrue(!heard.get(i).equals(heard.get(i - 1)), "only changes are heard: " + heard);
    }
    // A catalog the server does not have is no catalog to watch or to cut off.
    assertThrows(QuorvelException.class, () -> monitor.getConnectedUsersN(-5));
    assertThrows(QuorvelException.class, () -> monitor.getCatalogActivityN(-5));
    assertThrows(QuorvelException.class, () -> monitor.disconnectUserN(-5, user, 0, "bye"));
    assertThrows(QuorvelException.class, () -> monitor.disconnectUser1N(-5, 1, 0, "bye"));
    monitor.finalizeNative();
    assertThrows(QuorvelException.class, () -> monitor.getServerN(), "a finalized monitor has no peer");
    ActivityMonitor unbound = new ActivityMonitor(0) {};
    assertThrows(QuorvelException.class, () -> unbound.initNative(null));
  }
  @Test
  @Order(10)
  void preferenceSetsAreMadeRenamedAndDeletedAndOptionsKept() {
    // The names carry the login: the test program runs the suite once per server in one process.
    QuorvelSession session = chief.getQuorvelSession();
    assertNull(PreferencesImpl.loadPreferences(session, "Java No Such Options"), "no options of that name");
    Pack options = kept(new Pack());
    options.initializeAsRecord();
    options.putInt(fourCC("Wdth"), 640);
    PreferencesImpl.savePreferences(session, options.getData(0), "Java Window");
    assertEquals(new JPack(options.getData(0)), PreferencesImpl.loadPreferences(session, "Java Window"));
    assertThrows(QuorvelException.class, () -> PreferencesImpl.savePreferences(session, new byte[] {1, 2, 3}, "Bad"));

    // Named sets of a kind: made, refused twice, renamed, deleted.
    final int kind = fourCC("JTst");
    JPack settings = new JPack(options.getData(0));
    assertEquals(settings, PreferencesImpl.createNamedSet(session, kind, "Java Set " + admin, true, settings));
    assertThrows(QuorvelException.class, () -> PreferencesImpl.createNamedSet(session, kind, "Java Set " + admin, false, settings));
    assertThrows(QuorvelException.class, () -> PreferencesImpl.createNamedSet(session, kind, "", false, settings));
    PreferencesImpl.createNamedSet(session, kind, "Java Other " + admin, false, settings);
    assertThrows(QuorvelException.class, () -> PreferencesImpl.renameNamedSet(session, kind, "Java Set " + admin, "Java Other " + admin));
    PreferencesImpl.renameNamedSet(session, kind, "Java Set " + admin, "Java Set Renamed " + admin);
    assertThrows(QuorvelException.class, () -> PreferencesImpl.renameNamedSet(session, kind, "Java Set " + admin, "Again"));
    PreferencesImpl.deleteNamedSet(session, kind, "Java Other " + admin);
    assertThrows(QuorvelException.class, () -> PreferencesImpl.deleteNamedSet(session, kind, "Java Other " + admin));

    // Asset handling sets take a Pack object.
    PreferencesImpl.createAssetHandlingSet(session, "Java Handling " + admin, false, options);
    assertThrows(QuorvelException.class, () -> PreferencesImpl.createAssetHandlingSet(session, "Java Handling " + admin, false, options));
    PreferencesImpl.renameAssetHandlingSet(session, "Java Handling " + admin, "Java Handling 2 " + admin);
    PreferencesImpl.createAssetHandlingSet(session, "Java Gone " + admin, false, options);
    PreferencesImpl.deleteAssetHandlingSet(session, "Java Gone " + admin);
    assertThrows(QuorvelException.class, () -> PreferencesImpl.deleteAssetHandlingSet(session, "Java Gone " + admin));
    assertThrows(QuorvelException.class, () -> PreferencesImpl.createAssetHandlingSet(session, "Java None " + admin, false, null));

    // A notifier hears the paths it listens to.
    List<String> paths = new CopyOnWriteArrayList<>();
    PreferencesImpl.Listener heard = (from, path, text) -> {
      assertNotNull(from);
      paths.add(path);
    };
    PreferencesImpl.addListener(heard);
    NotifyPrefs notify = PreferencesImpl.createNotifyPrefs(session);
    assertNotNull(notify);
    notify.addPreferencesChangeListener1("/SSET/RCVW");
    notify.addPreferencesChangeListener1("/SSET/AHSt");
    notify.removePreferencesChangeListener1("/SSET/AHSt");
    assertThrows(QuorvelException.class, () -> notify.addPreferencesChangeListener1(""));
    PreferencesImpl.createAssetHandlingSet(session, "Java Unheard " + admin, false, options);
    PreferencesImpl.deleteAssetHandlingSet(session, "Java Unheard " + admin);

    // Record and category view sets alike.
    final String views = "Java Views " + admin;
    PreferencesImpl.createRecordViewSet(session, views, false, options);
    assertThrows(QuorvelException.class, () -> PreferencesImpl.createRecordViewSet(session, views, false, options));
    PreferencesImpl.renameRecordViewSet(session, views, views + " 2");
    assertThrows(QuorvelException.class, () -> PreferencesImpl.renameRecordViewSet(session, views, "x"));
    PreferencesImpl.createCategoryViewSet(session, views, true, options);
    PreferencesImpl.createCategoryViewSet(session, views + " gone", true, options);
    assertThrows(QuorvelException.class, () -> PreferencesImpl.renameCategoryViewSet(session, views, views + " gone"));
    PreferencesImpl.deleteCategoryViewSet(session, views + " gone");
    assertThrows(QuorvelException.class, () -> PreferencesImpl.deleteCategoryViewSet(session, views + " gone"));
    PreferencesImpl.renameCategoryViewSet(session, views, views + " 2");
    PreferencesImpl.createRecordViewSet(session, views + " gone", false, options);
    PreferencesImpl.deleteRecordViewSet(session, views + " gone");
    assertThrows(QuorvelException.class, () -> PreferencesImpl.deleteRecordViewSet(session, views + " gone"));
    try {
      assertTrue(waitFor(() -> paths.stream().filter("/SSET/RCVW"::equals).count() >= 4), "heard: " + paths);
    } catch (InterruptedException e) {
      throw new AssertionError(e);
    }
    assertFalse(paths.contains("/SSET/CTVW"), "a path it does not listen to is not heard");
    assertFalse(paths.contains("/SSET/AHSt"), "nor one it no longer listens to");
    PreferencesImpl.removeListener(heard);
    session.finalizeNative();
  }
}
