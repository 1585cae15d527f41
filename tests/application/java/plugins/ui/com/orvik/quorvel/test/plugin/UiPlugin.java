package com.orvik.quorvel.test.plugin;

import com.orvik.quorvel.Pack;
import com.orvik.quorvel.QuorvelException;
import com.orvik.quorvel.ui.Application;
import com.orvik.quorvel.ui.CategoryCollection;
import com.orvik.quorvel.ui.RecordCollection;
import com.orvik.quorvel.ui.Menu;
import com.orvik.quorvel.ui.MenuBar;
import com.orvik.quorvel.ui.MenuItem;
import com.orvik.quorvel.ui.Toolbar;
import com.orvik.quorvel.ui.ToolbarButton;
import com.orvik.quorvel.usermanagement.AuthenticationManager;
import com.orvik.quorvel.utils.PlatformUtils;
import com.orvik.quorvel.zab.ZABPlugin;
import java.awt.image.BufferedImage;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicReference;
import java.util.function.Supplier;
import javax.imageio.ImageIO;

/**
 * A plug-in of the tests: "ui" builds a menu "Plug-in" (a sub menu, a separator and
 * an item with the shortcut Ctrl+Shift+K) and a toolbar button of a 24 x 24 picture
 * of its own, as other programs ask it through CallZAB, and writes into ui.log of
 * its folder each time the client hands it one of their commands.
 */
public final class UiPlugin implements ZABPlugin {
  static final int CONTROL = 1;
  static final int SHIFT = 2;
  private static final AtomicInteger menuChosen = new AtomicInteger();
  private static final AtomicInteger buttonClicked = new AtomicInteger();
  private static final AtomicInteger openClicked = new AtomicInteger();
  private Menu menu;
  private MenuItem item;
  private ToolbarButton button;

  private static void log(String line) {
    try {
      Files.writeString(Path.of(System.getProperty("com.orvik.quorvel.plugins"), "ui.log"), line + "\n",
          StandardCharsets.UTF_8, StandardOpenOption.CREATE, StandardOpenOption.APPEND);
    } catch (IOException e) {
      throw new IllegalStateException(e);
    }
  }

  static int key(String code) {
    return (code.charAt(0) << 24) | (code.charAt(1) << 16) | (code.charAt(2) << 8) | code.charAt(3);
  }

  static final int BYTES = key("Byte");

