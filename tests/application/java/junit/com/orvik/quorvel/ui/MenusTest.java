package com.orvik.quorvel.ui;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvik.quorvel.QuorvelException;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * The main window's menus as a plug-in changes them: a menu of its own with an item and a
 * separator, found, renamed, switched off and removed again; the category tree's context
 * menus; the help. The catalog of com.orvik.quorvel.test.catalog is opened in a window of
 * its own for them. (The toolbar is made after the plug-ins start: the UI plug-in's test
 * changes it.)
 */
class MenusTest {

  private static final Application app = Application.getInstance();
  private static RecordCollection window;

  @BeforeAll
  static void openAWindow() {
    window = app.newRecordCollection(System.getProperty("com.orvik.quorvel.test.catalog"));
    assertNotNull(window);
  }

  @AfterAll
  static void releaseTheWindow() {
    window.finalizeNative();
  }

  @Test
  void aMenuOfThePlugInsIsFoundRenamedSwitchedOffAndRemoved() {
    MenuBar bar = app.getMenuBar();
    MenuBar same = app.getMenuBar();
    assertTrue(bar.isEqual(same));
    assertEquals(bar.hashCode(), same.hashCode());
    int menus = bar.countMenus();
    Menu first = bar.getMenu(0);
    assertTrue(bar.getMenu1(first.getName()).isEqual(first), "by its name");
    assertThrows(QuorvelException.class, () -> bar.getMenu1("No Such Menu"), "no menu of that name");

    Menu tools = new Menu(0) {};
    tools.initNative("Java Tools");
    MenuItem run = new MenuItem(0) {};
    run.initNative("Run");
    tools.addMenuItem(0, run);
    MenuItem line = new MenuItem(0) {};
    line.initNativeSep();
    tools.addMenuItem(1, line);
    assertTrue(line.isSeparator());
    assertFalse(run.isSeparator());
    bar.addMenu(menus, tools);
    assertEquals(menus + 1, bar.countMenus());

    int id = tools.getID();
    assertNotEquals(0, id);
    assertTrue(bar.getMenuByID(id).isEqual(tools));
    tools.setName("Java Tools 2");
    assertEquals("Java Tools 2", bar.getMenu(menus).getName(), "the bar's menu is renamed");
    tools.setEnabled(false);
    assertFalse(tools.isEnabled());
    tools.setEnabled(true);
    assertTrue(tools.isEnabled());
    assertEquals(tools.hashCode(), bar.getMenu(menus).hashCode());

    int command = run.getCommand();
    assertTrue(run.getMenu().isEqual(tools), "an item knows its menu");
    assertTrue(tools.getMenuItemByID(command).isEqual(run));
    assertTrue(tools.findMenuItem(command).isEqual(run));
    assertNull(tools.findMenuItem(command + 100000));
    assertEquals(run.hashCode(), tools.getMenuItem(0).hashCode());
    run.setName("Run Again");
    assertEquals("Run Again", tools.getMenuItem(0).getName());
    assertEquals("", run.getActionCommand(), "none at first");
    run.setActionCommand("java-run");
    assertEquals("java-run", tools.getMenuItemByID(command).getActionCommand());

    tools.removeMenuItem(line);
    assertEquals(1, tools.countMenuItems());
    tools.removeMenuItemByID(command);
    assertEquals(0, tools.countMenuItems());
    assertThrows(QuorvelException.class, () -> tools.removeMenuItemByID(command), "gone");
    bar.removeMenuByID(id);
    assertEquals(menus, bar.countMenus());
    assertThrows(QuorvelException.class, () -> bar.removeMenuByID(id), "gone");

    Menu more = new Menu(0) {};
    more.initNative("More Java");
    bar.addMenu(menus, more);
    assertThrows(QuorvelException.class, () -> bar.removeMenuAt(menus + 1), "one past the last");
    bar.removeMenuAt(menus);
    assertEquals(menus, bar.countMenus());

    for (MenuItem i : new MenuItem[] {run, line}) i.finalizeNative();
    for (Menu m : new Menu[] {first, tools, more}) m.finalizeNative();
    same.finalizeNative();
    bar.finalizeNative();
    assertThrows(QuorvelException.class, bar::countMenus, "released");
  }

  @Test
  void theCategoryTreeOffersItsContextMenus() {
    CategoryCollection tree = window.getCurrentCategoryCollection();
    assertNotNull(tree);
    Menu context = tree.getContextMenu();
    Menu selection = tree.getSelectionContextMenu();
    assertTrue(context.countMenuItems() > 0, "the category menu");
    assertTrue(selection.countMenuItems() > 0, "the menu of selected categories");
    window.useCustomShowThumbnailHandler(true);
    window.useCustomShowThumbnailHandler(false);
    context.finalizeNative();
    selection.finalizeNative();
    tree.finalizeNative();
    assertThrows(QuorvelException.class, tree::countSelectedCategories, "released");
  }

  @Test
  void theHelpOpensAtItsTopic() throws IOException, InterruptedException {
    Path opened = Path.of(System.getProperty("com.orvik.quorvel.test.opened"));
    app.showHelp("d_FindWindow");
    long deadline = System.currentTimeMillis() + 60_000;
    while (!Files.exists(opened) && System.currentTimeMillis() < deadline) Thread.sleep(50);
    String url = Files.readString(opened);
    assertTrue(url.startsWith("file://") && url.endsWith("/Quorvel Help.html#d_FindWindow"), url);
  }

  @Test
  void thePlugInManagersStartIsReportedAsDone() {
    // The client keeps nothing for it: the call only answers.
    org.junit.jupiter.api.Assertions.assertDoesNotThrow(() -> new com.orvik.quorvel.zab.ZABManagerInited().setInitedN());
  }
}
