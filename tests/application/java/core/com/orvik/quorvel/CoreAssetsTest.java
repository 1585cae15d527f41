package com.orvik.quorvel;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Date;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * Assets and cataloging as a plug-in uses them: the folder of pictures that the system
 * property com.orvik.quorvel.test.pictures names is catalogued into the empty catalog of
 * com.orvik.quorvel.test.catalog, and what the plug-in heard goes to "heard.tsv" of the
 * folder com.orvik.quorvel.test.out (kind, name, number or message), which the test
 * program compares with the catalog file. Files made through assets go to the folder
 * com.orvik.quorvel.test.work.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class CoreAssetsTest {
  private static final Path out = Path.of(System.getProperty("com.orvik.quorvel.test.out", "."));
  private static final Path pictures = Path.of(System.getProperty("com.orvik.quorvel.test.pictures", "."));
  private static final Path work = Path.of(System.getProperty("com.orvik.quorvel.test.work", "."));
  private static TestCatalog opened;
  private static QuorvelSession session;
  private static CatalogCollection collection;

  static String reference(Path file) {
    String path = file.toString().replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
    return "<AssetReference><Part storage=\"{A5298D50-4643-11D2-8F00-0000C0E166DC}\" level=\"0\" name=\"\"><Path>"
        + path + "</Path></Part></AssetReference>";
  }

  /** The asset of a file or folder of the native file store, in a session. */
  static Asset assetOf(QuorvelSession in, Path file) {
    Asset a = new Asset(0);
    a.initNativeFromString(in, reference(file), null);
    return a;
  }

  static Asset asset(Path file) {
    return assetOf(session, file);
  }

  static String displayOfFirstPart(AssetReference ref) {
    AssetReferencePart part = ref.getPart(0);
    String text = part.getDisplayString();
    part.finalizeNative();
    return text;
  }

  static byte[] readAll(InputDataStream in) {
    java.io.ByteArrayOutputStream bytes = new java.io.ByteArrayOutputStream();
    byte[] buf = new byte[5000];
    for (int n; (n = in.read2(buf, 0, buf.length)) > 0; ) bytes.write(buf, 0, n);
    return bytes.toByteArray();
  }

  @BeforeAll
  static void startTheModule() {
    opened = TestCatalog.open();
    session = opened.session;
    collection = opened.collection;
  }

  @AfterAll
  static void stopTheModule() {
    opened.close();
  }

  @Test
  @Order(1)
  void aFolderIsCataloguedWithOneReportPerFileAndAThrowingListenerDoesNotStopIt() throws IOException {
    List<String> heard = new ArrayList<>();
    CatalogCollection.CatalogingListener listener = new CatalogCollection.CatalogingListener() {
      @Override
      public void assetAdded(String name, int recordID) {
        heard.add("added\t" + name + "\t" + recordID);
        if (heard.size() == 1) throw new IllegalStateException("a listener that throws once");
      }

      @Override
      public void assetUpdated(String name, int recordID) {
        heard.add("updated\t" + name + "\t" + recordID);
      }

      @Override
      public void assetIgnored(String name) {
        heard.add("ignored\t" + name);
      }

      @Override
      public void assetFailed(String name, String message) {
        heard.add("failed\t" + name + "\t" + message.replace('\t', ' ').replace('\n', ' '));
      }
    };
    collection.addCatalogingListener(listener);
    // A sink of the collection too, which has no event manager to hear it here.
    collection.registerForCatalogingProgress();
    Path missing = work.resolve("not-there.png");
    Asset folder = asset(pictures);
    Asset gone = asset(missing);
    collection.catalogAssets1(new Asset[] {folder, gone}, "");
    collection.unregisterForCatalogingProgress();
    collection.removeCatalogingListener(listener);
    // A sink goes when its collection closes, while the Java object stays (the
    // test program counts the sinks left at its end).
    CatalogCollection clone = collection.cloneCatalogCollection();
    clone.registerForCatalogingProgress();
    clone.close();
    assertThrows(QuorvelException.class, clone::registerForCatalogingProgress, "closed");
    Files.write(out.resolve("heard.tsv"), heard, StandardCharsets.UTF_8);

    long files;
    try (Stream<Path> list = Files.list(pictures)) {
      files = list.filter(Files::isRegularFile).count();
    }
    assertEquals(files, heard.stream().filter(l -> l.startsWith("added\t")).count(), "one report a file");
    assertTrue(heard.stream().anyMatch(l -> l.startsWith("failed\t" + missing + "\t")), String.join("\n", heard));
    assertEquals(files, collection.getRecords().countRecords(), "the new records are the rows");

    // An array with an element without a peer catalogs nothing.
    Asset unbound = new Asset(0);
    Asset one = asset(pictures.resolve("basn0g01.png"));
    assertThrows(QuorvelException.class, () -> collection.catalogAssets1(new Asset[] {one, unbound}, ""));
    assertThrows(QuorvelException.class, () -> collection.catalogAsset(one, "no such set"));
    assertEquals(files, collection.getRecords().countRecords());
    // Again: the record is there already.
    List<String> again = new ArrayList<>();
    CatalogCollection.CatalogingListener second = new CatalogCollection.CatalogingListener() {
      @Override
      public void assetUpdated(String name, int recordID) {
        again.add("updated " + name);
      }

      @Override
      public void assetIgnored(String name) {
        again.add("ignored " + name);
      }

      @Override
      public void assetAdded(String name, int recordID) {
        again.add("added " + name);
      }
    };
    collection.addCatalogingListener(second);
    collection.catalogAsset(one, "");
    collection.removeCatalogingListener(second);
    assertEquals(1, again.size(), again.toString());
    assertFalse(again.get(0).startsWith("added"), again.toString());

    collection.findAsset(one);
    Records found = collection.getRecords();
    assertEquals(1, found.countRecords());
    assertEquals("basn0g01.png", found.getRecord(0).getFields1().getField1("Name").getValue());
    found.finalizeNative();
    collection.findAll();
    one.finalizeNative();
    folder.finalizeNative();
    gone.finalizeNative();
  }

  @Test
  @Order(2)
  void aFileAssetGivesItsPropertiesItsBytesAndItsFolder() throws IOException {
    Path file = pictures.resolve("basn2c08.png");
    Asset a = asset(file);
    assertEquals(file.toString(), a.getAsFilePath());
    assertEquals("png", a.getFileNameExtension());
    assertEquals("basn2c08.png", a.getNameInContainer());
    assertEquals("", a.getMacFileType());
    assertEquals("", a.getMacFileCreator());
    assertEquals(Files.getLastModifiedTime(file).toMillis() / 1000, a.getModificationDate().getTime() / 1000);
    assertTrue(a.getCreationDate().getTime() > 0);
    assertTrue(a.hasDataStream());
    InputDataStream in = a.openInputDataStream();
    assertArrayEquals(Files.readAllBytes(file), readAll(in));
    in.finalizeNative();
    assertThrows(QuorvelException.class, a::openInputRsrcStream);
    assertNull(a.getVersionNumbers(), "no versions");
    assertEquals(0, a.useVersion(3));
    assertNull(a.getCheckinDate());
    assertNull(a.getCheckinUser());
    assertNull(a.getCheckinComment());
    assertTrue(a.getParent() instanceof QuorvelSession);
    a.close();
    assertEquals("basn2c08.png", a.getNameInContainer(), "the same asset after close");

    Asset folder = a.getContainer();
    Asset same = asset(pictures);
    assertTrue(folder.isEqual(same));
    assertEquals(same.hashCode(), folder.hashCode());
    same.finalizeNative();
    assertFalse(folder.isEqual(a));
    assertFalse(folder.isEqual(null));
    assertFalse(folder.hasDataStream());
    List<String> names = new ArrayList<>();
    AssetEnumeration all = folder.getSubAssets();
    while (all.hasMoreAssets()) {
      Asset next = all.nextAsset1();
      names.add(next.getNameInContainer());
      Object parent = next.getParent();
      assertTrue(parent instanceof Asset);
      assertTrue(((Asset) parent).isEqual(folder));
      ((Asset) parent).finalizeNative();
      next.finalizeNative();
    }
    assertNull(all.nextAsset1(), "past the end");
    all.close();
    assertTrue(all.hasMoreAssets(), "from the start again");
    List<String> expected;
    try (Stream<Path> list = Files.list(pictures)) {
      expected = list.map(p -> p.getFileName().toString()).sorted().collect(Collectors.toList());
    }
    assertEquals(expected, names);
    Asset sub = folder.getSubAsset("basn2c08.png");
    assertTrue(sub.isEqual(a));
    sub.finalizeNative();
    assertNull(folder.getSubAsset("no-such-file.png"));
    assertNull(folder.getSubAsset("../png"), "nothing outside the folder");
    Asset root = asset(Path.of("/"));
    assertNull(root.getContainer(), "the root lies in nothing");
    root.finalizeNative();
    folder.finalizeNative();
    all.finalizeNative();
    a.finalizeNative();
    assertThrows(QuorvelException.class, a::finalizeNative, "finalized twice");
    assertThrows(QuorvelException.class, a::getAsFilePath, "unbound");
  }

  @Test
  @Order(3)
  void badReferencesAreRefusedAndLeaveTheAssetUnbound() {
    String[] bad = {"", "not xml", "<Other/>", "<AssetReference/>", "<AssetReference><Part level=\"0\"/></AssetReference>",
        "<AssetReference><Part storage=\"{A5298D50-4643-11D2-8F00-0000C0E166DC}\" level=\"x\"/></AssetReference>"};
    for (String text : bad) {
      Asset a = new Asset(0);
      assertThrows(QuorvelException.class, () -> a.initNativeFromString(session, text, null), text);
      assertThrows(QuorvelException.class, a::getAsFilePath, text);
    }
    Asset a = new Asset(0);
    assertThrows(QuorvelException.class, () -> a.initNativeFromString(null, reference(pictures), null));
  }

  @Test
  @Order(4)
  void filesAreMadeCopiedAndDeletedThroughAssets() throws IOException {
    Asset folder = asset(work);
    byte[] data = new byte[200_001];
    for (int i = 0; i < data.length; ++i) data[i] = (byte) (i * 7);
    Date when = new Date(1_600_000_000_000L);
    Asset made = folder.createSubAsset("made.bin", null, null, null, null, when, new ByteArrayInputStream(data), null);
    assertArrayEquals(data, Files.readAllBytes(work.resolve("made.bin")));
    assertEquals(1_600_000_000_000L, made.getModificationDate().getTime());
    Object parent = made.getParent();
    assertTrue(parent instanceof Asset);
    ((Asset) parent).finalizeNative();
    assertThrows(QuorvelException.class,
        () -> folder.createSubAsset("made.bin", null, null, null, null, null, null, null), "exists");
    for (String name : new String[] {null, "", ".", "..", "a/b"})
      assertThrows(QuorvelException.class,
          () -> folder.createSubAsset(name, null, null, null, null, null, null, null), String.valueOf(name));
    Asset empty = folder.createSubAsset("empty.bin", null, null, null, null, null, null, null);
    assertEquals(0, Files.size(work.resolve("empty.bin")));

    // A stream that fails half way: the Java exception is the native's error, no file is left.
    InputStream failing = new InputStream() {
      private int given;

      @Override
      public int read() throws IOException {
        if (given++ > 70_000) throw new IOException("the disk went away");
        return 1;
      }
    };
    QuorvelException e = assertThrows(QuorvelException.class,
        () -> folder.createSubAsset("broken.bin", null, null, null, null, null, failing, null));
    assertTrue(e.getMessage().contains("the disk went away"), e.getMessage());
    assertFalse(Files.exists(work.resolve("broken.bin")));
    assertThrows(QuorvelException.class,
        () -> folder.createSubAsset("rsrc.bin", null, null, null, null, null, null, new ByteArrayInputStream(data)));

    Asset picture = asset(pictures.resolve("basn0g08.png"));
    Asset copy = folder.createSubAssetFromAsset(picture);
    assertArrayEquals(Files.readAllBytes(pictures.resolve("basn0g08.png")), Files.readAllBytes(work.resolve("basn0g08.png")));
    empty.copyFrom(made);
    assertArrayEquals(data, Files.readAllBytes(work.resolve("empty.bin")));
    OutputDataStream written = copy.openOutputDataStream();
    written.write2(data, 0, 10);
    written.finalizeNative();
    assertArrayEquals(java.util.Arrays.copyOf(data, 10), Files.readAllBytes(work.resolve("basn0g08.png")));
    copy.deleteAsset();
    assertFalse(Files.exists(work.resolve("basn0g08.png")));
    assertThrows(QuorvelException.class, copy::deleteAsset, "gone already");
    assertThrows(QuorvelException.class, () -> folder.copyFrom(null));
    for (Asset x : new Asset[] {folder, made, empty, picture, copy}) x.finalizeNative();
  }

  @Test
  @Order(5)
  void aRecordIsCheckedOutAndInAndItsFileCopiedAndMoved() throws IOException {
    Path file = work.resolve("record.txt");
    Files.writeString(file, "first");
    Asset a = asset(file);
    collection.catalogAsset(a, "");
    collection.findAsset(a);
    Records rows = collection.getRecords();
    assertEquals(1, rows.countRecords());
    Record r = rows.getRecord(0);
    Files.writeString(out.resolve("record.tsv"), Integer.toString(r.getRecordID()));
    Path[] folders = new Path[4];
    Asset[] folderAssets = new Asset[4];
    for (int i = 0; i < 4; ++i) {
      folders[i] = Files.createDirectories(work.resolve("out" + i));
      folderAssets[i] = asset(folders[i]);
    }

    Asset copy = r.checkOut(folderAssets[0]);
    assertEquals("first", Files.readString(folders[0].resolve("record.txt")));
    assertEquals(folders[0].resolve("record.txt").toString(), copy.getAsFilePath());
    assertThrows(QuorvelException.class, () -> r.checkOut(null), "checked out already");
    r.undoCheckOut();
    assertThrows(QuorvelException.class, r::undoCheckOut, "no longer checked out");
    assertThrows(QuorvelException.class, () -> r.checkIn("", ""), "not checked out");
    assertThrows(QuorvelException.class, () -> r.checkOut(folderAssets[0]), "the copy would go over a file");
    Asset own = r.checkOut(null);
    assertEquals(file.toString(), own.getAsFilePath(), "without a folder: the record's own asset");
    assertNull(own.getCheckinDate());
    assertNull(own.getCheckinUser());
    Files.writeString(folders[0].resolve("record.txt"), "second, longer");
    long before = System.currentTimeMillis() / 1000;
    r.checkIn(folders[0].resolve("record.txt").toString(), "a comment");
    assertEquals("second, longer", Files.readString(file), "the checked-in content");
    assertNotNull(own.getCheckinUser());
    assertTrue(own.getCheckinDate().getTime() / 1000 >= before - 1);
    assertNull(own.getCheckinComment(), "catalogs keep no comment");
    assertThrows(QuorvelException.class, () -> r.checkIn("", ""), "checked in already");

    Asset copied = r.copyAssetTo(folderAssets[1]);
    assertEquals("second, longer", Files.readString(folders[1].resolve("record.txt")));
    assertThrows(QuorvelException.class, () -> r.copyAssetTo(folderAssets[1]), "never over a file");
    assertThrows(QuorvelException.class, () -> r.copyAssetTo(null));
    Asset moved = r.moveAssetTo(folderAssets[2]);
    assertEquals(folders[2].resolve("record.txt").toString(), moved.getAsFilePath());
    assertFalse(Files.exists(file));
    rows.copyAssetsTo(folderAssets[3]);
    assertEquals("second, longer", Files.readString(folders[3].resolve("record.txt")));
    AssetReference where = r.getAssetReference();
    assertEquals(folders[2].resolve("record.txt").toString(), displayOfFirstPart(where));
    assertNull(where.getParent(), "a record's reference");
    // Pointed at the copy by a path that is not canonical; the update makes it so.
    AssetReference other = new AssetReference(0);
    other.initNativeFromString(session, reference(folders[3].resolve(".").resolve("record.txt")), null);
    r.setAssetReference(other);
    r.updateAssetReference();
    AssetReference updated = r.getAssetReference();
    assertEquals(folders[3].resolve("record.txt").toString(), displayOfFirstPart(updated));
    assertThrows(QuorvelException.class, () -> r.setAssetReference(null));
    for (AssetReference x : new AssetReference[] {where, other, updated}) x.finalizeNative();
    for (Asset x : new Asset[] {a, copy, own, copied, moved}) x.finalizeNative();
    for (Asset x : folderAssets) x.finalizeNative();
    r.finalizeNative();
    rows.finalizeNative();
    collection.findAll();
  }

  @Test
  @Order(6)
  void aReferenceShowsItsPartsItsTextAndItsDataAndLeadsToItsAsset() {
    Path file = pictures.resolve("basn0g02.png");
    AssetReference ref = new AssetReference(0);
    ref.initNativeFromString(session, reference(file), "picture");
    assertEquals(1, ref.countParts());
    AssetReferencePart part = ref.getPart(0);
    assertEquals(file.toString(), part.getDisplayString());
    assertEquals("picture", part.getName());
    assertEquals(0, part.getLevel());
    GUID nativeFiles = part.getAssetStorageUID();
    assertEquals("A5298D50-4643-11D2-8F00-0000C0E166DC", nativeFiles.toString().replace("{", "").replace("}", ""));
    assertArrayEquals(file.toString().getBytes(StandardCharsets.UTF_8), part.getBinaryData());
    assertNull(ref.getPart(1));
    assertNull(ref.getPart(-1));
    assertNull(ref.getPartByName("no such part"));
    ref.getPartByName("picture").finalizeNative();
    ref.getPartByAssetStorageUID(nativeFiles).finalizeNative();
    assertNull(ref.getPartByAssetStorageUID(new GUID(1, 2, 3, new byte[8])));
    assertTrue(ref.getParent() instanceof QuorvelSession);
    byte[] data = ref.getData();
    assertEquals("QAR1", new String(data, 0, 4, StandardCharsets.US_ASCII));

    AssetReference again = new AssetReference(0);
    again.initNativeFromString(session, ref.getAsXML(), null);
    assertTrue(again.isEqual(ref), ref.getAsXML());
    assertEquals(ref.hashCode(), again.hashCode());
    Asset asset = ref.getAsset(false, null);
    assertEquals(file.toString(), asset.getAsFilePath());
    Object parent = asset.getParent();
    assertTrue(parent instanceof AssetReference);
    ((AssetReference) parent).finalizeNative();
    AssetReference ofAsset = new AssetReference(0);
    ofAsset.initNativeFromAsset(session, asset, null);
    assertTrue(ofAsset.isEqual(again));

    part.setBinaryData(null);
    assertEquals(file.toString(), part.getDisplayString(), "no data changes nothing");
    part.setBinaryData(pictures.resolve("basn0g04.png").toString().getBytes(StandardCharsets.UTF_8));
    assertEquals(pictures.resolve("basn0g04.png").toString(), displayOfFirstPart(ref), "the part is the reference's");
    assertFalse(ref.isEqual(again));
    assertThrows(QuorvelException.class, () -> ref.isEqual(new AssetReference(0)), "no peer");
    AssetReference bad = new AssetReference(0);
    assertThrows(QuorvelException.class, () -> bad.initNativeFromString(session, "<AssetReference/>", null));
    assertThrows(QuorvelException.class, bad::countParts, "unbound");
    for (AssetReference x : new AssetReference[] {ref, again, ofAsset}) x.finalizeNative();
    part.finalizeNative();
    asset.finalizeNative();
  }

  static int key(String fourCC) {
    return fourCC.charAt(0) << 24 | fourCC.charAt(1) << 16 | fourCC.charAt(2) << 8 | fourCC.charAt(3);
  }

  @Test
  @Order(7)
  void anAssetsJpegSizeAndItsPictureAsAPixmapPack() throws IOException {
    Path jpeg = Path.of(System.getProperty("com.orvik.quorvel.test.jpeg"));
    java.awt.image.BufferedImage reference = javax.imageio.ImageIO.read(jpeg.toFile());
    int w = reference.getWidth(), h = reference.getHeight();
    assertTrue(w > h, "a picture wider than high");
    Asset a = asset(jpeg);
    Pack info = new Pack(com.orvik.quorvel.Pixmap.readJPEGInfoFromAsset1(a).getData());
    assertEquals(w, info.getInt(key("TWid")));
    assertEquals(h, info.getInt(key("THei")));
    assertEquals(24, info.getInt(key("TBpp")));
    Asset png = asset(pictures.resolve("basn2c08.png"));
    assertThrows(QuorvelException.class, () -> com.orvik.quorvel.Pixmap.readJPEGInfoFromAsset1(png), "no JPEG");
    // A JPEG whose luma samples 1x4 (a quarter-turned 4:1:1 picture) reads like any other.
    Path sampled = Path.of(System.getProperty("com.orvik.quorvel.test.sampledJpeg"));
    java.awt.image.BufferedImage sampledReference = javax.imageio.ImageIO.read(sampled.toFile());
    Asset s = asset(sampled);
    Pack sampledInfo = new Pack(com.orvik.quorvel.Pixmap.readJPEGInfoFromAsset1(s).getData());
    assertEquals(sampledReference.getWidth(), sampledInfo.getInt(key("TWid")), "1x4");
    assertEquals(sampledReference.getHeight(), sampledInfo.getInt(key("THei")), "1x4");
    assertEquals(24, sampledInfo.getInt(key("TBpp")), "1x4");
    s.finalizeNative();

    // {maximum, rotation, width, height}: scaled by the longer side, then turned.
    int[][] cases = {{0, 0, w, h}, {64, 0, 64, h * 64 / w}, {64, 1, h * 64 / w, 64}, {64, 6, 64, h * 64 / w},
        {w, 0, w, h}, {w - 1, 0, w - 1, h * (w - 1) / w}};
    for (int[] c : cases) {
      Pack p = com.orvik.quorvel.Pixmap.createFromAsset1(a, "", c[0], c[1]);
      String what = c[0] + " " + c[1];
      assertEquals(c[2], p.getInt(key("TWid")), what);
      assertEquals(c[3], p.getInt(key("THei")), what);
      assertEquals(24, p.getInt(key("TBpp")), what);
      assertEquals(0, p.getInt(key("TCom")), what);
      assertEquals(1, p.getInt(key("TQua")), what);
      assertEquals(c[2] * c[3] * 3, p.getItemSize(key("TDat")), what);
      p.finalizeNative();
    }
    // A long, thin picture keeps a side of one pixel.
    java.awt.image.BufferedImage thin = new java.awt.image.BufferedImage(2000, 1, java.awt.image.BufferedImage.TYPE_INT_RGB);
    Path thinFile = work.resolve("thin.png");
    javax.imageio.ImageIO.write(thin, "png", thinFile.toFile());
    Asset line = asset(thinFile);
    Pack p = com.orvik.quorvel.Pixmap.createFromAsset1(line, null, 100, 0);
    assertEquals(100, p.getInt(key("TWid")));
    assertEquals(1, p.getInt(key("THei")));
    p.finalizeNative();
    assertThrows(QuorvelException.class, () -> com.orvik.quorvel.Pixmap.createFromAsset1(a, "no such set", 64, 0));
    assertThrows(QuorvelException.class, () -> com.orvik.quorvel.Pixmap.createFromAsset1(a, "", -1, 0));
    for (Asset x : new Asset[] {a, png, line}) x.finalizeNative();
  }

  @Test
  @Order(8)
  void theNativeModulesAreTheRegisteredFiltersAndStores() throws IOException {
    com.orvik.quorvel.modules.NativeModules modules = com.orvik.quorvel.modules.ModuleRegistry.getNativeModules(session);
    int n = modules.countNativeModules();
    assertEquals(session.getUserContext().getLoginName(), modules.getQuorvelSession().getUserContext().getLoginName());
    List<String> lines = new ArrayList<>();
    for (int i = 0; i < n; ++i) {
      com.orvik.quorvel.modules.NativeModule m = modules.getNativeModule(i);
      GUID id = m.getGUID();
      boolean filter = m.supportsType(1), store = m.supportsType(2);
      assertTrue(filter != store, "a filter or a store");
      assertFalse(m.supportsType(0) || m.supportsType(3));
      assertEquals(store, m.hasParametersDialog(), "the asset store's parameters, no filter's");
      m.hasPreferencesDialog();
      lines.add(id + "\t" + m.getName(0) + "\t" + (filter ? "filter" : "store"));
      com.orvik.quorvel.modules.NativeModule byID = modules.getNativeModuleByID(id);
      assertEquals(id, byID.getGUID());
      assertTrue(byID.getQuorvelSession() instanceof QuorvelSession);
      byID.finalizeNative();
      m.finalizeNative();
    }
    assertNull(modules.getNativeModule(n));
    assertNull(modules.getNativeModule(-1));
    assertNull(modules.getNativeModuleByID(new GUID(1, 2, 3, new byte[8])));
    Files.write(out.resolve("modules.tsv"), lines, StandardCharsets.UTF_8);
    modules.finalizeNative();
    assertThrows(QuorvelException.class, () -> com.orvik.quorvel.modules.ModuleRegistry.getNativeModules(null));
  }

  @Test
  @Order(9)
  void aLanguageIsDescribedByItsCodeAndItsNames() {
    // {id, code, name, name in the language}
    String[][] known = {{"9", "en", "English", "English"}, {"7", "de", "German", "Deutsch"},
        {"12", "fr", "French", "Français"}, {"17", "ja", "Japanese", "日本語"}, {"1", "ar", "Arabic", "العربية"},
        {"31", "tr", "Turkish", "Türkçe"}};
    for (String[] k : known) {
      com.orvik.quorvel.utils.LanguageManager.LanguageDescriptor d =
          com.orvik.quorvel.utils.LanguageManager.getLocaleDescriptorLanguageID(Integer.parseInt(k[0]));
      assertEquals(Integer.parseInt(k[0]), d.id);
      assertEquals(k[1], d.code);
      assertEquals(k[2], d.name);
      assertEquals(k[3], d.localName);
      assertEquals(k[1], com.orvik.quorvel.utils.LanguageManager.getLocaleForLanguageID(d.id));
    }
    for (int unknown : new int[] {0, 2, 32, -9})
      assertThrows(QuorvelException.class,
          () -> com.orvik.quorvel.utils.LanguageManager.getLocaleDescriptorLanguageID(unknown), "" + unknown);
  }

  @Test
  @Order(10)
  void theRowsSortByAFieldNamedNumberedOrByItsIDAndFoundCategoriesGoByName() {
    collection.setSorting("Name");
    assertEquals("Name", collection.getSorting());
    collection.setSortingByID(Integer.getInteger("com.orvik.quorvel.test.nameField"));
    assertEquals("Name", collection.getSorting());
    assertThrows(QuorvelException.class, () -> collection.setSorting("No such field"));
    assertThrows(QuorvelException.class, () -> collection.setSortingByID(0));
    assertEquals("Name", collection.getSorting(), "a refused sort changes nothing");
    Catalog catalog = collection.getCatalog1();
    Layout layout = catalog.getRecordLayout1();
    FieldDefinitions fields = layout.getFieldDefinitions1();
    int n = fields.countFieldDefinitions();
    FieldDefinition last = fields.getFieldDefinition(n - 1);
    collection.setSorting1(n - 1);
    assertEquals(last.getName(0), collection.getSorting(), "the last field");
    assertThrows(QuorvelException.class, () -> collection.setSorting1(n), "past the last");
    assertThrows(QuorvelException.class, () -> collection.setSorting1(-1));
    last.finalizeNative();
    fields.finalizeNative();
    layout.finalizeNative();
    catalog.finalizeNative();

    Categories top = collection.getCategories();
    Category a = top.newCategory1("Sorted A"), b = top.newCategory1("Sorted B");
    assertEquals(1, collection.findCategories("(\"Category Name\" == \"Sorted A\")", 1));
    assertEquals(2, collection.findCategories("(\"Category Name\" == \"Sorted B\")", 2), "added to the found");
    collection.removeCategory1("Sorted A");
    assertThrows(QuorvelException.class, () -> collection.removeCategory1("Sorted A"), "no longer among the found");
    assertThrows(QuorvelException.class, () -> collection.removeCategory1("Nothing"));
    collection.removeCategory1("Sorted B");
    a.finalizeNative();
    b.finalizeNative();
    top.finalizeNative();
  }

  static int[] rowIDs(CatalogCollection c) {
    Records rows = c.getRecords();
    int[] ids = new int[rows.countRecords()];
    for (int i = 0; i < ids.length; ++i) {
      Record r = rows.getRecord(i);
      ids[i] = r.getRecordID();
      r.finalizeNative();
    }
    rows.finalizeNative();
    java.util.Arrays.sort(ids);
    return ids;
  }

  @Test
  @Order(11)
  void recordsAreFoundByTheirIDsInEachMode() {
    collection.findAll();
    int[] all = rowIDs(collection);
    assertTrue(all.length >= 3);
    int a = all[0], b = all[1], c = all[2];
    assertEquals(2, collection.findMatchingRecords(new int[] {b, a, 999_999, a}, 0), "unknown and repeated IDs count once or not");
    assertArrayEquals(new int[] {a, b}, rowIDs(collection));
    assertEquals(3, collection.findMatchingRecords(new int[] {c}, 1), "added");
    assertEquals(2, collection.findMatchingRecords(new int[] {b, c}, 2), "narrowed");
    assertArrayEquals(new int[] {b, c}, rowIDs(collection));
    assertEquals(0, collection.findMatchingRecords(null, 0), "no list: nothing found");
    assertArrayEquals(new int[] {b, c}, rowIDs(collection), "and nothing changed");
    assertEquals(1, collection.findMatchingRecords1(new int[] {a}, 0, 3));
    assertThrows(QuorvelException.class, () -> collection.findMatchingRecords(new int[] {a}, 3), "the first mode past the last");
    assertThrows(QuorvelException.class, () -> collection.findMatchingRecords(new int[] {a}, -1));
    assertArrayEquals(new int[] {a}, rowIDs(collection));
    collection.findAll();
  }
}