  /** The picture of the button: red rising to the right, green downwards, blue fixed. */
  static byte[] pixelRows() {
    byte[] rows = new byte[24 * 24 * 3];
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        int at = (y * 24 + x) * 3;
        rows[at] = (byte) (x * 10 + 5);
        rows[at + 1] = (byte) (y * 10 + 3);
        rows[at + 2] = (byte) 0x80;
      }
    return rows;
  }

  static Pack pixmapPack(int width, int height, int depth, int compression, byte[] data) {
    Pack p = new Pack();
    p.putInt(key("TWid"), width);
    p.putInt(key("THei"), height);
    p.putInt(key("TBpp"), depth);
    p.putInt(key("TCol"), 2);
    p.putInt(key("TCom"), compression);
    p.putItemData(key("TDat"), BYTES, data);
    return p;
  }

  static byte[] jpegOf(int rgb) {
    BufferedImage image = new BufferedImage(24, 24, BufferedImage.TYPE_INT_RGB);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) image.setRGB(x, y, rgb);
    ByteArrayOutputStream out = new ByteArrayOutputStream();
    try {
      ImageIO.write(image, "jpeg", out);
    } catch (IOException e) {
      throw new IllegalStateException(e);
    }
    return out.toByteArray();
  }

  @Override
  public String getName() {
    return "ui";
  }

  @Override
  public void start() {
    Application.getInstance().addListener(new Application.Listener() {
      @Override
      public void categorySelectionChanged(CategoryCollection collection) {
        log("category selection " + (collection == null ? "none" : attempt(collection::countSelectedCategories)));
      }

      @Override
      public void catalogClosedSync(int catalogID, RecordCollection collection) {
        // Heard while the catalog is still in the window.
        log("closed sync " + catalogID + " catalogs " + attempt(collection::countCatalogs));
      }
    });
    CategoryCollection.addListener(new CategoryCollection.Listener() {
      @Override
      public void categoryAdded(CategoryCollection collection, int categoryID, int catalogID) {
        log("category added " + categoryID + " " + catalogID);
      }

      @Override
      public void categoryModified(CategoryCollection collection, int categoryID, int catalogID) {
        log("category modified " + categoryID + " " + catalogID);
      }

      @Override
      public void categoryDeleted(CategoryCollection collection, int categoryID, int catalogID) {
        log("category deleted " + categoryID + " " + catalogID);
      }
    });
    // Items of the plug-in's own start: the one it handles stays, the one nobody handles goes.
    Menu file = bar().getMenu(0);
    fileItemsAtStart = file.countMenuItems();
    MenuItem leftover = new MenuItem(0) {};
    leftover.initNative("Plug-in Leftover");
    file.addMenuItem(99, leftover);
    leftoverCommand = leftover.getCommand();
    MenuItem kept = new MenuItem(0) {};
    kept.initNative("Plug-in Kept");
    kept.setAction(() -> log("kept " + keptChosen.incrementAndGet()));
    kept.useCustomActionHandler(true);
    file.addMenuItem(99, kept);
    keptCommand = kept.getCommand();
    log("started");
  }

  private static final AtomicInteger keptChosen = new AtomicInteger();
  private static AuthenticationManager users;
  private int fileItemsAtStart;
  private int leftoverCommand;
  private int keptCommand;

  private String startItems() {
    MenuBar bar = bar();
    return "file " + (bar.getMenu(0).countMenuItems() - fileItemsAtStart) + " leftover "
        + (bar.findMenuItem(leftoverCommand) == null) + " kept " + (bar.findMenuItem(keptCommand) != null) + " last "
        + bar.getMenu(0).getMenuItem(bar.getMenu(0).countMenuItems() - 1).getName();
  }

  /** The sound settings dialog over a pack; what the user chose, or that the user cancelled. */
  private static String audio(Pack settings) {
    Pack chosen = PlatformUtils.showAudioSettingsDialog(settings);
    if (chosen == null) return "audio cancelled given " + settings.countItems();
    final int code = chosen.getInt(key("Comp"));
    final String compression = new String(new char[] {
        (char) (code >>> 24), (char) ((code >>> 16) & 0xFF), (char) ((code >>> 8) & 0xFF), (char) (code & 0xFF)});
    return String.format("audio %s %08x %d %d items %d given %d", compression, chosen.getInt(key("SplR")),
        chosen.getInt(key("SplS")), chosen.getInt(key("ChCt")), chosen.countItems(), settings.countItems());
  }

  private static MenuBar bar() {
    return Application.getInstance().getMenuBar();
  }

  private static Toolbar toolbar() {
    return Application.getInstance().getToolbar();
  }

  private static <T> String attempt(Supplier<T> work) {
    try {
      return String.valueOf(work.get());
    } catch (QuorvelException e) {
      return "error " + e.getErrorNumber();
    }
  }

  private String addMenu() {
    menu = new Menu(0) {};
    menu.initNative("Plug-in");
    Menu sub = new Menu(0) {};
    sub.initNative("More");
    MenuItem deeper = new MenuItem(0) {};
    deeper.initNative("Deeper");
    sub.addMenuItem(0, deeper);
    menu.addSubMenu(0, sub);
    menu.addSeparator(1);
    item = new MenuItem(0) {};
    item.initNative("Run Plug-in");
    item.setShortcut('k', CONTROL | SHIFT);
    item.setAction(() -> log("menu " + menuChosen.incrementAndGet()));
    item.useCustomActionHandler(true);
    // An index beyond the end appends.
    menu.addMenuItem(99, item);
    bar().addMenu(bar().countMenus(), menu);
    return "menu " + item.getCommand() + " " + (int) item.getShortcut() + " " + item.getShortcutModifier() + " "
        + menu.countMenuItems();
  }

  private String addButton() {
    button = new ToolbarButton(0) {};
    button.initNative(pixmapPack(24, 24, 24, 0, pixelRows()));
    button.setTooltip("Plug-in button");
    button.setAction(() -> log("button " + buttonClicked.incrementAndGet()));
    button.useCustomActionHandler(true);
    Toolbar toolbar = toolbar();
    toolbar.addButton(toolbar.countButtons() + 5, button);
    // The application's own Open button, taken over.
    ToolbarButton open = toolbar.getButtonByID(38);
    open.setAction(() -> log("open " + openClicked.incrementAndGet()));
    open.useCustomActionHandler(true);
    return "button " + button.getCommand() + " of " + toolbar.countButtons();
  }

  /**
   * A separator added at the end and removed; the List button switched off and on, given an
   * action command and run by its default handler: the window shows its list.
   */
  private String changeToolbar() {
    List<String> out = new ArrayList<>();
    Toolbar toolbar = toolbar();
    out.add("parent " + (toolbar.getParent() instanceof Application));
    int count = toolbar.countButtons();
    toolbar.addSeparator(count);
    ToolbarButton added = toolbar.getButton(count);
    out.add("separator " + (toolbar.countButtons() - count) + " " + added.isSeparator());
    toolbar.removeButtonAt(count);
    out.add("removed " + (toolbar.countButtons() == count));
    ToolbarButton list = toolbar.getButtonByID(65);
    list.setEnabled(false);
    out.add("off " + toolbar.getButtonByID(65).isEnabled());
    list.setEnabled(true);
    out.add("on " + toolbar.getButtonByID(65).isEnabled());
    out.add("command [" + list.getActionCommand() + "]");
    list.setActionCommand("plug-in list");
    out.add("[" + toolbar.getButtonByID(65).getActionCommand() + "]");
    list.defaultActionHandler();
    added.finalizeNative();
    list.finalizeNative();
    toolbar.finalizeNative();
    out.add("released " + attempt(toolbar::countButtons));
    return String.join("; ", out);
  }

  /** What the natives answer, the same on every thread. */
  private String probe() {
    List<String> out = new ArrayList<>();
    MenuBar bar = bar();
    out.add("menus " + bar.countMenus());
    out.add("last " + bar.getMenu(bar.countMenus() - 1).getName());
    out.add("find " + (bar.findMenuItem(123456) == null) + " " + (bar.findMenu(123456) == null));
    out.add("byID " + attempt(() -> bar.getMenuByID(123456)));
    out.add("bar parent " + (bar.getParent() != null));
    if (menu != null) {
      out.add("item " + item.getName() + " " + item.isEnabled() + " " + item.isSeparator() + " " + item.hasSubMenu());
      out.add("item parent " + ((Menu) item.getParent()).isEqual(menu));
      out.add("menu parent " + (menu.getParent() instanceof MenuBar));
      MenuItem subEntry = menu.getMenuItem(0);
      out.add("sub " + subEntry.hasSubMenu() + " " + subEntry.getSubMenu().getName() + " "
          + ((MenuItem) subEntry.getSubMenu().getParent()).isEqual(subEntry));
      out.add("separator " + menu.getMenuItem(1).isSeparator());
      out.add("by name " + menu.getMenuItem1("Run Plug-in").isEqual(item));
      out.add("removeAt past end " + attempt(() -> {
        menu.removeMenuItemAt(menu.countMenuItems());
        return "done";
      }));
    }
    Toolbar toolbar = toolbar();
    out.add("buttons " + toolbar.countButtons());
    out.add("same toolbar " + toolbar.isEqual(toolbar()) + " " + (toolbar.hashCode() == toolbar().hashCode()));
    ToolbarButton first = toolbar.getButton(0);
    out.add("first " + first.getCommand() + " equal " + first.isEqual(toolbar.getButton(0)) + " "
        + (first.hashCode() == toolbar.getButton(0).hashCode()));
    out.add("getButton past end " + attempt(() -> toolbar.getButton(toolbar.countButtons())));
    out.add("removeButtonAt past end " + attempt(() -> {
      toolbar.removeButtonAt(toolbar.countButtons());
      return "done";
    }));
    ToolbarButton field = toolbar.getButtonByID(326);
    out.add("field " + field.isText() + " [" + field.getText() + "] tooltip [" + field.getTooltip() + "]");
    out.add("text of a button " + first.getText());
    if (button != null) {
      out.add("button " + button.getTooltip() + " " + button.isEnabled());
      Pack back = button.getPixmapPack(0);
      out.add("pack " + back.getInt(key("TWid")) + "x" + back.getInt(key("THei")) + " "
          + java.util.Arrays.equals(back.getItemData(key("TDat"), BYTES), pixelRows()));
      out.add("no pressed picture " + (button.getPixmapPack(2) == null));
      out.add("parent " + ((Toolbar) button.getParent()).isEqual(toolbar));
    }
    return String.join("; ", out);
  }

  /**
   * Broken packs each fail with their reason; a JPEG pack gives a picture, the one of the JPEG
   * file given (of an unusual sampling) too.
   */
  private String packs(Path sampledJpeg) {
    ToolbarButton b = new ToolbarButton(0) {};
    b.initNative(pixmapPack(24, 24, 24, 0, pixelRows()));
    List<String> out = new ArrayList<>();
    Object[][] broken = {
        {"zero width", pixmapPack(0, 24, 24, 0, pixelRows())},
        {"short data", pixmapPack(24, 24, 24, 0, new byte[24 * 24 * 3 - 1])},
        {"unknown TCom", pixmapPack(24, 24, 24, 7, pixelRows())},
        {"bad JPEG", pixmapPack(24, 24, 24, 2, new byte[] {1, 2, 3})},
        {"depth 16", pixmapPack(24, 24, 16, 0, pixelRows())},
    };
    for (Object[] c : broken) {
      String answer;
      try {
        b.setPixmapPack(0, (Pack) c[1]);
        answer = "set";
      } catch (QuorvelException e) {
        answer = e.getMessage();
      }
      boolean kept = java.util.Arrays.equals(b.getPixmapPack(0).getItemData(key("TDat"), BYTES), pixelRows());
      out.add(c[0] + ": " + answer + (kept ? " (kept)" : " (lost)"));
    }
    // Exactly the bytes the sides need is enough.
    try {
      b.setPixmapPack(0, pixmapPack(24, 24, 24, 0, java.util.Arrays.copyOf(pixelRows(), 24 * 24 * 3)));
      out.add("exact data: set");
    } catch (QuorvelException e) {
      out.add("exact data: " + e.getMessage());
    }
    b.setPixmapPack(1, pixmapPack(24, 24, 24, 2, jpegOf(0x3060C0)));
    Pack jpeg = b.getPixmapPack(1);
    byte[] rows = jpeg.getItemData(key("TDat"), BYTES);
    out.add("jpeg " + jpeg.getInt(key("TWid")) + "x" + jpeg.getInt(key("THei")) + " centre "
        + (rows[(12 * 24 + 12) * 3] & 0xFF) / 16 + "," + (rows[(12 * 24 + 12) * 3 + 1] & 0xFF) / 16 + ","
        + (rows[(12 * 24 + 12) * 3 + 2] & 0xFF) / 16);
    try {
      b.setPixmapPack(1, pixmapPack(24, 24, 24, 2, Files.readAllBytes(sampledJpeg)));
      Pack sampled = b.getPixmapPack(1);
      byte[] pixels = sampled.getItemData(key("TDat"), BYTES);
      out.add("sampled " + sampled.getInt(key("TWid")) + "x" + sampled.getInt(key("THei")) + " centre "
          + (pixels[(12 * 24 + 12) * 3] & 0xFF) / 16 + "," + (pixels[(12 * 24 + 12) * 3 + 1] & 0xFF) / 16 + ","
          + (pixels[(12 * 24 + 12) * 3 + 2] & 0xFF) / 16);
    } catch (QuorvelException | IOException e) {
      out.add("sampled: " + e.getMessage());
    }
    return String.join("; ", out);
  }

  private CategoryCollection tree;

  /** The category tree of the window in front, driven by rows: "categories <path> <id> <id>". */
  private String categories(String[] words) {
    String path = words[1];
    int harbour = Integer.parseInt(words[2]);
    int hill = Integer.parseInt(words[3]);
    RecordCollection records = Application.getInstance().getCurrentRecordCollection();
    CategoryCollection c = records.getCurrentCategoryCollection();
    tree = c;
    List<String> out = new ArrayList<>();
    int catalog = c.getCatalogIDs()[0];
    out.add("catalogs " + c.getCatalogIDs().length);
    c.expandAll();
    int harbourRow = c.getCategoryIndex(catalog, harbour);
    int hillRow = c.getCategoryIndex(catalog, hill);
    out.add("rows " + (harbourRow > 0) + " " + (hillRow > 0) + " " + (harbourRow != hillRow));
    out.add("unknown catalog " + c.getCategoryIndex(catalog + 1000, harbour));
    c.selectCategory(harbourRow);
    c.selectCategory(harbourRow);
    out.add("selected " + c.countSelectedCategories() + " " + c.isCategorySelected(harbourRow) + " "
        + c.isCategorySelected(hillRow));
    c.deselectCategory(hillRow);
    out.add("deselect other " + c.countSelectedCategories());
    c.selectAll();
    int all = c.countSelectedCategories();
    out.add("all " + (all > 2));
    c.deselectAll();
    out.add("none " + c.countSelectedCategories());
    out.add("leaf collapsed " + c.isCollapsed(harbourRow) + " no row collapsed " + c.isCollapsed(100000));
    int placesRow = harbourRow - 1;
    out.add("parent expanded " + c.isExpanded(placesRow));
    c.collapse(placesRow);
    out.add("collapsed " + c.isCollapsed(placesRow) + " hidden " + c.getCategoryIndex(catalog, harbour));
    c.expand(placesRow);
    out.add("expanded " + c.isExpanded(placesRow) + " back " + (c.getCategoryIndex(catalog, harbour) == harbourRow));
    c.selectCategory(harbourRow);
    c.collapseAll();
    out.add("collapse all empties " + c.countSelectedCategories());
    c.expandAll();
    CategoryCollection again = records.getCurrentCategoryCollection();
    out.add("same tree " + c.isEqual(again) + " " + (c.getID() == again.getID()) + " " + (c.hashCode() == again.hashCode())
        + " " + (c.getID() != 0));
    out.add("parent " + ((RecordCollection) c.getParent()).isEqual(records));
    out.add("select past end " + attempt(() -> {
      c.selectCategory(100000);
      return "done";
    }));
    c.exportCategoriesToPath(path, false, false);
    c.importCategoriesFromPath(catalog, path);
    out.add("import into another catalog " + attempt(() -> {
      c.importCategoriesFromPath(catalog + 1000, path);
      return "done";
    }));
    c.selectCategory(c.getCategoryIndex(catalog, harbour));
    out.add("shown " + c.countSelectedCategories());
    com.orvik.quorvel.Category selected = c.getSelectedCategory(0);
    out.add("selected category " + (selected.getCategoryID() == harbour) + " " + selected.getName() + " past end "
        + attempt(() -> c.getSelectedCategory(1)) + " negative " + attempt(() -> c.getSelectedCategory(-1)));
    com.orvik.quorvel.Categories top = c.getCategoriesByCatalogID(catalog);
    out.add("top level " + top.countCategories() + " unknown catalog "
        + attempt(() -> c.getCategoriesByCatalogID(catalog + 1000)));
    top.finalizeNative();
    c.addCategory(catalog, harbour);
    com.orvik.quorvel.Categories below = selected.getSubCategories();
    com.orvik.quorvel.Category child = below.getCategory(0);
    int made = child.getCategoryID();
    child.finalizeNative();
    out.add("made " + made + " in " + catalog);
    out.add("added " + below.countCategories() + " shown " + (c.getCategoryIndex(catalog, made) > 0) + " unknown parent "
        + attempt(() -> {
          c.addCategory(catalog, 99999999);
          return "done";
        }));
    below.finalizeNative();
    c.removeCategory(catalog, made);
    com.orvik.quorvel.Categories left = selected.getSubCategories();
    out.add("removed " + left.countCategories() + " " + c.getCategoryIndex(catalog, made)
        + " again " + attempt(() -> {
          c.removeCategory(catalog, made);
          return "done";
        }));
    left.finalizeNative();
    selected.finalizeNative();
    return String.join("; ", out);
  }

  static final com.orvik.quorvel.GUID NAME_FIELD =
      new com.orvik.quorvel.GUID(0xAF4B2E00L, 0x5F6A, 0x11D2, new byte[] {(byte) 0x8F, 0x20, 0, 0, (byte) 0xC0, (byte) 0xE1, 0x66, (byte) 0xDC});

  /** The records of the window in front: "records <export path>". */
  private String records(String[] words) {
    RecordCollection c = Application.getInstance().getCurrentRecordCollection();
    List<String> out = new ArrayList<>();
    int count = c.countRecords();
    int catalog = c.getCatalogIDs()[0];
    out.add("count " + count);
    out.add("names " + String.join(",", c.getCatalogNames()));
    out.add("last row " + (c.getRecordCatalogID(count - 1) == catalog) + " past end " + attempt(() -> c.getRecordCatalogID(count)));
    out.add("tiff " + c.find("(Format == TIFF)", 0));
    out.add("narrowed " + c.find("(Size < 1010)", 2));
    out.add("bad flags " + attempt(() -> c.find("(Format == TIFF)", 3)));
    out.add("bad query " + attempt(() -> c.find("(Format ==", 0)));
    out.add("empty " + c.find("", 0));
    c.findAll();
    out.add("all " + c.countRecords());
    c.setSorting(NAME_FIELD);
    c.setSortDirection(1);
    out.add("sorted " + NAME_FIELD.equals(c.getSorting()) + " " + c.getSortDirection());
    c.setSortDirection(0);
    out.add("bad direction " + attempt(() -> {
      c.setSortDirection(2);
      return "done";
    }));
    c.setSorting(null);
    out.add("free " + (c.getSorting() == null));
    c.selectRecord(0);
    c.selectRecord(count - 1);
    out.add("selected " + c.isRecordSelected(0) + " " + c.isRecordSelected(count - 1) + " " + c.isRecordSelected(1));
    c.deselectRecord(0);
    out.add("deselected " + c.isRecordSelected(0));
    out.add("select past end " + attempt(() -> {
      c.selectRecord(count);
      return "done";
    }));
    c.selectAll();
    out.add("select all " + c.isRecordSelected(count / 2));
    c.deselectAll();
    out.add("deselect all " + c.isRecordSelected(count / 2));
    out.add("same " + c.isEqual(Application.getInstance().getCurrentRecordCollection()) + " "
        + (c.hashCode() == Application.getInstance().getCurrentRecordCollection().hashCode()) + " " + (c.getID() != 0));
    out.add("menu " + (c.getContextMenu() != null));
    out.add("parent " + ((com.orvik.quorvel.ui.RecordCollections) c.getParent()).isEqual(Application.getInstance().getRecordCollections()));
    return String.join("; ", out);
  }

  /** The records of the window in front into an export and back: "export <path>". */
  private String exportImport(String[] words) {
    RecordCollection c = Application.getInstance().getCurrentRecordCollection();
    int catalog = c.getCatalogIDs()[0];
    List<String> out = new ArrayList<>();
    long start = System.nanoTime();
    c.exportRecordsToPath(words[1], false);
    out.add("exported in " + (System.nanoTime() - start) / 1000000 + " ms");
    out.add("import elsewhere " + attempt(() -> {
      c.importRecordsFromPath(catalog + 1000, words[1]);
      return "done";
    }));
    start = System.nanoTime();
    c.importRecordsFromPath(catalog, words[1]);
    out.add("imported " + c.countRecords() + " in " + (System.nanoTime() - start) / 1000000 + " ms");
    return String.join("; ", out);
  }

  // The core objects a plug-in takes are let go at once (their natives hold catalogs).
  private static int idOf(com.orvik.quorvel.Record r) {
    int id = r.getRecordID();
    r.finalizeNative();
    return id;
  }

  private static <T> String released(T object, java.util.function.Function<T, Object> read,
      java.util.function.Consumer<T> release) {
    Object value = read.apply(object);
    release.accept(object);
    return String.valueOf(value);
  }

  /**
   * Records, catalogs and the selection of the first window as core objects: "core <collection file>". The
   * collection reopened from the file comes in front, unchanged.
   */
  private String core(String[] words) {
    RecordCollection c = Application.getInstance().getRecordCollections().getRecordCollection(0);
    List<String> out = new ArrayList<>();
    int count = c.countRecords();
    int catalog = c.getCatalogIDs()[0];
    int id = idOf(c.getRecord(count - 1));
    out.add("last " + c.containsRecordByID(catalog, id) + " " + (idOf(c.getRecord1(catalog, id)) == id)
        + " past end " + attempt(() -> c.getRecord(count)) + " before first " + attempt(() -> c.getRecord(-1)));
    out.add("absent " + (c.getRecord1(catalog, 99999999) == null) + " " + c.containsRecordByID(catalog, 99999999) + " "
        + c.containsRecordByID(catalog + 1000, id) + " " + attempt(() -> c.getRecord1(catalog + 1000, id)));
    out.add("catalog " + released(c.getCatalog(0), com.orvik.quorvel.Catalog::getName, com.orvik.quorvel.Catalog::finalizeNative) + " past end "
        + attempt(() -> c.getCatalog(1)));
    out.add("records " + released(c.getRecordsByCatalogID(catalog), com.orvik.quorvel.Records::countRecords, com.orvik.quorvel.Records::finalizeNative) + " "
        + released(c.getRecords(count - 1), com.orvik.quorvel.Records::countRecords, com.orvik.quorvel.Records::finalizeNative) + " unknown "
        + attempt(() -> c.getRecordsByCatalogID(catalog + 1000)));
    out.add("collections " + released(c.getCatalogCollection(0), cc -> cc.getID() == catalog, com.orvik.quorvel.CatalogCollection::finalizeNative) + " "
        + released(c.getCatalogCollectionByCatalogID(catalog), cc -> cc.getID() == catalog,
            com.orvik.quorvel.CatalogCollection::finalizeNative) + " past end "
        + attempt(() -> c.getCatalogCollection(count)));
    c.removeRecord(catalog, id);
    out.add("removed " + c.countRecords() + " " + c.containsRecordByID(catalog, id) + " again " + attempt(() -> {
      c.removeRecord(catalog, id);
      return "done";
    }));
    c.addRecord(catalog, id);
    out.add("added " + c.countRecords() + " " + c.containsRecordByID(catalog, id) + " " + (idOf(c.getRecord(count - 1)) == id)
        + " unknown " + attempt(() -> {
          c.addRecord(catalog, 99999999);
          return "done";
        }));
    c.deselectAll();
    out.add("no selection " + java.util.Arrays.toString(c.getSelectedRecordsCatalogIDsN()));
    c.selectRecord(0);
    c.selectRecord(count - 1);
    out.add("selected catalogs " + java.util.Arrays.equals(c.getSelectedRecordsCatalogIDsN(), new int[] {catalog}));
    c.deselectAll();
    out.add("session " + (c.getQuorvelSession() != null));
    c.saveN(words[1]);
    RecordCollection reopened = Application.getInstance().openCollectionN(words[1]);
    boolean same = reopened.countRecords() == count;
    for (int i = 0; same && i < count; i += 97) same = idOf(reopened.getRecord(i)) == idOf(c.getRecord(i));
    out.add("reopened " + reopened.countRecords() + " same " + (same && idOf(reopened.getRecord(count - 1)) == id)
        + " other window " + !reopened.isEqual(c));
    out.add("save nowhere " + attempt(() -> {
      c.saveN("/nonexistent/folder/none.cfe");
      return "done";
    }));
    return String.join("; ", out);
  }

  private static String done(Runnable work) {
    return attempt(() -> {
      work.run();
      return "done";
    });
  }

  private RecordCollection held;
  private RecordCollection copy;

  /**
   * Snapshots, category finds, the server and the catalogs of the window in front:
   * "collections <second catalog file> <snapshot export>".
   */
  private String collections(String[] words) throws InterruptedException {
    RecordCollection c = Application.getInstance().getCurrentRecordCollection();
    held = c;
    List<String> out = new ArrayList<>();
    int catalog = c.getCatalogIDs()[0];
    int count = c.countRecords();
    c.deselectAll();
    c.selectRecord(0);
    c.selectRecord(2);
    c.selectRecord(count - 1);
    RecordCollection snapshot = c.getSelectedRecords();
    int[] ids = {idOf(c.getRecord(0)), idOf(c.getRecord(2)), idOf(c.getRecord(count - 1))};
    out.add("emptied " + c.find("", 0));
    boolean same = true;
    for (int i = 0; i < ids.length; ++i) same &= idOf(snapshot.getRecord(i)) == ids[i] && snapshot.getRecordCatalogID(i) == catalog;
    out.add("snapshot " + snapshot.countRecords() + " " + same + " past end " + attempt(() -> snapshot.getRecordCatalogID(3))
        + " " + attempt(() -> snapshot.getRecord(3)));
    c.findAll();
    snapshot.exportRecordsToPath(words[2], false);
    RecordCollection another = c.getSelectedRecords();
    out.add("snapshot equal " + snapshot.isEqual(snapshot) + " " + snapshot.isEqual(c) + " " + c.isEqual(snapshot) + " "
        + snapshot.isEqual(another) + " " + (snapshot.hashCode() != c.hashCode()) + " "
        + (snapshot.hashCode() != another.hashCode()));
    c.deselectAll();
    out.add("nothing selected " + c.getSelectedRecords().countRecords() + " kept " + snapshot.countRecords());
    out.add("server " + (c.getServer() == null));
    out.add("multi " + (c.getMultiCatalogCollection() instanceof com.orvik.quorvel.MultiCatalogCollection));
    out.add("find categories " + attempt(() -> c.findCategories("(Name == Logos)", 0)) + " all "
        + done(c::findAllCategories));
    c.addCatalogCollection1(words[1]);
    int[] both = c.getCatalogIDs();
    int second = both.length > 1 ? both[1] : 0;
    out.add("file added " + both.length + " " + c.countRecords() + " " + String.join(",", c.getCatalogNames()));
    out.add("no file " + done(() -> c.addCatalogCollection1("/nonexistent/none.ccf")) + " " + c.countCatalogs());
    c.findAll();
    out.add("all found " + c.countRecords());
    com.orvik.quorvel.CatalogCollection joined = c.getCatalogCollectionByCatalogID(second);
    c.removeCatalogCollection(joined);
    out.add("removed " + c.countCatalogs() + " " + c.countRecords());
    c.removeCatalogCollection(joined);
    out.add("removed again " + c.countCatalogs() + " " + c.countRecords());
    c.addCatalogCollection(joined);
    out.add("collection added " + c.countCatalogs() + " " + c.countRecords());
    c.addCatalogCollection(joined);
    out.add("added twice " + c.countCatalogs() + " " + c.countRecords());
    joined.finalizeNative();
    c.removeCatalogCollectionByCatalogID(second);
    // The plug-ins hear it first; the catalog goes once they answered.
    long end = System.nanoTime() + 120_000_000_000L;
    while (c.countCatalogs() > 1 && System.nanoTime() < end) Thread.sleep(20);
    out.add("closed by ID " + c.countCatalogs() + " " + c.countRecords() + " unknown "
        + done(() -> c.removeCatalogCollectionByCatalogID(second)) + " " + c.countCatalogs());
    c.getCurrentCategoryCollection().expandAll();
    return String.join("; ", out);
  }

  /**
   * The window's records as a collection over catalogs, "multi <catalog file>": its
   * listeners log what they hear ("multi added <catalog> <record>" ...) while the records
   * and catalogs change; the file joins the window and leaves it again by its ID.
   */
  private String multi(String[] words) throws InterruptedException {
    RecordCollection c = Application.getInstance().getCurrentRecordCollection();
    com.orvik.quorvel.MultiCatalogCollection m = c.getMultiCatalogCollection();
    m.addListener(new com.orvik.quorvel.MultiCatalogCollection.Listener() {
      @Override
      public void catalogClosed(int catalogID) {
        log("multi closed " + catalogID);
      }

      @Override
      public void recordAdded(int catalogID, int recordID) {
        log("multi added " + catalogID + " " + recordID);
      }

      @Override
      public void recordDeleted(int catalogID, int recordID) {
        log("multi deleted " + catalogID + " " + recordID);
      }
    });
    m.registerCollectionListener();
    m.registerCatalogListener();
    List<String> out = new ArrayList<>();
    int catalog = m.getCatalogIDs()[0];
    int count = m.countRecords();
    out.add("window " + m.countCatalogs() + " " + count + " " + (m.getParent() instanceof com.orvik.quorvel.QuorvelSession)
        + " " + m.isEqual(c.getMultiCatalogCollection()));
    int first = idOf(m.getRecord(0));
    m.removeRecord(catalog, first);
    m.addRecord(catalog, first);
    out.add("moved " + done(() -> m.moveRecord1(count - 1, 0)) + " " + (idOf(m.getRecord(0)) == first) + " past end "
        + done(() -> m.moveRecord1(0, count)));
    java.util.Map<Integer, int[]> map = new java.util.HashMap<>();
    // The records of the category the test named: its first two, the first row among them.
    map.put(catalog, new int[] {Integer.parseInt(words[2])});
    out.add("matched " + m.findMatchingRecords(map, 0) + " " + c.countRecords() + " key "
        + m.findMatchingRecords2(map, 0, 3));
    m.findAll();
    m.setSorting(null);
    out.add("sorted " + m.isSortedByField1());
    com.orvik.quorvel.QuorvelSession session = m.getQuorvelSession();
    com.orvik.quorvel.MultiCatalogCollection windowLess = session.newMultiCatalogCollection();
    out.add("mixed " + m.isEqual(windowLess) + " " + windowLess.isEqual(m) + " " + windowLess.isEqual(windowLess));
    windowLess.finalizeNative();
    session.finalizeNative();
    c.addCatalogCollection1(words[1]);
    int second = m.getCatalogIDs()[1];
    m.removeCatalogCollectionByCatalogID(second);
    // The plug-ins hear it first; the catalog goes once they answered.
    long end = System.nanoTime() + 120_000_000_000L;
    while (m.countCatalogs() > 1 && System.nanoTime() < end) Thread.sleep(20);
    out.add("second " + second + " left " + m.countCatalogs());
    m.close();
    out.add("closed " + attempt(m::countRecords) + " window " + attempt(c::countCatalogs) + " " + m.getID());
    m.finalizeNative();
    return String.join("; ", out);
  }

  /** The category tabs of the window: "tabs <plain category> <logos category>". */
  private String tabs(String[] words) {
    RecordCollection c = held != null ? held : Application.getInstance().getCurrentRecordCollection();
    int plain = Integer.parseInt(words[1]);
    int logos = Integer.parseInt(words[2]);
    int catalog = c.getCatalogIDs()[0];
    List<String> out = new ArrayList<>();
    int tabs = c.countCategoryCollections();
    out.add("tabs " + tabs + " " + String.join(",", c.getCategoryCollectionNames()));
    CategoryCollection main = c.getCategoryCollection1(0);
    main.expandAll();
    out.add("main " + main.isEqual(c.getCurrentCategoryCollection()) + " " + (main.getCategoryIndex(catalog, plain) >= 0) + " "
        + (main.getCategoryIndex(catalog, logos) >= 0));
    CategoryCollection brand = c.getCategoryCollection1(1);
    brand.expandAll();
    out.add("brand " + !brand.isEqual(main) + " " + (brand.getCategoryIndex(catalog, plain) >= 0) + " "
        + (brand.getCategoryIndex(catalog, logos) >= 0));
    out.add("by name " + c.getCategoryCollection2("Legal").isEqual(c.getCategoryCollection1(2)) + " "
        + c.getCategoryCollection2("Brand").isEqual(brand) + " unknown " + attempt(() -> c.getCategoryCollection2("Nobody")));
    out.add("last tab " + (c.getCategoryCollection1(tabs - 1) != null) + " past end " + attempt(() -> c.getCategoryCollection1(tabs))
        + " negative " + attempt(() -> c.getCategoryCollection1(-1)));
    return String.join("; ", out);
  }

  /** A copy of the window of the collections command in a new window: "clone". */
  private String cloneWindow() {
    RecordCollection c = held;
    List<String> out = new ArrayList<>();
    int windows = Application.getInstance().getRecordCollections().countRecordCollections();
    c.setSorting(NAME_FIELD);
    c.setSortDirection(1);
    copy = c.cloneRecordCollection();
    int count = c.countRecords();
    boolean same = copy.countRecords() == count;
    for (int i = 0; same && i < count; ++i) same = idOf(copy.getRecord(i)) == idOf(c.getRecord(i));
    out.add("clone " + copy.countRecords() + " same order " + same + " free " + (copy.getSorting() == null) + " windows "
        + (Application.getInstance().getRecordCollections().countRecordCollections() - windows) + " other "
        + !copy.isEqual(c) + " front " + Application.getInstance().getCurrentRecordCollection().isEqual(copy));
    c.setSorting(null);
    return String.join("; ", out);
  }

  /** The copy after its window closed: every call fails with 3003, identity gives 0. */
  private String afterClose() {
    RecordCollection c = copy;
    List<String> out = new ArrayList<>();
    out.add("count " + attempt(c::countRecords));
    out.add("snapshot " + attempt(c::getSelectedRecords));
    out.add("clone " + attempt(c::cloneRecordCollection));
    out.add("tabs " + attempt(c::countCategoryCollections));
    out.add("tab " + attempt(() -> c.getCategoryCollection1(0)));
    out.add("server " + attempt(c::getServer));
    out.add("pane " + done(() -> c.showCategories(false)));
    out.add("file " + done(() -> c.addCatalogCollection1("/nonexistent/none.ccf")));
    out.add("identity " + c.getID() + " " + c.hashCode());
    return String.join("; ", out);
  }

  private String onAnotherThread(Supplier<String> work) {
    AtomicReference<String> answer = new AtomicReference<>();
    Thread t = new Thread(() -> answer.set(work.get()), "ui-probe");
    t.start();
    try {
      t.join();
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
    }
    return answer.get();
  }

  @Override
  public String call(String argument) {
    try {
      if (argument.startsWith("categories ")) return categories(argument.split(" "));
      if (argument.startsWith("packs ")) return packs(Path.of(argument.substring(6)));
      if (argument.equals("records")) return records(new String[] {"records"});
      if (argument.startsWith("export ")) return exportImport(argument.split(" "));
      if (argument.startsWith("core ")) return core(argument.split(" "));
      if (argument.startsWith("collections ")) return collections(argument.split(" "));
      if (argument.startsWith("multi ")) return multi(argument.split(" "));
      if (argument.startsWith("tabs ")) return tabs(argument.split(" "));
      if (argument.startsWith("tabs-thread ")) return onAnotherThread(() -> {
        try {
          return tabs(argument.split(" "));
        } catch (QuorvelException e) {
          return "error " + e.getErrorNumber() + " " + e.getMessage();
        }
      });
      if (argument.startsWith("pane ")) return done(() -> held.showCategories(Boolean.parseBoolean(argument.substring(5))));
      if (argument.startsWith("core-thread ")) return onAnotherThread(() -> {
        try {
          return core(argument.split(" "));
        } catch (QuorvelException e) {
          return "error " + e.getErrorNumber() + " " + e.getMessage();
        }
      });
      if (argument.startsWith("auth-heard ")) {
        // The server, the login and the password follow; the events are logged with their thread.
        final String[] words = argument.split(" ");
        users = AuthenticationManager.getAuthenticationManager1(words[1], words[2], words[3]);
        users.addListener(new AuthenticationManager.Listener() {
          @Override
          public void roleAdded(String name) {
            log("auth roleAdded " + name + " on " + Thread.currentThread().getId());
          }

          @Override
          public void roleRenamed(String from, String to) {
            log("auth roleRenamed " + from + " " + to + " on " + Thread.currentThread().getId());
          }
        });
        users.registerListener();
        users.createRole1("Heard");
        users.renameRole1("Heard", "Heard Twice");
        return "auth " + users.isAdmin() + " from " + Thread.currentThread().getId();
      }
      if (argument.startsWith("server-window ")) {
        // The server, the login, the password and a catalog file follow: the file, added to the
        // server, in a window of its own.
        final String[] words = argument.split(" ");
        String step = "connect";
        com.orvik.quorvel.Server server;
        com.orvik.quorvel.CatalogCollection records;
        try {
          server = com.orvik.quorvel.Server.connectToServer1(words[1], false, words[2], words[3], null);
          step = "add";
          com.orvik.quorvel.ServerCatalog made = server.getServerCatalogs().addServerCatalog(words[4], null);
          step = "open";
          records = made.open(null);
        } catch (QuorvelException e) {
          return step + " failed: " + e.getMessage();
        }
        Application app = Application.getInstance();
        String refused = attempt(() -> app.newRecordCollection1(null, records)) + " "
            + attempt(() -> app.newRecordCollection1(server, null));
        RecordCollection window;
        try {
          window = app.newRecordCollection1(server, records);
        } catch (QuorvelException e) {
          return "window failed: " + e.getMessage() + " refused " + refused;
        }
        // The catalog collection of the window's first and last records, and by the catalog's ID:
        // the server's catalog, with the records the window shows.
        final int rows = window.countRecords();
        return "window " + attempt(window::countCatalogs) + " rows " + rows + " "
            + attempt(() -> window.getCatalogCollection(0).getID() == records.getID()) + " "
            + attempt(() -> window.getCatalogCollection(0).getCatalog1().getName()) + " "
            + attempt(() -> window.getCatalogCollection(rows - 1).getRecords().countRecords()) + " "
            + attempt(() -> window.getCatalogCollectionByCatalogID(records.getID()).getRecords().countRecords())
            + " past end " + attempt(() -> window.getCatalogCollection(rows)) + " front "
            + attempt(() -> app.getCurrentRecordCollection().isEqual(window)) + " refused " + refused;
      }
      if (argument.startsWith("remote ")) {
        // The server, the login and the password follow.
        final String[] words = argument.split(" ");
        final String chosen = PlatformUtils.showRemoteFileDialogN("Choose a file", 0, null, words[1], words[2], words[3]);
        return chosen == null ? "remote cancelled" : "remote " + chosen;
      }
      switch (argument) {
        case "audio": return audio(new Pack());
        case "audio given": {
          Pack given = new Pack();
          given.putInt(key("SplS"), 8);
          given.putInt(key("Note"), 7);
          return audio(given);
        }
        case "menu": return addMenu();
        case "disable": item.setEnabled(false); return "disabled " + item.isEnabled();
        case "enable": item.setEnabled(true); return "enabled " + item.isEnabled();
        case "remove": bar().removeMenu(menu); return "removed " + bar().countMenus();
        case "button": return addButton();
        case "probe": return probe();
        case "toolbar": return changeToolbar();
        case "front": return "front " + (Application.getInstance().getCurrentRecordCollection() != null);
        case "probe-thread": return onAnotherThread(this::probe);
        case "clone": return cloneWindow();
        case "start items": return startItems();
        case "after close": return afterClose();
        default: return "unknown " + argument;
      }
    } catch (QuorvelException e) {
      return "error " + e.getErrorNumber() + " " + e.getMessage();
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
      return "interrupted";
    }
  }
}
